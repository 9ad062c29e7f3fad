#include "graphics/czone.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/glyphs.h"
#include "base/log.h"
#include "graphics/planar.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace {

// A tile is 8 rows of one byte per plane: 1000 solid tiles with 4 planes take 32 bytes each, 160
// masked tiles with 5 planes take 40. With the 1800 attribute words, 3600 + 32000 + 6400 gives the
// 42000 of kCZoneFileSize.
constexpr int kSolidBytes = 32000;
constexpr int kMaskedBytes = 6400;
constexpr int kSolidPixels = 64000;
constexpr int kMaskedPixels = 10240;
constexpr int kCombinedPixels = kSolidPixels + kMaskedPixels;

// The attribute word of a tile, or -1 when no word belongs to it.
int AttributeIndex(uint16_t tile) {
  if (tile < kCZoneSolidTiles) return tile;
  // Masked tiles own five words each: tile 1000 maps to 1000, tile 1001 to 1005 and tile 1159 to
  // 1795, so the index stays below 1800.
  if (tile < kCZoneTiles) return 5 * tile - 4000;
  return -1;
}

TIndexedImagePtr NewImage(int width, int height, const TColorTable& table) {
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = width;
  image->fHeight = height;
  image->fColorTable = table;
  image->fPixels.assign(static_cast<size_t>(width) * height, 0);
  return image;
}

// Copies count indices from src (from offset) into dst (from at, which holds
// them); missing ones are 0.
void CopyIndices(const std::vector<uint8_t>& src, size_t offset, size_t count, std::vector<uint8_t>& dst, size_t at) {
  const size_t n = offset < src.size() ? std::min(count, src.size() - offset) : 0;
  if (n > 0) std::memcpy(dst.data() + at, src.data() + offset, n);
  std::memset(dst.data() + at + n, 0, count - n);
}

// Copies count indices from src (from offset) into dst, which becomes count long.
void CopyIndices(const std::vector<uint8_t>& src, size_t offset, std::vector<uint8_t>& dst, size_t count) {
  dst.resize(count);
  CopyIndices(src, offset, count, dst, 0);
}

}  // namespace

const std::array<std::string, 16>& CZoneAttributeLabels() {
  static const std::array<std::string, 16> labels = {
      "Block down",      "Block up",  "Block left",         "Block right",        "Animate",        "Foreground",
      "Burns when shot", "Pipe",      "Conveyor belt \x1F", "Conveyor belt \x1E", "Slow animation", "unknown 1",
      "unknown 2",       "unknown 3", "Climbable",          "unknown 4",
  };
  return labels;
}

TCZonePtr LoadCZone(TStream& source) {
  if (source.Remaining() != kCZoneFileSize) {
    LogLine("ERROR: CZone has wrong file size!");
    return nullptr;
  }
  auto zone = std::make_shared<TCZone>();
  source.ReadShorts(zone->Attributes.data(), zone->Attributes.size());
  std::vector<uint8_t> solid = source.ReadVector(kSolidBytes);
  std::vector<uint8_t> masked = source.ReadVector(kMaskedBytes);
  if (source.ReadFailed()) {
    LogLine("ERROR: cannot read CZone file!");
    return nullptr;
  }
  zone->SolidImg = DecodeTiles(solid, 4, 40, 25, false, DefaultGamePalette());
  zone->MaskedImg = DecodeTiles(masked, 5, 40, 4, true, SpritePalette(-1));
  LogLine("CZone loaded.");
  return zone;
}

TCZonePtr LoadCZone(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) {
    LogLine("ERROR: cannot read CZone file!");
    return nullptr;
  }
  auto zone = LoadCZone(*s);
  s->Close();
  return zone;
}

uint16_t TCZone::GetAttributes(uint16_t tile) const {
  int i = AttributeIndex(tile);
  return i < 0 ? 0 : Attributes[i];
}

void TCZone::SetAttributes(uint16_t tile, uint16_t value) {
  int i = AttributeIndex(tile);
  if (i >= 0) Attributes[i] = value;
}

