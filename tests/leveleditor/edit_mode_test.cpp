// Edit mode driven through scripts: painting, strokes and undo, flood fill,
// selections from every area, the status area, Tab, zoom and the side bar.
#include "leveleditor/edit_mode.h"

#include <cmath>
#include <sstream>

#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/small_game_fixture.h"

namespace {
std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// Right-drag from one screen position to another.
std::string RightDrag(int x0, int y0, int x1, int y1) {
  return Move(x0, y0) + "press right\n" + Move(x1, y1) + "release right\n";
}

// A stroke of the left button over level cells of one row.
std::string Stroke(int row, int fromColumn, int toColumn) {
  std::string s = Move(CellX(fromColumn), CellY(row)) + "press left\n";
  for (int c = fromColumn + 1; c <= toColumn; ++c) s += Move(CellX(c), CellY(row));
  return s + "release left\n";
}

// Picks solid tile t from the side bar (expanding it first) and leaves it.
std::string PickSolidTile(int t) {
  int x = 8 * (t % 40) + 4, y = 8 + 8 * (t / 40) + 4;
  return Move(2, 100) + RightDrag(x, y, x, y) + Move(600, 300);
}

class EditModeTest : public LevelEditorTest {
 protected:
  // Loads L1.MNI, runs edit mode under the steps (Escape is added). The
  // mouse starts over the level, not on the side-bar strip at (0, 0).
  void Edit(const std::string& steps, const std::string& shots = "") {
    Run(
        Move(600, 300) + steps + "key Escape\n",
        [&] {
          ASSERT_TRUE(OpenWithLevel());
          EditMode();
        },
        shots);
  }
};

TEST_F(EditModeTest, TheKeyHintStandsInTheWindowTitleWhileEditing) {
  std::vector<std::string> seen;
  std::string after;
  // Alt+Enter in the help viewer draws the menu backdrop, whose scene
  // hook reads the title while edit mode runs.
  Run(Move(600, 300) + "key F1\ndown LAlt\nkey Return\nup LAlt\nwait 1\nkey Escape\nkey Escape\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    SetWindowTitle("Krantel");
    SetMenuBackdropScene([&] {
      seen.push_back(WindowTitle());
      return false;
    });
    EditMode();
    SetMenuBackdropScene({});
    after = WindowTitle();
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::string("Krantel - ") + kEditModeKeys);
  EXPECT_EQ(after, "Krantel");
}

TEST_F(EditModeTest, LoadingSetsUpTheLevelAndItsGraphics) {
  Run("", [&] { ASSERT_TRUE(OpenWithLevel()); });
  auto& s = LevelEditor();
  ASSERT_TRUE(s.level);
  EXPECT_EQ(s.level->CZoneName, "TILES.MNI");
  EXPECT_TRUE(s.graphics.tileImage);
  EXPECT_EQ(s.graphics.tileImage->Frames(), 1160);
  EXPECT_TRUE(s.graphics.attributeImage);
  EXPECT_TRUE(s.graphics.backdropImage);
  EXPECT_FALSE(s.modified);
  EXPECT_EQ(CurrentLevelPath(), levelPath);
  EXPECT_TRUE(s.spritesLoaded);
  EXPECT_EQ(s.undo.Size, 0);
  EXPECT_NE(LoggedText().find("Loading level from " + levelPath), std::string::npos);
}

TEST_F(EditModeTest, PaintingATileAndOneUndoPerStroke) {
  Edit(PickSolidTile(252) + Stroke(30, 40, 45) + "key F3\n");
  // The stroke painted six cells; one undo took all of them back.
  for (int c = 40; c <= 45; ++c) EXPECT_EQ(Cell(kPlaneSolid, c, 30), 0) << c;
  EXPECT_EQ(LevelEditor().undo.Size, 0);
  EXPECT_EQ(LevelEditor().redo.Size, 1);
  EXPECT_TRUE(LevelEditor().modified);
  ResetLevelEditor();
  Edit(PickSolidTile(252) + Stroke(30, 40, 45));
  for (int c = 40; c <= 45; ++c) EXPECT_EQ(Cell(kPlaneSolid, c, 30), 252) << c;
  EXPECT_EQ(LevelEditor().undo.Size, 1);
  EXPECT_NE(LoggedText().find("pushing data onto undo stack..."), std::string::npos);
}

TEST_F(EditModeTest, ElevenStrokesKeepTenUndosAndRedoBringsThemBack) {
  std::string steps = PickSolidTile(252);
  for (int k = 0; k < 11; ++k) steps += Stroke(30 + k, 40, 40);
  for (int k = 0; k < 12; ++k) steps += "key F3\n";  // two more than there are
  steps += "key F4\n";
  Edit(steps);
  auto& s = LevelEditor();
  // The first stroke's snapshot was dropped: it cannot be undone.
  EXPECT_EQ(Cell(kPlaneSolid, 40, 30), 252);
  EXPECT_EQ(Cell(kPlaneSolid, 40, 31), 252);  // redone
  for (int k = 2; k < 11; ++k) EXPECT_EQ(Cell(kPlaneSolid, 40, 30 + k), 0) << k;
  EXPECT_EQ(s.undo.Size, 1);
  EXPECT_EQ(s.redo.Size, 9);
}

TEST_F(EditModeTest, FloodFillTilesACheckerBrushFromTheClickedCell) {
  // A 2x2 checker brush taken from a painted patch: tiles 1 and 2 on one
  // row, 2 and 1 below.
  std::string steps = PickSolidTile(1) + Stroke(40, 50, 50) + Stroke(41, 51, 51) + PickSolidTile(2) +
                      Stroke(40, 51, 51) + Stroke(41, 50, 50) + RightDrag(CellX(50), CellY(40), CellX(51), CellY(41)) +
                      Move(CellX(14), CellY(8)) + "down LShift\npress left\nwait 1\nrelease left\nup LShift\n";
  Edit(steps);
  ASSERT_EQ(LevelEditor().selections[kPlaneSolid].width, 2);
  for (int y = kBoxTop + 1; y < kBoxBottom; ++y)
    for (int x = kBoxLeft + 1; x < kBoxRight; ++x) {
      // The clicked cell (14, 8) gets the brush's top-left tile.
      uint16_t expected = ((x - 14) % 2 + 2) % 2 == ((y - 8) % 2 + 2) % 2 ? 1 : 2;
      ASSERT_EQ(Cell(kPlaneSolid, x, y), expected) << x << "," << y;
    }
  // Nothing outside the frame changed; the frame is intact.
  EXPECT_EQ(Cell(kPlaneSolid, kBoxLeft - 1, 8), 0);
  EXPECT_EQ(Cell(kPlaneSolid, kBoxRight + 1, 8), 0);
  EXPECT_EQ(Cell(kPlaneSolid, kBoxLeft, 8), 5);
  EXPECT_NE(LoggedText().find("FloodFill started at x=14 y=8"), std::string::npos);
  EXPECT_NE(LoggedText().find("ms and replaced 54 tiles."), std::string::npos);
}

TEST_F(EditModeTest, FloodFillWithTheTargetValueEnds) {
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    LevelEditor().selections[kPlaneSolid] = TSelection{1, 1, {0}};
    FloodFillAt(100, 60);  // the open level, 0 filled with 0
  });
  EXPECT_NE(LoggedText().find("tiles."), std::string::npos);
}

