#include "leveleditor/tiled_map.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "gamedata/actor_catalogue.h"

namespace {

constexpr int kTilesetTiles = int(kTiledActorsFirstGid - kTiledTilesFirstGid);
constexpr int kSolidTiles = 1000;
// Over a solid tile a masked tile number has 7 bits in the tile word.
constexpr int kMaxCombinedMasked = 127;
constexpr uint32_t kGidFlags = 0xF0000000u;

// ---- names and numbers ---------------------------------------------------

const char* kHex = "0123456789ABCDEF";
const char* kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
    if (v > max) return false;
  }
  value = v;
  return true;
}

bool ParseInt(const std::string& text, int64_t min, int64_t max, int64_t& value) {
  if (text.empty()) return false;
  const bool negative = text[0] == '-';
  uint64_t magnitude = 0;
  if (!ParseUnsigned(negative ? text.substr(1) : text, uint64_t(1) << 40, magnitude)) return false;
  const int64_t v = negative ? -int64_t(magnitude) : int64_t(magnitude);
  if (v < min || v > max) return false;
  value = v;
  return true;
}

// A coordinate of Tiled's: a finite decimal number.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty() || text.size() > 40) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
  value = v;
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- the document as read, before it is mapped onto a level ----------------

struct TProperty {
  std::string type;  // "string", "int", "bool", ...
  std::string value;
};
using TProperties = std::map<std::string, TProperty>;

struct TTileInfo {
  TProperties properties;
  int width = 0, height = 0;  // of its own image (image collections)
};

struct TTileset {
  uint32_t firstGid = 0;
  std::string name;
  int64_t tileCount = 0;
  bool external = false;
  std::string alignment;  // objectalignment
  std::map<uint32_t, TTileInfo> tiles;
};

struct TObject {
  std::string id, name;
  bool hasGid = false;
  uint32_t gid = 0;
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;
  bool hasWidth = false, hasHeight = false;
  TProperties properties;
  std::string NameLabel() const { return "object " + id + (name.empty() ? "" : " " + Quoted(name)); }
  std::string Label() const {
    char at[64];
    std::snprintf(at, sizeof at, " at (%g, %g)", x, y);
    return NameLabel() + at;
  }
};

struct TLayer {
  std::string name;
  bool objects = false;
  std::vector<uint32_t> cells;  // width * height of the map, tile layers only
  std::vector<TObject> list;
};

struct TDocument {
  int64_t width = 0, height = 0;
  TProperties properties;
  std::vector<TTileset> tilesets;
  std::vector<TLayer> layers;
};

// The data of one tile layer (or one chunk of it) in one of Tiled's codings.
struct TDataBlock {
  std::string encoding;     // "csv", "base64" or "" (a list of numbers or tile elements)
  std::string compression;  // "", "zlib", "gzip", "zstd"
  std::string text;
  std::vector<std::string> numbers;  // encoding "": the gids as written
  int64_t x = 0, y = 0, width = 0, height = 0;
};

// ---- layer data ------------------------------------------------------------

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const char* digit = c ? std::strchr(kBase64Digits, c) : nullptr;
    if (!digit) return false;
    const int v = int(digit - kBase64Digits);
    if (padding) return false;
    buffer = (buffer << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(buffer >> bits));
    }
  }
  return true;
}

// Inflates zlib or gzip data (zlib tells them apart) into at most limit bytes.
bool Inflate(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
  out.assign(limit + 1, 0);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  if (result != Z_STREAM_END || produced > limit) return false;
  out.resize(produced);
  return true;
}

bool Unzstd(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
  ZSTD_DStream* z = ZSTD_createDStream();
  if (!z) return false;
  out.assign(limit + 1, 0);
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  bool ok = true;
  size_t result = 1;
  while (ok && input.pos < input.size && output.pos < output.size) {
    result = ZSTD_decompressStream(z, &output, &input);
    if (ZSTD_isError(result)) ok = false;
  }
  // A finished frame leaves nothing to flush.
  ok = ok && result == 0 && input.pos == input.size && output.pos <= limit;
  ZSTD_freeDStream(z);
  if (!ok) return false;
  out.resize(output.pos);
  return true;
}

