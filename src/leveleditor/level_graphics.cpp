/*
 * Loads a level's backdrops and tileset from the game files and turns them into images. The
 * palette is reset first, ahead of the decoding, and a file that cannot be opened leaves its image
 * null instead of stopping the rest.
 */
#include "leveleditor/level_graphics.h"

#include "gamedata/game_files.h"
#include "graphics/palette.h"
#include "graphics/planar.h"

namespace {
TImagePtr ImageFromGameFile(const std::string& name) {
  auto stream = OpenGameFile(name);
  if (!stream) return nullptr;
  TPixmapPtr pixmap = LoadBackdropPixmap(*stream);
  stream->Close();
  return pixmap ? TImage::FromPixmap(pixmap) : nullptr;
}
}  // namespace

TLevelGraphics LoadLevelGraphics(const TDuke2Map& level) {
  TLevelGraphics g;
  ResetGamePalette();
  g.backdropImage = ImageFromGameFile(level.BackdropName);
  // The number becomes part of the file name, so 3 loads "drop3.mni"; 0 means there is no second
  // backdrop.
  g.altBackdropImage =
      level.AltBackdrop != 0 ? ImageFromGameFile("drop" + std::to_string(level.AltBackdrop) + ".mni") : nullptr;
  if (auto stream = OpenGameFile(level.CZoneName)) {
    g.tileset = LoadCZone(*stream);
    stream->Close();
  }
  if (g.tileset) {
    if (TPixmapPtr attributes = g.tileset->ExportAttributePixmap())
      g.attributeImage = TImage::FromPixmap(attributes, 8, 8, kCZoneTiles);
    if (TPixmapPtr tiles = g.tileset->ExportPixmap()) g.tileImage = TImage::FromPixmap(tiles, 8, 8, kCZoneTiles);
  }
  // A tileset that gave no tile image is dropped, so callers can take a non-null tileset to mean
  // that the tiles can be drawn.
  if (!g.tileImage) g.tileset = nullptr;
  return g;
}
