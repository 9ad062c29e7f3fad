#include "leveleditor/tiled_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "gamedata/actor_catalogue.h"
#include "leveleditor/tiled_document.h"

namespace {

constexpr int kTilesetTiles = int(kTiledActorsFirstGid - kTiledTilesFirstGid);
constexpr int kSolidTiles = 1000;
// Over a solid tile a masked tile number has 7 bits in the tile word.
constexpr int kMaxCombinedMasked = 127;
constexpr uint32_t kGidFlags = 0xF0000000u;

const char* kHex = "0123456789ABCDEF";

// ---- the document as a level -------------------------------------------------

const TTiledTileset* TilesetOf(const TTiledDocument& doc, uint32_t gid) {
  const TTiledTileset* found = nullptr;
  for (const TTiledTileset& set : doc.tilesets)
    if (set.firstGid <= gid && (!found || set.firstGid > found->firstGid)) found = &set;
  return found;
}

const TTiledTileset* TilesetNamed(const TTiledDocument& doc, const std::string& name) {
  for (const TTiledTileset& set : doc.tilesets)
    if (set.name == name && !set.external) return &set;
  return nullptr;
}

bool PropertyInt(const TTiledProperties& properties, const std::string& name, int64_t min, int64_t max, int64_t& value,
                 const std::string& owner, std::string& error) {
  auto it = properties.find(name);
  if (it == properties.end()) return true;
  if (!ParseTiledInt(it->second.value, min, max, value)) {
    error = owner + ": property " + Quoted(name) + " " + Quoted(it->second.value.substr(0, 20)) +
            " is not a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  return true;
}

// Map properties of the level, in the order they are written.
const char* const kNameProperties[] = {"czone", "backdrop", "music", "attr name", "tile name", "mask name"};
std::string* NameField(TDuke2Map& level, int i) {
  std::string* fields[] = {&level.CZoneName, &level.BackdropName, &level.MusicName,
                           &level.AttrName,  &level.TileName,     &level.MaskName};
  return fields[i];
}
const std::string* NameField(const TDuke2Map& level, int i) { return NameField(const_cast<TDuke2Map&>(level), i); }
const char* const kPlaneWords[] = {"solid", "masked", "actor"};

bool ReadMapProperties(const TTiledDocument& doc, TDuke2Map& level, std::string& error) {
  const TTiledProperties& p = doc.properties;
  for (const auto& [name, property] : p) {
    bool known = name == "scrolling type" || name == "earthquake" || name == "backdrop switching" ||
                 name == "alternative backdrop" || name == "unknown2" || name == "other cells";
    for (const char* n : kNameProperties) known = known || name == n;
    if (!known) {
      error = "map property " + Quoted(name) + " is not a value of a level";
      return false;
    }
  }
  for (int i = 0; i < 6; ++i) {
    auto it = p.find(kNameProperties[i]);
    if (it == p.end()) {
      if (i < 3) {
        error = "the map has no property " + Quoted(kNameProperties[i]);
        return false;
      }
      continue;
    }
    std::string name;
    if (!UnescapeLevelName(it->second.value, name) || name.size() > size_t(kMapNameLength) ||
        name.find('\0') != std::string::npos) {
      error = "map property " + Quoted(kNameProperties[i]) + ": " + Quoted(it->second.value.substr(0, 40)) +
              " is not a name of at most 13 characters";
      return false;
    }
    *NameField(level, i) = name;
  }
  int64_t scrolling = 0, switching = 0, alt = 0, unknown = 0;
  if (!PropertyInt(p, "scrolling type", 0, 31, scrolling, "the map", error) ||
      !PropertyInt(p, "backdrop switching", 0, 3, switching, "the map", error) ||
      !PropertyInt(p, "alternative backdrop", 0, 255, alt, "the map", error) ||
      !PropertyInt(p, "unknown2", 0, 65535, unknown, "the map", error))
    return false;
  bool quake = false;
  if (auto it = p.find("earthquake"); it != p.end()) {
    if (it->second.value != "true" && it->second.value != "false") {
      error = "map property \"earthquake\" " + Quoted(it->second.value.substr(0, 20)) + " is not true or false";
      return false;
    }
    quake = it->second.value == "true";
  }
  level.Flags = uint8_t(scrolling | (quake ? kEarthquakeFlag : 0) | switching << 6);
  level.AltBackdrop = uint8_t(alt);
  level.unknown2 = uint16_t(unknown);
  return true;
}

// "solid:INDEX:VALUE masked:INDEX:VALUE actor:INDEX:VALUE ..."
bool ReadOtherCells(const TTiledDocument& doc, TDuke2Map& level, std::string& error) {
  auto it = doc.properties.find("other cells");
  if (it == doc.properties.end()) return true;
  std::istringstream in(it->second.value);
  std::string token;
  while (in >> token) {
    const size_t a = token.find(':'), b = token.rfind(':');
    int plane = -1;
    for (int i = 0; i < 3; ++i)
      if (a != std::string::npos && token.compare(0, a, kPlaneWords[i]) == 0 && a == std::string(kPlaneWords[i]).size())
        plane = i;
    uint64_t index = 0, value = 0;
    if (plane < 0 || a == b || !ParseTiledUnsigned(token.substr(a + 1, b - a - 1), kMapCells - 1, index) ||
        !ParseTiledUnsigned(token.substr(b + 1), 0xFFFF, value)) {
      error = "map property \"other cells\": " + Quoted(token.substr(0, 40)) +
              " is not PLANE:CELL:VALUE (solid, masked or actor; cell below 32750)";
      return false;
    }
    level.Planes[size_t(plane)][index] = uint16_t(value);
  }
  return true;
}

std::string CellLabel(const std::string& layer, int64_t i, int64_t width) {
  return "layer " + layer + ", cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
}

bool ReadTileLayer(const TTiledDocument& doc, const TTiledLayer& layer, int plane, TDuke2Map& level,
                   std::string& error) {
  const TTiledTileset* tiles = TilesetNamed(doc, "tiles");
  for (size_t i = 0; i < layer.cells.size(); ++i) {
    const uint32_t gid = layer.cells[i];
    if (gid == 0) continue;
    const std::string where = CellLabel(layer.name, int64_t(i), doc.width);
    if (gid & kGidFlags) {
      error = where + ": a flipped or rotated tile cannot be stored in a level";
      return false;
    }
    const TTiledTileset* set = TilesetOf(doc, gid);
    if (!set || set != tiles || gid - set->firstGid >= uint32_t(kTilesetTiles)) {
      error = where + ": tile id " + std::to_string(gid) + " is not of the tileset \"tiles\"" +
              (set && set != tiles ? " but of " + Quoted(set->name) : std::string());
      return false;
    }
    const uint32_t frame = gid - set->firstGid;
    if (plane == kPlaneSolid && frame >= uint32_t(kSolidTiles)) {
      error = where + ": tile " + std::to_string(frame) + " is a masked tile, which belongs in layer masked";
      return false;
    }
    if (plane == kPlaneMasked && frame < uint32_t(kSolidTiles)) {
      error = where + ": tile " + std::to_string(frame) + " is a solid tile, which belongs in layer solid";
      return false;
    }
    level.Planes[size_t(plane)][i] = uint16_t(frame);
  }
  return true;
}

// The point of an object's picture the actor's cell lies under, in pixels:
// the anchor's cell centre, so a nudge of a few pixels keeps the cell.
bool ReadActor(const TTiledDocument& doc, const TTiledObject& o, TDuke2Map& level,
               std::vector<const TTiledObject*>& placedBy, std::string& error) {
  const TTiledTileset* actors = TilesetNamed(doc, "actors");
  if (!o.hasGid) {
    error = o.Label() + ": not a tile object of the tileset \"actors\"";
    return false;
  }
  if (o.rotation != 0) {
    error = o.Label() + ": a rotated actor cannot be stored in a level";
    return false;
  }
  const uint32_t gid = o.gid & ~kGidFlags;
  const TTiledTileset* set = TilesetOf(doc, gid);
  const TTiledTileInfo* tile = nullptr;
  if (set && set == actors) {
    auto it = set->tiles.find(gid - set->firstGid);
    if (it != set->tiles.end()) tile = &it->second;
  }
  if (!tile) {
    error = o.Label() + ": tile id " + std::to_string(gid) + " is not a tile of the tileset \"actors\"";
    return false;
  }
  int64_t type = -1, anchorX = 0, anchorY = 0;
  if (!PropertyInt(tile->properties, "actor type", 0, 65534, type, o.Label() + "'s tile", error) ||
      !PropertyInt(o.properties, "actor type", 0, 65534, type, o.Label(), error) ||
      !PropertyInt(tile->properties, "anchor x", -65536, 65536, anchorX, o.Label() + "'s tile", error) ||
      !PropertyInt(tile->properties, "anchor y", -65536, 65536, anchorY, o.Label() + "'s tile", error))
    return false;
  if (type < 0) {
    error = o.Label() + ": neither the object nor its tile has the property \"actor type\"";
    return false;
  }
  // The object's rectangle, from the tileset's alignment (Tiled's default
  // for orthogonal maps is the bottom-left corner).
  const double w = o.hasWidth && o.width > 0 ? o.width : tile->width;
  const double h = o.hasHeight && o.height > 0 ? o.height : tile->height;
  double fx = 0, fy = 1;
  const std::string& a = set->alignment;
  if (a == "topleft" || a == "top" || a == "topright") fy = 0;
  if (a == "left" || a == "center" || a == "right") fy = 0.5;
  if (a == "top" || a == "center" || a == "bottom") fx = 0.5;
  if (a == "topright" || a == "right" || a == "bottomright") fx = 1;
  const double sx = tile->width > 0 ? w / tile->width : 1, sy = tile->height > 0 ? h / tile->height : 1;
  const double px = o.x - fx * w + sx * (double(anchorX) + kTiledCell / 2);
  const double py = o.y - fy * h + sy * (double(anchorY) + kTiledCell / 2);
  const int64_t cx = int64_t(std::floor(px / kTiledCell)), cy = int64_t(std::floor(py / kTiledCell));
  if (cx < 0 || cy < 0 || cx >= doc.width || cy >= doc.height) {
    error = o.Label() + ": its cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") is outside the level";
    return false;
  }
  const size_t i = size_t(cy * doc.width + cx);
  if (placedBy[i]) {
    error = o.Label() + ": its cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") already holds " +
            placedBy[i]->Label();
    return false;
  }
  placedBy[i] = &o;
  level.Planes[kPlaneActors][i] = uint16_t(type);
  return true;
}

