#include "leveleditor/tiled_map.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "gamedata/actor_catalogue.h"

namespace {

// Pictures of three sizes with the actor's cell at different places in them,
// so a wrong anchor puts actors into the wrong cells.
TTiledMapFiles Files() {
  TTiledMapFiles files;
  files.tilesetImage = "t.png";
  for (uint16_t type : ActorPalette()) {
    if (type == kNoActor) continue;
    TTiledActorTile tile;
    tile.type = type;
    tile.image = "a/" + std::to_string(type) + ".png";
    switch (type % 3) {
      case 0:
        tile.width = 8, tile.height = 8;
        break;
      case 1:
        tile.width = 24, tile.height = 32, tile.anchorX = 8, tile.anchorY = 24;
        break;
      default:
        tile.width = 16, tile.height = 16, tile.anchorX = -8, tile.anchorY = 16;
        break;
    }
    files.actors.push_back(tile);
  }
  return files;
}

// Every catalogued actor type, tiles of both planes and combined cells,
// names with bytes outside printable ASCII, values the layers cannot show
// (a solid value of the combined range, an uncatalogued actor, cells beyond
// the visible rectangle).
std::shared_ptr<TDuke2Map> Level() {
  auto level = NewMap();
  level->CZoneName = "CZONE1.MNI";
  level->BackdropName = "DROP\\1.MNI";
  level->MusicName =
      "A\x01\xFF"
      "B";
  level->AttrName = "ATTR";
  level->MaskName = "1234567890123";
  level->Flags = 0xA3;
  level->AltBackdrop = 7;
  level->unknown2 = 0xBEEF;
  auto& solid = level->Planes[kPlaneSolid];
  auto& masked = level->Planes[kPlaneMasked];
  auto& actors = level->Planes[kPlaneActors];
  for (int i = 0; i < 4000; ++i) solid[size_t(i)] = uint16_t(i % 1000);
  for (int i = 4000; i < 7000; i += 3) masked[size_t(i)] = uint16_t(1000 + i % 160);
  for (int i = 0; i < 300; ++i) masked[size_t(i)] = uint16_t(1000 + i % 128);  // over solid tiles
  solid[10000] = 1010;
  size_t cell = 256 * 40 + 3;
  for (uint16_t type : ActorPalette())
    if (type != kNoActor) actors[cell] = type, cell += 5;
  actors[20000] = 999;
  solid[32749] = 17;
  actors[32700] = 5;
  return level;
}

std::vector<uint8_t> Saved(const TDuke2Map& level) {
  TBytesStream out;
  EXPECT_EQ(level.SaveMap(out, 0), kSaveOk);
  return out.Bytes();
}

void ExpectSameLevel(const TDuke2Map& a, const TDuke2Map& b) {
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.CZoneName, b.CZoneName);
  EXPECT_EQ(a.BackdropName, b.BackdropName);
  EXPECT_EQ(a.MusicName, b.MusicName);
  EXPECT_EQ(a.AttrName, b.AttrName);
  EXPECT_EQ(a.TileName, b.TileName);
  EXPECT_EQ(a.MaskName, b.MaskName);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.AltBackdrop, b.AltBackdrop);
  EXPECT_EQ(a.unknown2, b.unknown2);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(a.Planes[size_t(p)] == b.Planes[size_t(p)]) << "plane " << p;
  EXPECT_EQ(Saved(a), Saved(b));
}

std::string Xml(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

pugi::xml_node Layer(pugi::xml_document& doc, const std::string& name) {
  for (pugi::xml_node layer : doc.child("map").children())
    if (std::string(layer.name()) != "tileset" && name == layer.attribute("name").as_string()) return layer;
  return {};
}

std::vector<uint32_t> LayerGids(const TDuke2Map& level, int plane) {
  std::vector<uint32_t> gids(size_t(level.Width) * level.Height, 0);
  for (size_t i = 0; i < gids.size(); ++i) {
    const uint16_t v = level.Planes[size_t(plane)][i];
    if (v != 0 && v < 1160 && (plane == kPlaneMasked) == (v >= 1000)) gids[i] = 1 + v;
  }
  return gids;
}

std::string Base64(const std::vector<uint8_t>& b) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  const size_t n = b.size();
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < n ? uint32_t(b[i + 1]) << 8 : 0) | (i + 2 < n ? b[i + 2] : 0);
    text += digits[(v >> 18) & 63];
    text += digits[(v >> 12) & 63];
    text += i + 1 < n ? digits[(v >> 6) & 63] : '=';
    text += i + 2 < n ? digits[v & 63] : '=';
  }
  return text;
}

