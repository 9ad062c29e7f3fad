#include "support/small_game_fixture.h"

#include <sys/stat.h>

#include "gamedata/game_files.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"
#include "sprites/sprite_test_support.h"

std::shared_ptr<TDuke2Map> MakeLevel() {
  auto map = NewMap();
  map->CZoneName = "TILES.MNI";
  map->BackdropName = "DROP1.MNI";
  map->MusicName = "SONG.IMF";
  auto set = [&](int plane, int x, int y, uint16_t v) {
    map->Planes[static_cast<size_t>(plane)][static_cast<size_t>(y) * map->Width + static_cast<size_t>(x)] = v;
  };
  for (int x = kBoxLeft; x <= kBoxRight; ++x) {
    set(kPlaneSolid, x, kBoxTop, 5);
    set(kPlaneSolid, x, kBoxBottom, 5);
  }
  for (int y = kBoxTop; y <= kBoxBottom; ++y) {
    set(kPlaneSolid, kBoxLeft, y, 5);
    set(kPlaneSolid, kBoxRight, y, 5);
  }
  for (int x = 0; x < 256; ++x) set(kPlaneSolid, x, 20, static_cast<uint16_t>(1 + x % 40));
  set(kPlaneActors, 3, 3, 5);
  set(kPlaneActors, 24, 8, 31);
  set(kPlaneActors, 26, 8, 101);
  set(kPlaneMasked, 30, 4, 1002);
  set(kPlaneSolid, 31, 4, 7);
  set(kPlaneMasked, 31, 4, 1003);
  return map;
}

void WriteTileset(const std::string& path, int shift) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 232);
  image->fColorTable.assign(32, 0);
  TColorTable game = DefaultGamePalette();
  for (size_t i = 0; i < 16 && i < game.size(); ++i) image->fColorTable[i] = game[i];
  for (int t = 0; t < kCZoneTiles; ++t) {
    int tx = 8 * (t % 40), ty = 8 * (t / 40);
    uint8_t colour = static_cast<uint8_t>(1 + (t * (1 + shift) + shift) % 15);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t v = (x == 7 || y == 7) ? 0 : colour;
        if (t >= kCZoneSolidTiles && (x + y) % 2 == 0) v = 16;  // transparent
        image->fPixels[static_cast<size_t>(ty + y) * 320 + static_cast<size_t>(tx + x)] = v;
      }
  }
  TCZone zone;
  ASSERT_TRUE(zone.ImportImage(image));
  zone.SetAttributes(5, 0x0001);
  zone.SetAttributes(7, 0x0002);
  zone.SetAttributes(1002, 0x0020);
  zone.SetAttributes(1003, 0x0021);
  ASSERT_TRUE(zone.SaveCZone(path));
}

void WriteBackdrop(const std::string& path, int shift) {
  TIndexedImage image;
  image.Init(320, 200);
  image.fColorTable = DefaultGamePalette();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.fPixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] =
          static_cast<uint8_t>(((y / 25) + (x / 80) * shift) % 8 + 1);
  ASSERT_TRUE(SaveBackdropPicture(image, path));
}

namespace {
// One 16x16 frame per sprite: a coloured square with a dark rim, its
// corners transparent.
void WriteSprites(const std::string& folder) {
  constexpr int kSprites = 310;
  std::vector<std::vector<TTestFrame>> sprites;
  std::vector<uint8_t> data;
  for (int i = 0; i < kSprites; ++i) {
    sprites.push_back({TTestFrame{2, 2, static_cast<uint32_t>(data.size()), 0, 0, 0}});
    std::vector<uint8_t> pixels(256);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        bool corner = (x < 2 || x > 13) && (y < 2 || y > 13);
        bool rim = x == 0 || y == 0 || x == 15 || y == 15;
        pixels[static_cast<size_t>(y * 16 + x)] = corner ? 16 : rim ? 0 : static_cast<uint8_t>(1 + i % 15);
      }
    auto bytes = EncodeTileBits(pixels, 16, 16, 5, true);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  WriteFile(folder + "ACTRINFO.MNI", MakeActorInfo(sprites));
  WriteFile(folder + "ACTORS.MNI", data);
}
}  // namespace

void WriteGameFolder(const std::string& folder, bool sprites) {
  mkdir(folder.c_str(), 0700);
  WriteTileset(folder + "TILES.MNI", 0);
  WriteTileset(folder + "CZONE2.MNI", 3);
  WriteBackdrop(folder + "DROP1.MNI", 0);
  WriteBackdrop(folder + "DROP2.MNI", 1);
  WriteBackdrop(folder + "STATUS.MNI", 2);
  std::vector<uint8_t> palette(48);
  TColorTable game = DefaultGamePalette();
  for (int i = 0; i < 16; ++i) {
    palette[static_cast<size_t>(3 * i)] =
        static_cast<uint8_t>(EightBitToDuke((game[static_cast<size_t>(i)] >> 16) & 0xFF));
    palette[static_cast<size_t>(3 * i + 1)] =
        static_cast<uint8_t>(EightBitToDuke((game[static_cast<size_t>(i)] >> 8) & 0xFF));
    palette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(EightBitToDuke(game[static_cast<size_t>(i)] & 0xFF));
  }
  WriteFile(folder + "GAMEPAL.PAL", palette);
  // Two commands: a register write and a delay.
  WriteFile(folder + "SONG.IMF", {0x20, 0x01, 0x00, 0x00, 0x40, 0x3F, 0x10, 0x00});
  WriteFile(folder + "SONG2.IMF", {0x20, 0x02, 0x00, 0x00});
  if (sprites) WriteSprites(folder);
  ASSERT_EQ(MakeLevel()->SaveMap(folder + "L1.MNI"), kSaveOk);
}

void SmallGameTest::SetUp() {
  ShellScreenTest::SetUp();
  game = dir + "game/";
  WriteGameFolder(game);
  levelPath = game + "L1.MNI";
  SetGameFolder(game, "NUKEM2.CMP");
  ResetSpriteState();
  ResetLevelEditor();
}

void SmallGameTest::TearDown() {
  ResetLevelEditor();
  ResetSpriteState();
  ShellScreenTest::TearDown();
}

bool SmallGameTest::OpenWithLevel(int width, int height) {
  if (!OpenGraphics(width, height, 0, 60) || !LoadGlyphImages()) return false;
  SetColorRGB(kWhite);
  SetClsColorRGB(0);
  return LoadLevel(levelPath);
}
