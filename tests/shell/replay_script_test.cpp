// The committed replay script walks the menu and boxes through krantel-replay.
#include <gtest/gtest.h>

#include "platform/pixmap.h"
#include "support/test_support.h"

namespace {

TEST(MainMenuReplay, WalksTheMenuAndWritesItsScreenshots) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "Krantel.ini", "[GAME]\ndir=" + dir + "game\n");
  std::string script = SourceDir() + "/tests/scripts/main_menu.replay";
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) + " " +
                      ShellQuote(script) + " --shots shots --frames 500");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
  for (const char* shot : {"dosbox_question", "main_menu", "main_menu_quit", "not_a_cmp_file", "game_folder_changed",
                           "fullscreen", "window_again", "quit_selected"}) {
    auto p = LoadPixmap(dir + "shots/" + shot + ".png");
    ASSERT_TRUE(p) << shot;
    EXPECT_EQ(p->Width(), 640);
  }
  // The question was answered No: nothing about DOSBox was stored; the new game folder was.
  auto bytes = ReadFile(dir + "Krantel.ini");
  std::string ini(bytes.begin(), bytes.end());
  EXPECT_EQ(ini.find("DOSBOX"), std::string::npos) << ini;
  EXPECT_NE(ini.find("tests/scripts/"), std::string::npos) << ini;
}

}  // namespace
