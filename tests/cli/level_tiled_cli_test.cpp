// Levels to Tiled and back, checked with Debian's Tiled: its renderer draws
// the exported map as the mapshot does, and a map its own writer saved (TMX
// or JSON) imports back into the same level file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gamedata/actor_catalogue.h"
#include "gamedata/level_file.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }
std::string Q(const std::string& path) { return ShellQuote(path); }
std::string Tiled(const std::string& args) { return "QT_QPA_PLATFORM=offscreen timeout 120 " + args + " 2>&1"; }

class LevelTiledCliInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    ASSERT_EQ(RunCommand(Cli("demo " + Q(dir + "game"))).status, 0);
    ASSERT_EQ(RunCommand(Cli("cmp extract " + Q(dir + "game/NUKEM2.CMP") + " " + Q(dir + "x"))).status, 0);
    level = dir + "x/L1.MNI";
  }

  void Export(const std::string& from, const std::string& tmx) {
    auto r = RunCommand(Cli("level export-tmx " + Q(from) + " " + Q(tmx) + " --game " + Q(dir + "game")));
    ASSERT_EQ(r.status, 0) << r.output;
  }

  // The level file that import-tmx writes from the map.
  std::vector<uint8_t> Import(const std::string& map) {
    const std::string out = dir + "imported.mni";
    auto r = RunCommandOutputs(Cli("level import-tmx " + Q(map) + " " + Q(out) + " --game " + Q(dir + "game")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Found ", 0), 0u) << r.out;  // the level check's summary
    return ReadFile(out);
  }

  // tmxrasterizer against the mapshot, over the pixels either of them draws
  // (Tiled leaves the background transparent where the mapshot shows 1, 2, 3).
  void ExpectTiledDrawsTheMapshot(const std::string& from, const std::string& tmx) {
    ASSERT_EQ(
        RunCommand(Cli("level mapshot " + Q(from) + " " + Q(dir + "shot.png") + " --game " + Q(dir + "game"))).status,
        0);
    auto r = RunCommand(Tiled("tmxrasterizer --no-smoothing " + Q(tmx) + " " + Q(dir + "tiled.png")));
    ASSERT_EQ(r.status, 0) << r.output;
    auto seen = RunPython(
        "from PIL import Image\n"
        "a = Image.open('" +
        dir +
        "shot.png').convert('RGBA')\n"
        "b = Image.open('" +
        dir +
        "tiled.png').convert('RGBA')\n"
        "print(a.size == b.size)\n"
        "bg = (1, 2, 3, 255)\n"
        "drawn = differ = 0\n"
        "for m, t in zip(a.getdata(), b.getdata()):\n"
        "    t = bg if t[3] == 0 else t\n"
        "    if m != bg or t != bg:\n"
        "        drawn += 1\n"
        "        differ += m != t\n"
        "print(drawn > 10000, differ)\n");
    EXPECT_EQ(seen.output, "True\nTrue 0\n");
  }

  std::string dir, level;
};

TEST_F(LevelTiledCliInterop, DemoLevelComesBackByteForByteAndTiledDrawsItAsTheMapshot) {
  Export(level, dir + "map/l1.tmx");
  EXPECT_EQ(Import(dir + "map/l1.tmx"), ReadFile(level));
  ExpectTiledDrawsTheMapshot(level, dir + "map/l1.tmx");
  for (const char* format : {"tmx", "json"}) {
    const std::string resaved = dir + "map/resaved." + format;
    auto r =
        RunCommand(Tiled(std::string("tiled --export-map ") + format + " " + Q(dir + "map/l1.tmx") + " " + Q(resaved)));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Import(resaved), ReadFile(level)) << format;
  }
}

TEST_F(LevelTiledCliInterop, ALevelWithEveryCataloguedActorTypeComesBack) {
  auto map = LoadMap(level);
  ASSERT_TRUE(map);
  auto& actors = map->Planes[kPlaneActors];
  actors.assign(kMapCells, kNoActor);
  size_t cell = size_t(map->Width) * 4 + 2;
  for (uint16_t type : ActorPalette())
    if (type != kNoActor) actors[cell] = type, cell += 7;
  const std::string every = dir + "every.mni";
  ASSERT_EQ(map->SaveMap(every), kSaveOk);
  Export(every, dir + "every.tmx");
  EXPECT_EQ(Import(dir + "every.tmx"), ReadFile(every));
  ExpectTiledDrawsTheMapshot(every, dir + "every.tmx");
  // The water block is made of font glyphs, which the batch program loads too.
  auto water = RunPython("from PIL import Image\nim = Image.open('" + dir +
                         "every-actors/221.png').convert('RGBA')\n"
                         "print(im.size, min(p[3] for p in im.getdata()))\n");
  EXPECT_EQ(water.output, "(16, 16) 255\n");
  auto r = RunCommand(Tiled("tiled --export-map tmx " + Q(dir + "every.tmx") + " " + Q(dir + "every2.tmx")));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Import(dir + "every2.tmx"), ReadFile(every));
}

