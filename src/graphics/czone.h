// The tileset file (CZone): 1000 solid and 160 masked 8x8 tiles with an
// attribute word per tile, 42000 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "pictures/indexed_image.h"
#include "pictures/palette_mapping.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

constexpr int64_t kCZoneFileSize = 42000;
constexpr int kCZoneSolidTiles = 1000;
constexpr int kCZoneTiles = 1160;
constexpr int kCZoneAttributeWords = 1800;

// The editor's labels of the sixteen attribute bits.
const std::array<std::string, 16>& CZoneAttributeLabels();

class TCZone {
 public:
  virtual ~TCZone() = default;

  // In file order. Tile t < 1000 uses word t, a masked tile word 5t - 4000;
  // the four words after each masked tile's are kept as they were read.
  std::array<uint16_t, kCZoneAttributeWords> Attributes{};
  TIndexedImagePtr SolidImg;   // 320x200, the default game palette
  TIndexedImagePtr MaskedImg;  // 320x32, index bit 4 = transparent, sprite palette -1
  TIndexedImagePtr Img;        // the combined 320x232 picture, null until made

  // 0 (and ignored) for tile numbers above 1159.
  virtual uint16_t GetAttributes(uint16_t tile) const;
  virtual void SetAttributes(uint16_t tile, uint16_t value);
  // False (nothing written, an old file left as it was) when the file cannot
  // be written or the tile pictures are missing or of the wrong size; *why
  // then tells which.
  virtual bool SaveCZone(const std::string& path, std::string* why = nullptr);
  // The 320x232 picture with the masked tiles' transparency.
  virtual TPixmapPtr ExportPixmap();
  virtual TIndexedImagePtr ExportImage();
  // Needs 1160 8x8 tiles; the indices are read as a 320-wide picture.
  virtual bool ImportImage(const TIndexedImagePtr& image);
  // 8x9280: cell t shows the symbols of the attribute bits of tile t,
  // taken from the font's frames 256 to 271.
  virtual TPixmapPtr ExportAttributePixmap();
  virtual void CombineImages();
  virtual void SplitImage();

  // The file's bytes; empty when the tile pictures cannot be encoded.
  std::vector<uint8_t> Encode() const;
  // fontSheet: the 128x136 font picture, 16 frames of 8x8 a row.
  TPixmapPtr ExportAttributePixmap(const TPixmap& fontSheet) const;
};
using TCZonePtr = std::shared_ptr<TCZone>;

// Null (after an "ERROR:" log line) when the file cannot be read or is not
// 42000 bytes. A stream is read from its position and stays open.
TCZonePtr LoadCZone(TStream& source);
TCZonePtr LoadCZone(const std::string& path);

// The colours tiles are made of: the 16 game colours, and for a pixel
// hidden (alpha below 128) its colour's transparent copy, index bit 4.
TPaletteTarget TilePaletteTarget();
// A picture file for ImportImage (a GIF's first frame): one in the tile
// palette (as the tiles are exported) keeps its indices; any other, indexed
// or true colour, is matched to the tile colours. Null when nothing reads
// the file.
TIndexedImagePtr LoadTilesetPicture(const std::string& path);

// A picture file as the tileset's tiles (LoadTilesetPicture, then
// ImportImage); the tileset changes only when it is Imported. The CZone
// editor's import and krantel-cli's share it.
enum class TTileImport { Imported, Unreadable, WrongTileCount };
struct TTileImportResult {
  TTileImport result = TTileImport::Unreadable;
  int width = 0, height = 0;  // of the picture that was read
  std::string problem;        // Unreadable: what was wrong with the file, when it is a picture file
  int64_t inexact = 0;        // Imported: pixels matched to a colour that is not theirs
};
TTileImportResult ImportTilePicture(TCZone& zone, const std::string& path);
// The error for an Unreadable import: the file's problem when it is a
// damaged or unsupported picture, else "ERROR: could not read NAME as PNG
// image!".
std::string TileImportProblem(const TTileImportResult& result, const std::string& path);
// The combined picture, by the path's extension (PNG with transparency, BMP,
// GIF); false when nothing was written.
bool ExportTilePicture(TCZone& zone, const std::string& path);

// The font picture the attribute symbols come from: "chars.png" in the
// working folder, else the built-in one. Null when neither loads.
TPixmapPtr LoadFontSheet();
