// The editor's entry point, shared by krantel and krantel-replay, and the
// program-wide pieces other screens call: the window/fullscreen switch, the
// game folder and ending the program.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kProgramTitle = "Krantel 1.0";
constexpr const char* kSettingsFile = "Krantel.ini";

struct TAppState {
  int screenWidth = 640;
  int screenHeight = 480;
  int colourDepth = 16;     // used for fullscreen
  std::string startupFile;  // also the level editor's current path
  // The game folder is the game-file access layer's (GameFileAccess()).
};
TAppState& App();
void ResetApp();

// Runs the editor: start-up, the main menu, the end. Returns the exit status.
int KrantelMain(int argc, char** argv);

// Where the start-up question for the DOSBox program looks, and for what.
struct TDosBoxRequest {
  std::string startFolder;
  std::string filter;
};
TDosBoxRequest DosBoxRequest();

// Ends the program from any screen: unwinds to KrantelMain, which runs the
// end steps (settings saved when modified, log closed).
[[noreturn]] void EndProgram();

// Switches between window and fullscreen, keeping both colours.
void ToggleFullscreen();
bool InFullscreen();
// True when a game folder is known or has now been chosen.
bool EnsureGameFolder();
// Asks for a new game folder; true when one was chosen.
bool ChangeGameFolder();
