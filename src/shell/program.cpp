#include "shell/program.h"

#include <cstdio>

#include "platform/files.h"
#include "shell/startup.h"

int KrantelMain(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  StartModules();
  std::fprintf(stderr, "krantel: the editor screens are being built\n");
  return 1;
}