std::vector<uint8_t> LittleEndian(const std::vector<uint32_t>& gids) {
  std::vector<uint8_t> bytes;
  for (uint32_t g : gids)
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(g >> (8 * k)));
  return bytes;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in, bool gzip) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> Zstd(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
  return out;
}

std::string Csv(const std::vector<uint32_t>& gids) {
  std::string text;
  for (size_t i = 0; i < gids.size(); ++i) text += (i ? "," : "") + std::to_string(gids[i]);
  return text;
}

// Replaces a layer's data with the gids in one of Tiled's codings.
void SetData(pugi::xml_node layer, const std::vector<uint32_t>& gids, const std::string& coding) {
  layer.remove_child("data");
  pugi::xml_node data = layer.append_child("data");
  if (coding == "xml") {
    for (uint32_t g : gids) data.append_child("tile").append_attribute("gid") = g;
    return;
  }
  if (coding == "csv") {
    data.append_attribute("encoding") = "csv";
    data.text() = Csv(gids).c_str();
    return;
  }
  data.append_attribute("encoding") = "base64";
  std::vector<uint8_t> bytes = LittleEndian(gids);
  if (coding == "zlib" || coding == "gzip") bytes = Deflate(bytes, coding == "gzip");
  if (coding == "zstd") bytes = Zstd(bytes);
  if (coding != "base64") data.append_attribute("compression") = coding.c_str();
  data.text() = ("\n   " + Base64(bytes) + "\n  ").c_str();
}

TEST(TiledMap, WrittenMapReadsBackIntoTheSameLevel) {
  auto level = Level();
  const std::string tmx = WriteTiledMap(*level, Files());
  TTiledReadResult back = ReadTiledMapText(tmx);
  ASSERT_TRUE(back.level) << back.error;
  ExpectSameLevel(*level, *back.level);

  // What the map shows: actors as named tile objects on their cells'
  // pictures, the background the mapshot shows, the names escaped.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(tmx.c_str()));
  EXPECT_STREQ(doc.child("map").attribute("backgroundcolor").as_string(), "#010203");
  pugi::xml_node first = Layer(doc, "actors").child("object");
  const uint16_t type = ActorPalette()[1];
  EXPECT_EQ(first.attribute("gid").as_uint(), kTiledActorsFirstGid + type);
  EXPECT_EQ(first.attribute("name").as_string(), ActorName(type));
  const TTiledMapFiles files = Files();
  const TTiledActorTile& tile = files.actors[0];
  EXPECT_EQ(first.attribute("x").as_int(), 8 * 3 - tile.anchorX);
  EXPECT_EQ(first.attribute("y").as_int(), 8 * 40 - tile.anchorY);
  std::string music;
  for (pugi::xml_node p : doc.child("map").child("properties").children())
    if (std::string(p.attribute("name").as_string()) == "music") music = p.attribute("value").as_string();
  EXPECT_EQ(music, "A\\x01\\xFFB");
}

