// The engine notes after the level check: one small level per note, with the
// exact line, and the check's own summary and counts beside it unchanged.
#include "leveleditor/engine_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gamedata/level_file.h"
#include "leveleditor/level_scan.h"
#include "platform/files.h"
#include "sprites/sprite_file.h"
#include "support/test_support.h"

namespace {

// Stores the type at y * Width + x of the actor plane, so the map must already have its final
// width. At width 64, (20, 20) is cell 1300. A second Put on the same cell replaces the first.
void Put(TDuke2Map& map, int type, int x, int y) {
  map.Planes[kPlaneActors][size_t(y) * map.Width + size_t(x)] = static_cast<uint16_t>(type);
}

// A player and a valid exit on a 64-wide level: no finding of the check,
// no note.
std::shared_ptr<TDuke2Map> PlayableLevel(int width = 64) {
  // Width and height are set before the first Put, because Put computes its index from Width. The
  // height is the whole number of rows that fit in kMapCells, so a width of 100 leaves some cells
  // unused.
  auto map = NewMap();
  map->Width = static_cast<uint16_t>(width);
  map->Height = static_cast<uint16_t>(kMapCells / width);
  Put(*map, 5, 3, 3);
  Put(*map, 139, 10, 3);
  return map;
}

// Runs the level check with fixed answers in place of real files. The memory stub's 1000 is the
// figure the tests later find in the "Predicted Memory Usage" line. The file name matters to the
// boss note, which takes the level number from it. The sprites pointer is only captured, so the
// object must outlive the call.
TLevelScanReport Scan(const TDuke2Map& map, const std::string& file = "", const TImageInfo* sprites = nullptr) {
  TLevelScanServices services;
  services.memory = [](bool) { return 1000; };
  services.fileSize = [](const std::string&) -> int64_t { return 1000; };
  services.levelFile = file;
  services.sprites = [sprites] { return sprites; };
  return ScanLevel(map, nullptr, services);
}

// Frames for the sprites whose counts the engine relies on, so that only the
// level's own notes appear.
void GiveEngineFrames(TImageInfo& sprites) {
  sprites.FImageEntries.resize(sprites.FCount);
  for (auto [sprite, frames] : {std::pair{5, 39}, std::pair{6, 39}, std::pair{29, 67}}) {
    auto& list = sprites.FImageEntries[size_t(sprite)];
    list.clear();
    for (int f = 0; f < frames; ++f) list.push_back(std::make_shared<TDuke2ImageEntry>());
  }
}

TEST(EngineNotes, OneLevelPerNote) {
  TImageInfo sprites;
  sprites.FCount = 260;
  sprites.FUnknowns.assign(260, 0);
  sprites.FUnknowns[64] = 7;
  GiveEngineFrames(sprites);
  struct TCase {
    const char* what;
    std::function<void(TDuke2Map&)> build;
    std::string note;
    const char* summary = "Found 0 ERRORS and 0 WARNINGS";
    std::string file = "";
    int width = 64;
  };
  const TCase cases[] = {
      {"a width that is no power of two", [](TDuke2Map&) {},
       "NOTE: the level is 100 tiles wide; the game finds a tile by shifting its row by the width's logarithm, so "
       "only 32, 64, 128, 256, 512 and 1024 work for tile lookup and collisions",
       "Found 0 ERRORS and 0 WARNINGS", "", 100},
      {"493 header records",
       [](TDuke2Map& m) {
         for (int i = 0; i < 491; ++i) Put(m, 103 + i % 2, i % 60, 10 + i / 60);  // markers, no actors
       },
       "NOTE: 493 header records (actors, skill flags and markers); the game copies the header into a 3002-byte "
       "buffer that holds 492",
       "Found 0 ERRORS and 1 WARNING"},
      {"493 header records, one of them below the last full row (saved like the others)",
       [](TDuke2Map& m) {
         for (int i = 0; i < 490; ++i) Put(m, 103 + i % 2, i % 60, 10 + i / 60);
         m.Planes[kPlaneActors][32740] = 103;  // 64 x 511 cells end at 32704
       },
       "NOTE: 493 header records (actors, skill flags and markers); the game copies the header into a 3002-byte "
       "buffer that holds 492",
       "Found 0 ERRORS and 1 WARNING"},
      {"449 actors on the hardest difficulty, 450 for the check",
       [](TDuke2Map& m) {
         for (int i = 0; i < 447; ++i) Put(m, 14, i % 60, 10 + i / 60);
       },
       "NOTE: 449 actors spawn on the hardest difficulty; the game has 448 actor slots and does not check them"},
      {"a skill flag whose next record is elsewhere",
       [](TDuke2Map& m) {
         Put(m, 82, 20, 20);
         Put(m, 14, 5, 21);
       },
       "NOTE: skill flag 82 at X=20, Y=20 applies to actor 14 at X=5, Y=21, the next record, not to the cell right "
       "of it"},
      {"a doubled skill flag",
       [](TDuke2Map& m) {
         Put(m, 83, 20, 20);
         Put(m, 82, 21, 20);
         Put(m, 14, 22, 20);
       },
       "NOTE: skill flag 83 at X=20, Y=20 is followed by 82 at X=21, Y=20; the actor after them appears on every "
       "difficulty"},
      {"a skill flag as the last record", [](TDuke2Map& m) { Put(m, 83, 20, 40); },
       "NOTE: skill flag 83 at X=20, Y=40 is the last record and applies to no actor"},
      {"a part of another actor", [](TDuke2Map& m) { Put(m, 88, 20, 20); },
       "NOTE: actor 88 at X=20, Y=20 is a part of another actor; the game never spawns it"},
      {"448 slots filled when a part of another actor is left out",
       [](TDuke2Map& m) {
         for (int i = 0; i < 446; ++i) Put(m, 14, i % 60, 10 + i / 60);
         Put(m, 99, 61, 10);
       },
       "NOTE: actor 99 at X=61, Y=10 is a part of another actor; the game never spawns it"},
      {"a type beyond the sprite set", [](TDuke2Map& m) { Put(m, 270, 20, 20); },
       "NOTE: actor 270 at X=20, Y=20 lies beyond the sprite set's 260 actor entries; the game never spawns it"},
      {"a draw index outside -1..3", [](TDuke2Map& m) { Put(m, 64, 20, 20); },
       "NOTE: actor 64 at X=20, Y=20 has draw index 7; the game spawns only draw indices -1 to 3"},
      {"141 without an earthquake", [](TDuke2Map& m) { Put(m, 141, 20, 20); },
       "NOTE: actor 141 at X=20, Y=20 waits for an earthquake, but the level has none"},
      {"an exploding block of 702 tiles",
       [](TDuke2Map& m) {
         Put(m, 106, 0, 20), Put(m, 103, 26, 20), Put(m, 104, 26, 45);
         for (int y = 20; y <= 45; ++y)
           for (int x = 0; x <= 26; ++x) m.Planes[kPlaneSolid][size_t(y) * 64 + size_t(x)] = 9;
       },
       "NOTE: exploding block 106 at X=0, Y=20 holds 702 tiles; the game's debris table has 700 entries and no bound"},
      {"71 moving map parts",
       [](TDuke2Map& m) {
         for (int i = 0; i < 71; ++i)
           Put(m, 138, i % 60, 20 + 3 * (i / 60)), Put(m, 103, i % 60, 21 + 3 * (i / 60)),
               Put(m, 104, i % 60, 22 + 3 * (i / 60));
       },
       "NOTE: 71 moving map parts; the game's table holds 70"},
      {"a boss outside an eighth level",
       [](TDuke2Map& m) {
         m.Planes[kPlaneActors][10 + 3 * 64] = kNoActor;
         Put(m, 200, 20, 20);
       },
       "NOTE: boss 200 at X=20, Y=20 in level 3 of its episode; killing any boss ends the episode",
       "Found 0 ERRORS and 0 WARNINGS", "/game/n3.mni"},
      {"two bosses",
       [](TDuke2Map& m) {
         m.Planes[kPlaneActors][10 + 3 * 64] = kNoActor;
         Put(m, 200, 20, 20), Put(m, 101, 30, 20);
       },
       "NOTE: 2 bosses; they share one health bar", "Found 0 ERRORS and 1 WARNING", "L8.MNI"},
      {"a lone teleporter", [](TDuke2Map& m) { Put(m, 50, 20, 20); },
       "NOTE: 1 teleporters 50 and 0 teleporters 51; they work as one 50 and one 51, and a lone teleporter acts as "
       "an exit"},
      {"a key door without a keyhole",
       [](TDuke2Map& m) { Put(m, 116, 20, 20), Put(m, 103, 22, 20), Put(m, 104, 22, 21); },
       "NOTE: key door 116 at X=20, Y=20 but no blue-key keyhole (122)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto map = PlayableLevel(c.width);
    c.build(*map);
    const TLevelScanReport report = Scan(*map, c.file, &sprites);
    EXPECT_EQ(report.lines[14], c.summary);
    EXPECT_EQ(report.notes, std::vector<std::string>{c.note});
    // After the check's own lines, under their heading.
    const auto heading = std::find(report.lines.begin(), report.lines.end(), "Engine notes:");
    ASSERT_NE(heading, report.lines.end());
    EXPECT_EQ(*(heading - 2), "Predicted Memory Usage : 1000 bytes");
    EXPECT_EQ(*(heading + 1), c.note);
  }
  // Without notes the list ends as it always did.
  const TLevelScanReport clean = Scan(*PlayableLevel(), "L1.MNI", &sprites);
  EXPECT_TRUE(clean.notes.empty());
  EXPECT_EQ(clean.lines.back(), "Predicted Memory Usage : 1000 bytes");
}

TEST(EngineNotes, SpritesTheEngineDrawsWithTooFewFrames) {
  TImageInfo sprites;
  sprites.FCount = 260;
  sprites.FUnknowns.assign(260, 0);
  GiveEngineFrames(sprites);
  sprites.FImageEntries[5].resize(1);
  sprites.FImageEntries[29].resize(66);
  const TLevelScanReport report = Scan(*PlayableLevel(), "L1.MNI", &sprites);
  EXPECT_EQ(
      report.notes,
      (std::vector<std::string>{
          "NOTE: sprite 29 (the menu font) has 66 frames; the engine draws exactly 67; the game may stop or crash",
          "NOTE: sprite 5 (Duke facing left) has 1 frame; the engine draws frames 0 to 38; the game may stop or "
          "crash"}));
  // Without the sprite set nothing is known about it.
  EXPECT_TRUE(Scan(*PlayableLevel(), "L1.MNI", nullptr).notes.empty());
}

// A level file whose records are in another order than saving writes: the
// flags apply to the records after them in the file, and saving gives some
// of them other actors. The level is the playable one with a medium flag at
// (30, 10) and two actors 14; order lists the five records as the file
// holds them, by their place in cell order.
TEST(EngineNotes, SkillFlagsFollowTheFileOrder) {
  const std::string dir = WithTrailingSeparator(MakeTempDir());
  const std::string moved =
      "skill flag 82 at X=30, Y=10 applies to actor 14 at X=30, Y=11 in the file, and to actor 14 at X=40, Y=10 "
      "once saved";
  struct TCase {
    const char* what;
    std::vector<int> order;  // cell order: 5@(3,3) 139@(10,3) 82@(30,10) 14@(40,10) 14@(30,11)
    std::vector<std::string> moves;
    std::string fileNote;  // the flag's note as the file has it
  } cases[] = {
      {"cell order", {0, 1, 2, 3, 4}, {}, ""},
      {"the two actors swapped",
       {0, 1, 2, 4, 3},
       {moved},
       "NOTE: skill flag 82 at X=30, Y=10 applies to actor 14 at X=30, Y=11, the next record, not to the cell right "
       "of it"},
      {"the flag last",
       {0, 1, 3, 4, 2},
       {"skill flag 82 at X=30, Y=10 applies to no actor in the file, and to actor 14 at X=40, Y=10 once saved"},
       "NOTE: skill flag 82 at X=30, Y=10 is the last record and applies to no actor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto map = PlayableLevel();
    Put(*map, 82, 30, 10), Put(*map, 14, 40, 10), Put(*map, 14, 30, 11);
    const std::string path = dir + "FLAGS.MNI";
    ASSERT_EQ(map->SaveMap(path, 0), kSaveOk);
    std::vector<uint8_t> bytes = ReadFile(path), records(bytes.begin() + 47, bytes.begin() + 47 + 30);
    for (size_t k = 0; k < 5; ++k)
      std::copy_n(records.begin() + 6 * c.order[k], 6, bytes.begin() + 47 + static_cast<long>(6 * k));
    WriteFile(path, bytes);

    auto loaded = LoadMap(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(SkillFlagMoves(*loaded, ReadActorRecords(path)), c.moves);
    const TCommandResult scan = RunCommand(ShellQuote(KRANTEL_CLI_PATH) + " level scan " + ShellQuote(path) +
                                           " --game " + ShellQuote(dir) + " 2>/dev/null");
    EXPECT_EQ(scan.status, 0) << scan.output;
    for (const std::string& move : c.moves)
      EXPECT_NE(scan.output.find("NOTE: " + move + "; saving writes the records cell by cell\n"), std::string::npos)
          << scan.output;
    if (!c.fileNote.empty()) {
      EXPECT_NE(scan.output.find(c.fileNote + "\n"), std::string::npos) << scan.output;
    }
    // Not what the edited level would give: the notes follow the file.
    if (!c.moves.empty()) {
      EXPECT_EQ(scan.output.find("applies to actor 14 at X=40, Y=10, the next record"), std::string::npos)
          << scan.output;
    }
    // Once saved, the file is in cell order and nothing moves any more.
    ASSERT_EQ(loaded->SaveMap(path, 0), kSaveOk);
    EXPECT_TRUE(SkillFlagMoves(*loaded, ReadActorRecords(path)).empty());
  }
}

TEST(EngineNotes, SummaryNamesTheNotesAfterTheOldWords) {
  TLevelScanReport report;
  EXPECT_EQ(ScanSummary(report), "Found 0 ERRORS and 0 WARNINGS");
  report.errors = 1;
  report.notes = {"NOTE: a"};
  EXPECT_EQ(ScanSummary(report), "Found 1 ERROR and 0 WARNINGS, 1 engine note (F2 lists them)");
  report.notes.push_back("NOTE: b");
  EXPECT_EQ(ScanSummary(report), "Found 1 ERROR and 0 WARNINGS, 2 engine notes (F2 lists them)");
  // The listing's own summary line stays without them.
  const TLevelScanReport wide = Scan(*PlayableLevel(100), "WIDE.MNI");
  ASSERT_FALSE(wide.notes.empty());
  EXPECT_EQ(wide.lines[14], "Found 0 ERRORS and 0 WARNINGS");
}

// Runs the real command-line program on a saved level that has a note but no errors or warnings,
// so only --strict can change the exit status.
TEST(EngineNotes, StrictScanFailsOnNotesOnly) {
  const std::string dir = WithTrailingSeparator(MakeTempDir());
  auto map = PlayableLevel(100);
  ASSERT_EQ(map->SaveMap(dir + "WIDE.MNI", 0), kSaveOk);
  const std::string scan = ShellQuote(KRANTEL_CLI_PATH) + " level scan " + ShellQuote(dir + "WIDE.MNI") + " --game " +
                           ShellQuote(dir) + " 2>/dev/null";
  // --strict lands after the redirection of the error output; the shell still passes it to the
  // program as an argument.
  const TCommandResult plain = RunCommand(scan), strict = RunCommand(scan + " --strict");
  EXPECT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(strict.status, 1) << strict.output;
  EXPECT_NE(plain.output.find("Found 0 ERRORS and 0 WARNINGS"), std::string::npos);
  EXPECT_NE(plain.output.find("Engine notes:\nNOTE: the level is 100 tiles wide"), std::string::npos) << plain.output;
}

}  // namespace