TTiledReadResult ToLevel(const TTiledDocument& doc) {
  TTiledReadResult result;
  std::string& error = result.error;
  if (doc.width <= 0 || doc.height != kMapCells / doc.width) {
    error = "the map is " + std::to_string(doc.width) + "x" + std::to_string(doc.height) + " cells; a level of width " +
            std::to_string(doc.width) + " is " + std::to_string(doc.width > 0 ? kMapCells / doc.width : 0) +
            " cells high";
    return result;
  }
  for (const TTiledTileset& set : doc.tilesets)
    if (set.external) {
      error = "tileset " + Quoted(set.name) + " is in a file of its own; embed it in the map";
      return result;
    }
  if (!TilesetNamed(doc, "tiles")) {
    error = "the map has no tileset \"tiles\"";
    return result;
  }
  auto level = NewMap();
  level->Width = uint16_t(doc.width);
  level->Height = uint16_t(doc.height);
  bool seen[3] = {false, false, false};
  std::vector<const TTiledObject*> placedBy(kMapCells, nullptr);
  for (const TTiledLayer& layer : doc.layers) {
    int plane = -1;
    for (int i = 0; i < 3; ++i)
      if (layer.name == (i == kPlaneActors ? "actors" : kPlaneWords[i])) plane = i;
    if (plane < 0 || (plane == kPlaneActors) != layer.objects || seen[plane]) {
      error = "layer " + Quoted(layer.name) + ": a level has the tile layers \"solid\" and \"masked\" and the " +
              "object layer \"actors\", once each";
      return result;
    }
    seen[plane] = true;
    if (layer.objects) {
      for (const TTiledObject& o : layer.list)
        if (!ReadActor(doc, o, *level, placedBy, error)) return result;
    } else if (!ReadTileLayer(doc, layer, plane, *level, error)) {
      return result;
    }
  }
  if (!seen[kPlaneSolid] || !seen[kPlaneMasked]) {
    error = std::string("the map has no tile layer ") + (seen[kPlaneSolid] ? "\"masked\"" : "\"solid\"");
    return result;
  }
  if (!ReadMapProperties(doc, *level, error) || !ReadOtherCells(doc, *level, error)) return result;
  // A combined cell's tile word holds a masked tile number of 7 bits.
  const auto& solid = level->Planes[kPlaneSolid];
  const auto& masked = level->Planes[kPlaneMasked];
  for (int64_t i = 0; i < doc.width * doc.height; ++i)
    if (solid[size_t(i)] != 0 && masked[size_t(i)] > 1000 + kMaxCombinedMasked) {
      error = "cell (" + std::to_string(i % doc.width) + ", " + std::to_string(i / doc.width) + "): masked tile " +
              std::to_string(masked[size_t(i)] - 1000) + " over solid tile " + std::to_string(solid[size_t(i)]) +
              " cannot be stored (over a solid tile, masked tiles go up to " + std::to_string(kMaxCombinedMasked) + ")";
      return result;
    }
  result.level = level;
  return result;
}