struct TSelectionCase {
  const char* name;
  int x0, y0, x1, y1;
  int startPlane;
  int plane;  // the active plane afterwards
  int width, height;
  std::vector<uint16_t> cells;
  const char* logStart;
  const char* logEnd;
};

TEST_F(EditModeTest, RightDragSelectsInEveryArea) {
  const int masked0x = 4, masked0y = 216 + 4;
  const std::vector<TSelectionCase> cases = {
      {"level",
       CellX(kBoxLeft),
       CellY(kBoxTop),
       CellX(kBoxLeft + 1),
       CellY(kBoxTop + 1),
       kPlaneSolid,
       kPlaneSolid,
       2,
       2,
       {5, 5, 5, 0},
       "selection started in level field at position: x=10, y=5",
       "selection ended in level field at position: x=11, y=6"},
      {"solid tiles",
       8 * 3 + 4,
       8 + 8 + 4,
       8 * 5 + 4,
       8 + 4,
       kPlaneActors,
       kPlaneSolid,
       3,
       2,
       {3, 4, 5, 43, 44, 45},
       "selection started in solid tiles field at position: x=3, y=1",
       "selection ended in solid tiles field at position: x=5, y=0"},
      {"first solid tile on MASKED",
       4,
       12,
       4,
       12,
       kPlaneMasked,
       kPlaneMasked,
       1,
       1,
       {0},
       "selection started in solid tiles field at position: x=0, y=0",
       "selection ended in solid tiles field at position: x=0, y=0"},
      {"first solid tile on SOLID",
       4,
       12,
       4,
       12,
       kPlaneSolid,
       kPlaneSolid,
       1,
       1,
       {0},
       "selection started in solid tiles field",
       "selection ended in solid tiles field"},
      {"masked tiles",
       masked0x + 8,
       masked0y + 8,
       masked0x,
       masked0y,
       kPlaneSolid,
       kPlaneMasked,
       2,
       2,
       {1000, 1001, 1040, 1041},
       "selection started in masked tiles field at position: x=1, y=1",
       "selection ended in masked tiles field at position: x=0, y=0"},
      {"actors",
       4,
       256 + 4,
       12,
       256 + 4,
       kPlaneSolid,
       kPlaneActors,
       2,
       1,
       {kNoActor, ActorPaletteEntry(1)},
       "selection started in actor field at position: x=0, y=0",
       "selection ended in actor field at position: x=1, y=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLevelEditor();
    ResetLog();
    std::string steps = "key " + std::to_string(c.startPlane + 1) + "\n";
    if (std::string(c.name) != "level") steps += Move(2, 100);
    steps += RightDrag(c.x0, c.y0, c.x1, c.y1);
    Edit(steps);
    auto& s = LevelEditor();
    EXPECT_EQ(s.activePlane, c.plane);
    const TSelection& sel = s.selections[static_cast<size_t>(c.plane)];
    EXPECT_EQ(sel.width, c.width);
    EXPECT_EQ(sel.height, c.height);
    EXPECT_EQ(sel.cells, c.cells);
    EXPECT_NE(LoggedText().find(c.logStart), std::string::npos) << LoggedText();
    EXPECT_NE(LoggedText().find(c.logEnd), std::string::npos);
  }
}

// The actor picker's entry e under the mouse (the side bar expanded).
std::string OverActorEntry(int e) { return Move(8 * (e % 40) + 4, 256 + 8 * (e / 40) + 4); }

TEST_F(EditModeTest, ActorPickerNamesTheActorUnderTheMouseAndFiltersByTypedText) {
  const int row3 = 480 - 32 + 24;
  auto status = [&](const std::string& shot, const std::string& text) {
    auto p = LoadPixmap(Shot(shot));
    return p && ShowsText(*p, text, 168, row3, kPanelColour);  // after the icon at 160
  };
  auto title = [&](const std::string& shot, const std::string& text) {
    auto p = LoadPixmap(Shot(shot));
    return p && ShowsTextOver(*p, text, 128, 248);  // over the section's rule
  };
  const std::string open = Move(2, 100) + OverActorEntry(1);
  Edit(open + "wait 1\nshot whole\n" +  // type 0, the first catalogued
           "type droidz\nkey Backspace\n" + OverActorEntry(3) + "wait 1\nshot droid\n" +  // 0, 115, 134
           RightDrag(4 + 8, 256 + 4, 4 + 24, 256 + 4) + Move(600, 300),
       dir + "shots");
  EXPECT_TRUE(status("whole", "=0 ENEMY  replicable droid"));
  EXPECT_TRUE(title("whole", "Actors  "));
  EXPECT_TRUE(title("droid", "Actors: droid  "));
  EXPECT_TRUE(status("droid", "=134 ENEMY  robot android"));
  auto& s = LevelEditor();
  EXPECT_EQ(s.activePlane, kPlaneActors);
  EXPECT_EQ(s.selections[kPlaneActors].cells, (std::vector<uint16_t>{0, 115, 134}));
  EXPECT_EQ(s.actorFilter, "droid");  // kept for the next visit

  // Escape over the picker clears the filter and stays in edit mode: the
  // drag after it picks from the whole palette again. Text typed over the
  // level, and a blank to start with, go nowhere.
  ResetLevelEditor();
  Edit(open + "type 15\nkey Escape\nwait 1\nshot cleared\n" + RightDrag(4 + 8, 256 + 4, 4 + 16, 256 + 4) +
       Move(600, 300) + "type abc\n" + open + "type  x\n" + Move(600, 300));
  EXPECT_EQ(LevelEditor().selections[kPlaneActors].cells, (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(LevelEditor().actorFilter, "x");
}

TEST_F(EditModeTest, DragsEndingOutsideSelectNothing) {
  // Ending beyond the level's last column, in the view.
  Run(RightDrag(CellX(60), 100, 600, 100) + "key Escape\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    // A narrow level ends inside the view.
    Level().Width = 64;
    Level().Height = static_cast<uint16_t>(kMapCells / 64);
    EditMode();
  });
  auto& s = LevelEditor();
  EXPECT_EQ(s.selections[kPlaneSolid].width, 1);
  EXPECT_EQ(s.selections[kPlaneSolid].cells, std::vector<uint16_t>{0});
  EXPECT_EQ(LoggedText().find("selection ended in level field"), std::string::npos);
  EXPECT_NE(LoggedText().find("selection started in level field"), std::string::npos);

  // Released over the status area: the old brush stays.
  ResetLevelEditor();
  ResetLog();
  Edit(PickSolidTile(9) + RightDrag(CellX(3), CellY(3), 300, 470));
  EXPECT_EQ(LevelEditor().selections[kPlaneSolid].cells, std::vector<uint16_t>{9});
  EXPECT_NE(LoggedText().find("selection ended in wrong area -- killed"), std::string::npos);

  // The left button during a drag kills it.
  ResetLevelEditor();
  ResetLog();
  Edit(Move(CellX(3), CellY(3)) + "press right\npress left\nrelease left\nrelease right\n");
  EXPECT_NE(LoggedText().find("selection was killed by left mouse button"), std::string::npos);
  EXPECT_EQ(LoggedText().find("selection ended"), std::string::npos);
}

TEST_F(EditModeTest, StatusAreaClicks) {
  // Rows: plane names at x < 56, UNDO / REDO / SCAN at 64..95.
  Edit(PickSolidTile(252) + Stroke(30, 40, 40) + "click left 20 475\n" + "click left 70 456\n");
  auto& s = LevelEditor();
  EXPECT_EQ(s.activePlane, kPlaneActors);
  EXPECT_EQ(Cell(kPlaneSolid, 40, 30), 0);  // undone
  ResetLevelEditor();
  Edit(PickSolidTile(252) + Stroke(30, 40, 40) + "click left 70 456\nclick left 70 464\nclick left 30 466\n");
  EXPECT_EQ(Cell(kPlaneSolid, 40, 30), 252);  // undone and redone
  EXPECT_EQ(LevelEditor().activePlane, kPlaneMasked);
  // SCAN asks with the count of findings; the answer No closes it.
  ResetLevelEditor();
  Edit("click left 70 472\nkey Escape\n");
  EXPECT_FALSE(LevelEditor().scanResults.empty());
}

TEST_F(EditModeTest, ClickOnTheMapSettingsOpensTheDialog) {
  std::string dialog;
  for (int k = 0; k < 5; ++k) dialog += "key Down\n";
  dialog += "key Return\nkey Down\nkey Down\nkey Down\nkey Return\n";  // earthquake on, OK
  Edit(Move(2, 100) + Move(100, 350) + "click left 100 350\n" + dialog);
  EXPECT_EQ(Level().Flags, 0x20);
  EXPECT_EQ(LevelEditor().undo.Size, 1);
  EXPECT_TRUE(LevelEditor().modified);
}

TEST_F(EditModeTest, TabCyclesThroughFourStates) {
  const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}, {false, true}, {true, false}};
  for (size_t n = 1; n <= 4; ++n) {
    ResetLevelEditor();
    std::string steps;
    for (size_t k = 0; k < n; ++k) steps += "key Tab\n";
    Edit(steps);
    EXPECT_EQ(LevelEditor().showSprites, expected[n - 1].first) << n;
    EXPECT_EQ(LevelEditor().showTileInfo, expected[n - 1].second) << n;
  }
}