// The block's gids in reading order, exactly width x height of them.
bool DecodeBlock(const TDataBlock& block, const std::string& where, std::vector<uint32_t>& gids, std::string& error) {
  const size_t count = size_t(block.width * block.height);
  gids.clear();
  if (block.encoding == "csv" || block.encoding.empty()) {
    std::vector<std::string> tokens = block.numbers;
    if (block.encoding == "csv") {
      std::string token;
      auto flush = [&](bool atComma) {
        if (!token.empty() || atComma) tokens.push_back(token);
        token.clear();
      };
      for (char c : block.text) {
        if (c == ',')
          flush(true);
        else if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
          token += c;
        if (tokens.size() > count) break;
      }
      flush(false);
    }
    if (!block.compression.empty()) {
      error = where + ": " + Quoted(block.compression) + " compression needs base64 encoding";
      return false;
    }
    if (tokens.size() != count) {
      error = where + ": " + std::to_string(tokens.size()) + " tile ids for " + std::to_string(count) + " cells";
      return false;
    }
    gids.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      uint64_t v = 0;
      if (!ParseUnsigned(tokens[i], 0xFFFFFFFFu, v)) {
        error = where + ", cell (" + std::to_string(block.x + int64_t(i) % block.width) + ", " +
                std::to_string(block.y + int64_t(i) / block.width) + "): " + Quoted(tokens[i].substr(0, 20)) +
                " is not a tile id";
        return false;
      }
      gids.push_back(uint32_t(v));
    }
    return true;
  }
  if (block.encoding != "base64") {
    error = where + ": unknown data encoding " + Quoted(block.encoding);
    return false;
  }
  std::vector<uint8_t> packed, bytes;
  if (!DecodeBase64(block.text, packed)) {
    error = where + ": the base64 data is damaged";
    return false;
  }
  const size_t expected = count * 4;
  if (block.compression.empty()) {
    bytes = std::move(packed);
  } else if (block.compression == "zlib" || block.compression == "gzip") {
    if (!Inflate(packed, expected, bytes)) {
      error = where + ": the " + block.compression + " data is damaged or too long";
      return false;
    }
  } else if (block.compression == "zstd") {
    if (!Unzstd(packed, expected, bytes)) {
      error = where + ": the zstd data is damaged or too long";
      return false;
    }
  } else {
    error = where + ": unknown compression " + Quoted(block.compression);
    return false;
  }
  if (bytes.size() != expected) {
    error = where + ": " + std::to_string(bytes.size()) + " bytes of tile data for " + std::to_string(count) +
            " cells (4 bytes each)";
    return false;
  }
  gids.resize(count);
  for (size_t i = 0; i < count; ++i)
    gids[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
              uint32_t(bytes[4 * i + 3]) << 24;
  return true;
}

// Puts a block (the whole layer, or a chunk of an infinite map) into the
// layer's cells; a chunk's tiles must lie on the level.
bool PlaceBlock(const TDocument& doc, const TDataBlock& block, const std::string& layerName, bool chunk,
                std::vector<uint32_t>& cells, std::string& error) {
  const std::string where = "layer " + layerName;
  // Bounds before any allocation: no block is larger than the level.
  if (block.width <= 0 || block.height <= 0 || block.width * block.height > kMapCells * 4 ||
      std::abs(block.x) > 1 << 20 || std::abs(block.y) > 1 << 20) {
    error = where + ": a data block of " + std::to_string(block.width) + "x" + std::to_string(block.height) +
            " cells at (" + std::to_string(block.x) + ", " + std::to_string(block.y) + ") cannot be read";
    return false;
  }
  if (!chunk && (block.width != doc.width || block.height != doc.height)) {
    error = where + ": its size " + std::to_string(block.width) + "x" + std::to_string(block.height) +
            " is not the map's " + std::to_string(doc.width) + "x" + std::to_string(doc.height);
    return false;
  }
  std::vector<uint32_t> gids;
  if (!DecodeBlock(block, where, gids, error)) return false;
  for (size_t i = 0; i < gids.size(); ++i) {
    const int64_t x = block.x + int64_t(i) % block.width, y = block.y + int64_t(i) / block.width;
    const bool inside = x >= 0 && y >= 0 && x < doc.width && y < doc.height;
    if (!inside) {
      if (gids[i] == 0) continue;
      error = where + ", cell (" + std::to_string(x) + ", " + std::to_string(y) + "): a tile outside the level's " +
              std::to_string(doc.width) + "x" + std::to_string(doc.height) + " cells";
      return false;
    }
    cells[size_t(y * doc.width + x)] = gids[i];
  }
  return true;
}

