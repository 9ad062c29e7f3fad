// Levels as Tiled maps: the SOLID and MASKED planes as the tile layers
// "solid" and "masked", the actors as tile objects of the object layer
// "actors", and every other value of the level file as map properties, so
// a map written here reads back into the same level. The reader takes TMX
// (CSV, XML, base64 plain, zlib, gzip or zstd data, fixed or infinite
// maps) and Tiled's JSON maps. No screen and no files: text in, text out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/level_file.h"
#include "platform/stream.h"

constexpr int kTiledCell = 8;
// The tileset of the level's 1160 tile frames comes first, the actors after it.
constexpr uint32_t kTiledTilesFirstGid = 1;
constexpr uint32_t kTiledActorsFirstGid = 1 + 1160;
// A bigger map file is not a level's.
constexpr int64_t kTiledMaxFileSize = 64 << 20;

// One tile of the actor tileset: the picture of one actor type.
struct TTiledActorTile {
  uint16_t type = 0;
  std::string image;  // file name, relative to the map
  int width = kTiledCell, height = kTiledCell;
  // Where in the picture the top-left corner of the actor's own cell lies.
  int anchorX = 0, anchorY = 0;
};

// The pictures a written map refers to.
struct TTiledMapFiles {
  std::string tilesetImage;  // 320x232, 40 tiles a row, relative to the map
  std::vector<TTiledActorTile> actors;
};

// The TMX text. Actors whose type has no tile in files.actors, and cells
// outside the visible rectangle or with values the tilesets cannot show,
// go into the map property "other cells".
std::string WriteTiledMap(const TDuke2Map& level, const TTiledMapFiles& files);

struct TTiledReadResult {
  std::shared_ptr<TDuke2Map> level;  // null on failure
  std::string error;                 // names the layer, cell, object or property
};
// TMX or JSON, told apart by the first character. Everything the reader
// cannot put into a level is an error.
TTiledReadResult ReadTiledMap(TStream& stream);
TTiledReadResult ReadTiledMapText(const std::string& text);

// Level names in property values: bytes outside printable ASCII as \xHH.
std::string EscapeLevelName(const std::string& name);
bool UnescapeLevelName(const std::string& text, std::string& name);
