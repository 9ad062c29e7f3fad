// The editor on the demo game folder, run headless by krantel-replay: the
// level editor opens the demo level, loose in the game folder, with its
// tileset and sprites.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/test_support.h"

namespace {

TEST(DemoReplay, LevelEditorOpensTheDemoLevel) {
  std::string dir = MakeTempDir() + "/";
  ASSERT_EQ(RunCommand(std::string(KRANTEL_CLI_PATH) + " demo " + ShellQuote(dir + "game")).status, 0);
  WriteTextFile(dir + "Krantel.ini",
                "[GAME]\ndir=" + dir + "game/\n[DOSBOX]\npath=*none*\n[VIDEO]\nwidth=1024\nheight=768\n");
  WriteTextFile(dir + "demo.replay", "wait 1\nmove 700 300\nshot edit\nkey Escape\nwait 1\nshot menu\n");
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) +
                      " demo.replay --shots shots --frames 400 -- game/L1.MNI");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("map loaded."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("CZone loaded."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Loading sprites for level editor... done."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--- notifications ---\n--- run ---"), std::string::npos) << "no box was shown\n" << r.output;
  if (const char* keep = std::getenv("KRANTEL_KEEP_SHOTS"))
    RunCommand("cp -r " + ShellQuote(dir + "shots/.") + " " + ShellQuote(keep));

  auto edit = LoadPixmap(dir + "shots/edit.png");
  ASSERT_TRUE(edit);
  // Cell (x, y) is drawn at (8 + 8x, 8y). The player stands at (4, 64): a
  // red shirt; the grass of the ground row 65 below him.
  EXPECT_EQ(edit->ReadPixel(8 + 8 * 4 + 7, 8 * 61 + 12) & 0xFFFFFF, 0xB60000u);
  EXPECT_EQ(edit->ReadPixel(8 + 8 * 20 + 3, 8 * 65) & 0xFFFFFF, 0x007900u);
  EXPECT_TRUE(LoadPixmap(dir + "shots/menu.png"));
}

}  // namespace
