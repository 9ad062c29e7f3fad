// The palette picture every editor works on: one byte colour index per
// pixel plus a colour table, optionally a chain of frames, optionally a
// per-pixel mask. Readers and writers of picture files live next to it
// (bmp_file.h, gif_file.h, png_file.h, picture_file.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/pixmap.h"

class TIndexedImage;
using TIndexedImagePtr = std::shared_ptr<TIndexedImage>;

class TIndexedImage {
 public:
  TIndexedImage() = default;
  TIndexedImage(const TIndexedImage&) = delete;
  TIndexedImage& operator=(const TIndexedImage&) = delete;
  // Long frame chains are unlinked iteratively, so destroying one never
  // recurses once per frame.
  virtual ~TIndexedImage();

  int32_t fWidth = 0;
  int32_t fHeight = 0;
  std::vector<uint32_t> fColorTable;  // 0xAARRGGBB per index; any length
  std::vector<uint8_t> fPixels;       // fWidth * fHeight, rows top first
  TIndexedImagePtr fNextFrame;
  uint16_t fDelayHundredths = 0;  // how long an animation shows this frame (GIF's unit)

  // Size, 256 zero colours, all indices 0 (the masked image: all hidden).
  // Negative sizes count as 0.
  virtual void Init(int width, int height);
  // Each pixel the colour of its index; an index outside the table gives
  // transparent black. Without alpha the pixmap is RGB24 (opaque).
  virtual TPixmapPtr ToPixmap(bool alpha) const;
  // A drawable image of ToPixmap(alpha).
  TImagePtr ToImage(bool alpha) const { return TImage::FromPixmap(ToPixmap(alpha)); }
  // Table cut or padded to 16 entries; every index AND 15.
  virtual void ReduceTo16Colors();
  // Each channel keeps its top six bits, with its top two bits repeated
  // below them (what a 6-bit VGA palette can show). Alpha unchanged.
  virtual void ReduceTo6BitColors();
  // One frame (no next frame) of the same class with copied arrays.
  virtual TIndexedImagePtr Clone() const;
  // Re-flows the image as a sequence of tw x th tiles laid out perRow to a
  // row, in the same order; leaves it unchanged when the sizes do not divide.
  virtual void RearrangeTiles(int tileWidth, int tileHeight, int tilesPerRow);

  // Helpers for readers, writers and editors.
  int PixelCount() const { return fWidth * fHeight; }
  uint8_t Pixel(int x, int y) const { return fPixels[static_cast<size_t>(y) * fWidth + x]; }
  void SetPixel(int x, int y, uint8_t index) { fPixels[static_cast<size_t>(y) * fWidth + x] = index; }
  // Number of images in the chain starting here (1 for a single frame).
  int FrameCount() const;

 protected:
  void CopyInto(TIndexedImage& target) const;
};

class TMaskedIndexedImage : public TIndexedImage {
 public:
  std::vector<uint8_t> fMaskPixels;  // same order as fPixels; non-zero = shown

  void Init(int width, int height) override;
  // Always RGBA: alpha 0xFF where shown, 0 where hidden, colour bits from
  // the table either way. The argument is ignored.
  TPixmapPtr ToPixmap(bool alpha) const override;
  TIndexedImagePtr Clone() const override;
};
using TMaskedIndexedImagePtr = std::shared_ptr<TMaskedIndexedImage>;

// Nearest colour of the table (sum of absolute channel differences, alpha
// not compared, lowest index on ties) for every pixel; mask = alpha >= 128.
TMaskedIndexedImagePtr PixmapToIndexedImage(const TPixmap& pixmap, const std::vector<uint32_t>& table);