// Reads an integer attribute of the node the block comes from.
using TIntegerReader =
    std::function<bool(const char* name, int64_t min, int64_t max, int64_t& value, const std::string& label)>;

// A chunk (at its x and y) or the whole layer, sized by its width and height.
bool PlaceLayerBlock(const TDocument& doc, TDataBlock block, bool chunk, const TIntegerReader& read, TLayer& layer,
                     std::string& error) {
  const std::string label = (chunk ? "a chunk of layer " : "layer ") + layer.name;
  constexpr int64_t kFar = 1 << 20;
  if (chunk && (!read("x", -kFar, kFar, block.x, label) || !read("y", -kFar, kFar, block.y, label))) return false;
  if (!read("width", 0, kFar, block.width, label) || !read("height", 0, kFar, block.height, label)) return false;
  return PlaceBlock(doc, block, layer.name, chunk, layer.cells, error);
}

// The map's orientation, tile size and size in cells, checked before any
// layer is read.
bool ReadMapShape(const std::string& orientation, const TIntegerReader& read, TDocument& doc, std::string& error) {
  if (orientation != "orthogonal") {
    error = "the map is " + Quoted(orientation) + ", not orthogonal";
    return false;
  }
  int64_t tw = 0, th = 0;
  if (!read("tilewidth", 0, 1 << 16, tw, "the map") || !read("tileheight", 0, 1 << 16, th, "the map")) return false;
  if (tw != kTiledCell || th != kTiledCell) {
    error = "the map's tiles are " + std::to_string(tw) + "x" + std::to_string(th) + ", not 8x8";
    return false;
  }
  if (!read("width", 0, 1 << 20, doc.width, "the map") || !read("height", 0, 1 << 20, doc.height, "the map"))
    return false;
  if (doc.width * doc.height > kMapCells) {
    error = "the map's " + std::to_string(doc.width) + "x" + std::to_string(doc.height) + " cells are more than " +
            std::to_string(kMapCells);
    return false;
  }
  return true;
}

// ---- TMX -------------------------------------------------------------------

TProperties XmlProperties(const pugi::xml_node& node) {
  TProperties properties;
  for (pugi::xml_node p : node.child("properties").children("property")) {
    TProperty property{p.attribute("type").as_string("string"), p.attribute("value").as_string()};
    // Multi-line strings are stored as the element's text.
    if (!p.attribute("value")) property.value = p.text().as_string();
    properties[p.attribute("name").as_string()] = property;
  }
  return properties;
}

bool XmlNumber(const pugi::xml_node& node, const char* name, double& value, const std::string& label,
               std::string& error, bool* present = nullptr) {
  pugi::xml_attribute a = node.attribute(name);
  if (present) *present = bool(a);
  if (!a) return true;
  if (!ParseNumber(a.as_string(), value)) {
    error = label + ": " + name + " " + Quoted(a.as_string()) + " is not a number";
    return false;
  }
  return true;
}

bool XmlInteger(const pugi::xml_node& node, const char* name, int64_t min, int64_t max, int64_t& value,
                const std::string& label, std::string& error) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return true;
  if (!ParseInt(a.as_string(), min, max, value)) {
    error = label + ": " + name + " " + Quoted(a.as_string()) + " is not a whole number from " + std::to_string(min) +
            " to " + std::to_string(max);
    return false;
  }
  return true;
}