// An edit as Tiled stores it: layers in base64-zlib, the first actor moved
// two cells to the right, a tile painted; saved again by Tiled itself.
TEST_F(LevelTiledCliInterop, AMapEditedAndSavedByTiledImportsTheEdits) {
  Export(level, dir + "l1.tmx");
  auto seen = RunPython(
      "import base64, zlib, xml.etree.ElementTree as ET\n"
      "tree = ET.parse('" +
      dir +
      "l1.tmx')\n"
      "root = tree.getroot()\n"
      "for layer in root.iter('layer'):\n"
      "    data = layer.find('data')\n"
      "    gids = [int(v) for v in data.text.replace('\\n', '').split(',')]\n"
      "    if layer.get('name') == 'solid': gids[256 + 2] = 6\n"
      "    raw = b''.join(g.to_bytes(4, 'little') for g in gids)\n"
      "    data.set('encoding', 'base64'); data.set('compression', 'zlib')\n"
      "    data.text = base64.b64encode(zlib.compress(raw)).decode()\n"
      "first = next(root.iter('object'))\n"
      "first.set('x', str(int(first.get('x')) + 16))\n"
      "tree.write('" +
      dir +
      "edited.tmx')\n"
      "print('ok')\n");
  ASSERT_EQ(seen.output, "ok\n");
  auto r = RunCommand(Tiled("tiled --export-map tmx " + Q(dir + "edited.tmx") + " " + Q(dir + "saved.tmx")));
  ASSERT_EQ(r.status, 0) << r.output;
  auto saved = RunCommand("grep -c 'encoding=\"base64\" compression=\"zlib\"' " + Q(dir + "saved.tmx"));
  EXPECT_EQ(saved.output, "2\n");

  auto expected = LoadMap(level);
  ASSERT_TRUE(expected);
  expected->Planes[kPlaneSolid][size_t(expected->Width) + 2] = 5;
  const TDuke2Actor first = expected->Actors().at(0);
  const size_t from = size_t(first.PosY) * expected->Width + first.PosX;
  ASSERT_EQ(expected->Planes[kPlaneActors][from + 2], kNoActor);
  expected->Planes[kPlaneActors][from] = kNoActor;
  expected->Planes[kPlaneActors][from + 2] = first.ActorType;
  TBytesStream bytes;
  ASSERT_EQ(expected->SaveMap(bytes, 0), kSaveOk);
  EXPECT_EQ(Import(dir + "saved.tmx"), bytes.Bytes());
}

// Refusals: exit 1 with the position, and nothing written (an existing file
// stays as it was).
TEST_F(LevelTiledCliInterop, ImportRefusesWhatItCannotMapAndWritesNothing) {
  Export(level, dir + "l1.tmx");
  const std::string text(reinterpret_cast<const char*>(ReadFile(dir + "l1.tmx").data()),
                         ReadFile(dir + "l1.tmx").size());
  const size_t data = text.find("<data encoding=\"csv\">\n") + 22;
  std::string bad = text;
  bad.replace(data, 1, "1161");  // the first cell's tile from the actor tileset
  WriteTextFile(dir + "bad.tmx", bad);
  ASSERT_EQ(mkfifo((dir + "fifo.tmx").c_str(), 0600), 0);
  WriteTextFile(dir + "kept.mni", "kept");
  struct TCase {
    std::string map, error;
  } cases[] = {
      {dir + "bad.tmx", "layer solid, cell (0, 0): tile id 1161"},
      {dir + "fifo.tmx", "not a file"},
      {dir + "none.tmx", "not a file"},
      {dir + "x", "not a file"},
  };
  for (const TCase& c : cases) {
    for (const std::string& out : {dir + "new.mni", dir + "kept.mni"}) {
      auto r = RunCommandOutputs(Cli("level import-tmx " + Q(c.map) + " " + Q(out)));
      EXPECT_EQ(r.status, 1) << c.map;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    EXPECT_EQ(FileSize(dir + "new.mni"), -1);
    EXPECT_EQ(ReadFile(dir + "kept.mni"), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
  }
  EXPECT_EQ(RunCommand(Cli("level import-tmx " + Q(dir + "l1.tmx"))).status, 2);
  EXPECT_EQ(RunCommand(Cli("level export-tmx " + Q(level))).status, 2);
  auto help = RunCommand(Cli("level --help"));
  EXPECT_NE(help.output.find("level export-tmx LEVEL OUT.tmx [--game DIR]"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("level import-tmx IN.tmx OUT.MNI [--game DIR]"), std::string::npos) << help.output;
}

}  // namespace
