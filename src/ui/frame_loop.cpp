#include "ui/frame_loop.h"

#include <algorithm>

#include "base/report.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/window_scale.h"
#include "ui/screen.h"

TScreenMode& ScreenMode() {
  static TScreenMode mode;
  return mode;
}

bool ParseWindowScale(const std::string& text, const TScreenMode& mode, int& factor) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(text);
  const int side = std::max({1, mode.width, mode.height});
  if (n < 1 || n > kMaxWindowSide / side) return false;
  factor = n;
  return true;
}

bool InFullscreen() { return GraphicsDepth() != 0; }

void ToggleFullscreen() {
  const TScreenMode& mode = ScreenMode();
  uint32_t colour = GetColorRGB(), clsColour = GetClsColorRGB();
  if (InFullscreen()) {
    CloseGraphics();
    OpenGraphics(mode.width, mode.height, 0, 60);
  } else if (GraphicsModeExists(mode.width, mode.height, mode.colourDepth)) {
    CloseGraphics();
    // The old screen is already closed here, so a failed fullscreen open falls back to a window
    // (depth 0) of the same size.
    if (!OpenGraphics(mode.width, mode.height, mode.colourDepth, 60)) OpenGraphics(mode.width, mode.height, 0, 60);
  } else {
    ReportMessage("Cannot switch to fullscreen mode!", true);  // a box in the editor
  }
  FlushInput();
  SetColorRGB(colour);
  SetClsColorRGB(clsColour);
}

bool AltEnterToggled(bool enterHit) {
  if (!enterHit || !AltDown()) return false;
  ToggleFullscreen();
  return true;
}

TWindowedWhileRequester::TWindowedWhileRequester() : wasFullscreen_(InFullscreen()) {
  if (wasFullscreen_) ToggleFullscreen();
}

TWindowedWhileRequester::~TWindowedWhileRequester() {
  if (wasFullscreen_) ToggleFullscreen();
  FlushInput();
}

namespace {
struct TStatusNote {
  std::string text, title;  // the note and the title it stands after
  int passesLeft = 0;
};
TStatusNote& Note() {
  static TStatusNote note;
  return note;
}
std::string NotedTitle(const TStatusNote& n) { return n.title.empty() ? n.text : n.title + " - " + n.text; }
void CountNotePass() {
  auto& n = Note();
  if (n.passesLeft <= 0 || --n.passesLeft > 0) return;
  n.text.clear();
  SetWindowTitle(n.title);
}
}  // namespace

void ShowStatusNote(const std::string& text) {
  auto& n = Note();
  // A title set while a note stood is the one the next note follows.
  if (n.passesLeft <= 0 || WindowTitle() != NotedTitle(n)) n.title = WindowTitle();
  n.text = text;
  n.passesLeft = kStatusNotePasses;
  SetWindowTitle(NotedTitle(n));
}

std::string StatusNote() { return Note().text; }

void PresentOrIdle(bool& redraw, const std::function<void()>& draw) {
  CountNotePass();
  if (redraw) {
    draw();
    Flip();
    redraw = false;
  } else {
    redraw = IdleWait(16);
  }
}

void EndProgram() { throw TProgramEnd{}; }

TCloseAnswer TakeCloseRequest(TCloseTo to, const std::function<bool()>& mayClose) {
  if (!AppTerminate()) return TCloseAnswer::NoRequest;
  if (mayClose && !mayClose()) return TCloseAnswer::Refused;
  if (to == TCloseTo::EndProgram) EndProgram();
  KeepCloseRequest();
  return TCloseAnswer::Allowed;
}

namespace {
std::vector<TEndQuestion>& EndQuestions() {
  static std::vector<TEndQuestion> questions;
  return questions;
}
}  // namespace

void SetProgramEndQuestions(std::vector<TEndQuestion> questions) { EndQuestions() = std::move(questions); }

bool ProgramMayEnd(TEndQuestion alreadyAsked) {
  for (TEndQuestion question : EndQuestions())
    if (question != alreadyAsked && !question()) return false;
  return true;
}

void EndProgramOnCloseRequest(const std::function<bool()>& confirm, bool& redraw) {
  // A screen's own question is one of the program's; it is not asked twice.
  const TEndQuestion* own = confirm ? confirm.target<TEndQuestion>() : nullptr;
  const auto mayEnd = [&] { return (!confirm || confirm()) && ProgramMayEnd(own ? *own : nullptr); };
  if (TakeCloseRequest(TCloseTo::EndProgram, mayEnd) == TCloseAnswer::Refused) redraw = true;
}

bool BoxCloseRequested() { return TakeCloseRequest(TCloseTo::Owner, {}) == TCloseAnswer::Allowed; }