TEST(TiledMap, ReadsEveryLayerCodingAndInfiniteChunks) {
  auto level = Level();
  const std::string tmx = WriteTiledMap(*level, Files());
  const std::vector<uint32_t> solid = LayerGids(*level, kPlaneSolid), masked = LayerGids(*level, kPlaneMasked);
  for (const char* coding : {"csv", "xml", "base64", "zlib", "gzip", "zstd"}) {
    pugi::xml_document doc;
    doc.load_string(tmx.c_str());
    SetData(Layer(doc, "solid"), solid, coding);
    SetData(Layer(doc, "masked"), masked, coding);
    TTiledReadResult back = ReadTiledMapText(Xml(doc));
    ASSERT_TRUE(back.level) << coding << ": " << back.error;
    ExpectSameLevel(*level, *back.level);
  }
  // An infinite map: 16x16 chunks, with an empty one off the level's edge.
  for (const char* coding : {"csv", "zlib"}) {
    pugi::xml_document doc;
    doc.load_string(tmx.c_str());
    doc.child("map").attribute("infinite") = 1;
    for (auto [name, gids] : {std::pair{"solid", &solid}, std::pair{"masked", &masked}}) {
      pugi::xml_node layer = Layer(doc, name);
      layer.remove_child("data");
      pugi::xml_node data = layer.append_child("data");
      data.append_attribute("encoding") = std::string(coding) == "csv" ? "csv" : "base64";
      if (std::string(coding) != "csv") data.append_attribute("compression") = coding;
      for (int cy = -16; cy < level->Height; cy += 16)
        for (int cx = 0; cx < level->Width; cx += 16) {
          std::vector<uint32_t> part(256, 0);
          for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
              if (cy + y >= 0 && cy + y < level->Height)
                part[size_t(16 * y + x)] = (*gids)[size_t((cy + y) * level->Width + cx + x)];
          pugi::xml_node chunk = data.append_child("chunk");
          chunk.append_attribute("x") = cx;
          chunk.append_attribute("y") = cy;
          chunk.append_attribute("width") = 16;
          chunk.append_attribute("height") = 16;
          SetData(chunk, part, coding);
          // SetData made a data element inside the chunk; its contents belong to the chunk.
          pugi::xml_node inner = chunk.child("data");
          chunk.text() = inner.text().as_string();
          chunk.remove_child(inner);
        }
    }
    TTiledReadResult back = ReadTiledMapText(Xml(doc));
    ASSERT_TRUE(back.level) << coding << ": " << back.error;
    ExpectSameLevel(*level, *back.level);
  }
}

TEST(TiledMap, ReadsJsonMaps) {
  auto level = Level();
  // A small JSON map as Tiled writes one: 32750 cells of 3275 x 10.
  level->Width = 3275;
  level->Height = 10;
  level->Planes[kPlaneActors].assign(kMapCells, kNoActor);
  level->Planes[kPlaneActors][3275 * 2 + 7] = 5;
  level->Planes[kPlaneActors][20000] = 999;
  using nlohmann::json;
  auto properties = [&] {
    return json::array({{{"name", "czone"}, {"type", "string"}, {"value", level->CZoneName}},
                        {{"name", "backdrop"}, {"type", "string"}, {"value", "DROP\\\\1.MNI"}},
                        {{"name", "music"}, {"type", "string"}, {"value", "A\\x01\\xFFB"}},
                        {{"name", "attr name"}, {"type", "string"}, {"value", "ATTR"}},
                        {{"name", "mask name"}, {"type", "string"}, {"value", "1234567890123"}},
                        {{"name", "scrolling type"}, {"type", "int"}, {"value", 3}},
                        {{"name", "earthquake"}, {"type", "bool"}, {"value", true}},
                        {{"name", "backdrop switching"}, {"type", "int"}, {"value", 2}},
                        {{"name", "alternative backdrop"}, {"type", "int"}, {"value", 7}},
                        {{"name", "unknown2"}, {"type", "int"}, {"value", 0xBEEF}},
                        {{"name", "other cells"}, {"type", "string"}, {"value", "solid:10000:1010 actor:20000:999"}}});
  };
  const std::vector<uint32_t> solid = LayerGids(*level, kPlaneSolid), masked = LayerGids(*level, kPlaneMasked);
  std::vector<uint8_t> zipped = Deflate(LittleEndian(masked), false);
  json map = {
      {"orientation", "orthogonal"},
      {"tilewidth", 8},
      {"tileheight", 8},
      {"width", 3275},
      {"height", 10},
      {"infinite", false},
      {"properties", properties()},
      {"tilesets",
       json::array(
           {{{"firstgid", 1}, {"name", "tiles"}, {"tilecount", 1160}, {"image", "t.png"}},
            {{"firstgid", 1161},
             {"name", "actors"},
             {"tilecount", 1},
             {"tiles", json::array({{{"id", 5},
                                     {"imagewidth", 16},
                                     {"imageheight", 32},
                                     {"properties",
                                      json::array({{{"name", "anchor y"}, {"type", "int"}, {"value", 24}},
                                                   {{"name", "actor type"}, {"type", "int"}, {"value", 5}}})}}})}}})},
      {"layers",
       json::array(
           {{{"type", "tilelayer"}, {"name", "solid"}, {"width", 3275}, {"height", 10}, {"data", solid}},
            {{"type", "tilelayer"},
             {"name", "masked"},
             {"width", 3275},
             {"height", 10},
             {"encoding", "base64"},
             {"compression", "zlib"},
             {"data", Base64(zipped)}},
            {{"type", "objectgroup"},
             {"name", "actors"},
             {"objects",
              json::array(
                  {{{"id", 1}, {"gid", 1161 + 5}, {"x", 56.0}, {"y", 24}, {"width", 16}, {"height", 32}}})}}})}};
  TTiledReadResult back = ReadTiledMapText(map.dump());
  ASSERT_TRUE(back.level) << back.error;
  // The default alignment is the bottom-left corner: the picture's top is at
  // -8, the anchor 24 below it, in row 2.
  ExpectSameLevel(*level, *back.level);

  map["layers"][0]["data"][4] = 1.5;
  back = ReadTiledMapText(map.dump());
  EXPECT_FALSE(back.level);
  EXPECT_EQ(back.error, "layer solid, cell (4, 0): \"1.5\" is not a tile id");
}

