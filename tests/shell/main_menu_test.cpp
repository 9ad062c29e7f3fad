#include "shell/main_menu.h"

#include <filesystem>

#include "base/settings.h"
#include "base/text_util.h"
#include "editors/animation_document.h"
#include "editors/audiot_editor.h"
#include "editors/czone_editor.h"
#include "editors/image_converter.h"
#include "editors/imf_converter.h"
#include "editors/palette_converter.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "leveleditor/level_document.h"
#include "leveleditor/level_editor.h"
#include "platform/files.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "platform/requesters.h"
#include "shell/program.h"
#include "sound/audiot.h"
#include "sprites/sprite_set.h"
#include "support/screenshots.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/menu_list.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kLeft = kMainMenuLeft, kTop = kMainMenuTop;

// A small archive: two files, then the directory's end marker.
std::string MakeArchive(const std::string& path, const std::string& firstName = "KRTEST1.TXT") {
  TBytesStream s;
  auto entry = [&](const std::string& name, uint32_t offset, uint32_t size) {
    WriteFixedString(s, name, 12, false);
    s.WriteInt(offset);
    s.WriteInt(size);
  };
  entry(firstName, 4000, 5);
  entry("KRTEST2.BIN", 4005, 3);
  for (int i = 2; i < 200; ++i) entry("", 0, 0);
  s.WriteString("hello");
  s.WriteBytes("\x01\x02\x03", 3);
  WriteFile(path, s.Bytes());
  return path;
}

class MainMenuTest : public ShellScreenTest {
 protected:
  std::string Ini() const { return "[GAME]\ndir=" + dir + "game\n[DOSBOX]\npath=*none*\n"; }
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
};

