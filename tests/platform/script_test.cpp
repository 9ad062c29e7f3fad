#include "platform/script.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap_io.h"
#include "platform/requesters.h"
#include "platform/system.h"
#include "support/test_support.h"

namespace {

TScript Parse(const std::string& text) {
  TScript s;
  std::string error;
  EXPECT_TRUE(ParseScript(text, s, error)) << error;
  return s;
}

TEST(ScriptParser, ReadsEveryStep) {
  TScript s = Parse(
      "# comment\n"
      "key Return\n"
      "  down lshift  \r\n"
      "up LShift\n"
      "type Hello  World\n"
      "move 10 -2\n"
      "click right 3 4\n"
      "press left\nrelease left\n"
      "wheel -2\n"
      "wait 5\n"
      "answer-file my dir/a.cmp\n"
      "answer-dir cancel\n"
      "answer-yes\nanswer-no\n"
      "shot menu\n"
      "close\n"
      "resize 1300 980\n"
      "window-move 5 -6\n"
      "window-click left 610 474\n");
  ASSERT_EQ(s.steps.size(), 19u);
  EXPECT_EQ(s.steps[0].kind, TStepKind::Key);
  EXPECT_EQ(s.steps[0].code, KEY_RETURN);
  EXPECT_EQ(s.steps[1].code, KEY_LSHIFT);
  EXPECT_EQ(s.steps[3].text, "Hello  World");
  EXPECT_EQ(s.steps[4].x, 10);
  EXPECT_EQ(s.steps[4].y, -2);
  EXPECT_EQ(s.steps[5].code, MOUSE_RIGHT);
  EXPECT_EQ(s.steps[8].code, -2);
  EXPECT_EQ(s.steps[9].code, 5);
  EXPECT_EQ(s.steps[10].text, "my dir/a.cmp");
  EXPECT_TRUE(s.steps[11].cancel);
  EXPECT_EQ(s.steps[14].text, "menu");
  EXPECT_EQ(s.steps[15].kind, TStepKind::Close);
  EXPECT_EQ(s.steps[15].line, 17);
  EXPECT_EQ(s.steps[16].kind, TStepKind::Resize);
  EXPECT_EQ(s.steps[16].x, 1300);
  EXPECT_EQ(s.steps[16].y, 980);
  EXPECT_EQ(s.steps[17].kind, TStepKind::WindowMove);
  EXPECT_EQ(s.steps[17].y, -6);
  EXPECT_EQ(s.steps[18].kind, TStepKind::WindowClick);
  EXPECT_EQ(s.steps[18].code, MOUSE_LEFT);
  EXPECT_EQ(s.steps[18].x, 610);
}

TEST(ScriptParser, RejectsBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"key Return\nkey Nope\n", "line 2: unknown key Nope"},
      {"hop\n", "line 1: unknown step hop"},
      {"move 1\n", "line 1: move needs X Y"},
      {"click up 1 2\n", "line 1: unknown button up"},
      {"wait -1\n", "line 1: wait needs a number not below 0"},
      {"wait x\n", "line 1: wait needs a number"},
      {"answer-file\n", "line 1: answer-file needs a path or cancel"},
      {"shot\n", "line 1: shot needs one name"},
      {"close now\n", "line 1: close takes nothing"},
      {"resize 640\n", "line 1: resize needs a width and a height"},
      {"resize 0 480\n", "line 1: resize needs a width and a height"},
      {"resize 640 x\n", "line 1: resize needs a width and a height"},
      {"window-move 1\n", "line 1: window-move needs X Y"},
      {"window-click 1 2\n", "line 1: window-click needs a button and X Y"},
      {"window-click up 1 2\n", "line 1: unknown button up"},
  };
  for (const auto& [text, message] : cases) {
    TScript s;
    std::string error;
    EXPECT_FALSE(ParseScript(text, s, error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(KeyNames, MapToVirtualKeyCodes) {
  const std::pair<const char*, int> cases[] = {
      {"Return", 13},   {"escape", 27}, {"Up", 38},     {"Down", 40},     {"Left", 37},         {"Right", 39},
      {"Tab", 9},       {"Space", 32},  {"Delete", 46}, {"F1", 112},      {"f12", 123},         {"A", 65},
      {"z", 90},        {"0", 48},      {"9", 57},      {"KP_Add", 107},  {"KP_Subtract", 109}, {"PageUp", 33},
      {"PageDown", 34}, {"Home", 36},   {"End", 35},    {"Backspace", 8}, {"LShift", 160},      {"RShift", 161},
      {"LCtrl", 162},   {"RCtrl", 163}, {"LAlt", 164},  {"RAlt", 165},    {"KP_5", 101},        {"F13", -1},
      {"F0", -1},       {"AB", -1},     {"", -1},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(KeyCodeByName(name), code) << name;
}

// A minimal screen: each pass polls, records what it saw, redraws on change.
struct TProbe {
  std::vector<std::string> passes;  // what each pass saw, "" for nothing
  int closes = 0;
  std::vector<std::string> answers;
};

void ProbeLoop(TProbe& probe, int closesToEnd = 1) {
  ASSERT_TRUE(OpenGraphics(32, 24, 0, 60));
  uint32_t colour = 0;
  for (;;) {
    PollSystem();
    std::string seen;
    if (KeyHit(KEY_RETURN)) seen += "Return ";
    if (KeyDown(KEY_LSHIFT)) seen += "shift ";
    for (int c; (c = GetChar()) != 0;) seen += static_cast<char>(c);
    if (MouseHit(MOUSE_LEFT)) seen += "click@" + std::to_string(MouseX()) + "," + std::to_string(MouseY()) + " ";
    if (int z = MouseZSpeed()) seen += "wheel" + std::to_string(z) + " ";
    if (seen.find("Return") != std::string::npos) {
      std::string f = RequestFile("t", "All:*", false, "");
      if (!f.empty()) probe.answers.push_back(f);
      probe.answers.push_back(Confirm("sure?") ? "yes" : "no");
      colour += 0x400000;
    }
    if (AppTerminate()) {
      seen += "close";
      if (++probe.closes >= closesToEnd) {
        probe.passes.push_back(seen);
        return;
      }
    }
    probe.passes.push_back(seen);
    SetClsColorRGB(colour);
    Cls();
    Flip();
    // Drawn but never presented: shots must not show it.
    SetClsColorRGB(0x0000FF);
    Cls();
  }
}

TEST(ScriptRunner, OneStepPerPassAnswersShareThePass) {
  TScript s = Parse(
      "down LShift\n"
      "type ab\n"
      "up LShift\n"
      "wait 2\n"
      "answer-file x/y.cmp\n"
      "answer-yes\n"
      "key Return\n"
      "click left 5 6\n"
      "wheel -1\n"
      "wait 0\n"
      "close\n");
  s.baseDir = "/base";
  TProbe probe;
  TScriptResult r = RunScripted(s, [&] { ProbeLoop(probe); });
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(r.timedOut);
  const std::vector<std::string> expected = {"shift ",  "shift ab",   "",         "",     "",
                                             "Return ", "click@5,6 ", "wheel-1 ", "close"};
  EXPECT_EQ(probe.passes, expected);
  EXPECT_EQ(r.frames, 9);
  EXPECT_EQ(probe.answers, (std::vector<std::string>{NativePath("/base/x/y.cmp"), "yes"}));
  EXPECT_TRUE(ScriptedRequesters());  // restored to what the test environment set
}

TEST(ScriptRunner, AnswerPathsAreTakenRelativeToTheScript) {
  TScript s = Parse("answer-dir .\nanswer-dir sub/../other\nanswer-file ./a b.cmp\nanswer-file /abs/x.cmp\nwait 1\n");
  s.baseDir = "/base/scripts";
  std::vector<std::string> got;
  RunScripted(s, [&] {
    PollSystem();
    got = {RequestDir("d", ""), RequestDir("d", ""), RequestFile("f", "All:*", false, ""),
           RequestFile("f", "All:*", false, "")};
  });
  EXPECT_EQ(got, (std::vector<std::string>{NativePath("/base/scripts/"), NativePath("/base/scripts/other"),
                                           NativePath("/base/scripts/a b.cmp"), "/abs/x.cmp"}));
}

TEST(ScriptRunner, LeadingAnswersReachRequestersBeforeTheFirstPoll) {
  TScript s = Parse("answer-dir games/duke\nanswer-no\nkey Return\n");
  s.baseDir = "/base";
  std::string folder;
  bool confirmed = true;
  TScriptResult r = RunScripted(s, [&] {
    folder = RequestDir("Please select your Duke Nukem II folder.", "");
    confirmed = Confirm("?", false);
    while (!AppTerminate()) PollSystem();
  });
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(folder, NativePath("/base/games/duke"));
  EXPECT_FALSE(confirmed);
}

TEST(ScriptRunner, ClosesEveryPassAfterTheEndAndTimesOut) {
  TProbe probe;
  TScriptResult r = RunScripted(Parse("wait 3\n"), [&] { ProbeLoop(probe, 3); });
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(probe.passes, (std::vector<std::string>{"", "", "", "close", "close", "close"}));

  // A program that ignores close requests is stopped after maxFrames passes.
  int passes = 0;
  TScriptOptions options;
  options.maxFrames = 50;
  r = RunScripted(
      Parse("key Return\n"),
      [&] {
        for (;;) {
          PollSystem();
          ++passes;
        }
      },
      options);
  EXPECT_FALSE(r.finished);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(passes, 50);
  EXPECT_EQ(r.frames, 50);
  EXPECT_FALSE(GraphicsOpen());
}

TEST(ScriptRunner, HeadlessRunsNeverSleep) {
  uint64_t start = Millisecs();
  RunScripted(Parse("wait 1\n"), [] {
    for (int i = 0; i < 20; ++i) Delay(100);
  });
  EXPECT_LT(Millisecs() - start, 1000u);
}

TEST(ScriptRunner, ShotsWriteTheLastPresentedFrame) {
  std::string dir = MakeTempDir();
  TScriptOptions options;
  options.shotDir = dir + "shots";
  TProbe probe;
  TScriptResult r = RunScripted(
      Parse("shot before\nkey Return\nwait 3\nshot after\n"), [&] { ProbeLoop(probe); }, options);
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.shots.size(), 2u);
  EXPECT_TRUE(r.errors.empty());
  auto before = LoadPixmap(options.shotDir + "/before.png");
  auto after = LoadPixmap(options.shotDir + "/after.png");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->Width(), 32);
  EXPECT_EQ(before->Height(), 24);
  EXPECT_EQ(before->ReadPixel(3, 3), 0xFF000000u);
  EXPECT_EQ(after->ReadPixel(3, 3), 0xFF400000u);
}

}  // namespace
