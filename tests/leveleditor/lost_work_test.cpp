// Ways the level editor once lost work, each driven as it was found: a close
// request inside a box, a New Level closed after discarding the old one, a
// stroke begun outside the level view, a failed map settings OK, a tap, and
// a close question that stayed on screen after Abort.
#include "base/log.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/map_settings.h"
#include "platform/pixmap_io.h"
#include "support/screenshots.h"
#include "support/small_game_fixture.h"
#include "support/test_support.h"

namespace {

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The status area's SCAN button and a spot of the status area that is no button.
constexpr int kScanX = 70, kScanY = 480 - 32 + 8 + 16 + 4;
constexpr int kStatusX = 300, kStatusY = 470;

class LostWorkTest : public LevelEditorTest {
 protected:
  void Edit(const std::string& steps) {
    Run(Move(600, 300) + steps, [&] {
      ASSERT_TRUE(OpenWithLevel());
      EditMode();
    });
  }
};

TEST_F(LostWorkTest, CloseInTheScanBoxAsksAboutTheChangedLevel) {
  // Paint over the frame, click SCAN, close while the scan's question is up,
  // then answer the unsaved-changes question with Abort and leave edit mode.
  Edit(Move(CellX(kBoxLeft), CellY(kBoxTop)) + "press left\nrelease left\n" + "click left " + std::to_string(kScanX) +
       " " + std::to_string(kScanY) + "\nwait 1\nclose\nwait 1\nkey Escape\nkey Escape\n");
  EXPECT_FALSE(ended);
  EXPECT_TRUE(LevelEditor().modified);
  EXPECT_EQ(Cell(kPlaneSolid, kBoxLeft, kBoxTop), 0);
}

TEST_F(LostWorkTest, NewLevelClosedAfterDiscardingNeverSavesOverTheOldFile) {
  // New Level, No to saving the changed level, close in the settings dialog,
  // Yes to the question that follows: it is about the level on screen, the
  // old one, and saves it under its own name.
  Run("key Return\nkey Right\nkey Return\nwait 1\nclose\nwait 1\nkey Return\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    Level().Planes[kPlaneSolid][0] = 33;
    LevelEditor().modified = true;
    LevelEditorMenu(false);
  });
  EXPECT_TRUE(ended);
  auto saved = LoadMap(levelPath);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Width, 256);
  EXPECT_EQ(saved->Planes[kPlaneSolid][0], 33);
  EXPECT_EQ(saved->Planes[kPlaneSolid][size_t(kBoxTop) * 256 + kBoxLeft], 5);  // the old level's frame
}

TEST_F(LostWorkTest, StrokeBegunInTheStatusAreaIsUndoneByOneF3) {
  std::string steps = Move(CellX(40), CellY(30)) + "press left\n" + Move(CellX(41), CellY(30)) + "release left\n";
  // The second stroke starts over the status area and is dragged into the view.
  steps += Move(kStatusX, kStatusY) + "press left\n" + Move(CellX(40), CellY(31)) + Move(CellX(41), CellY(31)) +
           "release left\nkey F3\nkey Escape\n";
  Run(Move(600, 300) + steps, [&] {
    ASSERT_TRUE(OpenWithLevel());
    LevelEditor().selections[kPlaneSolid] = TSelection{1, 1, {17}};
    EditMode();
  });
  EXPECT_EQ(Cell(kPlaneSolid, 40, 30), 17);  // the first stroke stays
  EXPECT_EQ(Cell(kPlaneSolid, 41, 30), 17);
  EXPECT_EQ(Cell(kPlaneSolid, 40, 31), 0);  // the second is undone, whole
  EXPECT_EQ(Cell(kPlaneSolid, 41, 31), 0);
  EXPECT_EQ(LevelEditor().undo.Size, 1);
  EXPECT_EQ(LevelEditor().redo.Size, 1);
}

TEST_F(LostWorkTest, ATapPaintsOneStamp) {
  // Press and release within one pass, as a touchpad tap arrives.
  Run(Move(600, 300) + "click left " + std::to_string(CellX(50)) + " " + std::to_string(CellY(40)) + "\nkey Escape\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel());
        LevelEditor().selections[kPlaneSolid] = TSelection{1, 1, {17}};
        EditMode();
      });
  EXPECT_EQ(Cell(kPlaneSolid, 50, 40), 17);
  EXPECT_EQ(Cell(kPlaneSolid, 51, 40), 0);
  EXPECT_EQ(LevelEditor().undo.Size, 1);
  EXPECT_TRUE(LevelEditor().modified);
}

