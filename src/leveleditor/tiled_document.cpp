#include "leveleditor/tiled_document.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "gamedata/level_file.h"

namespace {

// A level's cells are 8x8 pixels.
constexpr int kLevelCell = 8;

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
bool PlaceBlock(const TTiledDocument& doc, const TDataBlock& block, const std::string& layerName, bool chunk,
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
bool PlaceLayerBlock(const TTiledDocument& doc, TDataBlock block, bool chunk, const TIntegerReader& read,
                     TTiledLayer& layer, std::string& error) {
  const std::string label = (chunk ? "a chunk of layer " : "layer ") + layer.name;
  constexpr int64_t kFar = 1 << 20;
  if (chunk && (!read("x", -kFar, kFar, block.x, label) || !read("y", -kFar, kFar, block.y, label))) return false;
  if (!read("width", 0, kFar, block.width, label) || !read("height", 0, kFar, block.height, label)) return false;
  return PlaceBlock(doc, block, layer.name, chunk, layer.cells, error);
}

// The map's orientation, tile size and size in cells, checked before any
// layer is read.
bool ReadMapShape(const std::string& orientation, const TIntegerReader& read, TTiledDocument& doc, std::string& error) {
  if (orientation != "orthogonal") {
    error = "the map is " + Quoted(orientation) + ", not orthogonal";
    return false;
  }
  int64_t tw = 0, th = 0;
  if (!read("tilewidth", 0, 1 << 16, tw, "the map") || !read("tileheight", 0, 1 << 16, th, "the map")) return false;
  if (tw != kLevelCell || th != kLevelCell) {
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

TTiledProperties XmlProperties(const pugi::xml_node& node) {
  TTiledProperties properties;
  for (pugi::xml_node p : node.child("properties").children("property")) {
    TTiledProperty property{p.attribute("type").as_string("string"), p.attribute("value").as_string()};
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

bool ReadXmlObject(const pugi::xml_node& node, TTiledObject& o, std::string& error) {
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

bool ReadXml(const std::string& text, TTiledDocument& doc, std::string& error) {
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
    TTiledTileset set;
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
      TTiledTileInfo info;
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
    TTiledLayer layer;
    layer.name = node.attribute("name").as_string();
    if (kind == "imagelayer" || kind == "group") {
      error = "layer " + Quoted(layer.name) + ": a level has no " + (kind == "group" ? "group" : "image") + " layers";
      return false;
    }
    if (kind == "objectgroup") {
      layer.objects = true;
      for (pugi::xml_node o : node.children("object")) {
        TTiledObject object;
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

TTiledProperties JsonProperties(const TJson& object) {
  TTiledProperties properties;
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

bool ReadJson(const std::string& text, TTiledDocument& doc, std::string& error) {
  TJson json = TJson::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "not a readable JSON map";
    return false;
  }
  if (!ReadMapShape(JsonString(json, "orientation"), JsonIntegers(json, error), doc, error)) return false;
  doc.properties = JsonProperties(json);
  if (const TJson* sets = JsonField(json, "tilesets"); sets && sets->is_array()) {
    for (const TJson& ts : *sets) {
      TTiledTileset set;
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
    TTiledLayer layer;
    layer.name = JsonString(node, "name");
    const std::string kind = JsonString(node, "type");
    if (kind == "objectgroup") {
      layer.objects = true;
      if (const TJson* objects = JsonField(node, "objects"); objects && objects->is_array()) {
        for (const TJson& o : *objects) {
          TTiledObject object;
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

}  // namespace

bool ParseTiledUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  return ParseUnsigned(text, max, value);
}
bool ParseTiledInt(const std::string& text, int64_t min, int64_t max, int64_t& value) {
  return ParseInt(text, min, max, value);
}

bool ReadTiledDocument(const std::string& text, TTiledDocument& doc, std::string& error) {
  const size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  const bool json = first != std::string::npos && text[first] == '{';
  return json ? ReadJson(text, doc, error) : ReadXml(text, doc, error);
}
