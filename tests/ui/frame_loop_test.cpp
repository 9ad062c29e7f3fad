#include "ui/frame_loop.h"

#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

struct TCloseCase {
  const char* name;
  bool request;
  TCloseTo to;
  int rule;  // -1 unset, 0 refuses, 1 allows
  TCloseAnswer answer;
  bool asked, ended, pendingAfter;
};

TEST(FrameLoop, TakeCloseRequestAsksTheRuleWithTheRequestTakenOut) {
  const TCloseCase cases[] = {
      {"no request", false, TCloseTo::Owner, 1, TCloseAnswer::NoRequest, false, false, false},
      {"no request, top", false, TCloseTo::EndProgram, 1, TCloseAnswer::NoRequest, false, false, false},
      {"refused: dropped", true, TCloseTo::Owner, 0, TCloseAnswer::Refused, true, false, false},
      {"refused at the top", true, TCloseTo::EndProgram, 0, TCloseAnswer::Refused, true, false, false},
      {"allowed: handed back", true, TCloseTo::Owner, 1, TCloseAnswer::Allowed, true, false, true},
      {"nothing to keep: handed back", true, TCloseTo::Owner, -1, TCloseAnswer::Allowed, false, false, true},
      {"allowed at the top: the end", true, TCloseTo::EndProgram, 1, TCloseAnswer::Allowed, true, true, false},
      {"nothing to keep at the top", true, TCloseTo::EndProgram, -1, TCloseAnswer::Allowed, false, true, false},
  };
  for (const auto& c : cases) {
    ResetInput();
    if (c.request) InjectCloseRequest();
    bool asked = false, pendingWhileAsked = true;
    std::function<bool()> rule;
    if (c.rule >= 0)
      rule = [&] {
        asked = true;
        pendingWhileAsked = CloseRequestPending();  // a box the rule shows must not see it
        return c.rule == 1;
      };
    TCloseAnswer answer = TCloseAnswer::NoRequest;
    bool ended = false;
    try {
      answer = TakeCloseRequest(c.to, rule);
    } catch (const TProgramEnd&) {
      ended = true;
      answer = TCloseAnswer::Allowed;
    }
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_TRUE(!asked || !pendingWhileAsked) << c.name;
    EXPECT_EQ(ended, c.ended) << c.name;
    EXPECT_EQ(CloseRequestPending(), c.pendingAfter) << c.name;
  }
  ResetInput();
}

TEST(FrameLoop, ScreenAndBoxShorthands) {
  // A screen is redrawn after a refusal only.
  for (bool request : {false, true}) {
    ResetInput();
    if (request) InjectCloseRequest();
    bool redraw = false;
    EndProgramOnCloseRequest([] { return false; }, redraw);
    EXPECT_EQ(redraw, request);
  }
  ResetInput();
  EXPECT_FALSE(BoxCloseRequested());
  InjectCloseRequest();
  EXPECT_TRUE(BoxCloseRequested());
  EXPECT_TRUE(CloseRequestPending());  // for the screen that owns the box
  ResetInput();
}

}  // namespace

namespace {

TEST(FrameLoop, WindowScaleSettingTakesWholeFactorsThatKeepTheWindowOpenable) {
  const TScreenMode mode;  // 640x480: 25 x 640 is the last that stays within 16384
  const std::pair<const char*, int> cases[] = {
      {"1", 1},  {"3", 3},  {"25", 25}, {"03", 3},  {"26", 0},  {"0", 0},           {"", 0},
      {"-2", 0}, {"2x", 0}, {"x2", 0},  {"2.5", 0}, {"abc", 0}, {"99999999999", 0},
  };
  for (const auto& [text, want] : cases) {
    int factor = 0;
    EXPECT_EQ(ParseWindowScale(text, mode, factor), want != 0) << text;
    EXPECT_EQ(factor, want) << text;  // untouched when refused
  }
  TScreenMode tall;
  tall.height = 4096;
  int factor = 0;
  EXPECT_TRUE(ParseWindowScale("4", tall, factor));
  EXPECT_FALSE(ParseWindowScale("5", tall, factor));  // the taller side counts
}

}  // namespace