// The actor's cell is the one under the centre of its anchor cell, for
// every object alignment and a nudge of a few pixels.
TEST(TiledMap, ActorsStandInTheCellUnderTheirAnchor) {
  auto level = NewMap();
  level->CZoneName = "C", level->BackdropName = "B", level->MusicName = "M";
  level->Planes[kPlaneActors][size_t(256 * 10 + 20)] = 5;
  TTiledMapFiles files;
  files.actors.push_back({5, "5.png", 24, 32, 8, 24});
  const std::string tmx = WriteTiledMap(*level, files);
  struct TCase {
    const char* alignment;
    double x, y;
    int cellX, cellY;
  } cases[] = {
      {"topleft", 160 - 8, 80 - 24, 20, 10},
      {"topleft", 160 - 8 + 3, 80 - 24 - 3, 20, 10},
      {"topleft", 160 - 8 + 5, 80 - 24, 21, 10},
      {"topleft", 160 - 8 - 16, 80 - 24 + 8, 18, 11},
      {"", 160 - 8, 80 + 8, 20, 10},
      {"bottomleft", 160 - 8, 80 + 8, 20, 10},
      {"center", 160 + 4, 80 - 8, 20, 10},
      {"bottomright", 160 + 16, 80 + 8, 20, 10},
      {"top", 160 + 4, 80 - 24, 20, 10},
  };
  for (const TCase& c : cases) {
    pugi::xml_document doc;
    doc.load_string(tmx.c_str());
    pugi::xml_node actors = doc.child("map").find_child_by_attribute("tileset", "name", "actors");
    actors.remove_attribute("objectalignment");
    if (*c.alignment) actors.append_attribute("objectalignment") = c.alignment;
    pugi::xml_node o = Layer(doc, "actors").child("object");
    o.attribute("x") = c.x;
    o.attribute("y") = c.y;
    TTiledReadResult back = ReadTiledMapText(Xml(doc));
    ASSERT_TRUE(back.level) << back.error;
    auto expected = level->Clone();
    expected->Planes[kPlaneActors][size_t(256 * 10 + 20)] = kNoActor;
    expected->Planes[kPlaneActors][size_t(256 * c.cellY + c.cellX)] = 5;
    EXPECT_TRUE(back.level->Planes[kPlaneActors] == expected->Planes[kPlaneActors])
        << c.alignment << " " << c.x << "," << c.y;
  }
}

