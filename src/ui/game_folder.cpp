/*
 * Finds the game folder in memory, then in the settings, and asks the user only when both are
 * empty; a chosen folder is stored first and put to use after that.
 */
#include "ui/game_folder.h"

#include <algorithm>

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"

namespace {
// Windows settings spell folders with '\'; elsewhere they stay as chosen.
std::string NativeSettingsPath(std::string path) {
  if (kPathSeparator == '\\') std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}
}  // namespace

bool EnsureGameFolder() {
  if (!GameFileAccess().gameFolder.empty()) return true;
  std::string dir = Settings().GetString("GAME", "dir", "");
  if (!dir.empty()) {
    UseGameFolder(dir);
    return true;
  }
  if (ChangeGameFolder()) return true;
  LogBlankLine();
  LogLine("WARNING: game folder is not set - most parts of the editor won't work without it!");
  LogLine("");
  return false;
}

bool ChangeGameFolder() {
  std::string chosen;
  {
    // The inner scope ends the windowed state before the code below can show a box.
    TWindowedWhileRequester windowed;
    chosen = RequestDir("Please select your Duke Nukem II folder.", GameFileAccess().gameFolder);
  }
  if (chosen.empty()) return false;
  const std::string folder = WithTrailingSeparator(chosen);
  // A refused path returns before UseGameFolder(), so the folder in use stays as it was.
  if (!Settings().SetString("GAME", "dir", NativeSettingsPath(folder))) {
    OkBox(kUnstorablePath, true);
    return false;
  }
  UseGameFolder(folder);
  return true;
}
