// The frame counts the engine relies on: the table's format, the check of a
// set against it, and the warning a save gives (the save goes on).
#include "sprites/engine_sprites.h"

#include <gtest/gtest.h>

#include "platform/stream.h"
#include "sprite_test_support.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

namespace {

TImageInfo SetWithFrames(int duke, int font) {
  TImageInfo set;
  set.FCount = 40;
  set.FUnknowns.assign(40, 0);
  set.FImageEntries.resize(40);
  for (int s = 0; s < 40; ++s) {
    const int frames = s == 5 || s == 6 ? duke : s == 29 ? font : 1;
    for (int f = 0; f < frames; ++f) set.FImageEntries[size_t(s)].push_back(std::make_shared<TDuke2ImageEntry>());
  }
  return set;
}

TEST(EngineSprites, TableFormat) {
  const std::string text =
      "# comment\n"
      "29 exactly 67 the menu font\r\n"
      "5 at-least 39 Duke\n"
      "\n"
      "7 about 3 unknown rule\n"
      "x exactly 3 not a number\n"
      "8 exactly 0 no frames\n"
      "9 at-least 2\n";
  TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  const std::vector<TEngineSpriteRule> rules = ParseEngineSpriteRules(stream);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].sprite, 29);
  EXPECT_TRUE(rules[0].exact);
  EXPECT_EQ(rules[0].frames, 67);
  EXPECT_EQ(rules[0].name, "the menu font");
  EXPECT_FALSE(rules[1].exact);
  EXPECT_EQ(rules[1].name, "Duke");
  EXPECT_EQ(rules[2].sprite, 9);
  EXPECT_EQ(rules[2].name, "");
  // The built-in table holds the font and both Dukes.
  ASSERT_EQ(EngineSpriteRules().size(), 3u);
}

TEST(EngineSprites, ProblemsOfASet) {
  struct TCase {
    int duke, font;
    std::vector<std::string> problems;
  } const cases[] = {
      {39, 67, {}},
      {60, 67, {}},  // Duke may have more
      {1,
       66,
       {"sprite 29 (the menu font) has 66 frames; the engine draws exactly 67",
        "sprite 5 (Duke facing left) has 1 frame; the engine draws frames 0 to 38",
        "sprite 6 (Duke facing right) has 1 frame; the engine draws frames 0 to 38"}},
      {39, 68, {"sprite 29 (the menu font) has 68 frames; the engine draws exactly 67"}},
      {38,
       67,
       {"sprite 5 (Duke facing left) has 38 frames; the engine draws frames 0 to 38",
        "sprite 6 (Duke facing right) has 38 frames; the engine draws frames 0 to 38"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.duke) + " Duke frames, " + std::to_string(c.font) + " font frames");
    EXPECT_EQ(EngineSpriteProblems(SetWithFrames(c.duke, c.font)), c.problems);
  }
  // A set too short to hold the sprites at all.
  TImageInfo small;
  small.FCount = 3;
  small.FImageEntries.resize(3);
  EXPECT_EQ(EngineSpriteProblems(small).size(), 3u);
}

TEST(EngineSprites, SavingWarnsAndSavesAllTheSame) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "a set the engine draws" : "one Duke frame");
    TSpriteTestFolder game;
    TImageInfo set = SetWithFrames(complete ? 39 : 1, 67);
    for (auto& frames : set.FImageEntries)
      for (auto& frame : frames) frame->FWidth = frame->FHeight = 1, frame->FRawData.assign(40, 0);
    SpriteState().sprites = std::make_shared<TImageInfo>(std::move(set));
    SpriteState().layoutChanged = true;
    ASSERT_TRUE(SaveSprites());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_FALSE(game.Loose(kActorInfoFile).empty());
    if (complete) {
      EXPECT_TRUE(game.notices.empty());
    } else {
      ASSERT_EQ(game.notices.size(), 1u);
      EXPECT_NE(game.notices[0].find("sprite 5 (Duke facing left) has 1 frame"), std::string::npos);
      EXPECT_NE(game.notices[0].find("The sprites were saved"), std::string::npos);
    }
  }
}

}  // namespace