// Whatever a level cannot hold is refused, naming where it is.
TEST(TiledMap, RefusesWhatALevelCannotHold) {
  auto level = NewMap();
  level->CZoneName = "C", level->BackdropName = "B", level->MusicName = "M";
  level->Planes[kPlaneSolid][3] = 7;
  level->Planes[kPlaneActors][size_t(256 * 10 + 20)] = 5;
  level->Planes[kPlaneActors][size_t(256 * 10 + 30)] = 6;
  TTiledMapFiles files;
  files.actors.push_back({5, "5.png", 8, 8, 0, 0});
  files.actors.push_back({6, "6.png", 8, 8, 0, 0});
  const std::string tmx = WriteTiledMap(*level, files);
  auto solidWith = [&](size_t cell, const std::string& token) {
    std::vector<std::string> gids(256 * 127, "0");
    gids[cell] = token;
    std::string csv;
    for (size_t i = 0; i < gids.size(); ++i) csv += (i ? "," : "") + gids[i];
    return csv;
  };
  using TEdit = std::function<void(pugi::xml_document&)>;
  auto setSolid = [&](size_t cell, const std::string& token) -> TEdit {
    return [=](pugi::xml_document& doc) { Layer(doc, "solid").child("data").text() = solidWith(cell, token).c_str(); };
  };
  auto setMasked = [&](size_t cell, const std::string& token) -> TEdit {
    return [=](pugi::xml_document& doc) { Layer(doc, "masked").child("data").text() = solidWith(cell, token).c_str(); };
  };
  auto mapAttr = [](const char* name, int value) -> TEdit {
    return [=](pugi::xml_document& doc) { doc.child("map").attribute(name) = value; };
  };
  auto object = [](std::function<void(pugi::xml_node)> edit) -> TEdit {
    return [=](pugi::xml_document& doc) { edit(Layer(doc, "actors").child("object")); };
  };
  auto property = [](const char* name, const char* value) -> TEdit {
    return [=](pugi::xml_document& doc) {
      pugi::xml_node props = doc.child("map").child("properties");
      pugi::xml_node p = props.find_child_by_attribute("property", "name", name);
      if (!p) (p = props.append_child("property")).append_attribute("name") = name;
      if (!value)
        props.remove_child(p);
      else if (p.attribute("value"))
        p.attribute("value") = value;
      else
        p.append_attribute("value") = value;
    };
  };
  struct TCase {
    TEdit edit;
    std::string error;
  } cases[] = {
      {setSolid(256 * 2 + 3, "1161"),
       "layer solid, cell (3, 2): tile id 1161 is not of the tileset \"tiles\" but of \"actors\""},
      {setSolid(5, "1.5"), "layer solid, cell (5, 0): \"1.5\" is not a tile id"},
      {setSolid(256 + 1, "-2"), "layer solid, cell (1, 1): \"-2\" is not a tile id"},
      {setSolid(7, "1010"), "layer solid, cell (7, 0): tile 1009 is a masked tile, which belongs in layer masked"},
      {setMasked(256 * 3, "8"), "layer masked, cell (0, 3): tile 7 is a solid tile, which belongs in layer solid"},
      {setSolid(9, std::to_string(0x80000000u + 5)),
       "layer solid, cell (9, 0): a flipped or rotated tile cannot be stored in a level"},
      {setSolid(9, "99999"),
       "layer solid, cell (9, 0): tile id 99999 is not of the tileset \"tiles\" but of \"actors\""},
      {setMasked(3, std::to_string(1 + 1000 + 128)),
       "cell (3, 0): masked tile 128 over solid tile 7 cannot be stored (over a solid tile, masked tiles go up to "
       "127)"},
      {[](pugi::xml_document& doc) { Layer(doc, "solid").child("data").text() = "1,2,3"; },
       "layer solid: 3 tile ids for 32512 cells"},
      {[](pugi::xml_document& doc) {
         pugi::xml_node data = Layer(doc, "solid").child("data");
         data.attribute("encoding") = "base64";
         data.append_attribute("compression") = "zlib";
         data.text() = "AAAAAAAA";
       },
       "layer solid: the zlib data is damaged or too long"},
      {mapAttr("width", 100), "layer solid: its size 256x127 is not the map's 100x127"},
      {[&](pugi::xml_document& doc) {
         doc.child("map").attribute("width") = 100;
         doc.child("map").remove_child(Layer(doc, "solid"));
         doc.child("map").remove_child(Layer(doc, "masked"));
         doc.child("map").remove_child(Layer(doc, "actors"));
         doc.child("map").attribute("height") = 300;
       },
       "the map is 100x300 cells; a level of width 100 is 327 cells high"},
      {mapAttr("height", 128), "the map's 256x128 cells are more than 32750"},
      {mapAttr("tilewidth", 16), "the map's tiles are 16x8, not 8x8"},
      {object([](pugi::xml_node o) { o.attribute("gid") = 8; }),
       "object 1 \"DUKE  facing left\" at (160, 80): tile id 8 is not a tile of the tileset \"actors\""},
      {object([](pugi::xml_node o) { o.attribute("x") = -100; }),
       "object 1 \"DUKE  facing left\" at (-100, 80): its cell (-12, 10) is outside the level"},
      {object([](pugi::xml_node o) { o.attribute("x") = "1e3x"; }),
       "object 1 \"DUKE  facing left\": x \"1e3x\" is not a number"},
      {object([](pugi::xml_node o) { o.attribute("x") = 240; }),
       "object 2 \"DUKE  facing right\" at (240, 80): its cell (30, 10) already holds object 1 \"DUKE  facing "
       "left\" at (240, 80)"},
      {object([](pugi::xml_node o) { o.remove_attribute("gid"); }),
       "object 1 \"DUKE  facing left\" at (160, 80): not a tile object of the tileset \"actors\""},
      {object([](pugi::xml_node o) { o.append_attribute("rotation") = 90; }),
       "object 1 \"DUKE  facing left\" at (160, 80): a rotated actor cannot be stored in a level"},
      {object([](pugi::xml_node o) { o.child("properties").child("property").attribute("value") = "65535"; }),
       "object 1 \"DUKE  facing left\" at (160, 80): property \"actor type\" \"65535\" is not a whole number from 0 to "
       "65534"},
      {property("czone", nullptr), "the map has no property \"czone\""},
      {property("music", "FOURTEEN.CHARS"),
       "map property \"music\": \"FOURTEEN.CHARS\" is not a name of at most 13 characters"},
      {property("music", "A\\x4"), "map property \"music\": \"A\\x4\" is not a name of at most 13 characters"},
      {property("colour", "red"), "map property \"colour\" is not a value of a level"},
      {property("scrolling type", "32"),
       "the map: property \"scrolling type\" \"32\" is not a whole number from 0 to 31"},
      {property("other cells", "solid:32750:1"),
       "map property \"other cells\": \"solid:32750:1\" is not PLANE:CELL:VALUE (solid, masked or actor; cell below "
       "32750)"},
      {[](pugi::xml_document& doc) { Layer(doc, "masked").attribute("name") = "mask"; },
       "layer \"mask\": a level has the tile layers \"solid\" and \"masked\" and the object layer \"actors\", once "
       "each"},
      {[](pugi::xml_document& doc) { doc.child("map").append_child("imagelayer").append_attribute("name") = "ref"; },
       "layer \"ref\": a level has no image layers"},
      {[](pugi::xml_document& doc) { doc.child("map").attribute("orientation") = "isometric"; },
       "the map is \"isometric\", not orthogonal"},
      {[](pugi::xml_document& doc) {
         doc.child("map").attribute("infinite") = 1;
         pugi::xml_node data = Layer(doc, "solid").child("data");
         data.text() = "";
         pugi::xml_node chunk = data.append_child("chunk");
         for (auto [n, v] : {std::pair{"x", 250}, std::pair{"y", 0}, std::pair{"width", 16}, std::pair{"height", 1}})
           chunk.append_attribute(n) = v;
         chunk.text() = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2";
       },
       "layer solid, cell (265, 0): a tile outside the level's 256x127 cells"},
  };
  for (const TCase& c : cases) {
    pugi::xml_document doc;
    doc.load_string(tmx.c_str());
    c.edit(doc);
    TTiledReadResult back = ReadTiledMapText(Xml(doc));
    EXPECT_FALSE(back.level) << c.error;
    EXPECT_EQ(back.error, c.error);
  }
  for (const char* text : {"", "<map", "{\"orientation\": ", "plain text"})
    EXPECT_FALSE(ReadTiledMapText(text).level) << text;
}

TEST(TiledMap, LevelNamesEscapeEveryByteOutsidePrintableAscii) {
  struct TCase {
    std::string name, text;
  } cases[] = {{"CZONE1.MNI", "CZONE1.MNI"},
               {"A\\B", "A\\\\B"},
               {std::string("\x00\x1F\x7F\x80\xFF", 5), "\\x00\\x1F\\x7F\\x80\\xFF"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(EscapeLevelName(c.name), c.text);
    std::string back;
    ASSERT_TRUE(UnescapeLevelName(c.text, back));
    EXPECT_EQ(back, c.name);
  }
  std::string back;
  for (const char* bad : {"\\", "\\x", "\\xG0", "\\y00", "\t"}) EXPECT_FALSE(UnescapeLevelName(bad, back)) << bad;
  EXPECT_TRUE(UnescapeLevelName("\\xab", back));
  EXPECT_EQ(back, "\xAB");
}

}  // namespace
