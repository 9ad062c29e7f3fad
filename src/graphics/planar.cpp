#include "graphics/planar.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/files.h"
#include "platform/requesters.h"

namespace {

// The index bit that plane k of a pixel row carries.
int PlaneBit(int k, int planes, bool maskFirst) {
  // Without a leading mask, plane k carries bit k. With one, the first plane becomes the highest
  // index bit and the others move down by one: for five planes, k = 0, 1, 2, 3, 4 gives bits 4, 0,
  // 1, 2, 3.
  if (!maskFirst) return k;
  return k == 0 ? planes - 1 : k - 1;
}

// Tile counts beyond this are no picture of the game's.
constexpr int64_t kMaxPixels = 1 << 26;

// Eight pixel indices as the bytes of one word, the leftmost pixel first in
// memory: a plane byte is spread over or gathered from all eight at once,
// without a branch per bit.
uint64_t LoadGroup(const uint8_t* px) {
  // The copy avoids an aligned 64-bit read, as px may point at any byte of a pixel buffer. Eight
  // bytes must be readable there; the callers check the buffer size beforehand.
  uint64_t v;
  std::memcpy(&v, px, sizeof v);
  return v;
}

void StoreGroup(uint8_t* px, uint64_t v) { std::memcpy(px, &v, sizeof v); }

// Where pixel x sits in a group.
constexpr int PixelShift(int x) { return 8 * (std::endian::native == std::endian::little ? x : 7 - x); }

// kSpread[b]: the group whose pixel x is 1 where b has bit 7 - x set.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // Building the group from bytes in memory order keeps pixel 0 first on little- and big-endian
    // machines alike, matching LoadGroup and StoreGroup. For b = 0x81, pixels 0 and 7 become 1 and
    // the other six 0.
    std::array<uint8_t, 8> px{};
    for (int x = 0; x < 8; ++x) px[static_cast<size_t>(x)] = static_cast<uint8_t>((b >> (7 - x)) & 1);
    table[static_cast<size_t>(b)] = std::bit_cast<uint64_t>(px);
  }
  return table;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

// The pixels whose bit is set in a plane byte, carrying value (one index bit).
uint64_t SpreadPlaneByte(uint8_t bits, uint8_t value) { return kSpread[bits] * value; }

// The inverse: bit `bit` of eight pixels as one plane byte.
uint8_t GatherPlaneByte(uint64_t group, int bit) {
  // bit is 0 to 7; saying so spares checked builds a test per call.
  const uint64_t ones = (group >> (bit & 7)) & 0x0101010101010101u;
  if constexpr (std::endian::native == std::endian::little) {
    // Moves pixel x's bit to bit 63 - x, all eight without carries.
    return static_cast<uint8_t>((ones * 0x8040201008040201u) >> 56);
  } else {
    const auto px = std::bit_cast<std::array<uint8_t, 8>>(ones);
    uint8_t b = 0;
    for (int x = 0; x < 8; ++x) b = static_cast<uint8_t>(b | (px[static_cast<size_t>(x)] << (7 - x)));
    return b;
  }
}

// Calls f with the plane count (1 to 8) as a compile-time constant: the
// loops over planes and rows of a tile are then written out, where checked
// builds would pay for every step of them, for every 8 pixels.
template <class F, int... Counts>
void WithPlaneCount(int planes, F&& f, std::integer_sequence<int, Counts...>) {
  ((planes == Counts + 1 ? f(std::integral_constant<int, Counts + 1>{}) : void()), ...);
}

template <class F>
void WithPlaneCount(int planes, F&& f) {
  WithPlaneCount(planes, f, std::make_integer_sequence<int, 8>{});
}

}  // namespace