std::vector<uint8_t> TCZone::Encode() const {
  if (!SolidImg || !MaskedImg) return {};
  std::vector<uint8_t> solid = EncodeTiles(*SolidImg, 4, false);
  std::vector<uint8_t> masked = EncodeTiles(*MaskedImg, 5, true);
  // A tileset with tiles of the wrong size would no longer be one.
  if (solid.size() != kSolidBytes || masked.size() != kMaskedBytes) return {};
  TBytesStream out;
  out.Bytes().reserve(kCZoneFileSize);
  out.WriteShorts(Attributes.data(), Attributes.size());
  out.WriteVector(solid);
  out.WriteVector(masked);
  return std::move(out.Bytes());
}

bool TCZone::SaveCZone(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes = Encode();
  if (bytes.empty()) {
    if (why) *why = "the tile pictures are missing or of the wrong size";
    return false;
  }
  return SaveFileAtomically(
      path,
      [&](TStream& s) {
        s.WriteVector(bytes);
        return true;
      },
      why);
}

void TCZone::CombineImages() {
  if (!SolidImg || !MaskedImg) return;
  // The picture made before is filled again: each export would otherwise
  // allocate a new one. Missing indices are 0.
  if (!Img || Img->fPixels.size() != static_cast<size_t>(kCombinedPixels)) {
    Img = NewImage(320, 232, MaskedImg->fColorTable);
  } else {
    Img->fWidth = 320;
    Img->fHeight = 232;
    Img->fColorTable = MaskedImg->fColorTable;
  }
  CopyIndices(SolidImg->fPixels, 0, kSolidPixels, Img->fPixels, 0);
  CopyIndices(MaskedImg->fPixels, 0, kMaskedPixels, Img->fPixels, kSolidPixels);
}

void TCZone::SplitImage() {
  if (!Img) return;
  // Only missing pictures are created; existing ones keep their colour tables and are changed in
  // place, so whoever shares the pointer sees the new pixels.
  if (!MaskedImg) MaskedImg = NewImage(320, 32, Img->fColorTable);
  if (!SolidImg) SolidImg = NewImage(320, 200, DefaultGamePalette());
  SolidImg->fWidth = 320;
  SolidImg->fHeight = 200;
  CopyIndices(Img->fPixels, 0, SolidImg->fPixels, kSolidPixels);
  MaskedImg->fWidth = 320;
  MaskedImg->fHeight = 32;
  CopyIndices(Img->fPixels, kSolidPixels, MaskedImg->fPixels, kMaskedPixels);
}

TPixmapPtr TCZone::ExportPixmap() {
  CombineImages();
  return Img ? Img->ToPixmap(true) : nullptr;
}

TIndexedImagePtr TCZone::ExportImage() {
  CombineImages();
  return Img ? Img->Clone() : nullptr;
}

bool TCZone::ImportImage(const TIndexedImagePtr& image) {
  if (!image || image->fWidth <= 0 || image->fHeight <= 0 || image->fWidth % 8 != 0 || image->fHeight % 8 != 0)
    return false;
  if (static_cast<int64_t>(image->fWidth) * image->fHeight != kCombinedPixels ||
      image->fPixels.size() != static_cast<size_t>(kCombinedPixels))
    return false;
  // The combined picture is always 320 wide: another shape with the same
  // pixel count is read in reading order.
  if (!Img) {
    Img = NewImage(320, 232, image->fColorTable);
  } else {
    Img->fWidth = 320;
    Img->fHeight = 232;
  }
  Img->fPixels = image->fPixels;
  // Solid tiles never carry the transparency bit: cleared eight at a time.
  uint8_t* solid = Img->fPixels.data();
  for (int i = 0; i < kSolidPixels; i += 8) {
    uint64_t group;
    std::memcpy(&group, solid + i, sizeof group);
    group &= 0x0F0F0F0F0F0F0F0Fu;
    std::memcpy(solid + i, &group, sizeof group);
  }
  SplitImage();
  return true;
}

