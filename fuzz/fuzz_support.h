// What every fuzz target shares: answers instead of requesters, no log file
// at all, and the module start-ups. Each target is one translation unit, so
// the hook is defined here; a target that needs more defines
// KRANTEL_FUZZ_OWN_INITIALIZE and calls PrepareFuzzing itself.
#pragma once

#include "base/console.h"
#include "base/log.h"
#include "platform/requesters.h"
#include "shell/startup.h"

inline void PrepareFuzzing() {
  SetScriptedRequesters(true);
  // What readers print for the user costs a write per line and is no finding.
  SetConsoleNoteStream(nullptr);
  SetConsoleErrorStream(nullptr);
  SetLogPath("");
  StartModules();
}

#ifndef KRANTEL_FUZZ_OWN_INITIALIZE
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFuzzing();
  return 0;
}
#endif
