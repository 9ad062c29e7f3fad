// The committed replay script walks the level editor through krantel-replay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/small_game_fixture.h"
#include "support/test_support.h"

namespace {

TEST(LevelEditorReplay, WalksEditModeMenuAndMapSettings) {
  std::string dir = MakeTempDir();
  WriteGameFolder(dir + "game/");
  WriteTextFile(dir + "Krantel.ini",
                "[GAME]\ndir=" + dir + "game/\n[DOSBOX]\npath=*none*\n[VIDEO]\nwidth=1024\nheight=768\n");
  std::string script = SourceDir() + "/tests/scripts/level_editor.replay";
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) + " " +
                      ShellQuote(script) + " --shots shots --frames 800 -- game/L1.MNI");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
  // KRANTEL_KEEP_SHOTS=DIR keeps the screenshots for a look.
  if (const char* keep = std::getenv("KRANTEL_KEEP_SHOTS"))
    RunCommand("cp -r " + ShellQuote(dir + "shots/.") + " " + ShellQuote(keep));
  std::map<std::string, TPixmapPtr> shots;
  for (const char* shot : {"edit_sprites", "edit_tile_info", "edit_icons", "side_bar_hover", "edit_pinned",
                           "status_solid_tile", "status_level_cell", "edit_zoomed_out", "menu", "map_settings",
                           "map_settings_tileset", "pick_tileset", "pick_tileset_second", "map_settings_backdrop",
                           "pick_backdrop", "pick_music", "map_settings_scrolling", "menu_back", "main_menu"}) {
    auto p = LoadPixmap(dir + "shots/" + shot + ".png");
    ASSERT_TRUE(p) << shot;
    EXPECT_EQ(p->Width(), 1024);
    shots[shot] = p;
  }
  // The level background shows right of the collapsed strip; the pinned
  // side bar covers it; the menu darkens it to half.
  EXPECT_EQ(shots["edit_sprites"]->ReadPixel(900, 600) & 0xFFFFFF, 0x800080u);
  EXPECT_EQ(shots["edit_pinned"]->ReadPixel(200, 120) & 0xFFFFFF,
            shots["side_bar_hover"]->ReadPixel(200, 120) & 0xFFFFFF);
  EXPECT_EQ(shots["menu"]->ReadPixel(900, 600) & 0xFFFFFF, 0x400040u);
  // Sprites and icons differ where the player stands (cell 3, 3).
  EXPECT_NE(shots["edit_sprites"]->ReadPixel(8 + 24 + 6, 24 + 6), shots["edit_icons"]->ReadPixel(8 + 24 + 6, 24 + 6));
}

}  // namespace
