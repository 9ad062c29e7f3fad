// The level editor menu's "Export to Tiled..." and "Import from Tiled...":
// the requesters, the unsaved-changes question, a map that is no level, and
// the level that comes back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "leveleditor/level_files.h"
#include "leveleditor/tiled_files.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"
#include "support/small_game_fixture.h"
#include "support/test_support.h"

namespace {

std::string Keys(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key " + key + "\n";
  return s;
}

// From the menu's first entry.
const std::string kExportEntry = Keys("Down", 9);
const std::string kImportEntry = Keys("Down", 10);
// Painting the eraser over the box frame's corner in edit mode changes the level.
const std::string kPaint = "move " + std::to_string(CellX(kBoxLeft)) + " " + std::to_string(CellY(kBoxTop)) +
                           "\npress left\nrelease left\nkey Escape\n";

class TiledMenuTest : public LevelEditorTest {
 protected:
  std::string Log() {
    const std::vector<uint8_t> bytes = ReadFile(dir + "log.txt");
    return std::string(bytes.begin(), bytes.end());
  }
  void Menu(const std::string& steps) {
    Run(
        steps,
        [&] {
          ASSERT_TRUE(OpenWithLevel());
          LevelEditorMenu(false);
        },
        dir + "shots");
    EXPECT_FALSE(ended);
  }
};

TEST_F(TiledMenuTest, ExportWritesTheMapThatReadsBackAsTheLevel) {
  // Cancelled first: the menu stays; then exported, and edit mode opens;
  // Escape back to the menu, on to "Back To Main Menu".
  Menu(kExportEntry + "answer-file cancel\nkey Return\nwait 1\nshot cancelled\n" +
       "answer-file map/l1.tmx\nkey Return\nwait 1\nshot edit\nkey Escape\n" + Keys("Down", 3) + "key Return\n");
  EXPECT_EQ(FileType(dir + "map/l1-tiles.png"), TFileType::File);
  EXPECT_EQ(FileType(dir + "map/l1-actors/005.png"), TFileType::File);
  TTiledReadResult back = ImportTiledMap(dir + "map/l1.tmx");
  ASSERT_TRUE(back.level) << back.error;
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(back.level->Planes[size_t(p)] == Level().Planes[size_t(p)]) << p;
  EXPECT_EQ(back.level->CZoneName, Level().CZoneName);
}

TEST_F(TiledMenuTest, ImportAsksAboutChangesAndTakesTheMapAsANewUnsavedLevel) {
  // The map: the level with a tile painted and the player moved.
  ASSERT_TRUE(OpenWithLevel());
  auto edited = Level().Clone();
  edited->Planes[kPlaneSolid][size_t(2 * 256 + 2)] = 9;
  edited->Planes[kPlaneActors][size_t(3 * 256 + 3)] = kNoActor;
  edited->Planes[kPlaneActors][size_t(3 * 256 + 40)] = 5;
  std::string why;
  ASSERT_TRUE(ExportTiledMap(*edited, *LevelEditor().graphics.tileset, dir + "edited.tmx", &why)) << why;
  CloseGraphics();

  // A change, then Import: the question with Abort keeps it; again with
  // No: the requester, the summary box, edit mode.
  Menu("key Escape\n" + kPaint + kImportEntry +
       "key Return\nwait 1\nshot question\nkey Right\nkey Right\nkey Return\nwait 1\nshot kept\n" +
       "answer-file edited.tmx\nkey Return\nkey Right\nkey Return\nwait 1\nshot summary\nkey Return\nwait 1\n"
       "shot imported\nkey Escape\nwait 1\nshot menu\n" +
       Keys("Down", 2) + "key Return\nkey Right\nkey Return\n");
  ASSERT_TRUE(LevelEditor().level);
  EXPECT_TRUE(Level().Planes == edited->Planes);
  EXPECT_TRUE(LevelEditor().modified);
  EXPECT_EQ(CurrentLevelPath(), "");  // Save asks for a level file
  EXPECT_EQ(LevelEditor().undo.Size, 0);
  EXPECT_NE(Log().find("Importing level from "), std::string::npos);
}

TEST_F(TiledMenuTest, ACancelledOrRefusedImportKeepsTheLevel) {
  // A map whose first solid cell holds an actor tile.
  ASSERT_TRUE(OpenWithLevel());
  std::string why;
  ASSERT_TRUE(ExportTiledMap(Level(), *LevelEditor().graphics.tileset, dir + "bad.tmx", &why)) << why;
  CloseGraphics();
  std::vector<uint8_t> bytes = ReadFile(dir + "bad.tmx");
  std::string text(bytes.begin(), bytes.end());
  const size_t data = text.find("<data encoding=\"csv\">\n") + 22;
  text.replace(data, text.find(',', data) - data, "1161");
  WriteTextFile(dir + "bad.tmx", text);

  Menu(kImportEntry + "answer-file cancel\nkey Return\nwait 1\nshot cancelled\n" +
       "answer-file bad.tmx\nkey Return\nwait 1\nshot refused\nkey Return\nwait 1\nshot menu\n" + "answer-file " + dir +
       "\nkey Return\nwait 1\nshot folder\nkey Return\n" + Keys("Down", 2) + "key Return\n");
  ASSERT_TRUE(LevelEditor().level);
  EXPECT_FALSE(LevelEditor().modified);
  EXPECT_EQ(CurrentLevelPath(), levelPath);
  EXPECT_NE(Log().find("ERROR: layer solid, cell (0, 0): tile id 1161 is not of the tileset \"tiles\""),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("(not a file)"), std::string::npos);
}

}  // namespace

