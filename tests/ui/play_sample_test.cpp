// The play operation under scripted input: what stops it and what it leaves.
#include "ui/play_sample.h"

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "platform/script.h"
#include "support/test_support.h"
#include "ui/screen.h"

namespace {

// At 8000 samples a second, 8000 samples last one second, which is 60 passes at the 60 Hz that
// Play opens the screen with. Each sample has the same value, so the tone is flat.
TAudioSample OneSecond() {
  TAudioSample s;
  s.format = SF_MONO8;
  s.hertz = 8000;
  s.length = 8000;  // 60 passes of a headless run
  s.samples.assign(8000, 128);
  return s;
}

// The defaults matter when the body stops early: Failed and playingAfter = true then break the
// checks of a case that expects a normal end.
struct TOutcome {
  TPlayResult result = TPlayResult::Failed;
  int frames = 0;
  bool playingAfter = true;
  bool closeAfter = false;
  TScriptResult run;
};

TOutcome Play(const std::string& script, const TAudioSample& sample, const TScriptOptions& options = {}) {
  TScript s;
  std::string error;
  EXPECT_TRUE(ParseScript(script, s, error)) << error;
  TOutcome o;
  o.run = RunScripted(
      s,
      [&] {
        // A failed ASSERT returns from this lambda only, so Play still hands back its outcome with
        // the defaults in place.
        ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
        ASSERT_TRUE(LoadGlyphImages());
        o.result = PlaySample(sample);
        // Read straight after PlaySample, inside the run, so it tells how many passes the playing
        // took; an empty sample must give 0.
        o.frames = ScriptFrame();
        o.playingAfter = AudioIsPlaying();
        o.closeAfter = AppTerminate();
      },
      options);
  return o;
}

TEST(PlaySample, WhatEndsIt) {
  struct TCase {
    const char* script;
    TPlayResult result;
    int maxFrames;
    bool close;
  };
  // The limits allow two passes of slack: a key after 3 passes must end it by 5, and the 60-pass
  // sample by 62. "wait 200" outlasts the sample, so its own end is what stops it.
  const TCase cases[] = {
      {"wait 200\n", TPlayResult::Finished, 62, false},
      {"wait 3\nkey Space\n", TPlayResult::Stopped, 5, false},
      {"wait 3\nkey Escape\n", TPlayResult::Stopped, 5, false},
      {"wait 2\nclick left 100 100\n", TPlayResult::Stopped, 4, false},
      {"wait 2\nclick right 100 100\n", TPlayResult::Stopped, 4, false},
      {"wait 2\nclose\n", TPlayResult::CloseRequest, 4, true},
      {"wait 2\nmove 50 50\nwheel 1\nwait 200\n", TPlayResult::Finished, 62, false},  // not a stop
  };
  for (const auto& c : cases) {
    TOutcome o = Play(c.script, OneSecond());
    EXPECT_TRUE(o.run.finished) << c.script;
    EXPECT_EQ(o.result, c.result) << c.script;
    EXPECT_LE(o.frames, c.maxFrames) << c.script;
    // Without a lower bound, a call that returned at once would pass the maxFrames check.
    if (c.result == TPlayResult::Finished) {
      EXPECT_GE(o.frames, 58) << c.script;
    }
    EXPECT_FALSE(o.playingAfter) << c.script;
    // The close request must still be pending after PlaySample returns, so that its caller can see
    // it too.
    EXPECT_EQ(o.closeAfter, c.close) << c.script;
  }
}

TEST(PlaySample, ShowsTheStripWhilePlaying) {
  std::string dir = MakeTempDir();
  TScriptOptions options;
  options.shotDir = dir;
  // The shot comes before the key, since the key ends the playing.
  TOutcome o = Play("wait 2\nshot playing\nkey A\n", OneSecond(), options);
  ASSERT_EQ(o.run.shots.size(), 1u);
  auto shot = LoadPixmap(dir + "playing.png");
  ASSERT_TRUE(shot);
  int green = 0;
  for (int y = 0; y < shot->Height(); ++y)
    for (int x = 0; x < shot->Width(); ++x) green += shot->ReadPixel(x, y) == 0xFF00FF00u;
  EXPECT_GT(green, 50);  // the strip's green frame
}

TEST(PlaySample, EmptyAndUnplayableSamples) {
  TAudioSample empty = OneSecond();
  // Length and data are emptied together so that they agree.
  empty.length = 0;
  empty.samples.clear();
  TOutcome o = Play("wait 5\n", empty);
  EXPECT_EQ(o.result, TPlayResult::Finished);
  EXPECT_EQ(o.frames, 0);

  TAudioSample broken = OneSecond();
  broken.format = 9;  // no such format: the output refuses it and the error box waits for OK
  o = Play("wait 2\nkey Return\n", broken);
  // Failed is also the default result, so the frame count below is what shows that the call lasted
  // until the key, after the two waited passes.
  EXPECT_EQ(o.result, TPlayResult::Failed);
  EXPECT_GE(o.frames, 3);
}

}  // namespace
