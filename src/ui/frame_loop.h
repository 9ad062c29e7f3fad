// What every screen's loop shares: the window/fullscreen switch and
// Alt+Enter, the window mode around native requesters, the end of a pass
// (present the frame or wait idle), and the ways a loop ends the program or
// hands a close request back to the screen that owns it.
#pragma once

#include <functional>

// The configured screen: its size, and the colour depth used in fullscreen.
struct TScreenMode {
  int width = 640;
  int height = 480;
  int colourDepth = 16;
};
TScreenMode& ScreenMode();

bool InFullscreen();
// Switches between window and fullscreen, keeping both drawing colours.
void ToggleFullscreen();
// Enter held with either Alt key: switches and returns true, and the caller
// redraws the whole screen. enterHit is this pass's KeyHit(KEY_RETURN) > 0.
bool AltEnterToggled(bool enterHit);

// Leaves fullscreen while it lives: native requesters are always shown in a
// window. Input is flushed when it ends.
class TWindowedWhileRequester {
 public:
  TWindowedWhileRequester();
  ~TWindowedWhileRequester();
  TWindowedWhileRequester(const TWindowedWhileRequester&) = delete;
  TWindowedWhileRequester& operator=(const TWindowedWhileRequester&) = delete;

 private:
  bool wasFullscreen_;
};

// The end of a pass: when redraw is set, draw() and present and clear it;
// otherwise sleep idle, and ask for a redraw when the window was in the
// background meanwhile.
void PresentOrIdle(bool& redraw, const std::function<void()>& draw);

// Ends the program from any screen: unwinds to the program's entry, which
// runs the end steps.
struct TProgramEnd {};
[[noreturn]] void EndProgram();
// A screen loop's close request: the program ends once confirm() allows
// it (unsaved work saved or given up); otherwise the screen is redrawn, as
// the question was drawn over it. Nothing happens without a request.
void EndProgramOnCloseRequest(const std::function<bool()>& confirm, bool& redraw);
// A box or viewer that a close request ended hands it back: the next
// AppTerminate() reports it again, so the screen that owns the box applies
// its own close rule (asking about unsaved work).
void PassOnCloseRequest();
// What a box, viewer or picker asks each pass: true when a close request
// came, which then ends it as cancelled; the request is passed on.
bool BoxCloseRequested();
