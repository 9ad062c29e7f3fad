/*
 * Checks the level scan's findings and the memory estimate against small levels built in memory,
 * with no game files read. Each scan case starts from an empty or playable level, changes a few
 * cells, and passes it to ScanLevel through a helper that supplies made-up memory figures and file
 * sizes. The report's text and its error and warning counts are then compared exactly, so
 * rewording a message breaks these tests. The estimate cases call EstimateMemoryUsage directly,
 * with a synthetic sprite set in which every sprite's size can be worked out by hand.
 */
#include "leveleditor/level_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/memory_estimate.h"
#include "sprites/sprite_file.h"

namespace {

// A small level: every actor placed by (type, x, y); the memory estimate
// and the file sizes are fixed by the case.
struct TScanRun {
  std::vector<std::string> lines;
  int errors = 0, warnings = 0;
  // Matches the whole line, leading spaces and padding included; a message that the scan splits
  // over two lines has to be checked by one of its halves.
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  int CountStartingWith(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

// The height is rounded down, so some widths leave cells at the end of the planes outside the
// rectangle: width 64 gives 511 rows, width 100 gives 327 rows and 50 spare cells.
std::shared_ptr<TDuke2Map> Level(int width = 64) {
  auto map = NewMap();
  map->Width = static_cast<uint16_t>(width);
  map->Height = static_cast<uint16_t>(kMapCells / width);
  return map;
}

// There is no range check: an x at or beyond the width lands in a later row. A second actor on the
// same cell replaces the first, so cases that count actors must use distinct cells.
void Put(TDuke2Map& map, int type, int x, int y) {
  map.Planes[kPlaneActors][size_t(y) * map.Width + size_t(x)] = static_cast<uint16_t>(type);
}

// A player and a valid exit: the baseline that has no findings.
std::shared_ptr<TDuke2Map> PlayableLevel(int width = 64) {
  // The cases in Findings clear the exit again through its index 10 + 3 * 64, so its place and the
  // default width must stay as they are.
  auto map = Level(width);
  Put(*map, 5, 3, 3);
  Put(*map, 139, 10, 3);
  return map;
}

// m0 is the estimate without the player's weapons and m1 the one with them; the default of 1000
// stays below the memory findings. Without files every size lookup gives -1, which the scan takes
// as a file that does not exist.
TScanRun Scan(const TDuke2Map& map, int32_t m0 = 1000, int32_t m1 = 1000, const TCZone* tiles = nullptr,
              std::map<std::string, int64_t> files = {}) {
  TLevelScanServices services;
  services.memory = [=](bool withWeapons) { return withWeapons ? m1 : m0; };
  services.fileSize = [files](const std::string& name) -> int64_t {
    auto it = files.find(name);
    return it == files.end() ? -1 : it->second;
  };
  TScanRun run;
  TLevelScanReport report = ScanLevel(map, tiles, services);
  run.lines = std::move(report.lines);
  run.errors = report.errors;
  run.warnings = report.warnings;
  return run;
}

TEST(LevelScan, OnlyAPlayer) {
  auto map = Level();
  Put(*map, 5, 3, 3);
  TScanRun run = Scan(*map);
  EXPECT_EQ(run.errors, 1);
  EXPECT_EQ(run.warnings, 0);
  // The summary is looked up by position, unlike the other lines, so a line added to or dropped
  // from the report ahead of it breaks this check.
  EXPECT_EQ(run.lines[14], "Found 1 ERROR and 0 WARNINGS");
  EXPECT_TRUE(run.Has("ERROR: there is NO exit in this level!"));
  EXPECT_TRUE(run.Has("INFO: \"NUKEM\" letters are missing."));
  EXPECT_EQ(run.lines.back(), "Predicted Memory Usage : 1000 bytes");
  EXPECT_TRUE(run.Has("Objects total          : 1"));
}

TEST(LevelScan, Findings) {
  // The counts are exact totals for the playable level plus the change, so a case also fails when
  // its change sets off a second finding that it does not list.
  struct TCase {
    const char* what;
    std::function<void(TDuke2Map&)> build;
    int errors, warnings;
    const char* line;  // a line the list must hold ("" for none)
    // Cases that leave these out get the harmless 1000. The limits are inclusive: 225000 for both
    // gives the warning, 230840 gives the error in place of the warning, and 224999 with 225000
    // gives only the warning that depends on the weapon.
    int32_t m0 = 1000, m1 = 1000;
  };
  const TCase cases[] = {
      {"clean", [](TDuke2Map&) {}, 0, 0, "Found 0 ERRORS and 0 WARNINGS"},
      {"exit at X=1 only",
       [](TDuke2Map& m) {
         // Takes away the playable level's exit, so the one at X=1 is the only one left. Since
         // that one has no effect, an error is expected besides its warning.
         m.Planes[kPlaneActors][10 + 3 * 64] = kNoActor;
         Put(m, 139, 1, 5);
       },
       1, 1, "WARNING: Exit at X=1, Y=5 has no effect!"},
      {"a boss and no exit",
       [](TDuke2Map& m) {
         // With the normal exit gone the boss alone has to be enough to finish the level: no error
         // is expected, whereas a level with neither gets one.
         m.Planes[kPlaneActors][10 + 3 * 64] = kNoActor;
         Put(m, 265, 8, 8);
       },
       0, 0, ""},
      {"a boss and an exit", [](TDuke2Map& m) { Put(m, 101, 8, 8); }, 0, 1,
       "WARNING: there are bosses AND normal exits in this level!"},
      {"two bosses", [](TDuke2Map& m) { Put(m, 101, 8, 8), Put(m, 200, 9, 8); }, 0, 2,
       "WARNING: there are 2 bosses in this level!"},
      {"letter M missing",
       [](TDuke2Map& m) {
         // Places 155 to 158 but not 187, the type that counts as the M. A level with none of the
         // letters gets only an INFO line, so the warning needs a partly placed set.
         for (int l = 0; l < 4; ++l) Put(m, 155 + l, 20 + l, 1);
       },
       0, 1, "WARNING: \"NUKEM\" letter M is missing!"},
      {"letter used twice",
       [](TDuke2Map& m) {
         int x = 20;
         // All five letters are present and only 156, the U, comes twice, so the duplicate is the
         // single finding.
         for (int t : {155, 156, 157, 158, 187, 156}) Put(m, t, x++, 2);
       },
       0, 1, "WARNING: \"NUKEM\" letter U is used 2 times!"},
      {"nine radar units",
       [](TDuke2Map& m) {
         for (int i = 0; i < 9; ++i) Put(m, 236, 20 + i, 4);
       },
       0, 0, "Number of radar units  : 9"},
      {"ten radar units",
       [](TDuke2Map& m) {
         // One more than the case above, which pins the limit: nine units are accepted and the
         // tenth makes it an error.
         for (int i = 0; i < 10; ++i) Put(m, 236, 20 + i, 4);
       },
       1, 0, "ERROR: there are 10 radar units in this level!"},
      {"two players", [](TDuke2Map& m) { Put(m, 6, 4, 4); }, 0, 1, "WARNING: there are 2 players in this level!"},
      {"earthquake block without earthquake",
       [](TDuke2Map& m) { Put(m, 137, 7, 7), Put(m, 103, 8, 7), Put(m, 104, 9, 7); }, 0, 1,
       "WARNING: wall block is triggered by earthquake, but the level"},
      {"unfinished wall block", [](TDuke2Map& m) { Put(m, 102, 7, 7), Put(m, 103, 8, 7); }, 0, 1,
       "WARNING: there are unfinished wall blocks!"},
      {"masked tile in the solid plane", [](TDuke2Map& m) { m.Planes[kPlaneSolid][2 + 64] = 1003; }, 1, 0,
       "  Tile: 1003; Location: X=2, Y=1"},
      {"solid tile in the masked plane", [](TDuke2Map& m) { m.Planes[kPlaneMasked][2 + 64] = 7; }, 1, 0,
       "ERROR:  solid tile in masked plane! (How did you do that!?)"},
      {"masked tile above 1127 over a solid one",
       [](TDuke2Map& m) { m.Planes[kPlaneSolid][2] = 5, m.Planes[kPlaneMasked][2] = 1130; }, 1, 0,
       "ERROR: masked tile cannot be higher than 1127 here!"},
      {"memory warning at 225000", [](TDuke2Map&) {}, 0, 1, "WARNING: the game may run out of memory and crash!",
       225000, 225000},
      {"memory error at 230840", [](TDuke2Map&) {}, 1, 0, "ERROR: the game might run out of memory and crash", 230840,
       230840},
      {"weapon memory warning", [](TDuke2Map&) {}, 0, 1, "WARNING: depending on the player's weapon, the game", 224999,
       225000},
      {"missing alternative backdrop", [](TDuke2Map& m) { m.AltBackdrop = 3; }, 1, 0,
       "ERROR: alternative backdrop file DROP3.MNI does not exist!"},
  };
  for (const auto& c : cases) {
    // A fresh level for each case, because the build functions write into it and their findings
    // would otherwise add up.
    auto map = PlayableLevel();
    c.build(*map);
    TScanRun run = Scan(*map, c.m0, c.m1);
    EXPECT_EQ(run.errors, c.errors) << c.what;
    EXPECT_EQ(run.warnings, c.warnings) << c.what;
    if (*c.line) {
      EXPECT_TRUE(run.Has(c.line)) << c.what;
    }
  }
}

TEST(LevelScan, ActorLimitCountsOnlyActors) {
  // The two values sit on either side of the limit: 450 actors pass and 451 are too many.
  for (int extra : {450, 451}) {
    // The filler actors reach x = 219 and need a level wider than that. They fill rows 10 to 12,
    // clear of the player and exit in row 3 and of the objects in rows 100 and 101.
    auto map = PlayableLevel(256);
    // The player and the exit count too.
    for (int i = 0; i < extra - 2; ++i) Put(*map, 28, i % 200 + 20, 10 + i / 200);
    // Skill flags and companions are objects, not actors.
    for (int i = 0; i < 30; ++i) Put(*map, 82 + (i % 2), i, 100), Put(*map, 103 + (i % 2), i, 101);
    TScanRun run = Scan(*map);
    EXPECT_EQ(run.Has("ERROR: there are too many actors!"), extra == 451) << extra;
    EXPECT_TRUE(run.Has("Number of actors       : " + std::to_string(extra)));
    // The 30 rounds place two objects each, so the total is 60 above the actor count: 510 objects
    // for 450 actors, still without an error.
    EXPECT_TRUE(run.Has("Objects total          : " + std::to_string(extra + 60)));
  }
}

TEST(LevelScan, IgnoredAttributesAreOneWarningWithEveryCell) {
  TCZone tiles;
  tiles.SetAttributes(4, 0x0001);
  auto map = PlayableLevel();
  // A solid tile with attributes needs a masked tile on the same cell to be reported. Cell 1 is
  // X=1, Y=0, and cell 70 is 64 + 6, hence X=6, Y=1 in the line checked below.
  map->Planes[kPlaneSolid][1] = 4, map->Planes[kPlaneMasked][1] = 1001;
  map->Planes[kPlaneSolid][70] = 4, map->Planes[kPlaneMasked][70] = 1002;
  TScanRun run = Scan(*map, 1000, 1000, &tiles);
  EXPECT_EQ(run.warnings, 1);
  EXPECT_EQ(run.CountStartingWith("  Tiles: "), 2);
  EXPECT_TRUE(run.Has("  Tiles: 4 and 1002; Location: X=6, Y=1"));
}

TEST(LevelScan, ForegroundTilesSeenByTheCamera) {
  TCZone tiles;
  // Attribute 0x20 makes the tile a foreground one; without it the blocks below would not count at
  // all.
  tiles.SetAttributes(1001, 0x20);
  // A block of foreground tiles at (x, y); 13 in a row of 32 columns starts
  // the camera pass, 20 rows of 13 (260) exceed 252. The camera's positions
  // run from 0 to W - 32 and H - 20 inclusive, so a block at an edge is seen
  // only by the last column or row of positions.
  struct TCase {
    const char* what;
    int width, x, y, cols, rows;
    std::string position;  // the one camera position that sees too many; "" for none
  };
  // 511 rows, so the lowest camera position is Y=491. A block there covers rows 491 to 510, and a
  // camera one row higher sees only 19 of its rows, 247 tiles, which is within the limit.
  const int h64 = kMapCells / 64;
  const TCase cases[] = {
      {"19 rows", 64, 0, 0, 13, 19, ""},
      {"20 rows at the top left", 64, 0, 0, 13, 20, "  position X=0, Y=0"},
      {"12 a row", 64, 0, 0, 12, 25, ""},
      {"right edge", 64, 51, 0, 13, 20, "  position X=32, Y=0"},
      {"bottom edge", 64, 0, h64 - 20, 13, 20, "  position X=0, Y=" + std::to_string(h64 - 20)},
      {"bottom right corner", 64, 51, h64 - 20, 13, 20, "  position X=32, Y=" + std::to_string(h64 - 20)},
      {"32 columns wide", 32, 19, 0, 13, 20, "  position X=0, Y=0"},
  };
  for (const auto& c : cases) {
    auto map = PlayableLevel(c.width);
    for (int y = c.y; y < c.y + c.rows; ++y)
      for (int x = c.x; x < c.x + c.cols; ++x) map->Planes[kPlaneMasked][size_t(y) * map->Width + size_t(x)] = 1001;
    TScanRun run = Scan(*map, 1000, 1000, &tiles);
    const bool expected = !c.position.empty();
    // Exactly one position is expected, as moving the camera one cell off the block loses a row or
    // a column: 19 * 13 = 247 or 20 * 12 = 240, both under 252.
    EXPECT_EQ(run.CountStartingWith("  position X="), expected ? 1 : 0) << c.what;
    EXPECT_EQ(run.errors, expected ? 1 : 0) << c.what;
    if (expected) {
      EXPECT_TRUE(run.Has("ERROR:  260 masked foreground tiles visible at camera")) << c.what;
      EXPECT_TRUE(run.Has(c.position)) << c.what;
    }
  }
}

// --- memory estimate ---------------------------------------------------------------

std::shared_ptr<TImageInfo> SpriteSet(int sprites) {
  auto set = std::make_shared<TImageInfo>();
  // The count and the three tables must agree in size; a sprite number at or above the count is
  // one the set does not have.
  set->FCount = static_cast<uint16_t>(sprites);
  set->FOffsets.resize(size_t(sprites));
  set->FUnknowns.resize(size_t(sprites));
  set->FImageEntries.resize(size_t(sprites));
  // Sprite s has one frame of 1 x (s + 1) tiles, so each sprite's size is telling.
  for (int s = 0; s < sprites; ++s) {
    auto frame = std::make_shared<TDuke2ImageEntry>();
    frame->FWidth = 1;
    frame->FHeight = static_cast<uint16_t>(s + 1);
    set->FImageEntries[size_t(s)].push_back(frame);
  }
  return set;
}

// The expected bytes for these sprites: s + 1 tiles at 40 bytes each, or 16 for sprite 29, which
// has two planes of 8 bytes a tile instead of five. Sprite 77 gives 78 * 40 = 3120 and sprite 29
// gives 30 * 16 = 480. A number listed twice is added twice, so each list names a sprite once.
int64_t Size(std::initializer_list<int> sprites) {
  int64_t sum = 0;
  for (int s : sprites) sum += (s + 1) * (s == 29 ? 16 : 40);
  return sum;
}

TEST(MemoryEstimate, Cases) {
  // Large enough to hold the highest sprite the cases need, 294; with a smaller set the missing
  // ones would drop out of the estimate.
  auto set = SpriteSet(300);
  // These sprites are counted even for a level without actors: 1543 tiles, or 61720 bytes.
  const int64_t always = Size({77, 290, 291, 292, 293, 294});
  auto files = [](const std::string& name) -> int64_t {
    if (name == "SONG.IMF") return 5000;
    if (name == "CALM.IMF") return 700;
    // The -1 of a missing file must not reach the sum; the missing music case expects exactly the
    // sprites' bytes.
    return -1;
  };
  struct TCase {
    const char* what;
    std::vector<int> types;
    bool weapons;
    std::string music;
    int64_t expected;
  };
  const TCase cases[] = {
      {"no actors", {}, false, "SONG.IMF", 5000 + always},
      {"missing music", {}, false, "NONE.IMF", always},
      {"player 5", {5}, false, "", always + Size({5, 6, 26, 27, 33, 34, 35, 36, 71})},
      {"player 6", {6}, false, "", always + Size({5, 6, 26, 27, 33, 34, 35, 36, 71})},
      {"weapons not placed", {}, true, "", always + Size({2, 7, 8, 9, 10, 11, 162, 21, 204, 205, 206, 24, 25})},
      {"weapon 19 placed", {19}, true, "", always + Size({19, 2, 7, 8, 9, 10, 11, 162, 21, 204, 205, 206, 24, 25})},
      {"a boss adds the calm music once", {265, 265}, false, "", always + Size({265}) + 700},
      {"sprite 29 has two planes", {29}, false, "", always + Size({29})},
  };
  for (const auto& c : cases) {
    auto map = Level();
    map->MusicName = c.music;
    // Each actor gets its own cell, so the two 265s are really both in the level and show that
    // sprite and calm music are counted once.
    int x = 0;
    for (int t : c.types) Put(*map, t, x++, 0);
    EXPECT_EQ(EstimateMemoryUsage(*map, *set, c.weapons, files), c.expected) << c.what;
  }
}

TEST(MemoryEstimate, CountsActorsBeyondTheLevelRectangleAndSkipsMissingSprites) {
  auto set = SpriteSet(100);
  auto map = Level(100);  // 327 rows use 32700 cells; the last 50 lie outside
  map->Planes[kPlaneActors][32749] = 50;
  map->Planes[kPlaneActors][0] = 189;  // needs sprites above the set's count
  auto noFiles = [](const std::string&) -> int64_t { return -1; };
  // Only sprites below 100 remain: 290 to 294 drop out of the fixed set and 189 itself is skipped,
  // while lower-numbered sprites still count. The result is 281 tiles, or 11240 bytes.
  EXPECT_EQ(EstimateMemoryUsage(*map, *set, false, noFiles), Size({77, 50, 51, 4, 94}));
}

}  // namespace
