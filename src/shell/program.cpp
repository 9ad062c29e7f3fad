#include "shell/program.h"

#include <algorithm>

#include "base/log.h"
#include "base/settings.h"
#include "base/text_util.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/palette.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_editor.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/requesters.h"
#include "platform/system.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {
struct TProgramEnd {};

// The settings file keeps one value a line.
constexpr const char* kUnstorablePath =
    "ERROR: The chosen path holds a line break and cannot be stored in Krantel.ini!";

TAppState& AppInstance() {
  static TAppState app;
  return app;
}

// Windows settings spell folders with '\'; elsewhere they stay as chosen.
std::string NativeSettingsPath(std::string path) {
  if (kPathSeparator == '\\') std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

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
  SetGraphicsDriver(driver);
}

bool OpenScreen() {
  auto& app = AppInstance();
  bool fullscreen = Settings().GetInt("video", "fullscreen", 0) != 0;
  if (fullscreen && OpenGraphics(app.screenWidth, app.screenHeight, app.colourDepth, 60)) return true;
  // A fullscreen mode that does not exist still leaves the window.
  return OpenGraphics(app.screenWidth, app.screenHeight, 0, 60);
}

void AskForDosBox() {
  std::string path = Settings().GetString("DOSBOX", "path", "");
  if (FileType(path) == TFileType::File || UpperCase(path) == "*NONE*") return;
  if (!YesNoBox("There is no DOSBOX path set. Do you want to set it now?\n\n"
                "(If you're using Windows Vista, Windows 7 or  Windows 8,\n"
                " you won't be able to playtest the game without DOSBOX.)",
                false))
    return;
  TDosBoxRequest request = DosBoxRequest();
  std::string chosen = AskFile("Select your DOSBOX.EXE", request.filter, false, request.startFolder);
  if (!chosen.empty() && !Settings().SetString("DOSBOX", "path", chosen)) OkBox(kUnstorablePath, true);
}

// A file named on the command line: a level file opens the level editor (the
// CZone editor's tileset joins once it is part of the program); the main
// menu follows.
void OpenStartupFile() {
  auto& app = AppInstance();
  if (!app.startupFile.empty() && IsValidMapFile(app.startupFile) && LoadLevel(app.startupFile)) {
    LevelEditorMenu(true);
    return;
  }
  app.startupFile.clear();
}

void EndSteps() {
  std::string why;
  if (Settings().Modified()) Settings().SaveIniFile(kSettingsFile, &why);
  if (!why.empty()) LogLine("ERROR: settings not saved: " + why);
  CloseGraphics();
  CloseLog();
}

int Run() {
  auto& app = AppInstance();
  // 1-2: resources are compiled in; the log registers its end handler itself.
  SetLogTitle(kProgramTitle);
  SetWindowTitle(kProgramTitle);
  InstallDrawnRequesters();

  // 4: one existing file on the command line.
  const auto& args = ProgramArguments();
  if (args.size() == 2 && FileType(args[1]) == TFileType::File) app.startupFile = args[1];
  if (!app.startupFile.empty() && IsValidCmpFile(app.startupFile)) {
    TExtractReport report;
    ExtractCmpFile(app.startupFile, "", true, &report);
    std::string text = ExtractReportText(report);
    if (!text.empty()) Notify(text, true);
    CloseLog();
    return report.failed.empty() ? 0 : 1;
  }

  // 5-6: settings and graphics driver.
  Settings().LoadIniFile(kSettingsFile, true);
  app.screenWidth = Settings().GetInt("video", "width", app.screenWidth);
  app.screenHeight = Settings().GetInt("video", "height", app.screenHeight);
  app.colourDepth = Settings().GetInt("video", "bpp", app.colourDepth);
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
  if (!EnsureGameFolder()) {
    EndSteps();
    return 0;
  }
  AskForDosBox();
  OpenStartupFile();
  RunMainMenu();
  return 0;
}
}  // namespace

TDosBoxRequest DosBoxRequest() {
  bool windows = kPathSeparator == '\\';
  std::string start = GetEnv("programfiles");
  // Executables on POSIX have no extension and live in /usr/bin.
  if (start.empty()) return {windows ? "" : "/usr/bin/", windows ? "Executable Files:exe" : "Executable Files:*"};
  return {WithTrailingSeparator(start), windows ? "Executable Files:exe" : "Executable Files:*"};
}

TAppState& App() { return AppInstance(); }
void ResetApp() { AppInstance() = TAppState{}; }

void EndProgram() { throw TProgramEnd{}; }

int KrantelMain(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  StartModules();
  int status = 0;
  try {
    status = Run();
  } catch (const TProgramEnd&) {
    EndSteps();
  }
  return status;
}

bool InFullscreen() { return GraphicsDepth() != 0; }

void ToggleFullscreen() {
  auto& app = AppInstance();
  uint32_t colour = GetColorRGB(), clsColour = GetClsColorRGB();
  if (InFullscreen()) {
    CloseGraphics();
    OpenGraphics(app.screenWidth, app.screenHeight, 0, 60);
  } else if (GraphicsModeExists(app.screenWidth, app.screenHeight, app.colourDepth)) {
    CloseGraphics();
    if (!OpenGraphics(app.screenWidth, app.screenHeight, app.colourDepth, 60))
      OpenGraphics(app.screenWidth, app.screenHeight, 0, 60);
  } else {
    OkBox("Cannot switch to fullscreen mode!", true);
  }
  FlushInput();
  SetColorRGB(colour);
  SetClsColorRGB(clsColour);
}

bool EnsureGameFolder() {
  if (!GameFileAccess().gameFolder.empty()) return true;
  std::string dir = Settings().GetString("GAME", "dir", "");
  if (!dir.empty()) {
    SetGameFolder(WithTrailingSeparator(dir), Settings().GetString("GAME", "cmp", "NUKEM2.CMP"));
    return true;
  }
  if (ChangeGameFolder()) return true;
  LogBlankLine();
  LogLine("WARNING: game folder is not set - most parts of the editor won't work without it!");
  LogLine("");
  return false;
}

bool ChangeGameFolder() {
  bool wasFullscreen = InFullscreen();
  if (wasFullscreen) ToggleFullscreen();
  std::string chosen = RequestDir("Please select your Duke Nukem II folder.", GameFileAccess().gameFolder);
  if (wasFullscreen) ToggleFullscreen();
  FlushInput();
  if (chosen.empty()) return false;
  const std::string folder = WithTrailingSeparator(chosen);
  if (!Settings().SetString("GAME", "dir", NativeSettingsPath(folder))) {
    OkBox(kUnstorablePath, true);
    return false;
  }
  SetGameFolder(folder, Settings().GetString("GAME", "cmp", "NUKEM2.CMP"));
  return true;
}
