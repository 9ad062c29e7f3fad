// What every screen's loop shares: the window/fullscreen switch and
// Alt+Enter, the window mode around native requesters, the end of a pass
// (present the frame or wait idle), and the ways a loop ends the program or
// hands a close request back to the screen that owns it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The configured screen: its size, and the colour depth used in fullscreen.
struct TScreenMode {
  int width = 640;
  int height = 480;
  int colourDepth = 16;
};
TScreenMode& ScreenMode();
// The window factor a settings value asks for: a whole number from 1 that
// keeps the window within the largest size the graphics open at. False for
// anything else (the caller falls back to the largest that fits).
bool ParseWindowScale(const std::string& text, const TScreenMode& mode, int& factor);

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

// A short note of work done ("Saved L1.MNI"), shown after the window title
// for a few seconds of passes; it takes no key and changes no screen.
void ShowStatusNote(const std::string& text);
// The note shown now, "" when there is none.
std::string StatusNote();
constexpr int kStatusNotePasses = 180;

// Ends the program from any screen: unwinds to the program's entry, which
// runs the end steps.
struct TProgramEnd {};
[[noreturn]] void EndProgram();
// The close-request step of a loop's pass: the one place where loops take
// a close request. Without a request: NoRequest. With one, mayClose (unsaved
// work saved or given up; unset: nothing to keep) is asked with the request
// taken out, so its question is not cancelled by it. Refused: the loop goes
// on. Allowed: the program ends, or, for a loop that another screen owns
// (a box, viewer, picker, inner editor), the request is handed back so that
// the owner's own close rule applies next, and the loop ends as cancelled.
enum class TCloseTo { EndProgram, Owner };
enum class TCloseAnswer { NoRequest, Refused, Allowed };
TCloseAnswer TakeCloseRequest(TCloseTo to, const std::function<bool()>& mayClose);
// The step of a screen that owns its work: the program ends once confirm
// and the other documents' questions (below) allow it; on a refusal the
// screen is redrawn, as the question was drawn over it.
void EndProgramOnCloseRequest(const std::function<bool()>& confirm, bool& redraw);
// An unsaved-changes question: true when the program may go on (saved,
// given up, or nothing to save), false on Abort.
using TEndQuestion = bool (*)();
// Every document's question, asked in turn before the program ends, so no
// screen's close request or Quit loses another screen's work. The program
// sets them at start; tests of one screen have none.
void SetProgramEndQuestions(std::vector<TEndQuestion> questions);
// Asks each of them but alreadyAsked (a screen's own, just asked); false as
// soon as one is aborted.
bool ProgramMayEnd(TEndQuestion alreadyAsked = nullptr);
// The step of a box, viewer or picker with nothing of its own to keep: true
// when a close request came, which ends it as cancelled.
bool BoxCloseRequested();