TEST_F(EditModeTest, ZoomHalvesAndDoublesWithoutLimit) {
  Edit("key KP_Subtract\n");
  EXPECT_FLOAT_EQ(LevelEditor().zoom, 0.5f);
  EXPECT_EQ(LevelEditor().visibleColumns, 158);
  EXPECT_EQ(LevelEditor().visibleRows, 112);
  ResetLevelEditor();
  std::string steps;
  for (int k = 0; k < 10; ++k) steps += "key KP_Add\n";
  Edit(steps);
  EXPECT_FLOAT_EQ(LevelEditor().zoom, 1024.0f);
  // Far beyond what a float holds both ways: the view stays usable.
  ResetLevelEditor();
  steps.clear();
  for (int k = 0; k < 160; ++k) steps += "key KP_Subtract\n";
  steps += Move(300, 200) + "press left\nrelease left\n";
  for (int k = 0; k < 320; ++k) steps += "key KP_Add\n";
  steps += Move(310, 200) + "press right\n" + Move(320, 210) + "release right\n";
  Edit(steps);
  // The zoom never collapses to 0 or runs to infinity, so it can come back.
  float zoom = LevelEditor().zoom;
  EXPECT_GT(zoom, 0.0f);
  EXPECT_TRUE(std::isfinite(zoom));
  EXPECT_GE(LevelEditor().visibleColumns, 0);
}

