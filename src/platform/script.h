// Scripted runs: the real program, headless, with its input taken from a
// script of steps (one step per pass of the program's loop). Used by
// krantel-replay and by screen tests.
//
// Steps, one per line ('#' starts a comment):
//   key NAME | down NAME | up NAME | type TEXT | move X Y
//   click left|right X Y | press left|right | release left|right | wheel N
//   wait N | answer-file PATH|cancel | answer-dir PATH|cancel
//   answer-yes | answer-no | shot NAME | close
//   resize W H | window-move X Y | window-click left|right X Y
// "resize" sizes the window as dragging its border would (shots keep the
// screen's own size); the window- steps give positions in window pixels,
// mapped onto the screen as the real mouse is.
// An answer step queues the next requester's answer and lets the following
// step happen in the same pass; "wait N" lets N passes go by; every other
// step takes one pass. Once the steps run out, every pass brings a close
// request.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TStepKind {
  Key,
  Down,
  Up,
  Type,
  Move,
  Click,
  Press,
  Release,
  Wheel,
  Wait,
  AnswerFile,
  AnswerDir,
  AnswerYes,
  AnswerNo,
  Shot,
  Close,
  Resize,
  WindowMove,
  WindowClick
};

struct TScriptStep {
  TStepKind kind = TStepKind::Wait;
  int code = 0;         // key code, mouse button, wheel notches or wait passes
  int x = 0, y = 0;     // a position, or the window's size
  std::string text;     // typed text, shot name or answer path
  bool cancel = false;  // answer-file/answer-dir "cancel"
  int line = 0;         // in the script text, for messages
};

struct TScript {
  std::vector<TScriptStep> steps;
  // Answer paths and shot names are taken relative to this folder ("" = as written).
  std::string baseDir;
};

// Parses script text; on a bad line returns false with "line N: what" in error.
bool ParseScript(const std::string& text, TScript& script, std::string& error);
// Reads and parses a file; the script's folder becomes its base folder.
bool LoadScriptFile(const std::string& path, TScript& script, std::string& error);

struct TScriptOptions {
  std::string shotDir;    // where "shot NAME" writes NAME.png; "" = no shots
  int maxFrames = 10000;  // passes before the run counts as hung
};

struct TScriptResult {
  bool finished = false;            // the body returned by itself
  bool timedOut = false;            // it was still running after maxFrames passes
  int frames = 0;                   // passes used
  std::vector<std::string> shots;   // paths written
  std::vector<std::string> errors;  // shots that could not be written
};

// Thrown out of PollSystem when a scripted run has used up its passes; only
// RunScripted catches it, so the program under test unwinds like at an end.
class TScriptTimeout : public std::exception {
 public:
  const char* what() const noexcept override { return "scripted run timed out"; }
};

// Runs body headless (dummy video and audio, software renderer, no pacing,
// no sleeping, scripted requesters, fresh input state) under the script.
// Graphics still open when the body ends are closed.
TScriptResult RunScripted(const TScript& script, const std::function<void()>& body, const TScriptOptions& options = {});

// The pass count of the running script (0 when none); for tests.
int ScriptFrame();
