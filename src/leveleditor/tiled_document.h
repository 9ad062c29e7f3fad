// A Tiled map as read from TMX or Tiled's JSON, before it is mapped onto a
// level: the map's size and properties, its tilesets with their tiles'
// properties, the tile layers decoded into one gid per cell and the object
// layers' objects. The reader checks every size before it allocates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

bool ParseTiledUnsigned(const std::string& text, uint64_t max, uint64_t& value);
bool ParseTiledInt(const std::string& text, int64_t min, int64_t max, int64_t& value);
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

struct TTiledProperty {
  std::string type;  // "string", "int", "bool", ...
  std::string value;
};
using TTiledProperties = std::map<std::string, TTiledProperty>;

struct TTiledTileInfo {
  TTiledProperties properties;
  int width = 0, height = 0;  // of its own image (image collections)
};

struct TTiledTileset {
  uint32_t firstGid = 0;
  std::string name;
  int64_t tileCount = 0;
  bool external = false;
  std::string alignment;  // objectalignment
  std::map<uint32_t, TTiledTileInfo> tiles;
};

struct TTiledObject {
  std::string id, name;
  bool hasGid = false;
  uint32_t gid = 0;
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;
  bool hasWidth = false, hasHeight = false;
  TTiledProperties properties;
  std::string NameLabel() const { return "object " + id + (name.empty() ? "" : " " + Quoted(name)); }
  std::string Label() const {
    char at[64];
    std::snprintf(at, sizeof at, " at (%g, %g)", x, y);
    return NameLabel() + at;
  }
};

struct TTiledLayer {
  std::string name;
  bool objects = false;
  std::vector<uint32_t> cells;  // width * height of the map, tile layers only
  std::vector<TTiledObject> list;
};

struct TTiledDocument {
  int64_t width = 0, height = 0;  // at most 32750 cells
  TTiledProperties properties;
  std::vector<TTiledTileset> tilesets;
  std::vector<TTiledLayer> layers;
};

// TMX or JSON, told apart by the first character; false with the reason.
bool ReadTiledDocument(const std::string& text, TTiledDocument& doc, std::string& error);