TEST_F(EditModeTest, ScrollingClampsWhenDrawn) {
  std::string steps = "down LShift\n";
  for (int k = 0; k < 10; ++k) steps += "key Right\n";
  steps += "up LShift\nkey Left\n";
  Edit(steps);
  auto& s = LevelEditor();
  // 79 columns visible at zoom 1: the maximum is 256 - 79; one step left.
  EXPECT_EQ(s.maxScrollX, 256 - 79);
  EXPECT_EQ(s.scrollX, 256 - 79 - 2);
}

TEST_F(EditModeTest, SideBarFollowsTheMouseUntilPinned) {
  Edit(Move(2, 100) + "shot open\n" + Move(400, 100) + "shot closed\n" + "key Space\n" + Move(400, 100) +
           "shot pinned\n",
       dir + "shots");
  auto sidebarShown = [&](const std::string& name) {
    auto p = LoadPixmap(Shot(name));
    return p && (p->ReadPixel(200, 100) & 0xFFFFFF) != 0x800080;
  };
  EXPECT_TRUE(sidebarShown("open"));
  EXPECT_FALSE(sidebarShown("closed"));
  EXPECT_TRUE(sidebarShown("pinned"));
  EXPECT_TRUE(LevelEditor().sideBarPinned);
  EXPECT_EQ(LevelEditor().viewX0, 328);
}

TEST_F(EditModeTest, DeleteResetsTheBrushesToErasers) {
  Edit("key 3\n" + Move(CellX(3), CellY(3)) + "key Delete\npress left\nrelease left\n" +
       Stroke(kBoxTop, kBoxLeft, kBoxLeft));
  EXPECT_EQ(Cell(kPlaneActors, 3, 3), kNoActor);       // the player was erased
  EXPECT_EQ(Cell(kPlaneSolid, kBoxLeft, kBoxTop), 5);  // the actor plane was active
}

TEST_F(EditModeTest, BrushIsClippedAtTheRightEdge) {
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    LevelEditor().selections[kPlaneSolid] = TSelection{3, 2, {1, 2, 3, 4, 5, 6}};
    PlaceBrushAt(254, 0);
  });
  EXPECT_EQ(Cell(kPlaneSolid, 254, 0), 1);
  EXPECT_EQ(Cell(kPlaneSolid, 255, 1), 5);
  EXPECT_EQ(Cell(kPlaneSolid, 0, 1), 0);  // nothing wrapped onto the next row
  EXPECT_EQ(Cell(kPlaneSolid, 0, 2), 0);
}
}  // namespace
