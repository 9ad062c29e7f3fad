// The editor's entry point, shared by krantel and krantel-replay.
#pragma once

#include <string>

constexpr const char* kProgramTitle = "Krantel 1.0";
constexpr const char* kSettingsFile = "Krantel.ini";

// Runs the editor: start-up, the main menu, the end. Returns the exit status.
int KrantelMain(int argc, char** argv);

// Where the start-up question for the DOSBox program looks, and for what.
struct TDosBoxRequest {
  std::string startFolder;
  std::string filter;
};
TDosBoxRequest DosBoxRequest();
