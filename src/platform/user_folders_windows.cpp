// The user's folders on Windows: the program's folder, as the unpacked
// package keeps its settings, log and demo beside the programs.
#ifdef _WIN32
#include "platform/files.h"
#include "platform/user_folders.h"

std::string UserFolder(TUserFolder) { return ProgramDir(); }

bool InstalledProgram() { return false; }
#endif
