// The level editor over the demo game folder: the replay script with its
// screenshots, and the central path (load, paint, undo, save) in process.
#include <cstdlib>

#include "gamedata/game_files.h"
#include "leveleditor/current_level_scan.h"
#include "leveleditor/edit_mode.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"
#include "support/small_game_fixture.h"
#include "support/test_support.h"

namespace {

class DemoLevelTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    game = dir + "game/";
    auto r = RunCommand(std::string(KRANTEL_CLI_PATH) + " demo " + ShellQuote(game) + " && " + KRANTEL_CLI_PATH +
                        " cmp extract " + ShellQuote(game + "NUKEM2.CMP") + " " + ShellQuote(dir + "levels"));
    ASSERT_EQ(r.status, 0) << r.output;
    level = dir + "levels/L1.MNI";
    ResetSpriteState();
    ResetLevelEditor();
  }
  void TearDown() override {
    ResetLevelEditor();
    ResetSpriteState();
    ShellScreenTest::TearDown();
  }
  std::string game, level;
};

TEST_F(DemoLevelTest, ReplayScriptShowsTheLevel) {
  WriteTextFile(dir + "Krantel.ini",
                "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n[VIDEO]\nwidth=1024\nheight=768\n");
  std::string script = SourceDir() + "/tests/scripts/level_editor_demo.replay";
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) + " " +
                      ShellQuote(script) + " --shots shots --frames 400 -- levels/L1.MNI");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
  if (const char* keep = std::getenv("KRANTEL_KEEP_SHOTS"))
    RunCommand("cp -r " + ShellQuote(dir + "shots/.") + " " + ShellQuote(keep));
  auto edit = LoadPixmap(dir + "shots/demo_edit.png");
  auto icons = LoadPixmap(dir + "shots/demo_icons.png");
  auto info = LoadPixmap(dir + "shots/demo_tile_info.png");
  auto menu = LoadPixmap(dir + "shots/demo_menu.png");
  ASSERT_TRUE(edit && icons && info && menu && LoadPixmap(dir + "shots/demo_pinned.png") &&
              LoadPixmap(dir + "shots/demo_zoomed.png"));
  // Sprites, icons and the tile information each change the picture.
  auto differing = [](const TPixmap& a, const TPixmap& b) {
    int n = 0;
    for (int y = 0; y < 736; y += 2)
      for (int x = 8; x < 1024; x += 2) n += a.ReadPixel(x, y) != b.ReadPixel(x, y);
    return n;
  };
  EXPECT_GT(differing(*edit, *icons), 100);
  EXPECT_GT(differing(*edit, *info), 100);
  // The menu darkens the level to half.
  uint32_t bright = edit->ReadPixel(600, 100) & 0xFFFFFF, dark = menu->ReadPixel(600, 100) & 0xFFFFFF;
  EXPECT_EQ(dark, (bright >> 1) & 0x7F7F7F);
  // The preview fills the screen with the game's view: black borders left and
  // right, something else between them, and another view once it has moved.
  auto preview = LoadPixmap(dir + "shots/demo_preview.png");
  auto moved = LoadPixmap(dir + "shots/demo_preview_moved.png");
  ASSERT_TRUE(preview && moved);
  for (int y = 0; y < 768; y += 16) {
    EXPECT_EQ(preview->ReadPixel(10, y) & 0xFFFFFF, 0u) << y;
    EXPECT_EQ(preview->ReadPixel(1020, y) & 0xFFFFFF, 0u) << y;
  }
  EXPECT_GT(differing(*preview, *menu), 10000);
  EXPECT_GT(differing(*preview, *moved), 10000);
}

TEST_F(DemoLevelTest, LoadPaintUndoAndSave) {
  SetGameFolder(game, "NUKEM2.CMP");
  int errors = -1;
  bool saved = false;
  uint16_t painted = 0, undone = 0, original = 0;
  Run("", [&] {
    ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
    ASSERT_TRUE(LoadGlyphImages());
    ASSERT_TRUE(LoadLevel(level));
    auto& s = LevelEditor();
    EXPECT_EQ(s.level->CZoneName, "CZONE1.MNI");
    original = s.level->Planes[kPlaneSolid][5 * s.level->Width + 5];
    s.selections[kPlaneSolid] = TSelection{1, 1, {17}};
    PushUndo();
    PlaceBrushAt(5, 5);
    painted = s.level->Planes[kPlaneSolid][5 * s.level->Width + 5];
    Undo();
    undone = s.level->Planes[kPlaneSolid][5 * s.level->Width + 5];
    errors = RunLevelScan().errors;
    saved = SaveLevel(dir + "resaved.mni");
  });
  EXPECT_EQ(painted, 17);
  EXPECT_EQ(undone, original);
  EXPECT_EQ(errors, 0);  // the demo level passes the check: saving asks nothing
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadFile(dir + "resaved.mni"), ReadFile(level));  // loaded and saved unchanged
}

}  // namespace
