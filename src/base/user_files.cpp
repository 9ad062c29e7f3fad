#include "base/user_files.h"

#include "platform/files.h"
#include "platform/user_folders.h"

TUserFiles LocateUserFiles(bool installed) {
  TUserFiles files{kSettingsFile, ""};
  if (!installed || FileType(kSettingsFile) == TFileType::File) return files;
  const std::string config = UserFolder(TUserFolder::Config);
  if (!config.empty() && CreateFolder(config)) files.settings = config + kSettingsFile;
  const std::string state = UserFolder(TUserFolder::State);
  if (!state.empty() && CreateFolder(state)) files.log = state + "log.txt";
  return files;
}
