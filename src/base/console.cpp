#include "base/console.h"

namespace {
struct TConsoleState {
  std::FILE* stream = stdout;
  std::FILE* errors = stderr;
  bool capture = false;
  bool details = true;
  std::string captured;
};
TConsoleState& State() {
  static TConsoleState s;
  return s;
}
}  // namespace

void ConsoleNote(const std::string& text) {
  auto& s = State();
  if (s.capture) s.captured += text;
  if (s.stream) {
    std::fwrite(text.data(), 1, text.size(), s.stream);
    std::fflush(s.stream);
  }
}

void ConsoleDetail(const std::string& text) {
  auto& s = State();
  if (s.details) {
    ConsoleNote(text);
  } else if (s.capture) {
    s.captured += text;
  }
}

void SetConsoleDetails(bool on) { State().details = on; }

void ConsoleError(const std::string& text) {
  if (std::FILE* errors = State().errors) {
    std::fwrite(text.data(), 1, text.size(), errors);
    std::fflush(errors);
  }
}

void SetConsoleNoteStream(std::FILE* stream) { State().stream = stream; }
void SetConsoleErrorStream(std::FILE* stream) { State().errors = stream; }
void SetConsoleNoteCapture(bool on) { State().capture = on; }
const std::string& CapturedConsoleNotes() { return State().captured; }
void ResetConsoleNotes() { State().captured.clear(); }
