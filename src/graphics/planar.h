// The game's EGA planar codings: 8x8 tiles with one byte per plane per pixel
// row (bit 7 leftmost), backdrops, and the 16- and 256-colour full-screen
// pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/palette.h"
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
