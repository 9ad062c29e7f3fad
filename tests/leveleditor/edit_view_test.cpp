// The level view's pixels: tiles, masked transparency, tile information,
// the purple beyond the level, and the view following edits.
#include "gamedata/actor_catalogue.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/level_document.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "support/screen_steps.h"
#include "support/small_game_fixture.h"

namespace {

class EditViewTest : public LevelEditorTest {
 protected:
  // The colour of a tile's pixel in the level's tile image.
  uint32_t TilePixel(int tile, int x, int y) {
    return LevelEditor().graphics.tileImage->FramePixmap(tile)->ReadPixel(x, y) & 0xFFFFFF;
  }
  uint32_t ScreenPixel(int x, int y) { return GrabPixmap(x, y, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF; }
  void Draw() {
    Cls();
    DrawEditorScreen();
  }
};

TEST_F(EditViewTest, TilesMaskedTilesAndTheBackground) {
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    for (float zoom : {1.0f, 2.0f}) {  // the prepared pictures and tile by tile
      SCOPED_TRACE(zoom);
      SetZoom(zoom);
      Draw();
      auto at = [&](int column, int row, int x, int y) {
        return ScreenPixel(8 + static_cast<int>(zoom * static_cast<float>(8 * column + x)),
                           static_cast<int>(zoom * static_cast<float>(8 * row + y)));
      };
      EXPECT_EQ(at(kBoxLeft, kBoxTop, 2, 2), TilePixel(5, 2, 2));
      EXPECT_EQ(at(25, 14, 2, 2), 0x800080u);  // empty
      // Masked tile 1002 alone: its transparent pixels (x + y even) show the background.
      EXPECT_EQ(at(30, 4, 1, 2), TilePixel(1002, 1, 2));
      EXPECT_EQ(at(30, 4, 2, 2), 0x800080u);
      // Over solid tile 7 the transparent pixels show the solid tile.
      EXPECT_EQ(at(31, 4, 2, 2), TilePixel(7, 2, 2));
      EXPECT_EQ(at(31, 4, 1, 2), TilePixel(1003, 1, 2));
    }
  });
}

TEST_F(EditViewTest, ViewFollowsEditsUndoAndTileInfo) {
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    Draw();
    uint32_t before = ScreenPixel(8 + 8 * 40 + 2, 8 * 30 + 2);
    EXPECT_EQ(before, 0x800080u);
    LevelEditor().selections[kPlaneSolid] = TSelection{1, 1, {9}};
    PushUndo();
    PlaceBrushAt(40, 30);
    Draw();
    EXPECT_EQ(ScreenPixel(8 + 8 * 40 + 2, 8 * 30 + 2), TilePixel(9, 2, 2));
    Undo();
    Draw();
    EXPECT_EQ(ScreenPixel(8 + 8 * 40 + 2, 8 * 30 + 2), 0x800080u);
    // Tile info puts tile 5's symbol over it: some pixel of the cell changes.
    auto cell = [&] { return GrabPixmap(8 + 8 * kBoxLeft, 8 * kBoxTop, 8, 8); };
    auto plain = cell();
    LevelEditor().showTileInfo = true;
    Draw();
    auto info = cell();
    int differing = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) differing += plain->ReadPixel(x, y) != info->ReadPixel(x, y);
    EXPECT_GT(differing, 0);
  });
}

// Pixels of one colour in a rectangle of the back buffer.
int CountColour(int x, int y, int w, int h, uint32_t colour) {
  auto p = GrabPixmap(x, y, w, h);
  int n = 0;
  for (int j = 0; j < p->Height(); ++j)
    for (int i = 0; i < p->Width(); ++i) n += (p->ReadPixel(i, j) & 0xFFFFFF) == colour;
  return n;
}