// ---- writing ---------------------------------------------------------------

void AddProperty(pugi::xml_node properties, const char* name, const char* type, const std::string& value) {
  pugi::xml_node p = properties.append_child("property");
  p.append_attribute("name") = name;
  if (std::string(type) != "string") p.append_attribute("type") = type;
  p.append_attribute("value") = value.c_str();
}

std::string CsvRows(const std::vector<uint32_t>& gids, int width) {
  std::string csv = "\n";
  for (size_t i = 0; i < gids.size(); ++i) {
    csv += std::to_string(gids[i]);
    if (i + 1 < gids.size()) csv += ',';
    if ((i + 1) % size_t(width) == 0) csv += '\n';
  }
  return csv;
}

struct TXmlText : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::string EscapeLevelName(const std::string& name) {
  std::string text;
  for (unsigned char c : name) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      text += char(c);
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

bool UnescapeLevelName(const std::string& text, std::string& name) {
  name.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F) return false;
    if (c != '\\') {
      name += char(c);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      name += '\\';
      ++i;
      continue;
    }
    auto digit = [](char d) -> int {
      const char* at = std::strchr(kHex, std::toupper(static_cast<unsigned char>(d)));
      return d && at ? int(at - kHex) : -1;
    };
    if (i + 3 >= text.size() || text[i + 1] != 'x' || digit(text[i + 2]) < 0 || digit(text[i + 3]) < 0) return false;
    name += char(digit(text[i + 2]) * 16 + digit(text[i + 3]));
    i += 3;
  }
  return true;
}

