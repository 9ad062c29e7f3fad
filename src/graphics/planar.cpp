#include "graphics/planar.h"

#include <limits>

#include "platform/files.h"

namespace {

// The index bit that plane k of a pixel row carries.
int PlaneBit(int k, int planes, bool maskFirst) {
  if (!maskFirst) return k;
  return k == 0 ? planes - 1 : k - 1;
}

// Tile counts beyond this are no picture of the game's.
constexpr int64_t kMaxPixels = 1 << 26;

}  // namespace

std::vector<uint8_t> DecodeTileBits(const uint8_t* data, size_t size, int planes, int tilesPerRow, int tileRows,
                                    bool maskFirst) {
  if (planes < 1 || planes > 8 || tilesPerRow < 1 || tileRows < 1) return {};
  int64_t tiles = static_cast<int64_t>(tilesPerRow) * tileRows;
  if (tiles > kMaxPixels / 64) return {};
  if (static_cast<uint64_t>(tiles * 8 * planes) > size) return {};
  int width = tilesPerRow * 8;
  std::vector<uint8_t> pixels(static_cast<size_t>(tiles * 64), 0);
  size_t pos = 0;
  for (int tr = 0; tr < tileRows; ++tr)
    for (int tc = 0; tc < tilesPerRow; ++tc)
      for (int y = 0; y < 8; ++y) {
        uint8_t* row = &pixels[(static_cast<size_t>(tr) * 8 + y) * width + tc * 8];
        for (int k = 0; k < planes; ++k) {
          uint8_t bits = data[pos++];
          uint8_t value = static_cast<uint8_t>(1u << PlaneBit(k, planes, maskFirst));
          for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) row[x] |= value;
        }
      }
  return pixels;
}

std::vector<uint8_t> EncodeTileBits(const std::vector<uint8_t>& pixels, int width, int height, int planes,
                                    bool maskFirst) {
  if (width <= 0 || height <= 0 || width % 8 != 0 || height % 8 != 0 || planes < 1 || planes > 8) return {};
  if (pixels.size() < static_cast<size_t>(width) * height) return {};
  int tilesPerRow = width / 8, tileRows = height / 8;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(tilesPerRow) * tileRows * 8 * planes);
  for (int tr = 0; tr < tileRows; ++tr)
    for (int tc = 0; tc < tilesPerRow; ++tc)
      for (int y = 0; y < 8; ++y) {
        const uint8_t* row = &pixels[(static_cast<size_t>(tr) * 8 + y) * width + tc * 8];
        for (int k = 0; k < planes; ++k) {
          int bit = PlaneBit(k, planes, maskFirst);
          uint8_t b = 0;
          for (int x = 0; x < 8; ++x)
            if ((row[x] >> bit) & 1) b |= static_cast<uint8_t>(0x80 >> x);
          out.push_back(b);
        }
      }
  return out;
}

// --- pixmap decoders ---------------------------------------------------------------

TPixmapPtr DecodeTileColumnToPixmap(TStream& source, bool masked, int rows, int64_t seekTo) {
  if (rows < 0 || rows > kMaxPixels / 8) return nullptr;
  if (seekTo != -1) {
    if (seekTo < 0 || seekTo > source.Size()) return nullptr;
    source.Seek(seekTo);
  }
  int groupBytes = masked ? 5 : 4;
  if (static_cast<int64_t>(rows) * groupBytes > source.Remaining()) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(static_cast<int64_t>(rows) * groupBytes);
  if (source.ReadFailed()) return nullptr;

  TColorTable palette = GetGamePalette();
  auto pixmap = TPixmap::Create(8, rows, TPixelFormat::RGBA32);
  size_t pos = 0;
  for (int y = 0; y < rows; ++y) {
    uint8_t mask = masked ? data[pos++] : 0;
    uint8_t planes[4];
    for (auto& p : planes) p = data[pos++];
    for (int x = 0; x < 8; ++x) {
      uint8_t bit = static_cast<uint8_t>(0x80 >> x);
      unsigned index = 0;
      for (int k = 0; k < 4; ++k)
        if (planes[k] & bit) index |= 1u << k;
      uint32_t color = index < palette.size() ? palette[index] : kMissingPaletteColor;
      if (mask & bit) color &= 0x00FFFFFF;
      pixmap->WritePixel(x, y, color);
    }
  }
  return pixmap;
}

TPixmapPtr DecodeTileColumnToPixmap(const std::string& path, bool masked, int rows, int64_t seekTo) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return DecodeTileColumnToPixmap(*s, masked, rows, seekTo);
}

TPixmapPtr LoadTileColumnPixmap(TStream& source) {
  int64_t rows = source.Remaining() / 4;
  if (rows > std::numeric_limits<int>::max()) return nullptr;
  return DecodeTileColumnToPixmap(source, false, static_cast<int>(rows), -1);
}

TPixmapPtr LoadTileColumnPixmap(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadTileColumnPixmap(*s);
}

TPixmapPtr ArrangeTilePixmap(const TPixmap& column, int tileWidth, int tileHeight, int tileRows, int tileCols) {
  if (tileWidth <= 0 || tileHeight <= 0 || tileRows <= 0 || tileCols <= 0) return nullptr;
  if (static_cast<int64_t>(tileWidth) * tileCols * tileHeight * tileRows > kMaxPixels) return nullptr;
  auto out = TPixmap::Create(tileWidth * tileCols, tileHeight * tileRows, column.Format());
  for (int row = 0; row < tileRows; ++row)
    for (int col = 0; col < tileCols; ++col) {
      int64_t top = (col + static_cast<int64_t>(tileCols) * row) * tileHeight;
      for (int y = 0; y < tileHeight && top + y < column.Height(); ++y)
        for (int x = 0; x < tileWidth; ++x)
          out->WritePixel(tileWidth * col + x, tileHeight * row + y, column.ReadPixel(x, static_cast<int>(top + y)));
    }
  return out;
}

TPixmapPtr LoadBackdropPixmap(TStream& source) {
  auto column = LoadTileColumnPixmap(source);
  if (!column) return nullptr;
  return ArrangeTilePixmap(*column, 8, 8, 25, 40);
}

TPixmapPtr LoadBackdropPixmap(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadBackdropPixmap(*s);
}

TPixmapPtr LoadCZonePixmap(TStream& source) {
  auto solid = DecodeTileColumnToPixmap(source, false, 8000, 3600);
  auto masked = DecodeTileColumnToPixmap(source, true, 1280, 35600);
  if (!solid || !masked) return nullptr;
  auto solidTiles = ArrangeTilePixmap(*solid, 8, 8, 25, 40);
  auto maskedTiles = ArrangeTilePixmap(*masked, 8, 8, 4, 40);
  auto out = TPixmap::Create(320, 232, TPixelFormat::RGBA32);
  out->Paste(*solidTiles, 0, 0);
  out->Paste(*maskedTiles, 0, 200);
  return out;
}

TPixmapPtr LoadCZonePixmap(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadCZonePixmap(*s);
}
