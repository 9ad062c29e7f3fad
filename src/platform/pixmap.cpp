#include "platform/pixmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

TPixmapPtr TPixmap::Create(int width, int height, TPixelFormat format) {
  if (width < 0 || height < 0) return nullptr;
  // Only RGB24 needs a fill value: its pixels read back opaque.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                               format == TPixelFormat::RGB24 ? 0xFF000000u : 0u);
  return FromPixels(width, height, format, std::move(pixels));
}

TPixmapPtr TPixmap::FromPixels(int width, int height, TPixelFormat format, std::vector<uint32_t> pixels) {
  if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return nullptr;
  auto p = std::shared_ptr<TPixmap>(new TPixmap());
  p->fWidth = width;
  p->fHeight = height;
  p->fPitch = width;
  p->fFormat = format;
  p->fPixels = std::make_shared<std::vector<uint32_t>>(std::move(pixels));
  return p;
}

uint32_t TPixmap::ReadPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
  uint32_t v = (*fPixels)[static_cast<size_t>(fOffset + y * fPitch + x)];
  // WritePixel stores alpha as given, so RGB24 gets its opaque alpha on reading.
  return fFormat == TPixelFormat::RGB24 ? (v | 0xFF000000u) : v;
}

void TPixmap::WritePixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return;
  (*fPixels)[static_cast<size_t>(fOffset + y * fPitch + x)] = argb;
}

void TPixmap::ReadRow(int x, int y, uint32_t* argb, int count) const {
  if (count <= 0) return;
  if (y < 0 || y >= fHeight || x >= fWidth || x <= -count) {
    std::fill(argb, argb + count, 0u);
    return;
  }
  const int skip = x < 0 ? -x : 0;
  const int n = std::min(count - skip, fWidth - (x + skip));
  std::fill(argb, argb + skip, 0u);
  const uint32_t* src = fPixels->data() + fOffset + static_cast<size_t>(y) * fPitch + (x + skip);
  if (fFormat == TPixelFormat::RGB24)
    std::transform(src, src + n, argb + skip, [](uint32_t v) { return v | 0xFF000000u; });
  else
    std::memcpy(argb + skip, src, static_cast<size_t>(n) * sizeof(uint32_t));
  std::fill(argb + skip + n, argb + count, 0u);
}

void TPixmap::WriteRow(int x, int y, const uint32_t* argb, int count) {
  if (count <= 0 || y < 0 || y >= fHeight || x >= fWidth || x <= -count) return;
  const int skip = x < 0 ? -x : 0;
  const int n = std::min(count - skip, fWidth - (x + skip));
  // memcpy: checked builds copy it as one block, where std::copy's memmove
  // goes byte by byte.
  std::memcpy(fPixels->data() + fOffset + static_cast<size_t>(y) * fPitch + (x + skip), argb + skip,
              static_cast<size_t>(n) * sizeof(uint32_t));
}

TPixmapPtr TPixmap::Window(int x, int y, int width, int height) {
  int x0 = std::clamp(x, 0, fWidth), y0 = std::clamp(y, 0, fHeight);
  // The lower bound x0 keeps the size from going negative; a rectangle wholly outside gives an
  // empty view.
  int x1 = std::clamp(x + width, x0, fWidth), y1 = std::clamp(y + height, y0, fHeight);
  auto w = std::shared_ptr<TPixmap>(new TPixmap());
  w->fPixels = fPixels;
  w->fWidth = x1 - x0;
  w->fHeight = y1 - y0;
  w->fPitch = fPitch;
  // Offsets add up and the pitch is inherited, so a window of a window still addresses the
  // original storage.
  w->fOffset = fOffset + y0 * fPitch + x0;
  w->fFormat = fFormat;
  return w;
}

// The copy is packed: its pitch is its own width, even when this is a narrow view of a wide
// pixmap.
TPixmapPtr TPixmap::Copy() const {
  auto c = Create(fWidth, fHeight, fFormat);
  std::vector<uint32_t> row(static_cast<size_t>(fWidth));
  for (int y = 0; y < fHeight; ++y) {
    ReadRow(0, y, row.data(), fWidth);
    c->WriteRow(0, y, row.data(), fWidth);
  }
  return c;
}

void TPixmap::Paste(const TPixmap& source, int x, int y) {
  if (source.fPixels == fPixels) {
    // A window of this very pixmap: pixel by pixel, so overlapping parts
    // read what the earlier writes left, as they always did.
    for (int sy = 0; sy < source.Height(); ++sy)
      for (int sx = 0; sx < source.Width(); ++sx) WritePixel(x + sx, y + sy, source.ReadPixel(sx, sy));
    return;
  }
  std::vector<uint32_t> row(static_cast<size_t>(source.Width()));
  for (int sy = 0; sy < source.Height(); ++sy) {
    if (y + sy < 0 || y + sy >= fHeight) continue;
    source.ReadRow(0, sy, row.data(), source.Width());
    WriteRow(x, y + sy, row.data(), source.Width());
  }
}

void TPixmap::Clear(uint32_t argb) {
  for (int y = 0; y < fHeight; ++y) {
    // Goes row by row because in a view the pixels between rows belong to the parent.
    uint32_t* row = fPixels->data() + fOffset + static_cast<size_t>(y) * fPitch;
    std::fill(row, row + fWidth, argb);
  }
}