std::string WriteTiledMap(const TDuke2Map& level, const TTiledMapFiles& files) {
  const int w = level.Width, h = level.Height;
  const size_t visible = size_t(w) * size_t(h);
  std::map<uint16_t, const TTiledActorTile*> actorTiles;
  for (const TTiledActorTile& tile : files.actors) actorTiles[tile.type] = &tile;

  // What the layers cannot show goes into "other cells".
  std::string other;
  auto keep = [&](int plane, size_t i, uint16_t value) {
    if (!other.empty()) other += ' ';
    other += std::string(kPlaneWords[plane]) + ":" + std::to_string(i) + ":" + std::to_string(value);
  };
  std::vector<uint32_t> solid(visible, 0), masked(visible, 0);
  std::vector<size_t> actorCells;
  for (size_t i = 0; i < size_t(kMapCells); ++i) {
    const uint16_t s = i < level.Planes[kPlaneSolid].size() ? level.Planes[kPlaneSolid][i] : 0;
    const uint16_t m = i < level.Planes[kPlaneMasked].size() ? level.Planes[kPlaneMasked][i] : 0;
    const uint16_t a = i < level.Planes[kPlaneActors].size() ? level.Planes[kPlaneActors][i] : kNoActor;
    const bool shown = i < visible;
    if (s != 0) {
      if (shown && s < kSolidTiles)
        solid[i] = kTiledTilesFirstGid + s;
      else
        keep(kPlaneSolid, i, s);
    }
    if (m != 0) {
      if (shown && m >= kSolidTiles && m < kTilesetTiles)
        masked[i] = kTiledTilesFirstGid + m;
      else
        keep(kPlaneMasked, i, m);
    }
    if (a != kNoActor) {
      if (shown && actorTiles.count(a))
        actorCells.push_back(i);
      else
        keep(kPlaneActors, i, a);
    }
  }

  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node map = doc.append_child("map");
  map.append_attribute("version") = "1.8";
  map.append_attribute("orientation") = "orthogonal";
  map.append_attribute("renderorder") = "right-down";
  map.append_attribute("width") = w;
  map.append_attribute("height") = h;
  map.append_attribute("tilewidth") = kTiledCell;
  map.append_attribute("tileheight") = kTiledCell;
  map.append_attribute("infinite") = 0;
  // The colour the mapshot shows where a cell has no tile.
  map.append_attribute("backgroundcolor") = "#010203";
  map.append_attribute("nextlayerid") = 4;
  map.append_attribute("nextobjectid") = int(actorCells.size()) + 1;

  pugi::xml_node properties = map.append_child("properties");
  // Tiled keeps properties sorted by name; so does the reader.
  std::map<std::string, std::pair<const char*, std::string>> values;
  for (int i = 0; i < 6; ++i) values[kNameProperties[i]] = {"string", EscapeLevelName(*NameField(level, i))};
  values["scrolling type"] = {"int", std::to_string(level.Flags & 0x1F)};
  values["earthquake"] = {"bool", (level.Flags & kEarthquakeFlag) ? "true" : "false"};
  values["backdrop switching"] = {"int", std::to_string(level.Flags >> 6)};
  values["alternative backdrop"] = {"int", std::to_string(level.AltBackdrop)};
  values["unknown2"] = {"int", std::to_string(level.unknown2)};
  if (!other.empty()) values["other cells"] = {"string", other};
  for (const auto& [name, value] : values) AddProperty(properties, name.c_str(), value.first, value.second);

  pugi::xml_node tiles = map.append_child("tileset");
  tiles.append_attribute("firstgid") = kTiledTilesFirstGid;
  tiles.append_attribute("name") = "tiles";
  tiles.append_attribute("tilewidth") = kTiledCell;
  tiles.append_attribute("tileheight") = kTiledCell;
  tiles.append_attribute("tilecount") = kTilesetTiles;
  tiles.append_attribute("columns") = 40;
  pugi::xml_node image = tiles.append_child("image");
  image.append_attribute("source") = files.tilesetImage.c_str();
  image.append_attribute("width") = 40 * kTiledCell;
  image.append_attribute("height") = kTilesetTiles / 40 * kTiledCell;

  int maxW = kTiledCell, maxH = kTiledCell;
  for (const TTiledActorTile& t : files.actors) maxW = std::max(maxW, t.width), maxH = std::max(maxH, t.height);
  pugi::xml_node actors = map.append_child("tileset");
  actors.append_attribute("firstgid") = kTiledActorsFirstGid;
  actors.append_attribute("name") = "actors";
  actors.append_attribute("tilewidth") = maxW;
  actors.append_attribute("tileheight") = maxH;
  actors.append_attribute("tilecount") = int(actorTiles.size());
  actors.append_attribute("columns") = 0;
  // Object positions are the pictures' top-left corners.
  actors.append_attribute("objectalignment") = "topleft";
  pugi::xml_node grid = actors.append_child("grid");
  grid.append_attribute("orientation") = "orthogonal";
  grid.append_attribute("width") = 1;
  grid.append_attribute("height") = 1;
  for (const auto& [type, t] : actorTiles) {
    pugi::xml_node tile = actors.append_child("tile");
    tile.append_attribute("id") = type;
    pugi::xml_node p = tile.append_child("properties");
    AddProperty(p, "actor type", "int", std::to_string(type));
    AddProperty(p, "anchor x", "int", std::to_string(t->anchorX));
    AddProperty(p, "anchor y", "int", std::to_string(t->anchorY));
    pugi::xml_node img = tile.append_child("image");
    img.append_attribute("width") = t->width;
    img.append_attribute("height") = t->height;
    img.append_attribute("source") = t->image.c_str();
  }

  int layerId = 1;
  for (const auto* name : {"solid", "masked"}) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = layerId++;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = w;
    layer.append_attribute("height") = h;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.text() = CsvRows(std::string(name) == "solid" ? solid : masked, w).c_str();
  }
  pugi::xml_node group = map.append_child("objectgroup");
  group.append_attribute("id") = layerId;
  group.append_attribute("name") = "actors";
  // Drawn in cell order, as the level views draw actors.
  group.append_attribute("draworder") = "index";
  int objectId = 1;
  for (size_t i : actorCells) {
    const uint16_t type = level.Planes[kPlaneActors][i];
    const TTiledActorTile& t = *actorTiles[type];
    const int cx = int(i % size_t(w)), cy = int(i / size_t(w));
    pugi::xml_node o = group.append_child("object");
    o.append_attribute("id") = objectId++;
    const std::string name = ActorName(type);
    if (!name.empty()) o.append_attribute("name") = EscapeLevelName(name).c_str();
    o.append_attribute("gid") = kTiledActorsFirstGid + type;
    o.append_attribute("x") = kTiledCell * cx - t.anchorX;
    o.append_attribute("y") = kTiledCell * cy - t.anchorY;
    o.append_attribute("width") = t.width;
    o.append_attribute("height") = t.height;
    AddProperty(o.append_child("properties"), "actor type", "int", std::to_string(type));
  }
  TXmlText out;
  doc.save(out, " ", pugi::format_default, pugi::encoding_utf8);
  return out.text;
}

TTiledReadResult ReadTiledMapText(const std::string& text) {
  TTiledDocument doc;
  TTiledReadResult result;
  if (!ReadTiledDocument(text, doc, result.error)) return result;
  return ToLevel(doc);
}

TTiledReadResult ReadTiledMap(TStream& stream) {
  const int64_t size = stream.Size() - stream.Pos();
  if (size > kTiledMaxFileSize) return {nullptr, "the file is larger than a level's map can be"};
  std::vector<uint8_t> bytes = ReadAllBytes(stream);
  return ReadTiledMapText(std::string(bytes.begin(), bytes.end()));
}