TEST_F(EditViewTest, StatusAreaDescribesTheCellUnderTheMouse) {
  struct TCase {
    int column, row;
    bool red;  // the attribute word in the conflict colour
    bool actor;
  };
  for (const TCase& c : {TCase{31, 4, true, false}, TCase{30, 4, false, false}, TCase{3, 3, false, true}}) {
    SCOPED_TRACE(std::to_string(c.column));
    ResetLevelEditor();
    int red = -1, white = -1, actorText = -1, xy = -1;
    Run("move " + std::to_string(CellX(c.column)) + " " + std::to_string(CellY(c.row)) + "\nwait 1", [&] {
      ASSERT_TRUE(OpenWithLevel());
      PollSystem();
      PollSystem();
      Draw();
      const int row3 = LevelViewHeight() + 24;
      red = CountColour(104, row3, 48, 8, kConflictColour);
      white = CountColour(104, row3, 48, 8, kWhite);
      actorText = CountColour(176, row3, 200, 8, kWhite);
      xy = CountColour(104, LevelViewHeight() + 8, 48, 16, kWhite);
    });
    EXPECT_EQ(red > 0, c.red);
    EXPECT_EQ(white > 0, !c.red);
    EXPECT_EQ(actorText > 0, c.actor);  // " =5 " and the actor's name
    EXPECT_GT(xy, 0);                   // X= and Y=
  }
}

TEST_F(EditViewTest, ALongActorNameEndsInsideTheScreen) {
  constexpr int kLongNamed = 102;
  ASSERT_GT(ActorName(kLongNamed).size(), 60u);  // longer than the 60 cells right of x 160
  TPixmapPtr status;
  Run("move " + std::to_string(CellX(3)) + " " + std::to_string(CellY(3)) + "\nwait 1", [&] {
    ASSERT_TRUE(OpenWithLevel());
    Level().Planes[kPlaneActors][3 * static_cast<size_t>(Level().Width) + 3] = kLongNamed;
    PollSystem();
    PollSystem();
    Draw();
    status = GrabPixmap(0, LevelViewHeight() + 24, GraphicsWidth(), 8);
  });
  ASSERT_TRUE(status);
  // The icon stands under the first blank; the last three cells of the screen hold the dots.
  EXPECT_TRUE(ShowsTextOver(*status, "=102 " + ActorName(kLongNamed).substr(0, 4), 168, 0));
  EXPECT_TRUE(ShowsTextOver(*status, "...", status->Width() - 24, 0));
}

TEST_F(EditViewTest, NarrowLevelShowsPurpleAndNoCellInformation) {
  Run("move 600 100\nwait 1", [&] {
    ASSERT_TRUE(OpenWithLevel());
    Level().Width = 32;
    Level().Height = static_cast<uint16_t>(kMapCells / 32);
    SetZoom(1);
    PollSystem();
    PollSystem();
    Draw();
    EXPECT_EQ(ScreenPixel(8 + 8 * 40, 8 * 20 + 4), 0x800080u);
    EXPECT_FALSE(CellInsideLevel(MouseLevelCell()));
  });
}

TEST_F(EditViewTest, MapSettingsSectionOn640x480HasNoBackdrops) {
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    EXPECT_EQ(MapSettingsTop(), 296);
    EXPECT_EQ(LevelViewHeight() - MapSettingsTop(), 152);
    LevelEditor().sideBarExpanded = true;
    Draw();
    // Below the text rows the panel colour continues: no picture.
    EXPECT_EQ(ScreenPixel(100, 420), kPanelColour);
  });
}

TEST_F(EditViewTest, TheFileNameStaysInsideTheSideBar) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"L1.MNI", "Filename : L1.MNI"},
      {"A_really_long_level_file_name_for_testing_1234567890.MNI", "Filename : A_really_long_level_file_..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run("", [&] {
      ASSERT_TRUE(OpenWithLevel());
      CurrentLevelPath() = dir + c.name;
      LevelEditor().sideBarExpanded = true;
      Draw();
      const int y = MapSettingsTop() + 8;
      const TPixmapPtr row = GrabPixmap(0, y, GraphicsWidth(), 8);
      EXPECT_TRUE(ShowsTextOver(*row, c.shown, 8, 0));
      int white = 0;  // nothing of the name right of the rule
      for (int yy = 0; yy < 8; ++yy)
        for (int x = kSideBarWidth; x < GraphicsWidth(); ++x) white += (row->ReadPixel(x, yy) & 0xFFFFFF) == 0xFFFFFF;
      EXPECT_EQ(white, 0);
    });
  }
}

}  // namespace