std::vector<uint8_t> DecodeTileBits(const uint8_t* data, size_t size, int planes, int tilesPerRow, int tileRows,
                                    bool maskFirst) {
  if (planes < 1 || planes > 8 || tilesPerRow < 1 || tileRows < 1) return {};
  int64_t tiles = static_cast<int64_t>(tilesPerRow) * tileRows;
  if (tiles > kMaxPixels / 64) return {};
  if (static_cast<uint64_t>(tiles * 8 * planes) > size) return {};
  int width = tilesPerRow * 8;
  std::array<uint8_t, 8> value{};
  for (int k = 0; k < planes; ++k)
    value[static_cast<size_t>(k)] = static_cast<uint8_t>(1u << PlaneBit(k, planes, maskFirst));
  std::vector<uint8_t> pixels(static_cast<size_t>(tiles * 64), 0);
  const uint8_t* bit = value.data();
  WithPlaneCount(planes, [&](auto count) {
    constexpr int n = decltype(count)::value;
    const uint8_t* in = data;
    for (int tr = 0; tr < tileRows; ++tr)
      for (int tc = 0; tc < tilesPerRow; ++tc) {
        uint8_t* out = pixels.data() + static_cast<size_t>(tr) * 8 * width + static_cast<size_t>(tc) * 8;
#pragma GCC unroll 8
        for (int y = 0; y < 8; ++y) {
          uint64_t group = 0;
#pragma GCC unroll 8
          for (int k = 0; k < n; ++k) group |= SpreadPlaneByte(in[k], bit[k]);
          in += n;
          StoreGroup(out + static_cast<size_t>(y) * width, group);
        }
      }
  });
  return pixels;
}

std::vector<uint8_t> EncodeTileBits(const std::vector<uint8_t>& pixels, int width, int height, int planes,
                                    bool maskFirst) {
  if (width <= 0 || height <= 0 || width % 8 != 0 || height % 8 != 0 || planes < 1 || planes > 8) return {};
  if (pixels.size() < static_cast<size_t>(width) * height) return {};
  int tilesPerRow = width / 8, tileRows = height / 8;
  std::array<int, 8> bit{};
  for (int k = 0; k < planes; ++k) bit[static_cast<size_t>(k)] = PlaneBit(k, planes, maskFirst);
  std::vector<uint8_t> out(static_cast<size_t>(tilesPerRow) * tileRows * 8 * planes);
  const int* bits = bit.data();
  WithPlaneCount(planes, [&](auto count) {
    constexpr int n = decltype(count)::value;
    uint8_t* to = out.data();
    for (int tr = 0; tr < tileRows; ++tr)
      for (int tc = 0; tc < tilesPerRow; ++tc) {
        const uint8_t* in = pixels.data() + static_cast<size_t>(tr) * 8 * width + static_cast<size_t>(tc) * 8;
#pragma GCC unroll 8
        for (int y = 0; y < 8; ++y) {
          const uint64_t group = LoadGroup(in + static_cast<size_t>(y) * width);
#pragma GCC unroll 8
          for (int k = 0; k < n; ++k) to[k] = GatherPlaneByte(group, bits[k]);
          to += n;
        }
      }
  });
  return out;
}

// --- indexed-image codecs ------------------------------------------------------------

TIndexedImagePtr DecodeTiles(const std::vector<uint8_t>& data, int planes, int tilesPerRow, int tileRows,
                             bool maskFirst, const TColorTable& table) {
  std::vector<uint8_t> pixels = DecodeTileBits(data.data(), data.size(), planes, tilesPerRow, tileRows, maskFirst);
  // An empty vector can only mean a refusal here, because the smallest accepted size, one tile,
  // already gives 64 pixels.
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
  // bytesPerRow counts the bytes of one plane in a row, which is also the number of 8-pixel
  // groups. A row takes four times as many bytes in the source, since it has four planes.
  if (bytesPerRow < 1 || rows < 1 || static_cast<int64_t>(bytesPerRow) * 8 * rows > kMaxPixels) return nullptr;
  // A seekTo of -1 reads on from the stream's current position; other values are absolute offsets.
  if (seekTo != -1) {
    if (seekTo < 0 || seekTo > source.Size()) return nullptr;
    source.Seek(seekTo);
  }
  int64_t count = static_cast<int64_t>(bytesPerRow) * rows * 4;
  // Checked before reading, so a source that is too short costs no allocation. A longer one is
  // accepted, and the rest is left unread.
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
      uint64_t group = 0;
      // The four plane bytes of a group lie next to each other, lowest index bit first, unlike the
      // full-screen layout, which stores whole planes one after another.
      for (int k = 0; k < 4; ++k) group |= SpreadPlaneByte(data[pos++], static_cast<uint8_t>(1u << k));
      StoreGroup(&image->fPixels[static_cast<size_t>(y) * image->fWidth + g * 8], group);
    }
  return image;
}

TIndexedImagePtr LoadPlanarImage(const std::string& path, const TColorTable& table, int bytesPerRow, int rows,
                                 int64_t seekTo) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  // Null covers both a file that cannot be opened and one that is too short, so callers cannot
  // tell the two apart.
  if (!s) return nullptr;
  return LoadPlanarImage(*s, table, bytesPerRow, rows, seekTo);
}

