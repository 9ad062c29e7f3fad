#include "pictures/indexed_image.h"

#include <array>
#include <cstdlib>
#include <utility>

TIndexedImage::~TIndexedImage() {
  // Take the chain apart from the front so each frame dies with no successor.
  TIndexedImagePtr next = std::move(fNextFrame);
  // A use count above 1 means someone else also holds that frame; the walk stops there and leaves
  // the rest of the chain to that holder.
  while (next && next.use_count() == 1) {
    // The successor is moved out first, so the frame released by the next line has an empty link
    // and its own destructor finds nothing to walk.
    TIndexedImagePtr after = std::move(next->fNextFrame);
    next = std::move(after);
  }
}

void TIndexedImage::Init(int width, int height) {
  fWidth = width > 0 ? width : 0;
  fHeight = height > 0 ? height : 0;
  fColorTable.assign(256, 0);
  fPixels.assign(static_cast<size_t>(fWidth) * fHeight, 0);
}

TPixmapPtr TIndexedImage::ToPixmap(bool alpha) const {
  const TPixelFormat format = alpha ? TPixelFormat::RGBA32 : TPixelFormat::RGB24;
  if (fWidth < 0 || fHeight < 0) return nullptr;
  // Every index a byte can hold, looked up once instead of per pixel.
  std::array<uint32_t, 256> colours{};
  for (size_t index = 0; index < colours.size(); ++index) {
    uint32_t colour = index < fColorTable.size() ? fColorTable[index] : 0;
    colours[index] = alpha ? colour : (colour | 0xFF000000u);
  }
  // The pixmap's pixels are made here, a row at a time, rather than cleared
  // first and overwritten.
  const size_t width = static_cast<size_t>(fWidth), height = static_cast<size_t>(fHeight);
  std::vector<uint32_t> pixels;
  pixels.reserve(width * height);
  std::vector<uint32_t> row(width);
  // Plain pointers and eight pixels a step: the per-pixel loop is the whole
  // cost, and checked builds pay for every index and every step.
  const uint32_t* lookup = colours.data();
  uint32_t* out = row.data();
  // Rows the image lacks pixels for stay clear.
  for (size_t y = 0; y < height && (y + 1) * width <= fPixels.size(); ++y) {
    const uint8_t* px = fPixels.data() + y * width;
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
#pragma GCC unroll 8
      for (size_t i = 0; i < 8; ++i) out[x + i] = lookup[px[x + i]];
    }
    for (; x < width; ++x) out[x] = lookup[px[x]];
    pixels.insert(pixels.end(), out, out + width);
  }
  pixels.resize(width * height, alpha ? 0u : 0xFF000000u);
  return TPixmap::FromPixels(fWidth, fHeight, format, std::move(pixels));
}

void TIndexedImage::ReduceTo16Colors() {
  fColorTable.resize(16, 0);
  // The table now has exactly 16 entries, and masking keeps the indices within it: 18 becomes 2.
  for (uint8_t& p : fPixels) p &= 15;
}

void TIndexedImage::ReduceTo6BitColors() {
  for (uint32_t& c : fColorTable) {
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t v = (c >> shift) & 0xFF;
      // 0xFF gives 0xFC | 3 = 0xFF, so full white survives, and 0x80 gives 0x80 | 2 = 0x82.
      out |= ((v & 0xFC) | (v >> 6)) << shift;
    }
    c = out;
  }
}

// The frame link is left out on purpose of the copy: a clone stands alone, and target keeps
// whatever link it had.
void TIndexedImage::CopyInto(TIndexedImage& target) const {
  target.fWidth = fWidth;
  target.fHeight = fHeight;
  target.fColorTable = fColorTable;
  target.fPixels = fPixels;
  target.fDelayHundredths = fDelayHundredths;
}

TIndexedImagePtr TIndexedImage::Clone() const {
  auto copy = std::make_shared<TIndexedImage>();
  CopyInto(*copy);
  return copy;
}

