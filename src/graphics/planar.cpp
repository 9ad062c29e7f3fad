#include "graphics/planar.h"

#include <limits>

#include "platform/files.h"
#include "platform/requesters.h"

namespace {

// The index bit that plane k of a pixel row carries.
int PlaneBit(int k, int planes, bool maskFirst) {
  if (!maskFirst) return k;
  return k == 0 ? planes - 1 : k - 1;
}

// Tile counts beyond this are no picture of the game's.
constexpr int64_t kMaxPixels = 1 << 26;

// One plane byte over eight pixels, bit 7 the leftmost: ORs value into
// each pixel whose bit is set.
void SpreadPlaneByte(uint8_t bits, uint8_t value, uint8_t* px) {
  for (int x = 0; x < 8; ++x)
    if (bits & (0x80 >> x)) px[x] |= value;
}

// The inverse: bit `bit` of eight pixels as one plane byte.
uint8_t GatherPlaneByte(const uint8_t* px, int bit) {
  uint8_t b = 0;
  for (int x = 0; x < 8; ++x)
    if ((px[x] >> bit) & 1) b |= static_cast<uint8_t>(0x80 >> x);
  return b;
}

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
        for (int k = 0; k < planes; ++k)
          SpreadPlaneByte(data[pos++], static_cast<uint8_t>(1u << PlaneBit(k, planes, maskFirst)), row);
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
        for (int k = 0; k < planes; ++k) out.push_back(GatherPlaneByte(row, PlaneBit(k, planes, maskFirst)));
      }
  return out;
}

// --- indexed-image codecs ------------------------------------------------------------

TIndexedImagePtr DecodeTiles(const std::vector<uint8_t>& data, int planes, int tilesPerRow, int tileRows,
                             bool maskFirst, const TColorTable& table) {
  std::vector<uint8_t> pixels = DecodeTileBits(data.data(), data.size(), planes, tilesPerRow, tileRows, maskFirst);
  if (pixels.empty()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = tilesPerRow * 8;
  image->fHeight = tileRows * 8;
  image->fColorTable = table;
  image->fPixels = std::move(pixels);
  return image;
}

std::vector<uint8_t> EncodeTiles(const TIndexedImage& image, int planes, bool maskFirst) {
  return EncodeTileBits(image.fPixels, image.fWidth, image.fHeight, planes, maskFirst);
}

TIndexedImagePtr LoadPlanarImage(TStream& source, const TColorTable& table, int bytesPerRow, int rows, int64_t seekTo) {
  if (bytesPerRow < 1 || rows < 1 || static_cast<int64_t>(bytesPerRow) * 8 * rows > kMaxPixels) return nullptr;
  if (seekTo != -1) {
    if (seekTo < 0 || seekTo > source.Size()) return nullptr;
    source.Seek(seekTo);
  }
  int64_t count = static_cast<int64_t>(bytesPerRow) * rows * 4;
  if (count > source.Remaining()) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(count);
  if (source.ReadFailed()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = bytesPerRow * 8;
  image->fHeight = rows;
  image->fColorTable = table;
  image->fPixels.assign(static_cast<size_t>(image->fWidth) * rows, 0);
  size_t pos = 0;
  for (int y = 0; y < rows; ++y)
    for (int g = 0; g < bytesPerRow; ++g) {
      uint8_t* px = &image->fPixels[static_cast<size_t>(y) * image->fWidth + g * 8];
      for (int k = 0; k < 4; ++k) SpreadPlaneByte(data[pos++], static_cast<uint8_t>(1u << k), px);
    }
  return image;
}

TIndexedImagePtr LoadPlanarImage(const std::string& path, const TColorTable& table, int bytesPerRow, int rows,
                                 int64_t seekTo) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadPlanarImage(*s, table, bytesPerRow, rows, seekTo);
}

void WriteTileColumn(const TIndexedImage& image, TStream& stream) {
  if (image.fWidth <= 0 || image.fWidth % 8 != 0 || image.fHeight < 0) return;
  if (image.fPixels.size() < static_cast<size_t>(image.fWidth) * image.fHeight) return;
  for (int y = 0; y < image.fHeight; ++y)
    for (int g = 0; g < image.fWidth / 8; ++g) {
      const uint8_t* px = &image.fPixels[static_cast<size_t>(y) * image.fWidth + g * 8];
      for (int k = 0; k < 4; ++k) stream.WriteByte(GatherPlaneByte(px, k));
    }
}

bool SaveTileColumn(const TIndexedImage& image, const std::string& path) {
  if (image.fWidth <= 0 || image.fWidth % 8 != 0) return false;
  bool ok = SaveFileAtomically(path, [&](TStream& s) {
    WriteTileColumn(image, s);
    return true;
  });
  if (!ok) Notify("ERROR: writing output", true);
  return ok;
}

namespace {

bool Is320x200(const TIndexedImage& image) {
  return image.fWidth == 320 && image.fHeight == 200 && image.fPixels.size() == 64000;
}

bool SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (bytes.empty()) return false;
  return SaveFileAtomically(path, [&](TStream& s) {
    s.WriteVector(bytes);
    return true;
  });
}

uint8_t Channel(uint32_t color, int shift) { return static_cast<uint8_t>((color >> shift) & 0xFF); }

}  // namespace

