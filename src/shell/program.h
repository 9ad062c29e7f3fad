// The editor's entry point, shared by krantel and krantel-replay.
#pragma once

#include <string>

constexpr const char* kProgramTitle = "Krantel 1.0";

// Asked when the first game-folder requester was cancelled.
constexpr const char* kNoGameFolderQuestion =
    "No Duke Nukem II folder was chosen.\n\n"
    "Open a demo game folder instead? The editor makes one\n"
    "with its own drawings and sounds, so every screen can\n"
    "be tried without the game.\n\n"
    "(No ends the editor; start it again to choose the folder.)";

// Runs the editor: start-up, the main menu, the end. Returns the exit status.
int KrantelMain(int argc, char** argv);

// Where the start-up question for the DOSBox program looks, and for what.
struct TDosBoxRequest {
  std::string startFolder;
  std::string filter;
};
TDosBoxRequest DosBoxRequest();
