// The committed replay scripts walk the menu and boxes through krantel-replay.
#include <gtest/gtest.h>

#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/test_support.h"
#include "ui/screen_fixture.h"

namespace {

// Pixels of exactly this colour in a screenshot.
int CountColour(const std::string& png, uint32_t rgb) {
  auto p = LoadPixmap(png);
  if (!p) return -1;
  int n = 0;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) n += (p->ReadPixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

bool SamePixels(const std::string& a, const std::string& b) {
  auto p = LoadPixmap(a), q = LoadPixmap(b);
  if (!p || !q || p->Width() != q->Width() || p->Height() != q->Height()) return false;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x)
      if (p->ReadPixel(x, y) != q->ReadPixel(x, y)) return false;
  return true;
}

struct TReplayRun {
  std::string dir;
  TCommandResult result;
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
  std::string Ini() const {
    auto bytes = ReadFile(dir + "Krantel.ini");
    return std::string(bytes.begin(), bytes.end());
  }
};

TReplayRun Replay(const std::string& scriptName, const std::string& ini) {
  TReplayRun run;
  run.dir = MakeTempDir();
  WriteTextFile(run.dir + "Krantel.ini", ini);
  std::string script = SourceDir() + "/tests/scripts/" + scriptName;
  run.result = RunCommand("cd " + ShellQuote(run.dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) + " " +
                          ShellQuote(script) + " --shots shots --frames 500");
  return run;
}

TEST(MainMenuReplay, WalksTheMenuAndItsBoxes) {
  std::string game = MakeTempDir();
  TReplayRun run = Replay("main_menu.replay", "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n");
  EXPECT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_NE(run.result.output.find("result: ended with status 0"), std::string::npos) << run.result.output;
  // Each stop shows the menu with the cursor where the script put it.
  const std::pair<const char*, int> cursors[] = {
      {"main_menu", 0},
      {"main_menu_quit", 11},
      {"main_menu_czone", 1},
      {"main_menu_hover", 6},
      {"main_menu_empty_row_click", 6},
      {"main_menu_after_entry", 6},
      {"main_menu_extract", 9},
      {"fullscreen", 10},
      {"window_again", 10},
      {"quit_selected", 11},
  };
  for (const auto& [shot, row] : cursors) EXPECT_EQ(MainMenuCursorRow(run.Shot(shot)), row) << shot;
  // The error box has a red frame, the information box a green one.
  EXPECT_GT(CountColour(run.Shot("not_a_cmp_file"), 0xFF0000), 100);
  EXPECT_EQ(CountColour(run.Shot("not_a_cmp_file"), 0x00FF00), 0);
  EXPECT_GT(CountColour(run.Shot("game_folder_changed"), 0x00FF00), 100);
  EXPECT_EQ(CountColour(run.Shot("game_folder_changed"), 0xFF0000), 0);
  // The new game folder was stored; the silenced question stays silenced.
  std::string ini = run.Ini();
  EXPECT_NE(ini.find("tests/scripts/"), std::string::npos) << ini;
  EXPECT_NE(ini.find("*none*"), std::string::npos) << ini;
}

// SIGTERM reaches a replay run as the editor's close request: the menu ends
// the program, where it went on to the end of its script before.
TEST(MainMenuReplay, EndsOnSigterm) {
  const std::string dir = MakeTempDir(), game = MakeTempDir();
  WriteTextFile(dir + "Krantel.ini", "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n");
  WriteTextFile(dir + "long.replay", "wait 99999999\n");
  const TCommandResult r = RunCommand(
      "cd " + ShellQuote(dir) + " && { env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) +
      " long.replay --frames 199999999 > out.txt 2>&1 & pid=$!; "
      // Once the program has started (its log is written), well past its start-up.
      "for i in $(seq 100); do [ -s log.txt ] && break; sleep 0.1; done; sleep 1; kill -TERM $pid; "
      "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done; "
      "if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo still running; fi; wait $pid; echo status $?; "
      "cat out.txt; }");
  EXPECT_EQ(r.output.find("still running"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
}

TEST(MainMenuReplay, WalksTheDosBoxQuestion) {
  std::string game = MakeTempDir();
  TReplayRun run = Replay("dosbox_question.replay", "[GAME]\ndir=" + game + "\n");
  EXPECT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_NE(run.result.output.find("result: ended with status 0"), std::string::npos) << run.result.output;
  // Left moved the selection, Right brought back the first picture.
  EXPECT_GT(CountColour(run.Shot("dosbox_question"), 0x00FF00), 100);
  EXPECT_FALSE(SamePixels(run.Shot("dosbox_question"), run.Shot("dosbox_yes")));
  EXPECT_TRUE(SamePixels(run.Shot("dosbox_question"), run.Shot("dosbox_no")));
  EXPECT_EQ(MainMenuCursorRow(run.Shot("main_menu")), 0);
  // Answered No: nothing about DOSBox was stored.
  std::string ini = run.Ini();
  EXPECT_EQ(ini.find("DOSBOX"), std::string::npos) << ini;
}

}  // namespace
