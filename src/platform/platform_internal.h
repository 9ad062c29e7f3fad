// Hooks between the platform's own parts (not for the rest of the program).
#pragma once

#include <string>

#include "platform/pixmap.h"

struct SDL_Window;

namespace platform_internal {
// The graphics window (null when closed); input reads its focus and size.
SDL_Window* Window();
// Called by PollSystem once per pass in a scripted run: takes the next step.
// Throws TScriptTimeout when the run has used up its passes.
void TakeScriptPass();
bool ScriptActive();
// True while the running script still has a shot to take: only then does a
// headless Flip keep a copy of the presented frame.
bool ScriptTakesShots();
// The frame presented last (the back buffer when none was presented since
// the graphics opened); null when the graphics are closed.
TPixmapPtr PresentedFrame();
// One pass of simulated playback (headless runs play no sound).
void AdvanceSimulatedAudio();

// The operating system's side of files.cpp (files_posix.cpp, files_windows.cpp).
// The running program's own file; "" when the system does not say.
std::string ExecutablePath();
// The folder temporary files go under.
std::string TempBase();
// A new folder whose name is prefix and a unique tail; its path, or "" when
// none could be made.
std::string CreateUniqueFolder(const std::string& prefix);

#ifdef _WIN32
// The system's requesters and message boxes (requesters_windows.cpp).
std::string WindowsFileRequester(const std::string& title, const std::string& filter, bool save,
                                 const std::string& initialPath);
std::string WindowsFolderRequester(const std::string& title, const std::string& initialPath);
bool WindowsConfirm(const std::string& text, bool serious);
void WindowsNotify(const std::string& text, bool serious);
#endif
}  // namespace platform_internal