TIntegerReader XmlIntegers(const pugi::xml_node& node, std::string& error) {
  return [node, &error](const char* name, int64_t min, int64_t max, int64_t& value, const std::string& label) {
    return XmlInteger(node, name, min, max, value, label, error);
  };
}

TDataBlock XmlBlock(const pugi::xml_node& node, const std::string& encoding, const std::string& compression) {
  TDataBlock block;
  block.encoding = encoding;
  block.compression = compression;
  if (encoding.empty())
    for (pugi::xml_node tile : node.children("tile")) block.numbers.push_back(tile.attribute("gid").as_string("0"));
  else
    block.text = node.text().as_string();
  return block;
}

bool ReadXmlObject(const pugi::xml_node& node, TObject& o, std::string& error) {
  o.id = node.attribute("id").as_string();
  o.name = node.attribute("name").as_string();
  if (!XmlNumber(node, "x", o.x, o.NameLabel(), error) || !XmlNumber(node, "y", o.y, o.Label(), error) ||
      !XmlNumber(node, "width", o.width, o.Label(), error, &o.hasWidth) ||
      !XmlNumber(node, "height", o.height, o.Label(), error, &o.hasHeight) ||
      !XmlNumber(node, "rotation", o.rotation, o.Label(), error))
    return false;
  if (pugi::xml_attribute gid = node.attribute("gid")) {
    uint64_t v = 0;
    if (!ParseUnsigned(gid.as_string(), 0xFFFFFFFFu, v)) {
      error = o.Label() + ": gid " + Quoted(gid.as_string()) + " is not a tile id";
      return false;
    }
    o.hasGid = true;
    o.gid = uint32_t(v);
  }
  if (node.attribute("template")) {
    error = o.Label() + ": objects made from templates cannot be read";
    return false;
  }
  o.properties = XmlProperties(node);
  return true;
}

bool ReadXml(const std::string& text, TDocument& doc, std::string& error) {
  pugi::xml_document xml;
  pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size());
  if (!parsed) {
    error =
        std::string("not a readable TMX file: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return false;
  }
  pugi::xml_node map = xml.child("map");
  if (!map) {
    error = "not a TMX map: no <map> element";
    return false;
  }
  if (!ReadMapShape(map.attribute("orientation").as_string(), XmlIntegers(map, error), doc, error)) return false;
  doc.properties = XmlProperties(map);
  for (pugi::xml_node ts : map.children("tileset")) {
    TTileset set;
    set.name = ts.attribute("name").as_string();
    int64_t first = 0;
    if (!XmlInteger(ts, "firstgid", 1, 0x0FFFFFFF, first, "tileset " + Quoted(set.name), error) ||
        !XmlInteger(ts, "tilecount", 0, 0x0FFFFFFF, set.tileCount, "tileset " + Quoted(set.name), error))
      return false;
    set.firstGid = uint32_t(first);
    set.external = bool(ts.attribute("source"));
    if (set.external) set.name = ts.attribute("source").as_string();
    set.alignment = ts.attribute("objectalignment").as_string();
    for (pugi::xml_node tile : ts.children("tile")) {
      int64_t id = -1;
      if (!XmlInteger(tile, "id", 0, 0x0FFFFFFF, id, "a tile of tileset " + Quoted(set.name), error)) return false;
      if (id < 0) continue;
      TTileInfo info;
      info.properties = XmlProperties(tile);
      info.width = tile.child("image").attribute("width").as_int();
      info.height = tile.child("image").attribute("height").as_int();
      set.tiles[uint32_t(id)] = info;
    }
    doc.tilesets.push_back(set);
  }
  const bool infinite = map.attribute("infinite").as_int() != 0;
  for (pugi::xml_node node : map.children()) {
    const std::string kind = node.name();
    if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer" && kind != "group") continue;
    TLayer layer;
    layer.name = node.attribute("name").as_string();
    if (kind == "imagelayer" || kind == "group") {
      error = "layer " + Quoted(layer.name) + ": a level has no " + (kind == "group" ? "group" : "image") + " layers";
      return false;
    }
    if (kind == "objectgroup") {
      layer.objects = true;
      for (pugi::xml_node o : node.children("object")) {
        TObject object;
        if (!ReadXmlObject(o, object, error)) return false;
        layer.list.push_back(object);
      }
      doc.layers.push_back(std::move(layer));
      continue;
    }
    layer.cells.assign(size_t(doc.width * doc.height), 0);
    pugi::xml_node data = node.child("data");
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    if (infinite || data.child("chunk")) {
      for (pugi::xml_node c : data.children("chunk"))
        if (!PlaceLayerBlock(doc, XmlBlock(c, encoding, compression), true, XmlIntegers(c, error), layer, error))
          return false;
    } else if (!PlaceLayerBlock(doc, XmlBlock(data, encoding, compression), false, XmlIntegers(node, error), layer,
                                error)) {
      return false;
    }
    doc.layers.push_back(std::move(layer));
  }
  return true;
}

