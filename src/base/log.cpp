#include "base/log.h"

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace {
struct TLogState {
  std::unique_ptr<TFileStream> stream;
  bool opened = false;  // an attempt was made (a failed create disables logging)
  bool atLineStart = true;
  bool lastLineEmpty = false;
  std::string crashNote;
  std::string title = "Krantel";
  std::string path = "log.txt";
  std::string logged;
  bool capture = false;
  bool handlerRegistered = false;
};
TLogState& State() {
  static TLogState s;
  return s;
}

void Raw(const std::string& text) {
  auto& s = State();
  if (s.capture) s.logged += text;
  if (s.stream) {
    s.stream->WriteString(text);
    s.stream->Flush();
  }
}

void Open() {
  auto& s = State();
  if (s.opened) return;
  s.opened = true;
  if (!s.path.empty()) s.stream = TFileStream::OpenAnyKind(s.path, TFileMode::Write);
  if (!s.handlerRegistered) {
    s.handlerRegistered = true;
    std::atexit(CloseLog);
  }
  if (!s.stream) return;
  std::string head = s.title + " - Log File";
  std::string header = head + "\r\n" + std::string(head.size(), '=') + "\r\n" + "Created: " + CurrentDate() + " - " +
                       CurrentTime() + "\r\n\r\n";
  s.stream->WriteString(header);
  s.stream->Flush();
  s.lastLineEmpty = true;  // the header ends with an empty line
}
}  // namespace

bool LogWanted() {
  Open();
  return State().capture || State().stream;
}

void LogLine(const std::string& text) {
  if (LogWanted()) Raw(text + "\r\n");
  auto& s = State();
  s.lastLineEmpty = s.atLineStart && text.empty();
  s.atLineStart = true;
}

void LogText(const std::string& text) {
  Open();
  auto& s = State();
  Raw(text);
  s.atLineStart = false;
  s.lastLineEmpty = false;
}

void LogBlankLine() {
  Open();  // a fresh log already ends with the header's empty line
  while (!State().lastLineEmpty) LogLine("");
}

void SetCrashNote(const std::string& text) { State().crashNote = text; }
void ClearCrashNote() { State().crashNote.clear(); }

// A repeated call finds no stream and returns, so an explicit call and the exit handler can both
// happen. The opened flag stays set: later lines do not reopen the file.
void CloseLog() {
  auto& s = State();
  if (!s.stream) return;
  if (!s.crashNote.empty()) {
    LogBlankLine();
    LogLine(std::string(40, '='));
    LogLine(s.crashNote);
    LogLine(std::string(40, '='));
    LogBlankLine();
  }
  LogBlankLine();
  LogLine("Closed: " + CurrentDate() + " - " + CurrentTime());
  s.stream->Close();
  s.stream.reset();
}

void SetLogTitle(const std::string& title) { State().title = title; }
void SetLogPath(const std::string& path) { State().path = path; }
const std::string& LoggedText() { return State().logged; }
void SetLogCapture(bool on) { State().capture = on; }

void ResetLog() {
  auto& s = State();
  if (s.stream) s.stream->Close();
  s.stream.reset();
  s.opened = false;
  s.atLineStart = true;
  s.lastLineEmpty = false;
  s.crashNote.clear();
  s.logged.clear();
}
