// The game's EGA planar codings: 8x8 tiles with one byte per plane per pixel
// row (bit 7 leftmost), backdrops, and the 16- and 256-colour full-screen
// pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "pictures/indexed_image.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

// --- planar bits on raw index buffers ------------------------------------------
// Indices of a (tilesPerRow * 8) x (tileRows * 8) picture in reading order;
// empty when data does not hold the tiles. With maskFirst, plane 0 is index
// bit planes - 1 and plane k (k >= 1) bit k - 1; otherwise plane k is bit k.
std::vector<uint8_t> DecodeTileBits(const uint8_t* data, size_t size, int planes, int tilesPerRow, int tileRows,
                                    bool maskFirst);
// The inverse; empty when width or height is not a multiple of 8.
std::vector<uint8_t> EncodeTileBits(const std::vector<uint8_t>& pixels, int width, int height, int planes,
                                    bool maskFirst);

// --- indexed-image codecs ---------------------------------------------------------
// A (tilesPerRow * 8) x (tileRows * 8) image with the table as colour table;
// null when data does not hold the tiles.
TIndexedImagePtr DecodeTiles(const std::vector<uint8_t>& data, int planes, int tilesPerRow, int tileRows,
                             bool maskFirst, const TColorTable& table);
// (W / 8) * (H / 8) * 8 * planes bytes; empty when a side is not a multiple
// of 8. Index bits beyond the coded planes are dropped.
std::vector<uint8_t> EncodeTiles(const TIndexedImage& image, int planes, bool maskFirst);
// rows pixel rows of bytesPerRow 4-plane groups from seekTo (unless -1).
// Null when the source cannot be opened or does not hold the rows.
TIndexedImagePtr LoadPlanarImage(TStream& source, const TColorTable& table, int bytesPerRow, int rows, int64_t seekTo);
TIndexedImagePtr LoadPlanarImage(const std::string& path, const TColorTable& table, int bytesPerRow, int rows,
                                 int64_t seekTo);
// Each pixel row as 4-plane groups; nothing is written when the width is not
// a multiple of 8. A file that cannot be written notifies "ERROR: writing output".
void WriteTileColumn(const TIndexedImage& image, TStream& stream);
bool SaveTileColumn(const TIndexedImage& image, const std::string& path);

// Game layouts, all 320x200.
constexpr int64_t kBackdropPictureSize = 32000;
constexpr int64_t kFullScreenPictureSize = 32048;
constexpr int64_t kVGAPictureSize = 64768;

// 16-colour picture: four 8000-byte planes, then 16 Duke-scale colours.
// Null for any other size. Streams are read from their position to the end.
TIndexedImagePtr LoadFullScreenPicture(TStream& source);
TIndexedImagePtr LoadFullScreenPicture(const std::string& path);
// Empty unless the image is 320x200.
std::vector<uint8_t> EncodeFullScreenPicture(const TIndexedImage& image);
bool SaveFullScreenPicture(const TIndexedImage& image, const std::string& path);
// 256-colour picture: 256 6-bit colours, then one index per pixel.
TIndexedImagePtr LoadVGAPicture(TStream& source);
TIndexedImagePtr LoadVGAPicture(const std::string& path);
std::vector<uint8_t> EncodeVGAPicture(const TIndexedImage& image);
bool SaveVGAPicture(const TIndexedImage& image, const std::string& path);
// Backdrop: 1000 tiles, 40 a row, coloured with the game palette; no palette
// stored and only index bits 0 to 3. Saving needs sides that are multiples of 8.
TIndexedImagePtr LoadBackdropPicture(TStream& source);
TIndexedImagePtr LoadBackdropPicture(const std::string& path);
std::vector<uint8_t> EncodeBackdropPicture(const TIndexedImage& image);
bool SaveBackdropPicture(const TIndexedImage& image, const std::string& path);

// --- pixmap decoders, coloured with the game palette ------------------------------
// Indices outside the game palette (an empty one, say) show in this colour.
constexpr uint32_t kMissingPaletteColor = 0xFFFF00FF;

// rows pixel rows of one 8-pixel group each, from seekTo unless it is -1.
// Masked groups start with the mask byte (set bit = transparent).
// Null when the source cannot be opened or does not hold the rows.
TPixmapPtr DecodeTileColumnToPixmap(TStream& source, bool masked, int rows, int64_t seekTo);
TPixmapPtr DecodeTileColumnToPixmap(const std::string& path, bool masked, int rows, int64_t seekTo);
// Everything from the stream's position as one column of unmasked tiles.
TPixmapPtr LoadTileColumnPixmap(TStream& source);
TPixmapPtr LoadTileColumnPixmap(const std::string& path);
// Tile t = col + tileCols * row is the column's window at (0, tileHeight * t).
TPixmapPtr ArrangeTilePixmap(const TPixmap& column, int tileWidth, int tileHeight, int tileRows, int tileCols);
// The 320x200 backdrop.
TPixmapPtr LoadBackdropPixmap(TStream& source);
TPixmapPtr LoadBackdropPixmap(const std::string& path);
// A tileset file as one 320x232 picture: solid tiles, then the masked ones.
TPixmapPtr LoadCZonePixmap(TStream& source);
TPixmapPtr LoadCZonePixmap(const std::string& path);
