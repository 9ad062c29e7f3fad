// The user's folders on POSIX systems, as the XDG base directory rules name them.
#ifndef _WIN32
#include "platform/files.h"
#include "platform/system.h"
#include "platform/user_folders.h"

std::string UserFolder(TUserFolder which) {
  const char* variable = "XDG_CONFIG_HOME";
  const char* fallback = ".config";
  if (which == TUserFolder::State) variable = "XDG_STATE_HOME", fallback = ".local/state";
  if (which == TUserFolder::Data) variable = "XDG_DATA_HOME", fallback = ".local/share";
  // A relative value is invalid by those rules and is ignored.
  std::string base = GetEnv(variable);
  if (base.empty() || base[0] != '/') {
    const std::string home = GetEnv("HOME");
    if (home.empty() || home[0] != '/') return "";
    base = WithTrailingSeparator(home) + fallback;
  }
  return WithTrailingSeparator(base) + "krantel/";
}

bool InstalledProgram() {
  const std::string dir = ProgramDir();
  if (StripDir(dir.substr(0, dir.size() - 1)) != "bin") return false;
  return FileType(dir + "../share/krantel/layout") == TFileType::File;
}
#endif