TIndexedImagePtr LoadFullScreenPicture(TStream& source) {
  if (source.Remaining() != kFullScreenPictureSize) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(kFullScreenPictureSize);
  if (source.ReadFailed()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = 320;
  image->fHeight = 200;
  image->fPixels.assign(64000, 0);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 8000; ++j)
      SpreadPlaneByte(data[k * 8000 + j], static_cast<uint8_t>(1u << k), &image->fPixels[8 * j]);
  image->fColorTable.resize(16);
  for (int i = 0; i < 16; ++i) {
    const uint8_t* c = &data[kBackdropPictureSize + i * 3];
    image->fColorTable[i] = 0xFF000000u | (static_cast<uint32_t>(DukeToEightBit(c[0])) << 16) |
                            (static_cast<uint32_t>(DukeToEightBit(c[1])) << 8) |
                            static_cast<uint32_t>(DukeToEightBit(c[2]));
  }
  return image;
}

TIndexedImagePtr LoadFullScreenPicture(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadFullScreenPicture(*s);
}

std::vector<uint8_t> EncodeFullScreenPicture(const TIndexedImage& image) {
  if (!Is320x200(image)) return {};
  std::vector<uint8_t> out;
  out.reserve(kFullScreenPictureSize);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 8000; ++j) out.push_back(GatherPlaneByte(&image.fPixels[8 * j], k));
  for (int i = 0; i < 16; ++i) {
    uint32_t c = i < static_cast<int>(image.fColorTable.size()) ? image.fColorTable[i] : 0;
    // Truncated to six bits, not rounded, then the Duke scale: black is 1.
    for (int shift : {16, 8, 0}) out.push_back(static_cast<uint8_t>(SixBitToDuke(Channel(c, shift) / 4)));
  }
  return out;
}

bool SaveFullScreenPicture(const TIndexedImage& image, const std::string& path) {
  return SaveBytes(EncodeFullScreenPicture(image), path);
}

TIndexedImagePtr LoadVGAPicture(TStream& source) {
  if (source.Remaining() != kVGAPictureSize) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(kVGAPictureSize);
  if (source.ReadFailed()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = 320;
  image->fHeight = 200;
  image->fColorTable.resize(256);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = &data[i * 3];
    image->fColorTable[i] = 0xFF000000u | (static_cast<uint32_t>(SixToEightBit(c[0])) << 16) |
                            (static_cast<uint32_t>(SixToEightBit(c[1])) << 8) |
                            static_cast<uint32_t>(SixToEightBit(c[2]));
  }
  image->fPixels.assign(data.begin() + 768, data.end());
  return image;
}

TIndexedImagePtr LoadVGAPicture(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadVGAPicture(*s);
}

std::vector<uint8_t> EncodeVGAPicture(const TIndexedImage& image) {
  if (!Is320x200(image)) return {};
  std::vector<uint8_t> out;
  out.reserve(kVGAPictureSize);
  for (int i = 0; i < 256; ++i) {
    uint32_t c = i < static_cast<int>(image.fColorTable.size()) ? image.fColorTable[i] : 0;
    for (int shift : {16, 8, 0}) out.push_back(static_cast<uint8_t>(Channel(c, shift) >> 2));
  }
  out.insert(out.end(), image.fPixels.begin(), image.fPixels.end());
  return out;
}

bool SaveVGAPicture(const TIndexedImage& image, const std::string& path) {
  return SaveBytes(EncodeVGAPicture(image), path);
}

TIndexedImagePtr LoadBackdropPicture(TStream& source) {
  auto image = LoadPlanarImage(source, GetGamePalette(), 1, 8000, -1);
  if (image) image->RearrangeTiles(8, 8, 40);
  return image;
}

TIndexedImagePtr LoadBackdropPicture(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadBackdropPicture(*s);
}

namespace {
// The picture's tiles as one 8-pixel-wide column; null unless both sides
// are multiples of 8.
TIndexedImagePtr BackdropColumn(const TIndexedImage& image) {
  if (image.fWidth <= 0 || image.fHeight <= 0 || image.fWidth % 8 != 0 || image.fHeight % 8 != 0) return nullptr;
  auto column = image.Clone();
  column->RearrangeTiles(8, 8, 1);
  return column;
}
}  // namespace

std::vector<uint8_t> EncodeBackdropPicture(const TIndexedImage& image) {
  auto column = BackdropColumn(image);
  if (!column) return {};
  TBytesStream out;
  WriteTileColumn(*column, out);
  return out.Bytes();
}

bool SaveBackdropPicture(const TIndexedImage& image, const std::string& path) {
  auto column = BackdropColumn(image);
  return column && SaveTileColumn(*column, path);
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
