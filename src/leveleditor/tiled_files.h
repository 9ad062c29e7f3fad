// A level as a Tiled map on disk: the TMX file with the pictures it refers
// to beside it, and the way back from a TMX or JSON map file.
#pragma once

#include <string>

#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/tiled_map.h"

// Beside MAP.tmx: MAP-tiles.png (the tileset's 1160 tiles, 40 a row, masked
// tiles transparent where their mask is set) and the folder MAP-actors with
// one TYPE.png per actor type of the catalogue and of the level (frame 0
// with every layer of the actor image set, which the caller builds first).
// All files are put in place together, or none; false with *why.
bool ExportTiledMap(const TDuke2Map& level, const TCZone& tileset, const std::string& tmxPath, std::string* why);

// Reads a map file (TMX or JSON); a missing, non-regular or oversized file
// is refused with the reason in error.
TTiledReadResult ImportTiledMap(const std::string& path);
