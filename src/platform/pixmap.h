// Plain RGBA pixel buffers (0xAARRGGBB). A window shares its parent's pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

enum class TPixelFormat { RGB24, RGBA32 };

class TPixmap {
 public:
  static std::shared_ptr<TPixmap> Create(int width, int height, TPixelFormat format = TPixelFormat::RGBA32);
  // Takes pixels already made, row after row: a codec that fills every
  // pixel need not clear them first. Null unless there are width x height.
  static std::shared_ptr<TPixmap> FromPixels(int width, int height, TPixelFormat format, std::vector<uint32_t> pixels);

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  TPixelFormat Format() const { return fFormat; }

  // Out-of-range reads give 0, out-of-range writes are ignored.
  // RGB24 pixmaps always read back with alpha 0xFF.
  uint32_t ReadPixel(int x, int y) const;
  void WritePixel(int x, int y, uint32_t argb);
  // count pixels from (x, y) rightwards, as ReadPixel and WritePixel would
  // read and write them one by one; a row at a time keeps codecs fast.
  void ReadRow(int x, int y, uint32_t* argb, int count) const;
  void WriteRow(int x, int y, const uint32_t* argb, int count);

  // A view of a sub-rectangle (clipped to this pixmap) sharing the pixels.
  std::shared_ptr<TPixmap> Window(int x, int y, int width, int height);
  std::shared_ptr<TPixmap> Copy() const;
  void Paste(const TPixmap& source, int x, int y);
  void Clear(uint32_t argb);

 private:
  TPixmap() = default;
  std::shared_ptr<std::vector<uint32_t>> fPixels;
  int fWidth = 0, fHeight = 0, fPitch = 0, fOffset = 0;
  TPixelFormat fFormat = TPixelFormat::RGBA32;
};

using TPixmapPtr = std::shared_ptr<TPixmap>;