void WriteTileColumn(const TIndexedImage& image, TStream& stream) {
  // Any width that is a multiple of 8 is taken, but groups are written in pixel-row order. Only an
  // image 8 pixels wide comes out tile after tile, so wider pictures must go through
  // RearrangeTiles first.
  if (image.fWidth <= 0 || image.fWidth % 8 != 0 || image.fHeight < 0) return;
  if (image.fPixels.size() < static_cast<size_t>(image.fWidth) * image.fHeight) return;
  // Coded in memory, then one stream write instead of one per byte.
  std::vector<uint8_t> bytes(static_cast<size_t>(image.fWidth) / 2 * image.fHeight);
  size_t pos = 0;
  // Eight pixels become four bytes, which makes a quarter of the byte count the number of groups:
  // 8 by 8000 pixels give 32000 bytes and 8000 groups.
  for (size_t g = 0; g < bytes.size() / 4; ++g) {
    const uint64_t group = LoadGroup(&image.fPixels[8 * g]);
    for (int k = 0; k < 4; ++k) bytes[pos++] = GatherPlaneByte(group, k);
  }
  stream.WriteVector(bytes);
}

bool SaveTileColumn(const TIndexedImage& image, const std::string& path) {
  if (image.fWidth <= 0 || image.fWidth % 8 != 0) return false;
  bool ok = SaveFileAtomically(path, [&](TStream& s) {
    WriteTileColumn(image, s);
    return true;
  });
  // The writer tells this itself; its callers show nothing more.
  if (!ok) Notify("ERROR: writing output", true);
  return ok;
}

namespace {

bool Is320x200(const TIndexedImage& image) {
  // The exact pixel count matters as well as the sides: the encoders below walk 8000 groups of 8
  // pixels, or copy the whole buffer, without further bounds checks.
  return image.fWidth == 320 && image.fHeight == 200 && image.fPixels.size() == 64000;
}

bool SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  // An empty vector is how the encoders refuse a picture; stopping here leaves the file at path
  // untouched.
  if (bytes.empty()) return false;
  return SaveFileAtomically(path, [&](TStream& s) {
    s.WriteVector(bytes);
    return true;
  });
}

uint8_t Channel(uint32_t color, int shift) { return static_cast<uint8_t>((color >> shift) & 0xFF); }

}  // namespace

