/*
 * Appends each note to a shared buffer while capture is on, then writes and flushes it to the
 * current stream, if any.
 */
#include "base/console.h"

namespace {
struct TConsoleState {
  std::FILE* stream = stdout;
  bool capture = false;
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

void SetConsoleNoteStream(std::FILE* stream) { State().stream = stream; }
void SetConsoleNoteCapture(bool on) { State().capture = on; }
const std::string& CapturedConsoleNotes() { return State().captured; }
// Only the text goes; the stream and the capture switch stay as set.
void ResetConsoleNotes() { State().captured.clear(); }
