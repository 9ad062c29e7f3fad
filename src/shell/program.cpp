#include "shell/program.h"

#include <algorithm>

#include "base/log.h"
#include "base/settings.h"
#include "base/text_util.h"
#include "base/user_files.h"
#include "demo/demo_game.h"
#include "editors/animation_document.h"
#include "editors/audiot_editor.h"
#include "editors/czone_editor.h"
#include "editors/image_converter.h"
#include "editors/imf_converter.h"
#include "editors/palette_converter.h"
#include "editors/sprite_editor.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/palette.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_editor.h"
#include "leveleditor/level_files.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/requesters.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/screen.h"

namespace {
// Where this run loads and saves its settings.
std::string gSettingsPath = kSettingsFile;

void SelectGraphicsDriver() {
  std::string driver = UpperCase(Settings().GetString("video", "driver", ""));
  if (driver == "D3D7")
    LogLine("Using Direct3D 7 graphics driver.");
  else if (driver == "D3D9")
    LogLine("Using Direct3D 9 graphics driver.");
  else if (driver == "GL")
    LogLine("Using OpenGL graphics driver.");
  else if (!driver.empty())
    LogLine("unknown graphics driver: " + driver);
  else
    LogLine("Using default graphics driver.");
  // The name is passed on in upper case even when it was logged as unknown; an empty one stands
  // for the default.
  SetGraphicsDriver(driver);
}

bool OpenScreen() {
  const TScreenMode& mode = ScreenMode();
  bool fullscreen = Settings().GetInt("video", "fullscreen", 0) != 0;
  if (fullscreen && OpenGraphics(mode.width, mode.height, mode.colourDepth, 60)) return true;
  // A fullscreen mode that does not exist still leaves the window.
  return OpenGraphics(mode.width, mode.height, 0, 60);
}

void AskForDosBox() {
  std::string path = Settings().GetString("DOSBOX", "path", "");
  if (FileType(path) == TFileType::File || UpperCase(path) == "*NONE*") return;
  if (!YesNoBox("There is no DOSBOX path set. Do you want to set it now?\n\n"
                "(Windows 10 and Windows 11 cannot run the game itself:\n"
                " without DOSBOX there is no playtest.)",
                false))
    return;
  TDosBoxRequest request = DosBoxRequest();
  std::string chosen = AskFile("Select your DOSBOX.EXE", request.filter, false, request.startFolder);
  if (!chosen.empty() && !Settings().SetString("DOSBOX", "path", chosen)) OkBox(kUnstorablePath, true);
}

// A file named on the command line: a level file opens the level editor, a
// tileset the CZone editor in edit mode; the main menu follows.
void OpenStartupFile(const std::string& path) {
  if (path.empty()) return;
  const bool level = IsValidMapFile(path), tileset = !level && FileSize(path) == kCZoneFileSize;
  if (level && LoadLevel(path)) {
    LevelEditorMenu(true);
  } else if (tileset && LoadCZoneFile(path)) {
    RunCZoneEditor(true);
  } else if (!level && !tileset) {
    // Loading tells its own failures; a file of neither kind would otherwise
    // leave the user at the main menu without a word.
    ShowStatusNote(StripDir(path) + " is neither a level nor a tileset");
  }
}

// An installed editor finds the renderer installed beside it until the
// settings name another.
void UseInstalledRenderer() {
  const std::string renvox = ProgramDir() + "renvox";
  if (Settings().GetString("IMFCONVERTER", "path", "").empty() && FileType(renvox) == TFileType::File)
    Settings().SetString("IMFCONVERTER", "path", renvox);
}

// Without the game a new user can still see every screen: the demo game
// folder, made in the user's data folder when it is not there yet.
bool OpenDemoGameFolder() {
  if (!YesNoBox(kNoGameFolderQuestion, true)) return false;
  std::string data = UserFolder(TUserFolder::Data);
  const std::string folder = (data.empty() ? CurrentDir() : data) + "demo";
  if (FileType(folder + kPathSeparator + "NUKEM2.CMP") != TFileType::File) {
    MessageStrip("Writing the demo game folder ...");
    std::string error;
    if (!WriteDemoGame(folder, error)) {
      LogLine("ERROR: the demo game folder could not be made: " + error);
      OkBox("ERROR: The demo game folder could not be made:\n\n" + error, true);
      return false;
    }
  }
  const std::string gameFolder = WithTrailingSeparator(folder);
  if (!Settings().SetString("GAME", "dir", NativePath(gameFolder))) {
    OkBox(kUnstorablePath, true);
    return false;
  }
  UseGameFolder(gameFolder);
  LogLine("Opened the demo game folder " + gameFolder);
  return true;
}

void EndSteps() {
  std::string why;
  if (Settings().Modified()) Settings().SaveIniFile(gSettingsPath, &why);
  if (!why.empty()) LogLine("ERROR: settings not saved: " + why);
  CloseGraphics();
  CloseLog();
}

int Run() {
  std::string startupFile;
  // 1-2: resources are compiled in; the log registers its end handler itself.
  SetLogTitle(kProgramTitle);
  SetWindowTitle(kProgramTitle);
  InstallDrawnRequesters();
  InstallBoxReporter();

  // 4: one existing file on the command line.
  const auto& args = ProgramArguments();
  if (args.size() == 2 && FileType(args[1]) == TFileType::File) startupFile = args[1];
  if (!startupFile.empty() && IsValidCmpFile(startupFile)) {
    TExtractReport report;
    ExtractCmpFile(startupFile, "", true, &report);
    std::string text = ExtractReportText(report);
    if (!text.empty()) Notify(text, true);
    CloseLog();
    return report.failed.empty() ? 0 : 1;
  }

  // 5-6: settings and graphics driver.
  const bool installed = InstalledProgram();
  const TUserFiles userFiles = LocateUserFiles(installed);
  gSettingsPath = userFiles.settings;
  if (!userFiles.log.empty()) SetLogPath(userFiles.log);
  Settings().LoadIniFile(gSettingsPath, true);
  if (installed) UseInstalledRenderer();
  TScreenMode& mode = ScreenMode();
  mode.width = Settings().GetInt("video", "width", mode.width);
  mode.height = Settings().GetInt("video", "height", mode.height);
  mode.colourDepth = Settings().GetInt("video", "bpp", mode.colourDepth);
  const std::string scale = Settings().GetString("video", "scale", "");
  int factor = 0;
  if (!scale.empty() && !ParseWindowScale(scale, mode, factor))
    LogLine("bad video scale: " + scale + " (the window takes the largest that fits the desktop)");
  SetWindowScale(factor);
  SelectGraphicsDriver();

  // 8: glyph images.
  if (!LoadGlyphImages()) {
    Notify("ERROR: Could not load critical file CHARS.PNG!", true);
    EndSteps();
    return 1;
  }
  if (!IconImage())
    Notify("WARNING: Could not load ICONS.PNG\n\nYou will not be able to start the level editor!", false);

  // 9: graphics.
  if (!OpenScreen()) {
    Notify("ERROR: Could not open the graphics window!", true);
    EndSteps();
    return 1;
  }
  LogLine("");

  // 10: the catalogue, the level editor's brushes (the actor brush starts as
  // an eraser) and the game palette.
  LoadActorCatalogue();
  ResetSelections();
  ResetGamePalette();

  // 11-14.
  if (!EnsureGameFolder() && !OpenDemoGameFolder()) {
    EndSteps();
    return 0;
  }
  AskForDosBox();
  // Nothing the program keeps is lost when it ends, from whichever screen.
  SetProgramEndQuestions({ConfirmDiscardLevel, ConfirmDiscardCZone, AskSaveSprites, AskSaveAnimation,
                          ConfirmDiscardPalette, ConfirmDiscardImage, ConfirmDiscardSounds, ImfConverterSavePrompt});
  // Saving the tileset the level is drawn with shows it in the level editor.
  SetCZoneSavedHook([](const std::string& saved) { ReloadLevelTileset(saved); });
  OpenStartupFile(startupFile);
  RunMainMenu();
  return 0;
}
}  // namespace

TDosBoxRequest DosBoxRequest() { return {ProgramsFolder(), ProgramFilter("Executable Files")}; }

int KrantelMain(int argc, char** argv) {
  // Has to precede Run, which looks for the start-up file in the stored arguments.
  SetProgramArguments(argc, argv);
  StartModules();
  int status = 0;
  try {
    status = Run();
  } catch (const TProgramEnd&) {
    // The exception skips the assignment above, so a normal Quit leaves status at 0.
    EndSteps();
  }
  return status;
}