TIndexedImagePtr LoadFullScreenPicture(TStream& source) {
  // The rest of the stream must be exactly one picture, neither shorter nor longer, so a picture
  // embedded in front of other data is not accepted.
  if (source.Remaining() != kFullScreenPictureSize) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(kFullScreenPictureSize);
  if (source.ReadFailed()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = 320;
  image->fHeight = 200;
  image->fPixels.assign(64000, 0);
  for (int j = 0; j < 8000; ++j) {
    uint64_t group = 0;
    // Each plane is 8000 bytes, 40 per row, so a group gathers its bytes from four distant places.
    // For the pixels at x = 8 to 15 of row 1, j is 41 and the bytes are 41, 8041, 16041 and 24041.
    for (int k = 0; k < 4; ++k) group |= SpreadPlaneByte(data[k * 8000 + j], static_cast<uint8_t>(1u << k));
    StoreGroup(&image->fPixels[8 * static_cast<size_t>(j)], group);
  }
  image->fColorTable.resize(16);
  for (int i = 0; i < 16; ++i) {
    // The palette follows the four planes, which together are as long as a backdrop, hence that
    // size as the offset. Each colour is three bytes: red, green, blue.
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
  std::vector<uint8_t> out(32000);
  for (int j = 0; j < 8000; ++j) {
    const uint64_t group = LoadGroup(&image.fPixels[8 * static_cast<size_t>(j)]);
    // Bits 0 to 3 are kept. Pixels with an index above 15 therefore take the colour of the index
    // modulo 16.
    for (int k = 0; k < 4; ++k) out[static_cast<size_t>(k) * 8000 + j] = GatherPlaneByte(group, k);
  }
  out.reserve(kFullScreenPictureSize);
  for (int i = 0; i < 16; ++i) {
    // The layout has room for exactly 16 colours: a shorter table is filled up with black, and
    // entries from 16 on are not stored.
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
  // The first 768 bytes are the 256 colours of three bytes each; the remaining 64000 are the
  // pixels, already one index per byte in row order.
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
    // Dropping the low two bits maps 0..255 to 0..63, so 255 becomes 63 and 130 becomes 32.
    for (int shift : {16, 8, 0}) out.push_back(static_cast<uint8_t>(Channel(c, shift) >> 2));
  }
  out.insert(out.end(), image.fPixels.begin(), image.fPixels.end());
  return out;
}

bool SaveVGAPicture(const TIndexedImage& image, const std::string& path) {
  return SaveBytes(EncodeVGAPicture(image), path);
}

TIndexedImagePtr LoadBackdropPicture(TStream& source) {
  // The column's tiles go straight to their places, 40 a row.
  if (source.Remaining() < kBackdropPictureSize) return nullptr;
  std::vector<uint8_t> data = source.ReadVector(kBackdropPictureSize);
  if (source.ReadFailed()) return nullptr;
  return DecodeTiles(data, 4, 40, 25, false, GetGamePalette());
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
  // Rearranging changes the image in place, so it is done on a clone and the caller's picture
  // keeps its layout.
  auto column = image.Clone();
  column->RearrangeTiles(8, 8, 1);
  return column;
}
}  // namespace

std::vector<uint8_t> EncodeBackdropPicture(const TIndexedImage& image) {
  // The tiles in reading order are the column: no rearranged copy is needed.
  return EncodeTiles(image, 4, false);
}

bool SaveBackdropPicture(const TIndexedImage& image, const std::string& path) {
  auto column = BackdropColumn(image);
  return column && SaveTileColumn(*column, path);
}

// --- pixmap decoders ---------------------------------------------------------------

namespace {

// The bytes of rows 8-pixel groups from seekTo (unless -1); false when the
// source does not hold them.
bool ReadTileColumn(TStream& source, bool masked, int rows, int64_t seekTo, std::vector<uint8_t>& data) {
  if (rows < 0 || rows > kMaxPixels / 8) return false;
  if (seekTo != -1) {
    // An offset equal to the size passes here, but then only zero rows can be read. A later
    // failure leaves the stream moved to seekTo.
    if (seekTo < 0 || seekTo > source.Size()) return false;
    source.Seek(seekTo);
  }
  // A masked group has one mask byte in front of its four plane bytes.
  int groupBytes = masked ? 5 : 4;
  if (static_cast<int64_t>(rows) * groupBytes > source.Remaining()) return false;
  data = source.ReadVector(static_cast<int64_t>(rows) * groupBytes);
  return !source.ReadFailed();
}

// The game palette's colours of indices 0 to 15 (all that four planes give).
std::array<uint32_t, 16> TileColumnColours() {
  // The palette is fetched once per decode and not for each group. Indices it does not reach get
  // kMissingPaletteColor, so the lookup in ColourGroup needs no range check.
  const TColorTable palette = GetGamePalette();
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = i < palette.size() ? palette[i] : kMissingPaletteColor;
  return colours;
}

// Group `row` of a tile column as eight pixels, without a branch or a
// checked index per pixel: it runs for every pixel of a tileset.
void ColourGroup(const std::vector<uint8_t>& data, bool masked, int row, const std::array<uint32_t, 16>& colours,
                 uint32_t* pixels) {
  const uint8_t* bytes = data.data() + static_cast<size_t>(row) * (masked ? 5 : 4);
  const uint64_t mask = masked ? kSpread[*bytes++] : 0;
  const uint64_t group = SpreadPlaneByte(bytes[0], 1) | SpreadPlaneByte(bytes[1], 2) | SpreadPlaneByte(bytes[2], 4) |
                         SpreadPlaneByte(bytes[3], 8);
  const uint32_t* lookup = colours.data();
  // A hidden pixel (its mask byte is 1) loses its alpha byte.
#pragma GCC unroll 8
  for (int x = 0; x < 8; ++x) {
    const uint32_t hidden = static_cast<uint32_t>(mask >> PixelShift(x)) & 1u;
    pixels[x] = lookup[(group >> PixelShift(x)) & 0xFF] & ~(hidden * 0xFF000000u);
  }
}

// Appends the column's 8x8 tiles laid out 40 to a row, as ArrangeTilePixmap
// lays them out, tileRows rows of them, to a pixmap's pixels; tiles the
// column does not hold are transparent black.
void ColourArranged(const std::vector<uint8_t>& data, bool masked, int rows, int tileRows,
                    std::vector<uint32_t>& pixels) {
  constexpr int kTileCols = 40;
  const std::array<uint32_t, 16> colours = TileColumnColours();
  std::array<uint32_t, 8 * kTileCols> line{};
  for (int tileRow = 0; tileRow < tileRows; ++tileRow)
    for (int y = 0; y < 8; ++y) {
      for (int col = 0; col < kTileCols; ++col) {
        const int row = (tileRow * kTileCols + col) * 8 + y;
        uint32_t* out = line.data() + 8 * col;
        if (row < rows)
          ColourGroup(data, masked, row, colours, out);
        else
          std::fill(out, out + 8, 0u);
      }
      pixels.insert(pixels.end(), line.begin(), line.end());
    }
}

}  // namespace

TPixmapPtr DecodeTileColumnToPixmap(TStream& source, bool masked, int rows, int64_t seekTo) {
  std::vector<uint8_t> data;
  if (!ReadTileColumn(source, masked, rows, seekTo, data)) return nullptr;
  auto pixmap = TPixmap::Create(8, rows, TPixelFormat::RGBA32);
  const std::array<uint32_t, 16> colours = TileColumnColours();
  std::array<uint32_t, 8> pixels{};
  for (int y = 0; y < rows; ++y) {
    ColourGroup(data, masked, y, colours, pixels.data());
    pixmap->WriteRow(0, y, pixels.data(), 8);
  }
  return pixmap;
}

TPixmapPtr DecodeTileColumnToPixmap(const std::string& path, bool masked, int rows, int64_t seekTo) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return DecodeTileColumnToPixmap(*s, masked, rows, seekTo);
}