TEST_F(LostWorkTest, AFailedMapSettingsOkKeepsTheRedoHistory) {
  // A change undone (one redo step), then OK with a tileset that cannot be
  // read: the error box for the new settings and for the old, then Escape.
  int redoBefore = -1;
  Run("key Up\nkey Up\nkey Return\nwait 1\nkey Return\nwait 1\nkey Return\nkey Escape\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    PushUndo();
    Level().Planes[kPlaneSolid][0] = 33;
    Undo();
    redoBefore = LevelEditor().redo.Size;
    Level().CZoneName = "GONE.MNI";
    MapSettingsDialog(false);
  });
  EXPECT_EQ(redoBefore, 1);
  EXPECT_EQ(LevelEditor().redo.Size, 1);
  EXPECT_EQ(LevelEditor().undo.Size, 0);
  EXPECT_FALSE(ended);
}

TEST_F(LostWorkTest, AnAbortedCloseQuestionLeavesTheScreenAsItWas) {
  // A changed level, a close request, Abort: the next picture is the one
  // before the question. Then a close answered No ends the program.
  const struct {
    const char* what;
    void (*screen)();
  } cases[] = {
      {"edit mode", [] { EditMode(); }},
      {"the level editor's menu", [] { LevelEditorMenu(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shots = dir + "shots/";
    Run(
        Move(600, 300) +
            "wait 2\nshot before\nclose\nwait 1\nkey Escape\nwait 2\nshot after\nclose\nwait 1\nkey Right\n"
            "key Return\n",
        [&] {
          ASSERT_TRUE(OpenWithLevel());
          LevelEditor().modified = true;
          c.screen();
        },
        shots);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(SameFrame(LoadPixmap(shots + "before.png"), LoadPixmap(shots + "after.png")));
  }
}

// A level file whose records are not in cell order: a skill flag there
// applies to another actor once saved. Loading says so once, in a box and
// in the log, naming the flag; a file in cell order loads without a box.
TEST_F(LostWorkTest, LoadingSaysWhichSkillFlagsChangeActorsOnSaving) {
  auto level = LoadMap(levelPath);
  ASSERT_TRUE(level);
  auto put = [&](uint16_t type, int x, int y) { level->Planes[kPlaneActors][size_t(y) * level->Width + x] = type; };
  put(82, 30, 10), put(14, 30, 11), put(14, 40, 10);
  const std::string path = game + "FLAGS.MNI";
  struct TCase {
    const char* what;
    bool swapped;  // the last two records change places in the file
  } cases[] = {{"cell order", false}, {"the actors swapped", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(level->SaveMap(path, 0), kSaveOk);
    if (c.swapped) {
      std::vector<uint8_t> bytes = ReadFile(path);
      const size_t n = static_cast<size_t>(bytes[45] | bytes[46] << 8) / 3;  // the records; ours are the last
      std::swap_ranges(bytes.begin() + static_cast<long>(47 + 6 * (n - 2)),
                       bytes.begin() + static_cast<long>(47 + 6 * (n - 1)),
                       bytes.begin() + static_cast<long>(47 + 6 * (n - 1)));
      WriteFile(path, bytes);
    }
    levelPath = path;
    ResetLog();
    SetLogPath(dir + "log.txt");
    SetLogCapture(true);
    const TScriptResult run = Run(
        "wait 2\nshot loaded\nkey Return\n", [&] { ASSERT_TRUE(OpenWithLevel()); }, dir + "shots");
    const std::string said =
        "WARNING: skill flag 82 at X=30, Y=10 applies to actor 14 at X=30, Y=11 in the file, and to actor 14 at X=40, "
        "Y=10 once saved; saving writes the records cell by cell";
    if (c.swapped) {
      auto shot = LoadPixmap(dir + "shots/loaded.png");
      ASSERT_TRUE(shot);
      EXPECT_GT(CountColour(shot, 0xFF0000), 100) << "the box's red frame";
      EXPECT_NE(LoggedText().find(said), std::string::npos) << LoggedText();
    } else {
      EXPECT_EQ(run.frames, 0) << "no box waited for an answer";
      EXPECT_EQ(LoggedText().find("WARNING: skill flag"), std::string::npos);
    }
  }
}

}  // namespace