// ---- JSON ------------------------------------------------------------------

using TJson = nlohmann::json;

std::string JsonText(const TJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
  }
  return "?";
}

const TJson* JsonField(const TJson& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string JsonString(const TJson& object, const char* name) {
  const TJson* v = JsonField(object, name);
  return v && v->is_string() ? v->get<std::string>() : "";
}

bool JsonNumber(const TJson& object, const char* name, double& value, const std::string& label, std::string& error,
                bool* present = nullptr) {
  const TJson* v = JsonField(object, name);
  if (present) *present = v != nullptr;
  if (!v) return true;
  if (!v->is_number() || !ParseNumber(JsonText(*v), value)) {
    error = label + ": " + name + " is not a number";
    return false;
  }
  return true;
}

bool JsonInteger(const TJson& object, const char* name, int64_t min, int64_t max, int64_t& value,
                 const std::string& label, std::string& error) {
  const TJson* v = JsonField(object, name);
  if (!v) return true;
  if (!v->is_number() || !ParseInt(JsonText(*v), min, max, value)) {
    error = label + ": " + name + " is not a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  return true;
}

TIntegerReader JsonIntegers(const TJson& node, std::string& error) {
  return [&node, &error](const char* name, int64_t min, int64_t max, int64_t& value, const std::string& label) {
    return JsonInteger(node, name, min, max, value, label, error);
  };
}

TProperties JsonProperties(const TJson& object) {
  TProperties properties;
  const TJson* list = JsonField(object, "properties");
  if (!list || !list->is_array()) return properties;
  for (const TJson& p : *list) {
    const TJson* value = JsonField(p, "value");
    std::string type = JsonString(p, "type");
    properties[JsonString(p, "name")] = {type.empty() ? "string" : type, value ? JsonText(*value) : ""};
  }
  return properties;
}

TDataBlock JsonBlock(const TJson& node, const std::string& encoding, const std::string& compression) {
  TDataBlock block;
  block.encoding = encoding == "base64" ? encoding : "";
  block.compression = compression;
  const TJson* data = JsonField(node, "data");
  if (data && data->is_string()) block.text = data->get<std::string>();
  if (data && data->is_array()) {
    block.numbers.reserve(std::min<size_t>(data->size(), kMapCells * 4 + 1));
    for (const TJson& gid : *data) {
      block.numbers.push_back(gid.is_number() ? JsonText(gid) : "?");
      if (block.numbers.size() > size_t(kMapCells) * 4) break;
    }
  }
  return block;
}

bool ReadJson(const std::string& text, TDocument& doc, std::string& error) {
  TJson json = TJson::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "not a readable JSON map";
    return false;
  }
  if (!ReadMapShape(JsonString(json, "orientation"), JsonIntegers(json, error), doc, error)) return false;
  doc.properties = JsonProperties(json);
  if (const TJson* sets = JsonField(json, "tilesets"); sets && sets->is_array()) {
    for (const TJson& ts : *sets) {
      TTileset set;
      set.name = JsonString(ts, "name");
      int64_t first = 0;
      if (!JsonInteger(ts, "firstgid", 1, 0x0FFFFFFF, first, "tileset " + Quoted(set.name), error) ||
          !JsonInteger(ts, "tilecount", 0, 0x0FFFFFFF, set.tileCount, "tileset " + Quoted(set.name), error))
        return false;
      set.firstGid = uint32_t(first);
      set.external = JsonField(ts, "source") != nullptr;
      if (set.external) set.name = JsonString(ts, "source");
      set.alignment = JsonString(ts, "objectalignment");
      if (const TJson* tiles = JsonField(ts, "tiles"); tiles && tiles->is_array()) {
        for (const TJson& tile : *tiles) {
          int64_t id = -1, w = 0, h = 0;
          const std::string label = "a tile of tileset " + Quoted(set.name);
          if (!JsonInteger(tile, "id", 0, 0x0FFFFFFF, id, label, error) ||
              !JsonInteger(tile, "imagewidth", 0, 1 << 16, w, label, error) ||
              !JsonInteger(tile, "imageheight", 0, 1 << 16, h, label, error))
            return false;
          if (id < 0) continue;
          set.tiles[uint32_t(id)] = {JsonProperties(tile), int(w), int(h)};
        }
      }
      doc.tilesets.push_back(set);
    }
  }
  const TJson* layers = JsonField(json, "layers");
  if (!layers || !layers->is_array()) return true;
  for (const TJson& node : *layers) {
    TLayer layer;
    layer.name = JsonString(node, "name");
    const std::string kind = JsonString(node, "type");
    if (kind == "objectgroup") {
      layer.objects = true;
      if (const TJson* objects = JsonField(node, "objects"); objects && objects->is_array()) {
        for (const TJson& o : *objects) {
          TObject object;
          object.id = JsonField(o, "id") ? JsonText(*JsonField(o, "id")) : "";
          object.name = JsonString(o, "name");
          if (!JsonNumber(o, "x", object.x, object.NameLabel(), error) ||
              !JsonNumber(o, "y", object.y, object.Label(), error) ||
              !JsonNumber(o, "width", object.width, object.Label(), error, &object.hasWidth) ||
              !JsonNumber(o, "height", object.height, object.Label(), error, &object.hasHeight) ||
              !JsonNumber(o, "rotation", object.rotation, object.Label(), error))
            return false;
          if (const TJson* gid = JsonField(o, "gid")) {
            uint64_t v = 0;
            if (!gid->is_number() || !ParseUnsigned(JsonText(*gid), 0xFFFFFFFFu, v)) {
              error = object.Label() + ": gid is not a tile id";
              return false;
            }
            object.hasGid = true;
            object.gid = uint32_t(v);
          }
          if (JsonField(o, "template")) {
            error = object.Label() + ": objects made from templates cannot be read";
            return false;
          }
          object.properties = JsonProperties(o);
          layer.list.push_back(object);
        }
      }
      doc.layers.push_back(std::move(layer));
      continue;
    }
    if (kind != "tilelayer") {
      error = "layer " + Quoted(layer.name) + ": a level has no " + kind + " layers";
      return false;
    }
    layer.cells.assign(size_t(doc.width * doc.height), 0);
    const std::string encoding = JsonString(node, "encoding"), compression = JsonString(node, "compression");
    if (const TJson* chunks = JsonField(node, "chunks"); chunks && chunks->is_array()) {
      for (const TJson& c : *chunks)
        if (!PlaceLayerBlock(doc, JsonBlock(c, encoding, compression), true, JsonIntegers(c, error), layer, error))
          return false;
    } else if (!PlaceLayerBlock(doc, JsonBlock(node, encoding, compression), false, JsonIntegers(node, error), layer,
                                error)) {
      return false;
    }
    doc.layers.push_back(std::move(layer));
  }
  return true;
}

// ---- the document as a level -------------------------------------------------

const TTileset* TilesetOf(const TDocument& doc, uint32_t gid) {
  const TTileset* found = nullptr;
  for (const TTileset& set : doc.tilesets)
    if (set.firstGid <= gid && (!found || set.firstGid > found->firstGid)) found = &set;
  return found;
}

const TTileset* TilesetNamed(const TDocument& doc, const std::string& name) {
  for (const TTileset& set : doc.tilesets)
    if (set.name == name && !set.external) return &set;
  return nullptr;
}

bool PropertyInt(const TProperties& properties, const std::string& name, int64_t min, int64_t max, int64_t& value,
                 const std::string& owner, std::string& error) {
  auto it = properties.find(name);
  if (it == properties.end()) return true;
  if (!ParseInt(it->second.value, min, max, value)) {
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

bool ReadMapProperties(const TDocument& doc, TDuke2Map& level, std::string& error) {
  const TProperties& p = doc.properties;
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
bool ReadOtherCells(const TDocument& doc, TDuke2Map& level, std::string& error) {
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
    if (plane < 0 || a == b || !ParseUnsigned(token.substr(a + 1, b - a - 1), kMapCells - 1, index) ||
        !ParseUnsigned(token.substr(b + 1), 0xFFFF, value)) {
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

bool ReadTileLayer(const TDocument& doc, const TLayer& layer, int plane, TDuke2Map& level, std::string& error) {
  const TTileset* tiles = TilesetNamed(doc, "tiles");
  for (size_t i = 0; i < layer.cells.size(); ++i) {
    const uint32_t gid = layer.cells[i];
    if (gid == 0) continue;
    const std::string where = CellLabel(layer.name, int64_t(i), doc.width);
    if (gid & kGidFlags) {
      error = where + ": a flipped or rotated tile cannot be stored in a level";
      return false;
    }
    const TTileset* set = TilesetOf(doc, gid);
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
bool ReadActor(const TDocument& doc, const TObject& o, TDuke2Map& level, std::vector<const TObject*>& placedBy,
               std::string& error) {
  const TTileset* actors = TilesetNamed(doc, "actors");
  if (!o.hasGid) {
    error = o.Label() + ": not a tile object of the tileset \"actors\"";
    return false;
  }
  if (o.rotation != 0) {
    error = o.Label() + ": a rotated actor cannot be stored in a level";
    return false;
  }
  const uint32_t gid = o.gid & ~kGidFlags;
  const TTileset* set = TilesetOf(doc, gid);
  const TTileInfo* tile = nullptr;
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

TTiledReadResult ToLevel(const TDocument& doc) {
  TTiledReadResult result;
  std::string& error = result.error;
  if (doc.width <= 0 || doc.height != kMapCells / doc.width) {
    error = "the map is " + std::to_string(doc.width) + "x" + std::to_string(doc.height) + " cells; a level of width " +
            std::to_string(doc.width) + " is " + std::to_string(doc.width > 0 ? kMapCells / doc.width : 0) +
            " cells high";
    return result;
  }
  for (const TTileset& set : doc.tilesets)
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
  std::vector<const TObject*> placedBy(kMapCells, nullptr);
  for (const TLayer& layer : doc.layers) {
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
      for (const TObject& o : layer.list)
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
  TDocument doc;
  TTiledReadResult result;
  const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  const bool json = first != std::string::npos && text[first] == '{';
  if (!(json ? ReadJson(text, doc, result.error) : ReadXml(text, doc, result.error))) return result;
  return ToLevel(doc);
}

TTiledReadResult ReadTiledMap(TStream& stream) {
  const int64_t size = stream.Size() - stream.Pos();
  if (size > kTiledMaxFileSize) return {nullptr, "the file is larger than a level's map can be"};
  std::vector<uint8_t> bytes = ReadAllBytes(stream);
  return ReadTiledMapText(std::string(bytes.begin(), bytes.end()));
}
