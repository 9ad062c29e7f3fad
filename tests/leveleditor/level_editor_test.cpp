// The level editor's menu, new levels through the map settings, the map
// settings rows and pickers, saving with the check, the unsaved-changes
// question and undo over a tileset change.
#include <sys/stat.h>

#include <sstream>

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/map_settings.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/small_game_fixture.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/song_playback.h"

namespace {

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The topmost non-black row of a screenshot at column x: a box's frame.
int TopOfBox(const std::string& png, int x) {
  auto p = LoadPixmap(png);
  if (!p) return -1;
  for (int y = 0; y < p->Height(); ++y)
    if (p->ReadPixel(x, y) & 0xFFFFFF) return y;
  return -1;
}

class LevelEditorScreenTest : public LevelEditorTest {
 protected:
  void Open() {
    ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
    ASSERT_TRUE(LoadGlyphImages());
  }
  // Where the error box with this text has its top edge, from the box itself.
  int ExpectedBoxTop(const std::string& text) {
    Run(
        "wait 1\nshot reference\nkey Return\n",
        [&] {
          Open();
          OkBox(text, true);
        },
        dir + "shots");
    return TopOfBox(Shot("reference"), 320);
  }
};

const std::string kMissingIntro = "You need to pick a value for the following\nsettings before you can proceed:\n";

TEST_F(LevelEditorScreenTest, NewLevelAsksForTheMissingValuesThenTakesThePicks) {
  // OK at once: all three are missing; the selection moves to Tileset.
  std::string steps = Keys("Up", 2) + "key Return\nwait 1\nshot missing_all\nkey Return\n";
  // Tileset and backdrop picked (the first of each list), OK again: only the music is missing.
  steps += "key Return\nkey Return\nkey Down\nkey Return\nkey Return\n" + Keys("Down", 6) +
           "key Return\nwait 1\nshot missing_music\nkey Return\n";
  // The selection is on Music now: pick the second song, then OK.
  steps += "key Return\nkey Down\nkey Return\n" + Keys("Down", 5) + "key Return\n";
  bool created = false;
  Run(
      steps,
      [&] {
        Open();
        created = NewLevel();
      },
      dir + "shots");
  ASSERT_TRUE(created);
  auto& s = LevelEditor();
  EXPECT_EQ(s.level->CZoneName, "CZONE2.MNI");
  EXPECT_EQ(s.level->BackdropName, "DROP1.MNI");
  EXPECT_EQ(s.level->MusicName, "SONG2.IMF");
  EXPECT_EQ(s.level->Width, 256);
  EXPECT_TRUE(s.modified);
  EXPECT_TRUE(CurrentLevelPath().empty());
  EXPECT_TRUE(s.graphics.tileImage);
  EXPECT_EQ(s.undo.Size, 0);  // a new level has nothing to undo
  EXPECT_EQ(TopOfBox(Shot("missing_all"), 320), ExpectedBoxTop(kMissingIntro + "\n- Tileset\n- Backdrop\n- Music"));
  EXPECT_EQ(TopOfBox(Shot("missing_music"), 320), ExpectedBoxTop(kMissingIntro + "\n- Music"));
}

TEST_F(LevelEditorScreenTest, CancelledNewLevelKeepsTheOldOne) {
  bool created = true;
  Run("key Escape\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    LevelEditor().modified = true;
    PushUndo();
    created = NewLevel();
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(LevelEditor().level->CZoneName, "TILES.MNI");
  EXPECT_EQ(LevelEditor().undo.Size, 1);
  EXPECT_TRUE(LevelEditor().modified);
}

struct TFieldCase {
  int row;
  std::string typed;
  int width, height;  // expected
  int flags, alt;
  std::string told = "";  // the box a refused value brings; the field keeps its value
};

TEST_F(LevelEditorScreenTest, EditingTheNumericRowsInPlace) {
  const std::string width = "Map width must be 1..32749";
  const std::vector<TFieldCase> cases = {
      {0, "1024", 1024, 31, 0, 0},
      {0, "32", 32, 1023, 0, 0},
      {0, "100", 100, 327, 0, 0},
      {0, "32749", 32749, 1, 0, 0},
      {0, "40000", 256, 127, 0, 0, width},
      {0, "0", 256, 127, 0, 0, width},
      {0, "abc", 256, 127, 0, 0, width},
      {0, "", 256, 127, 0, 0, width},
      {4, "40", 256, 127, 8, 0},  // 40 AND 31
      {4, "99999", 256, 127, 0, 0, "Scrolling type must be 0..255"},
      {6, "5", 256, 127, 0x40, 0},  // 5 AND 3 in bits 6-7
      {6, "-1", 256, 127, 0, 0, "Backdrop switching must be 0..255"},
      {7, "255", 256, 127, 0, 255},
      {7, "258", 256, 127, 0, 0, "Alternative backdrop must be 0..255"},
      {7, "2x", 256, 127, 0, 0, "Alternative backdrop must be 0..255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
    ResetLevelEditor();
    bool ok = false;
    // One character a pass, as a person types.
    std::string typing;
    for (char ch : c.typed) typing += std::string("type ") + ch + "\n";
    std::string steps = Keys("Down", c.row) + "key Return\n" + Keys("Backspace", 4) + typing + "key Return\n";
    if (!c.told.empty()) steps += "wait 1\nshot told\nkey Return\n";
    steps += Keys("Down", 8 - c.row) + "key Return\n";
    TBoxLayout box;
    Run(
        steps,
        [&] {
          ASSERT_TRUE(OpenWithLevel());
          box = LayoutBox(c.told, 4, 5);
          ok = MapSettingsDialog(false);
        },
        dir + "shots");
    ASSERT_TRUE(ok);
    if (!c.told.empty()) {
      auto shot = LoadPixmap(Shot("told"));
      ASSERT_TRUE(shot);
      EXPECT_TRUE(ShowsText(*shot, c.told, box.left + 8, box.top + 8));
    }
    auto& s = LevelEditor();
    EXPECT_EQ(s.level->Width, c.width);
    EXPECT_EQ(s.level->Height, c.height);
    EXPECT_EQ(s.level->Flags, c.flags);
    EXPECT_EQ(s.level->AltBackdrop, c.alt);
    EXPECT_EQ(s.undo.Size, 1);
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(s.level->Planes[kPlaneSolid].size(), static_cast<size_t>(kMapCells));  // cells kept
  }
}

TEST_F(LevelEditorScreenTest, EarthquakeTogglesAndUpSelectsCancel) {
  bool ok = true;
  Run(Keys("Down", 5) + "key Return\nkey Return\nkey Return\n" + Keys("Up", 6) + "key Return\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    ok = MapSettingsDialog(false);  // Up from Map Size lands on CANCEL
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(LevelEditor().level->Flags, 0);
  EXPECT_EQ(LevelEditor().undo.Size, 0);
  Run(Keys("Down", 5) + "key Return\n" + Keys("Down", 3) + "key Return\n", [&] { ok = MapSettingsDialog(false); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(LevelEditor().level->Flags, 0x20);
}

TEST_F(LevelEditorScreenTest, PickersListTheRightFiles) {
  std::string tileset, backdrop, music, last;
  Run("key Return\nkey Down\nkey Return\nkey Down\nkey Return\nkey Down\nkey Down\nkey Return\n", [&] {
    Open();
    tileset = PickTileset();
    backdrop = PickBackdrop();  // STATUS.MNI is not offered
    music = PickMusic();
  });
  EXPECT_EQ(tileset, "CZONE2.MNI");
  EXPECT_EQ(backdrop, "DROP2.MNI");
  EXPECT_EQ(music, "SONG2.IMF");  // no third entry: Down stops at the end
  // Escape returns nothing; a click on a name returns it (the picker's
  // 60 x 29 cells centred: the list from y 148, the second name at 156).
  Run("key Escape\nclick left 200 157\n", [&] {
    Open();
    tileset = PickTileset();
    last = PickTileset();
  });
  EXPECT_EQ(tileset, "");
  EXPECT_EQ(last, "TILES.MNI");
}

TEST_F(LevelEditorScreenTest, LongPickerListsScrollWithTheSelection) {
  // 30 more backdrops: 32 names with DROP1 and DROP2, 21 visible rows.
  for (int i = 10; i < 40; ++i) WriteFile(game + "DROP" + std::to_string(i) + ".MNI", std::vector<uint8_t>(32000, 0));
  std::vector<std::string> names = ListGameFiles(nullptr, 32000, {"STATUS.MNI"});
  ASSERT_EQ(names.size(), 32u);
  // The picker's 60 x 25 cells centred on 640x480: the list from y 164.
  const int firstRowY = (480 - 200) / 2 + 24 + 2;
  std::string clickFirstRow = "click left 100 " + std::to_string(firstRowY) + "\n";
  std::string moveFirstRow = Move(100, firstRowY);
  std::vector<std::string> picked;
  Run(Keys("Down", 25) + clickFirstRow +                                      // selection 25: rows 6..26 shown
          Keys("Down", 25) + Move(100, 300) + moveFirstRow + clickFirstRow +  // hovering row 0 scrolls to 5
          Keys("Down", 40) + "key Return\n" +                                 // the end: no wrapping
          Keys("Down", 25) + Keys("Up", 20) + clickFirstRow,                  // Up keeps one row above it: 5 - 1
      [&] {
        Open();
        for (int k = 0; k < 4; ++k) picked.push_back(PickBackdrop());
      });
  ASSERT_EQ(picked.size(), 4u);
  EXPECT_EQ(picked[0], names[6]);
  EXPECT_EQ(picked[1], names[5]);
  EXPECT_EQ(picked[2], names[31]);
  EXPECT_EQ(picked[3], names[4]);
}

TEST_F(LevelEditorScreenTest, SpacePlaysTheSong) {
  // Without a player the song goes to the converter, which the log names it
  // to; this one makes nothing, so no sound holds the screen.
  const std::string converter = "/bin/false";
  Settings().SetString("IMFCONVERTER", "path", converter);
  ResetLog();
  Run("key Down\nkey Space\nkey Escape\n" + Keys("Down", 3) + "key Space\nkey Up\nkey Space\nkey Escape\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    PickMusic();
    MapSettingsDialog(false);  // Space plays only on the Music row
  });
  std::vector<std::string> played;
  const std::string command = "  \"" + converter + "\" \"";
  std::istringstream log(LoggedText());
  for (std::string line; std::getline(log, line);)
    if (line.starts_with(command))
      played.push_back(line.substr(command.size(), line.find('"', command.size()) - command.size()));
  EXPECT_EQ(played, (std::vector<std::string>{game + "SONG2.IMF", game + "SONG.IMF"}));
}

TEST_F(LevelEditorScreenTest, EmptyGameFolderMakesThePickersComplain) {
  std::string empty = dir + "empty/";
  mkdir(empty.c_str(), 0700);
  SetGameFolder(empty, "NUKEM2.CMP");
  std::string tileset = "x", backdrop = "x", music = "x";
  Run(
      "wait 1\nshot no_czone\nkey Return\nkey Return\nkey Return\nkey Escape\n",
      [&] {
        Open();
        tileset = PickTileset();
        backdrop = PickBackdrop();
        music = PickMusic();
      },
      dir + "shots");
  EXPECT_EQ(tileset, "");
  EXPECT_EQ(backdrop, "");
  EXPECT_EQ(music, "");
  EXPECT_EQ(TopOfBox(Shot("no_czone"), 320), ExpectedBoxTop("ERROR: No CZone files were found!"));
  // In the dialog: the tileset stays as it was.
  SetGameFolder(game, "NUKEM2.CMP");
  Run("", [&] { ASSERT_TRUE(OpenWithLevel()); });
  SetGameFolder(empty, "NUKEM2.CMP");
  Run("key Down\nkey Return\nkey Return\nkey Escape\n", [&] { MapSettingsDialog(false); });
  EXPECT_EQ(LevelEditor().level->CZoneName, "TILES.MNI");
}

TEST_F(LevelEditorScreenTest, SavingAsksOnlyWhenTheCheckFindsErrors) {
  std::string out = dir + "saved.mni";
  bool saved = false;
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    saved = SaveLevel(out);
  });
  EXPECT_TRUE(saved);  // the level has its player: no question
  EXPECT_EQ(StatusNote(), "Saved saved.mni");
  EXPECT_TRUE(IsValidMapFile(out));
  EXPECT_EQ(CurrentLevelPath(), out);
  EXPECT_NE(LoggedText().find("Saving level to " + out), std::string::npos);

  // Without the player the check finds an error: No keeps the file as it was.
  auto before = ReadFile(out);
  Run("key Return\n", [&] {
    Open();
    Level().Planes[kPlaneActors][3 * 256 + 3] = kNoActor;
    LevelEditor().modified = true;
    saved = SaveLevel(out);
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(out), before);
  EXPECT_TRUE(LevelEditor().modified);
  // Yes saves anyway.
  Run("key Left\nkey Return\n", [&] {
    Open();
    saved = SaveLevel(out);
  });
  EXPECT_TRUE(saved);
  EXPECT_NE(ReadFile(out), before);
  EXPECT_FALSE(LevelEditor().modified);
  // An empty path asks for a file; cancelled, nothing happens.
  Run("answer-file cancel\n", [&] { saved = SaveLevel(""); });
  EXPECT_FALSE(saved);
}

TEST_F(LevelEditorScreenTest, UnsavedChangesQuestion) {
  struct TCase {
    const char* name;
    std::string keys;
    bool result;
    bool written;
  };
  const std::vector<TCase> cases = {
      {"yes", "key Return\n", true, true},
      {"no", "key Right\nkey Return\n", true, false},
      {"abort", "key Right\nkey Right\nkey Return\n", false, false},
      {"escape", "key Escape\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLevelEditor();
    WriteGameFolder(game);
    auto before = ReadFile(levelPath);
    bool result = !c.result;
    Run(c.keys, [&] {
      ASSERT_TRUE(OpenWithLevel());
      Level().Planes[kPlaneSolid][0] = 33;
      LevelEditor().modified = true;
      result = ConfirmDiscardLevel();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadFile(levelPath) != before, c.written);
  }
  // Not modified: no question at all.
  ResetLevelEditor();
  bool result = false;
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    result = ConfirmDiscardLevel();
  });
  EXPECT_TRUE(result);
}

TEST_F(LevelEditorScreenTest, UndoAfterATilesetChangeReloadsTheOldTileset) {
  uint32_t oldColour = 0, newColour = 0, undoneColour = 0;
  Run("key Down\nkey Return\nkey Return\n" + Keys("Down", 7) + "key Return\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    oldColour = LevelEditor().graphics.tileImage->FramePixmap(5)->ReadPixel(2, 2);
    ASSERT_TRUE(MapSettingsDialog(false));  // picks CZONE2.MNI, the first in the list
    newColour = LevelEditor().graphics.tileImage->FramePixmap(5)->ReadPixel(2, 2);
    Undo();
    undoneColour = LevelEditor().graphics.tileImage->FramePixmap(5)->ReadPixel(2, 2);
  });
  EXPECT_NE(oldColour, newColour);
  EXPECT_EQ(undoneColour, oldColour);
  EXPECT_EQ(LevelEditor().level->CZoneName, "TILES.MNI");
  EXPECT_EQ(LevelEditor().redo.Size, 1);
}

TEST_F(LevelEditorScreenTest, UndoOfAWidthChangeFollowsTheSize) {
  int wideMax = -1, undoneMax = -1, redoneMax = -1, columns = 0;
  Run("", [&] {
    ASSERT_TRUE(OpenWithLevel());
    auto& s = LevelEditor();
    PushUndo();
    s.level->Width = 1024;
    s.level->Height = static_cast<uint16_t>(kMapCells / 1024);
    SetZoom(s.zoom);
    wideMax = s.maxScrollX;
    columns = s.visibleColumns;
    Undo();
    undoneMax = s.maxScrollX;
    Redo();
    redoneMax = s.maxScrollX;
  });
  ASSERT_GT(columns, 0);
  EXPECT_EQ(wideMax, 1024 - columns);
  EXPECT_EQ(undoneMax, 256 - columns);
  EXPECT_EQ(redoneMax, 1024 - columns);
}

TEST_F(LevelEditorScreenTest, LoadingRefusesBadFilesAndKeepsTheLevel) {
  WriteFile(dir + "junk.mni", {1, 2, 3});
  auto broken = MakeLevel();
  broken->CZoneName = "MISSING.MNI";
  ASSERT_EQ(broken->SaveMap(dir + "broken.mni"), kSaveOk);
  bool junk = true, missing = true;
  Run("key Return\nkey Return\n", [&] {
    ASSERT_TRUE(OpenWithLevel());
    junk = LoadLevel(dir + "junk.mni");
    missing = LoadLevel(dir + "broken.mni");
  });
  EXPECT_FALSE(junk);
  EXPECT_FALSE(missing);
  EXPECT_EQ(LevelEditor().level->CZoneName, "TILES.MNI");
  EXPECT_TRUE(LevelEditor().graphics.tileImage);
  EXPECT_EQ(CurrentLevelPath(), levelPath);
}

TEST_F(LevelEditorScreenTest, MenuWithoutALevel) {
  // Save needs a level: the error box, then Escape leaves at once.
  Run(
      Keys("Down", 2) + "key Return\nwait 1\nshot no_level\nkey Return\nkey Escape\n",
      [&] {
        Open();
        LevelEditorMenu(false);
      },
      dir + "shots");
  EXPECT_FALSE(ended);
  EXPECT_EQ(TopOfBox(Shot("no_level"), 320), ExpectedBoxTop("No level loaded!"));
}

TEST_F(LevelEditorScreenTest, MenuLoadsALevelAndAbortKeepsChanges) {
  std::string steps = "key Down\nanswer-file " + levelPath + "\nkey Return\n" +
                      // edit mode: paint the first solid tile (the eraser) over the frame, then back to the menu
                      "move 92 44\npress left\nrelease left\nkey Escape\n" +
                      // Load Level again: the question, Abort
                      "key Return\nkey Right\nkey Right\nkey Return\n" +
                      // Back To Main Menu: the question, No
                      Keys("Up", 2) + "key Return\nkey Right\nkey Return\n";
  Run(steps, [&] {
    Open();
    LevelEditorMenu(false);
  });
  EXPECT_FALSE(ended);
  ASSERT_TRUE(LevelEditor().level);
  EXPECT_EQ(Cell(kPlaneSolid, kBoxLeft, kBoxTop), 0);  // the change survived the aborted load
  EXPECT_TRUE(LevelEditor().modified);
}

TEST_F(LevelEditorScreenTest, CommandLineLevelOpensTheEditor) {
  std::string ini = "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n";
  int status = RunProgram(ini, "wait 1\nkey Escape\n" + Keys("Up", 1) + "key Return\nwait 1\n", {levelPath});
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(LevelEditor().level);
  EXPECT_EQ(CurrentLevelPath(), levelPath);
}

}  // namespace
