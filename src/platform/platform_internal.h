// Hooks between the platform's own parts (not for the rest of the program).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

struct SDL_Window;

namespace platform_internal {
// The graphics window (null when closed); input reads its focus and size.
SDL_Window* Window();
// Shows the frame presented last again (the window was uncovered or resized).
void RepaintWindow();
// What dragging the window's border does; a scripted run uses it.
void ResizeWindow(int width, int height);
// The screen pixel under a point of the window; false on the border around
// the screen, with x and y at the nearest pixel of its edge.
bool WindowPointToScreen(int windowX, int windowY, int& x, int& y);
// What the window shows, at the window's size; for tests.
TPixmapPtr WindowFrame();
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
// How a sample of that rate goes to the audio device. SDL's audio thread
// sleeps a whole buffer at a time and closing the device waits for it, so a
// buffer lasts at most about 1/20 s; a rate too low for that (1 Hz) is
// raised by sending each frame repeat times.
struct TAudioDevicePlan {
  int repeat = 1;
  int hertz = 0;         // the device's rate: the sample's times repeat
  int bufferFrames = 0;  // a power of two
};
TAudioDevicePlan AudioDevicePlan(int sampleHertz);

// The operating system's side of files.cpp (files_posix.cpp, files_windows.cpp).
// The running program's own file; "" when the system does not say.
std::string ExecutablePath();
// The folder temporary files go under.
std::string TempBase();
// A new folder whose name is prefix and a unique tail; its path, or "" when
// none could be made.
std::string CreateUniqueFolder(const std::string& prefix);

// One file of a save as the system writes it; files.cpp runs the save as a
// whole. PrepareSave does everything that can fail before the target is
// touched (null, with why, when something does); Commit puts the new file
// in place; RollBack puts a committed file's old contents back; Finish runs
// once every file is in place. The destructor removes what is left over.
class TPendingSave {
 public:
  virtual ~TPendingSave() = default;
  virtual bool Commit(std::string& why) = 0;
  virtual void RollBack() = 0;
  virtual void Finish() {}
};
// severalFiles: a later file may fail, so the old contents must be kept.
std::unique_ptr<TPendingSave> PrepareSave(const std::string& path, const std::function<bool(TStream&)>& writer,
                                          TSaveLinks links, bool severalFiles, std::string& why);

#ifdef _WIN32
// The system's requesters and message boxes (requesters_windows.cpp).
std::string WindowsFileRequester(const std::string& title, const std::string& filter, bool save,
                                 const std::string& initialPath);
std::string WindowsFolderRequester(const std::string& title, const std::string& initialPath);
bool WindowsConfirm(const std::string& text, bool serious);
void WindowsNotify(const std::string& text, bool serious);
#endif
}  // namespace platform_internal