TEST_F(MainMenuTest, CursorWrapsBothWaysAndFollowsTheMouse) {
  int status = RunProgram(Ini(),
                          "wait 1\nshot start\nkey Up\nshot up\nkey Down\nshot down\nkey Down\nshot next\n"
                          "move 300 232\nshot hover\nmove 100 100\nshot outside\nkey Up\nkey Up\nwait 30\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MainMenuCursorRow(Shot("start")), 0);
  EXPECT_EQ(MainMenuCursorRow(Shot("up")), 11);   // from "Level Editor" up to "Quit"
  EXPECT_EQ(MainMenuCursorRow(Shot("down")), 0);  // and down again to "Level Editor"
  EXPECT_EQ(MainMenuCursorRow(Shot("next")), 1);
  EXPECT_EQ(MainMenuCursorRow(Shot("hover")), 5);  // (232 - 184) / 8 - 1
  EXPECT_EQ(MainMenuCursorRow(Shot("outside")), 5);
  EXPECT_GE(lastRun.frames, 15);  // nothing ended the menu before the script did
}

TEST_F(MainMenuTest, ClicksOnTheEmptyRowsStartNothing) {
  // "Quit" is selected first, so a click that ran the selection would end the program.
  int status = RunProgram(Ini(),
                          "key Up\nclick left 300 186\nshot first\nclick left 300 294\nshot last\n"
                          "click left 100 283\nwait 5\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MainMenuCursorRow(Shot("first")), 11);
  EXPECT_EQ(MainMenuCursorRow(Shot("last")), 11);
  EXPECT_GE(lastRun.frames, 11);
}

TEST_F(MainMenuTest, EnterAndClicksRunEntries) {
  RunProgram(Ini(), "click left 300 283\nwait 20\n");  // the "Quit" row
  EXPECT_EQ(lastRun.frames, 1);
  RunProgram(Ini(), "key Up\nkey Return\nwait 20\n");
  EXPECT_EQ(lastRun.frames, 2);
  // An entry whose screen is not there yet returns to the menu.
  RunProgram(Ini(), "key Return\nkey Down\nkey Return\nwait 10\n");
  EXPECT_GE(lastRun.frames, 13);
  // Alt+Enter switches the screen instead of running "Quit".
  RunProgram(Ini(), "key Up\ndown LAlt\nkey Return\nup LAlt\nwait 5\n");
  EXPECT_GE(lastRun.frames, 9);
  EXPECT_TRUE(RecordedNotifications().empty());
}

// The window dragged to 1300x980 shows the menu at factor 2 from (10, 10):
// shots keep the screen's size and picture, and the mouse lands where the
// user sees the menu.
TEST_F(MainMenuTest, AResizedWindowKeepsTheScreenAndMapsTheMouse) {
  const std::string ini = Ini() + "[video]\nscale=abc\n";
  int status = RunProgram(ini,
                          "wait 1\nshot before\nresize 1300 980\nwait 1\nshot after\n"
                          "window-move 610 474\nshot hover\nwindow-click left 610 576\nwait 20\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  TPixmapPtr before = LoadPixmap(Shot("before")), after = LoadPixmap(Shot("after"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->Width(), 640);
  EXPECT_EQ(after->Height(), 480);
  EXPECT_TRUE(SameFrame(before, after));
  EXPECT_EQ(MainMenuCursorRow(Shot("hover")), 5);  // window (610, 474) is screen (300, 232)
  EXPECT_EQ(lastRun.frames, 8);                    // window (610, 576) is "Quit": the program ended at once
  // A bad factor is logged, the window opens anyway, and the settings stay as written.
  EXPECT_NE(LoggedText().find("bad video scale: abc"), std::string::npos) << LoggedText();
  const std::vector<uint8_t> stored = ReadFile(dir + "Krantel.ini");
  EXPECT_EQ(std::string(stored.begin(), stored.end()), ini);
}

TEST_F(MainMenuTest, ChangeGameFolderStoresTheFolderAsChosen) {
  std::filesystem::create_directory(dir + "other");
  // Up twice: "Change Game Folder"; the OK box; then Quit.
  int status = RunProgram(Ini(),
                          "key Up\nkey Up\nanswer-dir other\nkey Return\nwait 1\nshot ok\nkey Return\n"
                          "key Down\nkey Return\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  std::vector<uint8_t> bytes = ReadFile(dir + "Krantel.ini");
  std::string ini(bytes.begin(), bytes.end());
  EXPECT_NE(ini.find("dir = " + dir + "other/\r\n"), std::string::npos) << ini;
  EXPECT_EQ(GameFileAccess().gameFolder, dir + "other/");
  EXPECT_EQ(GameFileAccess().gameFolder, dir + "other/");
  EXPECT_EQ(lastRun.frames, 8);
  // The information box is green.
  auto shot = LoadPixmap(Shot("ok"));
  ASSERT_TRUE(shot);
  TBoxLayout box;
  Run("", [&] {
    OpenScreen();
    box = LayoutBox("Your Duke Nukem II folder is now:\n\n" + dir + "other/", 4, 5);
  });
  EXPECT_EQ(shot->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(MainMenuTest, ExtractCmpFileFromTheMenu) {
  MakeArchive(dir + "game.cmp");
  WriteTextFile(dir + "plain.txt", "not an archive");
  std::filesystem::create_directory(dir + "out");
  // Entry 9 is three up from the bottom: Up x3.
  int status =
      RunProgram(Ini(),
                 "key Up\nkey Up\nkey Up\nanswer-file plain.txt\nkey Return\nwait 1\nshot notcmp\nkey Return\n"
                 "answer-file game.cmp\nanswer-dir out\nanswer-yes\nkey Return\nkey Down\nkey Down\nkey Return\n",
                 {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir + "out/KRTEST1.TXT"), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(ReadFile(dir + "out/KRTEST2.BIN"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(lastRun.frames, 11);
  auto shot = LoadPixmap(Shot("notcmp"));
  ASSERT_TRUE(shot);
  TBoxLayout box;
  Run("", [&] {
    OpenScreen();
    box = LayoutBox("plain.txt is not a valid CMP file!", 4, 5);
  });
  EXPECT_EQ(shot->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(MainMenuTest, ExtractionThatFailsSaysSoInARedBox) {
  MakeArchive(dir + "game.cmp");
  // A folder where the first file should go: it cannot be replaced, even by root.
  ASSERT_TRUE(CreateFolder(dir + "out/KRTEST1.TXT"));
  int status = RunProgram(Ini(),
                          "key Up\nkey Up\nkey Up\nanswer-file game.cmp\nanswer-dir out\nanswer-yes\nkey Return\n"
                          "wait 1\nshot failed\nkey Return\nkey Down\nkey Down\nkey Return\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir + "out/KRTEST2.BIN"), (std::vector<uint8_t>{1, 2, 3}));  // the others still come out
  EXPECT_EQ(FileType(dir + "out/KRTEST1.TXT"), TFileType::Folder);
  const std::string failure = dir + "out/KRTEST1.TXT is a folder";
  EXPECT_NE(LoggedText().find("  " + failure + "\r\n"), std::string::npos) << LoggedText();
  auto shot = LoadPixmap(Shot("failed"));
  ASSERT_TRUE(shot);
  TBoxLayout box;
  Run("", [&] {
    OpenScreen();
    box = LayoutBox("ERROR: Some files could not be extracted!\n\n" + failure, 4, 5);
  });
  EXPECT_EQ(shot->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(lastRun.frames, 10);
}

TEST_F(MainMenuTest, AFolderNameWithALineBreakIsRefusedWhereItIsChosen) {
  // Stored raw it would add keys of its own at the next start.
  const std::string chosen = dir + "x\n[GAME]\ndir=/elsewhere";
  bool changed = true;
  Run(
      "wait 1\nshot refused\nkey Return\n",
      [&] {
        OpenScreen();
        QueueDirAnswer(chosen);
        changed = ChangeGameFolder();
      },
      dir + "shots");
  EXPECT_FALSE(changed);
  EXPECT_FALSE(Settings().Modified());
  EXPECT_EQ(Settings().GetString("GAME", "dir", "unset"), "unset");
  EXPECT_EQ(GameFileAccess().gameFolder, "");
  auto shot = LoadPixmap(Shot("refused"));
  ASSERT_TRUE(shot);
  TBoxLayout box;
  Run("", [&] {
    OpenScreen();
    box = LayoutBox("ERROR: The chosen path holds a line break and cannot be stored in Krantel.ini!", 4, 5);
  });
  EXPECT_EQ(shot->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(MainMenuTest, ArchiveOnTheCommandLineIsExtractedWithoutAWindow) {
  std::string archive = MakeArchive(dir + "start.cmp");
  int status = RunProgram("", "key Return\n", {archive}, "", [] { QueueConfirmAnswer(true); });
  std::string target = ProgramDir();  // known once the program has seen its arguments
  std::vector<uint8_t> first = ReadFile(target + "KRTEST1.TXT"), second = ReadFile(target + "KRTEST2.BIN");
  DeleteFile(target + "KRTEST1.TXT");
  DeleteFile(target + "KRTEST2.BIN");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(second, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(lastRun.frames, 0);                                        // no screen ever asked for input
  EXPECT_EQ(LoggedText().find("graphics driver"), std::string::npos);  // it stopped before the graphics
  EXPECT_EQ(FileType(dir + "Krantel.ini"), TFileType::None);
}

TEST_F(MainMenuTest, AnArchiveOnTheCommandLineThatCannotBeExtractedEndsWithStatus1) {
  // A name of its own: other tests extract into the program's folder too.
  std::string archive = MakeArchive(dir + "start.cmp", "KRFAIL.TXT");
  std::string name = "krantel";
  char* argv[] = {name.data(), nullptr};
  SetProgramArguments(1, argv);
  const std::string blocked = ProgramDir() + "KRFAIL.TXT";
  ASSERT_TRUE(CreateFolder(blocked));
  int status = RunProgram("", "key Return\n", {archive}, "", [] { QueueConfirmAnswer(true); });
  std::filesystem::remove(blocked);
  DeleteFile(ProgramDir() + "KRTEST2.BIN");
  EXPECT_EQ(status, 1);
  ASSERT_EQ(RecordedNotifications().size(), 1u);
  EXPECT_EQ(RecordedNotifications()[0].text,
            "ERROR: Some files could not be extracted!\n\n" + blocked + " is a folder");
  EXPECT_TRUE(RecordedNotifications()[0].serious);
}

TEST_F(MainMenuTest, SettingsThatCannotBeSavedAreLoggedWithTheReason) {
  ASSERT_TRUE(CreateFolder(dir + "game"));
  ASSERT_TRUE(CreateFolder(dir + "Krantel.ini"));  // in the settings file's place
  // The game folder is asked for at the start, so the settings change.
  RunProgram("", "answer-dir game\nkey Return\nkey Up\nkey Return\n");
  EXPECT_NE(LoggedText().find("ERROR: settings not saved: Krantel.ini is a folder\r\n"), std::string::npos)
      << LoggedText();
}

// Every 42000-byte file is read as a tileset: the CZone editor opens on it
// in edit mode, and leaving it leads to the main menu. Other files fall
// through to the menu.
TEST_F(MainMenuTest, ATilesetOnTheCommandLineOpensTheCZoneEditorOthersFallThrough) {
  WriteFile(dir + "tiles.cz", std::vector<uint8_t>(42000, 'A'));  // no archive: its offsets lie beyond the file
  // Edit mode, Escape to the editor's menu, "Back To Main Menu", then "Quit".
  RunProgram(Ini(), "wait 1\nshot edit\nkey Escape\nkey Up\nkey Return\nwait 1\nshot menu\nkey Up\nkey Return\n",
             {dir + "tiles.cz"}, dir + "shots");
  EXPECT_EQ(lastRun.frames, 9);
  EXPECT_EQ(CZoneEditor().fileName, dir + "tiles.cz");
  EXPECT_EQ(CurrentLevelPath(), "");
  auto edit = LoadPixmap(Shot("edit"));
  ASSERT_TRUE(edit);
  // Edit mode's tile area: the masked tiles' mask bytes 0x41 leave their
  // second pixel column transparent.
  EXPECT_EQ(edit->ReadPixel(161, 324) & 0xFFFFFF, 0x61569Du);
  EXPECT_EQ(MainMenuCursorRow(Shot("edit")), -1);
  EXPECT_EQ(MainMenuCursorRow(Shot("menu")), 0);

  ResetShell();
  WriteFile(dir + "short.cz", std::vector<uint8_t>(41999, 'A'));
  RunProgram(Ini(), "key Up\nkey Return\n", {dir + "short.cz"});
  EXPECT_EQ(lastRun.frames, 2);
  EXPECT_FALSE(CZoneEditor().tileset);
  EXPECT_EQ(CurrentLevelPath(), "");
}

TEST_F(MainMenuTest, DosBoxQuestion) {
  const std::string gameOnly = "[GAME]\ndir=" + dir + "game\n";
  // Yes: the file requester's answer is stored and saved at the end.
  RunProgram(gameOnly, "key Left\nanswer-file /usr/bin/true\nkey Return\nkey Up\nkey Return\n");
  std::vector<uint8_t> saved = ReadFile(dir + "Krantel.ini");
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("path = /usr/bin/true\r\n"), std::string::npos);
  EXPECT_EQ(lastRun.frames, 4);

  // No (preselected): nothing stored, the settings file stays as it was.
  ResetShell();
  RunProgram(gameOnly, "key Return\nkey Up\nkey Return\n");
  saved = ReadFile(dir + "Krantel.ini");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), gameOnly);
  EXPECT_EQ(lastRun.frames, 3);

  // "*none*" in any case, or an existing file, keeps the question away.
  for (const std::string path : {"*none*", "*NoNe*", "/bin/sh"}) {
    ResetShell();
    RunProgram(gameOnly + "[DOSBOX]\npath=" + path + "\n", "key Up\nkey Return\n");
    EXPECT_EQ(lastRun.frames, 2) << path;
  }
}

TEST_F(MainMenuTest, DosBoxRequesterStartsInProgramFiles) {
  const char* old = std::getenv("programfiles");
  std::string saved = old ? old : "";
  unsetenv("programfiles");
  TDosBoxRequest none = DosBoxRequest();
  setenv("programfiles", "/opt/programs", 1);
  TDosBoxRequest set = DosBoxRequest();
  if (old)
    setenv("programfiles", saved.c_str(), 1);
  else
    unsetenv("programfiles");
  EXPECT_EQ(none.startFolder, "/usr/bin/");
  EXPECT_EQ(none.filter, "Executable Files:*");  // executables have no extension here
  EXPECT_EQ(set.startFolder, "/opt/programs/");
}

// A cancelled folder requester at the first start offers the demo game
// folder; No (it starts selected, so Return takes it) ends the program, never
// with the menu.
TEST_F(MainMenuTest, NoGameFolderEndsBeforeTheMenuWhenTheDemoIsDeclined) {
  TEnvOverride data("XDG_DATA_HOME", dir + "data");
  int status = RunProgram("[DOSBOX]\npath=*none*\n", "wait 1\nshot why\nkey Return\n", {}, dir);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lastRun.frames, 3);
  OpenScreen();  // the layout is the 640x480 screen's
  const TBoxLayout box = LayoutBox(kNoGameFolderQuestion, 13, 5);
  CloseGraphics();
  auto shot = LoadPixmap(dir + "why.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->ReadPixel(box.left + 3, box.top - 8 + 3) & 0xFFFFFF, 0xFF0000u);  // the red frame
  EXPECT_NE(LoggedText().find("\r\n\r\nWARNING: game folder is not set - most parts of the editor won't work "
                              "without it!\r\n\r\n"),
            std::string::npos)
      << LoggedText();
  EXPECT_EQ(FileType(dir + "data"), TFileType::None);  // nothing was made
}

// Yes makes the demo in the user's data folder and opens the menu on it; the
// next start that is refused a folder takes the same demo again.
TEST_F(MainMenuTest, TheDemoGameFolderStandsInForTheGame) {
  TEnvOverride data("XDG_DATA_HOME", dir + "data");
  const std::string demo = dir + "data/krantel/demo/";
  for (int start = 0; start < 2; ++start) {
    ResetShell();
    SetLogPath(dir + "log.txt");
    SetLogCapture(true);
    std::filesystem::remove(dir + "Krantel.ini");
    int status = RunProgram("[DOSBOX]\npath=*none*\n",
                            "wait 1\nkey Left\nkey Return\nwait 1\nshot menu\n"
                            "key Up\nkey Return\n",
                            {}, dir);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MainMenuCursorRow(dir + "menu.png"), 0) << "start " << start;
    EXPECT_EQ(GameFileAccess().gameFolder, demo);
    EXPECT_EQ(GameFileAccess().archivePath, demo + "NUKEM2.CMP");
    EXPECT_EQ(FileType(demo + "L1.MNI"), TFileType::File);
    // Kept for the next start, which then needs no question.
    TIniParser saved;
    saved.LoadIniFile(dir + "Krantel.ini", true);
    EXPECT_EQ(saved.GetString("GAME", "dir", ""), demo);
  }
}

// A folder in the way of the demo is never written into.
TEST_F(MainMenuTest, ADemoThatCannotBeMadeEndsTheProgramWithTheReason) {
  TEnvOverride data("XDG_DATA_HOME", dir + "data");
  std::filesystem::create_directories(dir + "data/krantel/demo");
  WriteTextFile(dir + "data/krantel/demo/L1.MNI", "mine");
  int status = RunProgram("[DOSBOX]\npath=*none*\n", "wait 1\nkey Left\nkey Return\nwait 1\nkey Return\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lastRun.frames, 5);
  ASSERT_EQ(ReadFile(dir + "data/krantel/demo/L1.MNI").size(), 4u);
  EXPECT_EQ(FileType(dir + "data/krantel/demo/NUKEM2.CMP"), TFileType::None);
  EXPECT_NE(LoggedText().find("already holds L1.MNI"), std::string::npos) << LoggedText();
}

TEST_F(MainMenuTest, AStartUpFileOfNeitherKindSaysSoAndTheMenuFollows) {
  std::filesystem::create_directory(dir + "game");
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"notes.txt", {'h', 'i', '\n'}},
      {"EMPTY.MNI", {}},
      {"BIG.MNI", std::vector<uint8_t>(70000, 0xFF)},  // long enough, but its header points past the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir + c.name, c.bytes);
    EXPECT_EQ(RunProgram(Ini(), "key Up\nkey Return\n", {dir + c.name}), 0);
    EXPECT_EQ(lastRun.frames, 2);  // the main menu's Quit, nothing before it
    EXPECT_EQ(StatusNote(), std::string(c.name) + " is neither a level nor a tileset");
  }
}

TEST_F(MainMenuTest, GameFolderWithoutArchiveStillStarts) {
  std::filesystem::create_directory(dir + "game");
  RunProgram(Ini(), "key Up\nkey Return\n");
  EXPECT_EQ(lastRun.frames, 2);
  EXPECT_EQ(GameFileAccess().gameFolder, dir + "game/");
  EXPECT_EQ(GameFileAccess().archivePath, "");
}

TEST_F(MainMenuTest, StartResetsTheLevelEditorBrushes) {
  // Whatever the brushes held, the start resets them; the actor brush starts
  // as the eraser, not as actor type 0.
  ResetLevelEditor();
  for (auto& selection : LevelEditor().selections) selection = TSelection{1, 1, {5}};
  RunProgram(Ini(), "key Up\nkey Return\n");
  const auto& selections = LevelEditor().selections;
  EXPECT_EQ(selections[0].cells, std::vector<uint16_t>{0});
  EXPECT_EQ(selections[1].cells, std::vector<uint16_t>{0});
  EXPECT_EQ(selections[2].cells, std::vector<uint16_t>{0xFFFF});
  ResetLevelEditor();
}

TEST_F(MainMenuTest, GraphicsDriverLogLines) {
  struct TCase {
    const char* driver;
    const char* line;
  } cases[] = {
      {"d3d9", "Using Direct3D 9 graphics driver.\r\n"}, {"D3D7", "Using Direct3D 7 graphics driver.\r\n"},
      {"gl", "Using OpenGL graphics driver.\r\n"},       {"vulkan", "unknown graphics driver: VULKAN\r\n"},
      {"", "Using default graphics driver.\r\n"},
  };
  for (const auto& c : cases) {
    ResetShell();
    RunProgram(Ini() + "[video]\ndriver=" + c.driver + "\n", "key Up\nkey Return\n");
    EXPECT_NE(LoggedText().find(c.line), std::string::npos) << c.driver << "\n" << LoggedText();
    EXPECT_EQ(lastRun.frames, 2) << c.driver;
  }
  // An unknown name logs only that.
  EXPECT_EQ(LoggedText().find("unknown"), std::string::npos);
}

TEST_F(MainMenuTest, FontInTheWorkingFolderReplacesTheBuiltInOne) {
  // A space inside "Level Editor" is black with the built-in font and white with an all-white one.
  auto white = TPixmap::Create(128, 136);
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 128; ++x) white->WritePixel(x, y, 0xFFFFFFFF);
  RunProgram(Ini(), "wait 1\nshot builtin\n", {}, dir + "shots");
  ASSERT_TRUE(SavePixmapPNG(*white, dir + "chars.png"));
  ResetShell();
  RunProgram(Ini(), "wait 1\nshot replaced\n", {}, dir + "shots");
  auto builtin = LoadPixmap(Shot("builtin")), replaced = LoadPixmap(Shot("replaced"));
  ASSERT_TRUE(builtin && replaced);
  int x = kLeft + 16 + 5 * 8 + 4, y = kTop + 8 + 4;
  EXPECT_EQ(builtin->ReadPixel(x, y) & 0xFFFFFF, 0u);
  EXPECT_EQ(replaced->ReadPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
  // A file that is no picture falls back to the built-in copy.
  WriteTextFile(dir + "chars.png", "garbage");
  ResetShell();
  EXPECT_EQ(RunProgram(Ini(), "key Up\nkey Return\n"), 0);
  EXPECT_EQ(lastRun.frames, 2);
}

TEST_F(MainMenuTest, ToggleFullscreenKeepsBothColours) {
  bool full = false, windowAgain = true, stillWindow = false;
  uint32_t colours[3][2] = {};
  lastRun = Run("key Return", [&] {
    OpenScreen();
    ScreenMode().colourDepth = 16;
    SetColorRGB(0x123456);
    SetClsColorRGB(0x00FF80);
    ToggleFullscreen();
    full = InFullscreen();
    colours[0][0] = GetColorRGB();
    colours[0][1] = GetClsColorRGB();
    ToggleFullscreen();
    windowAgain = !InFullscreen();
    colours[1][0] = GetColorRGB();
    colours[1][1] = GetClsColorRGB();
    // No such mode: the error box, and the window stays.
    ScreenMode().colourDepth = 15;
    ToggleFullscreen();
    stillWindow = !InFullscreen();
    colours[2][0] = GetColorRGB();
    colours[2][1] = GetClsColorRGB();
  });
  EXPECT_TRUE(full);
  EXPECT_TRUE(windowAgain);
  EXPECT_TRUE(stillWindow);
  for (auto& c : colours) {
    EXPECT_EQ(c[0], 0x123456u);
    EXPECT_EQ(c[1], 0x00FF80u);
  }
  EXPECT_EQ(lastRun.frames, 1);  // the box took the one step
}

TEST_F(MainMenuTest, AltEnterInAMenuTogglesAndKeepsColours) {
  bool full = false;
  uint32_t colour = 0, cls = 0;
  Run("down LAlt\nkey Return\nup LAlt\n", [&] {
    OpenScreen();
    SetColorRGB(0xABCDEF);
    SetClsColorRGB(0x102030);
    TMenuList menu = CenteredMenuList({"One", "Two"}, 10);
    for (int pass = 0; pass < 3; ++pass) {
      PollSystem();
      EXPECT_EQ(UpdateMenuList(menu), TMenuEvent::None);
    }
    full = InFullscreen();
    colour = GetColorRGB();
    cls = GetClsColorRGB();
  });
  EXPECT_TRUE(full);
  EXPECT_EQ(colour, 0xABCDEFu);
  EXPECT_EQ(cls, 0x102030u);
}

TEST_F(MainMenuTest, ScreenSizeComesFromTheSettings) {
  RunProgram(Ini() + "[video]\nwidth=800\nheight=600\n", "wait 1\nshot big\n", {}, dir + "shots");
  auto shot = LoadPixmap(Shot("big"));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 800);
  EXPECT_EQ(shot->Height(), 600);
  // The box is centred: left (800 - 176) / 2 = 312, top (600 - 112) / 2 = 244; the cursor on entry 0.
  int white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) white += (shot->ReadPixel(312 + 8 + x, 244 + 8 + y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 10);
  EXPECT_EQ(FileType(dir + "Krantel.ini"), TFileType::File);
  auto bytes = ReadFile(dir + "Krantel.ini");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Ini() + "[video]\nwidth=800\nheight=600\n")
      << "read only: nothing is written back";
}

TEST_F(MainMenuTest, ScrollingListKeepsTheSelectionInView) {
  struct TState {
    int selected, scrollTop;
  };
  std::vector<TState> states;
  TMenuEvent lastEvent = TMenuEvent::None;
  // 30 entries, 10 shown; the box sits at (100, 100) and its first entry row at y 108.
  Run("key End\nclick left 120 109\nkey PageUp\nwheel -1\nkey Up\nkey Home\nkey Up\nmove 120 173", [&] {
    OpenScreen();
    TMenuList menu;
    for (int i = 0; i < 30; ++i) menu.entries.push_back("entry " + std::to_string(i));
    menu.left = menu.top = 100;
    menu.cols = 20;
    menu.rows = 12;
    menu.visibleRows = 10;
    for (int pass = 0; pass < 8; ++pass) {
      PollSystem();
      TMenuEvent event = UpdateMenuList(menu);
      if (pass == 1) lastEvent = event;
      states.push_back({menu.selected, menu.scrollTop});
    }
  });
  ASSERT_EQ(states.size(), 8u);
  EXPECT_EQ(states[0].selected, 29);  // End
  EXPECT_EQ(states[0].scrollTop, 20);
  EXPECT_EQ(states[1].selected, 20);  // a click on the first shown row
  EXPECT_EQ(lastEvent, TMenuEvent::Chosen);
  EXPECT_EQ(states[2].selected, 11);  // a page is the shown rows less one
  EXPECT_EQ(states[2].scrollTop, 11);
  EXPECT_EQ(states[3].selected, 14);  // a wheel notch towards the user: three down
  EXPECT_EQ(states[4].selected, 13);
  EXPECT_EQ(states[5].selected, 0);
  EXPECT_EQ(states[5].scrollTop, 0);
  EXPECT_EQ(states[6].selected, 29);  // Up from the first wraps to the last
  EXPECT_EQ(states[6].scrollTop, 20);
  EXPECT_EQ(states[7].selected, 28);  // hovering the ninth shown row
}

}  // namespace

namespace {
// Work kept in another screen's document is never lost when the program
// ends: Quit and a close request in the main menu ask each document's
// question. Each case leaves one document changed, as leaving its screen
// with "No" does; Abort (or No to "Proceed anyway?") keeps the program
// running, the other answer ends it.
TEST_F(MainMenuTest, QuitAndCloseAskAboutEveryChangedDocument) {
  struct TCase {
    const char* what;
    std::function<void()> change;
    const char* keep;  // the answer that keeps the program running
    const char* end;   // the answer that gives the work up
  };
  const char* const abortKeys = "key Escape\n";
  const char* const noKeys = "key Right\nkey Return\n";
  const char* const yesKeys = "key Left\nkey Return\n";
  const TCase cases[] = {
      {"level",
       [] {
         LevelEditor().level = NewMap();
         LevelEditor().modified = true;
       },
       abortKeys, noKeys},
      {"tileset", [] { CZoneEditor().changed = true; }, abortKeys, noKeys},
      {"sprites", [] { SpriteState().spritesModified = true; }, abortKeys, noKeys},
      {"animation",
       [] {
         AnimationEditorState().animation = std::make_shared<TAnimFile>();
         AnimationEditorState().modified = true;
       },
       abortKeys, noKeys},
      {"palette",
       [] {
         PaletteConverter().palette = std::make_shared<TPalette>();
         PaletteConverter().changed = true;
       },
       "key Return\n", yesKeys},
      {"picture",
       [] {
         ImageConverter().picture = std::make_shared<TIndexedImage>();
         ImageConverter().changed = true;
       },
       "key Return\n", yesKeys},
      {"audio archive",
       [] {
         AudioTEditor().archive = std::make_shared<TMuseAudioT>();
         AudioTEditor().changed = true;
       },
       abortKeys, noKeys},
      {"IMF song",
       [] {
         ImfConverter().song = std::make_shared<TAudioMusic>();
         ImfConverter().changed = true;
       },
       abortKeys, noKeys},
  };
  auto resetDocuments = [] {
    ResetLevelEditor();
    ResetCZoneEditor();
    ResetSpriteState();
    ResetAnimationEditor();
    ResetPaletteConverter();
    ResetImageConverter();
    ResetAudioTEditor();
    ResetImfConverter();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetDocuments();
    c.change();
    // Quit, the answer that keeps it running; a close request, the same;
    // then Quit and the answer that ends it.
    const std::string steps = std::string("key Up\nwait 1\nshot menu\nkey Return\nwait 1\nshot asked\n") + c.keep +
                              "wait 1\nshot back\nclose\nwait 1\nshot closed\n" + c.keep + "wait 1\nshot again\n" +
                              "key Return\nwait 1\n" + c.end + "wait 50\n";
    const int status = RunProgram(Ini(), steps, {}, dir + "shots");
    EXPECT_EQ(status, 0);
    EXPECT_LT(lastRun.frames, 40) << "the last answer ends the program";
    auto menu = LoadPixmap(Shot("menu"));
    ASSERT_TRUE(menu);
    for (const char* question : {"asked", "closed"})
      EXPECT_FALSE(SameFrame(menu, LoadPixmap(Shot(question)))) << question;
    for (const char* after : {"back", "again"}) EXPECT_TRUE(SameFrame(menu, LoadPixmap(Shot(after)))) << after;
  }
  resetDocuments();
}
}  // namespace