TPixmapPtr TCZone::ExportAttributePixmap(const TPixmap& fontSheet) const {
  uint64_t start = Millisecs();
  auto out = TPixmap::Create(8, 8 * kCZoneTiles, TPixelFormat::RGBA32);
  out->Clear(0);
  // Frame 256 + j sits in the sheet's row 16, column j.
  std::array<std::array<uint32_t, 64>, 16> glyphs{};
  for (int j = 0; j < 16; ++j)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) glyphs[j][y * 8 + x] = fontSheet.ReadPixel(j * 8 + x, 128 + y);
  for (int t = 0; t < kCZoneTiles; ++t) {
    uint16_t word = GetAttributes(static_cast<uint16_t>(t));
    for (int j = 0; j < 16; ++j) {
      // Symbols are laid over each other from bit 0 upwards: a word of 0x0005 draws symbol 0, then
      // symbol 2, and where both are opaque the later one stays.
      if (!(word & (1u << j))) continue;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t c = glyphs[j][y * 8 + x];
          if (c & 0x80000000u) out->WritePixel(x, t * 8 + y, c);
        }
    }
  }
  LogLine("Creating attribute pixmap took " + std::to_string(Millisecs() - start) + " milliseconds.");
  return out;
}

TPixmapPtr TCZone::ExportAttributePixmap() {
  // The font the screen already uses, else the font file itself.
  TPixmapPtr sheet;
  if (TImagePtr font = FontImage(); font && font->Frames() >= kFontFrames) {
    // Rebuilds just the part of the font picture that the drawing reads: row 16 at y = 16 * 8 =
    // 128, the last of 17 rows.
    sheet = TPixmap::Create(128, 136);
    for (int j = 0; j < 16; ++j)
      if (TPixmapPtr glyph = font->FramePixmap(GLYPH_ATTRIBUTES + j)) sheet->Paste(*glyph, 8 * j, 128);
  } else {
    sheet = LoadFontSheet();
  }
  if (!sheet) return nullptr;
  return ExportAttributePixmap(*sheet);
}

TPixmapPtr LoadFontSheet() {
  if (FileType("chars.png") == TFileType::File)
    if (auto sheet = LoadPixmap(std::string("chars.png"))) return sheet;
  // Reached as well when chars.png exists but does not load.
  auto resource = OpenResource("chars.png");
  if (!resource) return nullptr;
  return LoadPixmap(*resource);
}

TPaletteTarget TilePaletteTarget() {
  TPaletteTarget target;
  target.table = SpritePalette(-1);
  target.colours = 16;
  target.transparentOffset = 16;
  return target;
}

TIndexedImagePtr LoadTilesetPicture(const std::string& path) {
  return MapToPalette(ReadPictureFile(path), TilePaletteTarget()).image;
}

TTileImportResult ImportTilePicture(TCZone& zone, const std::string& path) {
  TTileImportResult r;
  const TPicture picture = ReadPictureFile(path);
  if (!picture.Read()) {
    r.problem = picture.problem;
    return r;
  }
  const TMappedPicture mapped = MapToPalette(picture, TilePaletteTarget());
  r.width = mapped.image->fWidth;
  r.height = mapped.image->fHeight;
  r.result = zone.ImportImage(mapped.image) ? TTileImport::Imported : TTileImport::WrongTileCount;
  if (r.result == TTileImport::Imported) r.inexact = mapped.inexact;
  return r;
}

std::string TileImportProblem(const TTileImportResult& result, const std::string& path) {
  if (result.problem.empty() || result.problem == kNotAPictureFile || result.problem == kCannotOpenPicture)
    return "ERROR: could not read " + StripDir(path) + " as PNG image!";
  return "ERROR: " + StripDir(path) + " " + result.problem;
}

bool ExportTilePicture(TCZone& zone, const std::string& path) {
  TIndexedImagePtr image = zone.ExportImage();
  return image && SaveIndexedPicture(image, path);
}