namespace {

TEST(TiledMenuReplay, ExportRefusalImportAndTheCloseQuestion) {
  std::string dir = MakeTempDir();
  WriteGameFolder(dir + "game/");
  WriteTextFile(dir + "Krantel.ini", "[GAME]\ndir=" + dir + "game/\n[DOSBOX]\npath=*none*\n");
  // The refused map: the level's own, with an actor tile in a solid cell.
  auto r = RunCommand(std::string(KRANTEL_CLI_PATH) + " level export-tmx " + ShellQuote(dir + "game/L1.MNI") + " " +
                      ShellQuote(dir + "pre/l1.tmx") + " --game " + ShellQuote(dir + "game"));
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<uint8_t> bytes = ReadFile(dir + "pre/l1.tmx");
  std::string text(bytes.begin(), bytes.end());
  const size_t data = text.find("<data encoding=\"csv\">\n") + 22;
  text.replace(data, text.find(',', data) - data, "1161");
  WriteTextFile(dir + "bad.tmx", text);

  // Answered file names are relative to the script: it runs beside the files.
  const std::string script = dir + "tiled_menu.replay";
  WriteFile(script, ReadFile(SourceDir() + "/tests/scripts/tiled_menu.replay"));
  r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) + " " +
                 ShellQuote(script) + " --shots shots --frames 800 -- game/L1.MNI");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ERROR: layer solid, cell (0, 0): tile id 1161"), std::string::npos) << r.output;
  if (const char* keep = std::getenv("KRANTEL_KEEP_SHOTS"))
    RunCommand("cp -r " + ShellQuote(dir + "shots/.") + " " + ShellQuote(keep));
  // The export wrote the map its import read back.
  EXPECT_EQ(FileType(dir + "out/l1-tiles.png"), TFileType::File);
  EXPECT_EQ(ReadFile(dir + "out/l1.tmx"), ReadFile(dir + "pre/l1.tmx"));
  // The question was on screen over the menu and gone after Abort.
  auto question = LoadPixmap(dir + "shots/close_question.png"), after = LoadPixmap(dir + "shots/after_abort.png");
  ASSERT_TRUE(question && after);
  int differ = 0;
  for (int y = 0; y < question->Height(); ++y)
    for (int x = 0; x < question->Width(); ++x) differ += question->ReadPixel(x, y) != after->ReadPixel(x, y);
  EXPECT_GT(differ, 1000);
}

}  // namespace