TPixmapPtr LoadTileColumnPixmap(TStream& source) {
  // Four bytes make one solid row; up to three leftover bytes are ignored, so 32002 bytes still
  // give 8000 rows.
  int64_t rows = source.Remaining() / 4;
  // The count is narrowed to int below, so it has to fit first. ReadTileColumn then applies its
  // own, much lower limit.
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
  std::vector<uint32_t> line(static_cast<size_t>(tileWidth));
  for (int row = 0; row < tileRows; ++row)
    for (int col = 0; col < tileCols; ++col) {
      // Tiles are numbered left to right, then down, and number n starts at row n * tileHeight of
      // the column. With 40 columns and 8-pixel tiles, row 1, column 2 starts at 336.
      int64_t top = (col + static_cast<int64_t>(tileCols) * row) * tileHeight;
      // Stopping at the column's bottom lets a short column fill only part of the result; a tile
      // cut off at the end is copied as far as it goes.
      for (int y = 0; y < tileHeight && top + y < column.Height(); ++y) {
        column.ReadRow(0, static_cast<int>(top + y), line.data(), tileWidth);
        out->WriteRow(tileWidth * col, tileHeight * row + y, line.data(), tileWidth);
      }
    }
  return out;
}

TPixmapPtr LoadBackdropPixmap(TStream& source) {
  // The column's first 1000 tiles, 40 a row (ArrangeTilePixmap's layout). A
  // column shorter than that is damaged, as LoadBackdropPicture has it: refused
  // before the picture is built, and nothing past the 1000th tile is read.
  constexpr int kRows = 25 * 40 * 8;
  std::vector<uint8_t> data;
  if (!ReadTileColumn(source, false, kRows, -1, data)) return nullptr;
  std::vector<uint32_t> pixels;
  pixels.reserve(320 * 200);
  ColourArranged(data, false, kRows, 25, pixels);
  return TPixmap::FromPixels(320, 200, TPixelFormat::RGBA32, std::move(pixels));
}

TPixmapPtr LoadBackdropPixmap(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadBackdropPixmap(*s);
}

TPixmapPtr LoadCZonePixmap(TStream& source) {
  std::vector<uint8_t> solid, masked;
  bool solidRead = ReadTileColumn(source, false, 8000, 3600, solid);
  bool maskedRead = ReadTileColumn(source, true, 1280, 35600, masked);
  if (!solidRead || !maskedRead) return nullptr;
  // Solid tiles in 25 rows of 40, the masked ones in 4 rows below them.
  std::vector<uint32_t> pixels;
  pixels.reserve(320 * 232);
  ColourArranged(solid, false, 8000, 25, pixels);
  ColourArranged(masked, true, 1280, 4, pixels);
  return TPixmap::FromPixels(320, 232, TPixelFormat::RGBA32, std::move(pixels));
}

TPixmapPtr LoadCZonePixmap(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return LoadCZonePixmap(*s);
}