void TIndexedImage::RearrangeTiles(int tileWidth, int tileHeight, int tilesPerRow) {
  if (tileWidth <= 0 || tileHeight <= 0 || tilesPerRow <= 0) return;
  const int w = fWidth, h = fHeight;
  if (w % tileWidth != 0 || h % tileHeight != 0) return;
  // Counted in 64 bits because width times height is formed before the division.
  const int64_t tiles = static_cast<int64_t>(w) * h / (static_cast<int64_t>(tileWidth) * tileHeight);
  if (tiles % tilesPerRow != 0) return;
  const int srcPerRow = w / tileWidth;
  const int64_t newWidth = static_cast<int64_t>(tileWidth) * tilesPerRow;
  std::vector<uint8_t> out(fPixels.size());
  for (int64_t t = 0; t < tiles; ++t) {
    // With a 32 x 16 image, 8 x 8 tiles and 2 tiles per row, tile 5 is read at (8, 8), since the
    // source has 4 per row, and written at (8, 16). The new size is 16 x 32.
    const int64_t sx = (t % srcPerRow) * tileWidth, sy = (t / srcPerRow) * tileHeight;
    const int64_t dx = (t % tilesPerRow) * tileWidth, dy = (t / tilesPerRow) * tileHeight;
    for (int row = 0; row < tileHeight; ++row) {
      const uint8_t* src = &fPixels[static_cast<size_t>((sy + row) * w + sx)];
      uint8_t* dst = &out[static_cast<size_t>((dy + row) * newWidth + dx)];
      std::copy(src, src + tileWidth, dst);
    }
  }
  fPixels = std::move(out);
  fWidth = static_cast<int32_t>(newWidth);
  fHeight = static_cast<int32_t>(static_cast<int64_t>(w) * h / newWidth);
}

int TIndexedImage::FrameCount() const {
  int n = 1;
  for (const TIndexedImage* f = fNextFrame.get(); f; f = f->fNextFrame.get()) ++n;
  return n;
}

void TMaskedIndexedImage::Init(int width, int height) {
  TIndexedImage::Init(width, height);
  // Sized from fPixels, so the base Init has to run first.
  fMaskPixels.assign(fPixels.size(), 0);
}

TPixmapPtr TMaskedIndexedImage::ToPixmap(bool) const {
  TPixmapPtr pixmap = TPixmap::Create(fWidth, fHeight, TPixelFormat::RGBA32);
  if (!pixmap) return nullptr;
  std::array<uint32_t, 256> colours{};
  for (size_t index = 0; index < colours.size(); ++index)
    colours[index] = (index < fColorTable.size() ? fColorTable[index] : 0) & 0x00FFFFFFu;
  std::vector<uint32_t> row(static_cast<size_t>(fWidth));
  size_t i = 0;
  for (int y = 0; y < fHeight; ++y) {
    for (int x = 0; x < fWidth; ++x, ++i) {
      // A pixel beyond the end of the mask counts as hidden.
      bool shown = i < fMaskPixels.size() && fMaskPixels[i] != 0;
      row[static_cast<size_t>(x)] = colours[fPixels[i]] | (shown ? 0xFF000000u : 0);
    }
    pixmap->WriteRow(0, y, row.data(), fWidth);
  }
  return pixmap;
}

TIndexedImagePtr TMaskedIndexedImage::Clone() const {
  auto copy = std::make_shared<TMaskedIndexedImage>();
  CopyInto(*copy);
  copy->fMaskPixels = fMaskPixels;
  return copy;
}

TMaskedIndexedImagePtr PixmapToIndexedImage(const TPixmap& pixmap, const std::vector<uint32_t>& table) {
  auto image = std::make_shared<TMaskedIndexedImage>();
  image->Init(pixmap.Width(), pixmap.Height());
  image->fColorTable = table;
  size_t i = 0;
  for (int y = 0; y < image->fHeight; ++y)
    for (int x = 0; x < image->fWidth; ++x, ++i) {
      const uint32_t c = pixmap.ReadPixel(x, y);
      // The largest possible distance is 3 * 255 = 765, so the first entry beats 1000. An empty
      // table leaves index 0.
      int best = 1000, bestIndex = 0;
      // Only the first 256 entries can be named by a byte.
      for (size_t t = 0; t < table.size() && t < 256; ++t) {
        const uint32_t e = table[t];
        int d = 0;
        for (int shift = 0; shift <= 16; shift += 8)
          d += std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF));
        // The strict comparison keeps the earlier entry on a tie.
        if (d < best) {
          best = d;
          bestIndex = static_cast<int>(t);
          if (d == 0) break;
        }
      }
      image->fPixels[i] = static_cast<uint8_t>(bestIndex);
      image->fMaskPixels[i] = (c >> 24) >= 0x80 ? 1 : 0;
    }
  return image;
}
