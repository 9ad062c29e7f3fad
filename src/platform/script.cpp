#include "platform/script.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap_io.h"
#include "platform/platform_internal.h"
#include "platform/requesters.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace {
// The pointers refer to objects owned by RunScripted or its caller and are valid only during a
// run; a null script means that no run is active.
struct TRunState {
  const TScript* script = nullptr;
  TScriptOptions options;
  TScriptResult* result = nullptr;
  size_t next = 0;   // index of the next step
  int waitLeft = 0;  // passes still to wait in the current wait step
  int frame = 0;
  size_t shotsEnd = 0;  // one past the last shot step
};
TRunState& Run() {
  static TRunState r;
  return r;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool ParseInt(const std::string& s, int& out) {
  // Nine characters at most keep the sum within int without an overflow check: 999999999 is the
  // largest value. On failure out is left alone.
  if (s.empty() || s.size() > 9) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  // Rejects a lone "-".
  if (i == s.size()) return false;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = s[0] == '-' ? -v : v;
  return true;
}

// Zero means an unknown name, and ParseScript relies on this to refuse the step.
int ButtonByName(const std::string& s) {
  if (s == "left") return MOUSE_LEFT;
  if (s == "right") return MOUSE_RIGHT;
  if (s == "middle") return MOUSE_MIDDLE;
  return 0;
}

// Normalised, so "answer-dir ." gives the script's folder itself (a chosen
// game folder is stored and shown as given).
std::string Resolve(const std::string& base, const std::string& path) {
  if (base.empty() || path.empty() || std::filesystem::path(path).has_root_path()) return path;
  return std::filesystem::path(WithTrailingSeparator(base) + path).lexically_normal().string();
}

void TakeShot(const TScriptStep& step) {
  auto& r = Run();
  // Without a shot folder nothing is saved and no error is recorded, but the step still takes its
  // pass, so a script keeps the same timing either way.
  if (r.options.shotDir.empty()) return;
  std::string path = WithTrailingSeparator(r.options.shotDir) + step.text + ".png";
  TPixmapPtr frame = platform_internal::PresentedFrame();
  if (frame && SavePixmapPNG(*frame, path, 6)) {
    r.result->shots.push_back(path);
  } else {
    // A shot that fails, also because the graphics are closed, is noted and the script goes on;
    // the caller has to look at errors.
    r.result->errors.push_back("line " + std::to_string(step.line) + ": could not write " + path);
  }
}

// Applies one step; returns true when it takes no pass of its own.
bool Apply(const TScriptStep& step) {
  auto& r = Run();
  switch (step.kind) {
    case TStepKind::Key:
      InjectKey(step.code, true);
      InjectKey(step.code, false);
      // The real keyboard types backspace as character 8; so does the script.
      if (step.code == KEY_BACKSPACE) InjectChar(8);
      return false;
    case TStepKind::Down:
      InjectKey(step.code, true);
      if (step.code == KEY_BACKSPACE) InjectChar(8);
      return false;
    case TStepKind::Up:
      InjectKey(step.code, false);
      return false;
    case TStepKind::Type:
      for (unsigned char c : step.text) InjectChar(c);
      return false;
    case TStepKind::Move:
      InjectMouseMove(step.x, step.y);
      return false;
    case TStepKind::Click:
      InjectMouseMove(step.x, step.y);
      InjectMouseButton(step.code, true);
      InjectMouseButton(step.code, false);
      return false;
    case TStepKind::Press:
      InjectMouseButton(step.code, true);
      return false;
    case TStepKind::Release:
      InjectMouseButton(step.code, false);
      return false;
    case TStepKind::Wheel:
      InjectWheel(step.code);
      return false;
    case TStepKind::Wait:
      if (step.code <= 0) return true;
      r.waitLeft = step.code - 1;
      return false;
    case TStepKind::AnswerFile:
      QueueFileAnswer(step.cancel ? std::nullopt : std::optional<std::string>(Resolve(r.script->baseDir, step.text)));
      return true;
    case TStepKind::AnswerDir:
      QueueDirAnswer(step.cancel ? std::nullopt : std::optional<std::string>(Resolve(r.script->baseDir, step.text)));
      return true;
    case TStepKind::AnswerYes:
      QueueConfirmAnswer(true);
      return true;
    case TStepKind::AnswerNo:
      QueueConfirmAnswer(false);
      return true;
    case TStepKind::Shot:
      TakeShot(step);
      return false;
    case TStepKind::Close:
      InjectCloseRequest();
      return false;
    case TStepKind::Resize:
      platform_internal::ResizeWindow(step.x, step.y);
      return false;
    case TStepKind::WindowMove:
      InjectWindowMouseMove(step.x, step.y);
      return false;
    case TStepKind::WindowClick:
      InjectWindowMouseButton(step.code, true, step.x, step.y);
      InjectWindowMouseButton(step.code, false, step.x, step.y);
      return false;
  }
  return false;
}
}  // namespace

bool platform_internal::ScriptActive() { return Run().script != nullptr; }

bool platform_internal::ScriptTakesShots() {
  auto& r = Run();
  if (!r.script || r.options.shotDir.empty()) return false;
  // With shots at steps 2 and 5, shotsEnd is 6, so this holds until step 5 has been taken. Since
  // next moves on before a step is applied, it is already false while the last shot is being
  // saved.
  return r.next < r.shotsEnd;
}

void platform_internal::TakeScriptPass() {
  auto& r = Run();
  // Does nothing outside a run.
  if (!r.script) return;
  // The test comes before the count: with maxFrames 100, passes 1 to 100 run and the call after
  // them throws. The exception unwinds through the program's body to RunScripted.
  if (r.frame >= r.options.maxFrames) throw TScriptTimeout();
  ++r.frame;
  r.result->frames = r.frame;
  if (r.waitLeft > 0) {
    --r.waitLeft;
    return;
  }
  const auto& steps = r.script->steps;
  while (r.next < steps.size()) {
    // The index moves on before the step is applied, so no step runs twice. The loop carries on
    // through steps that take no pass: "answer-yes" followed by "key" are both handled in one
    // pass.
    if (!Apply(steps[r.next++])) return;
  }
  // Repeated on every pass after the last step, so a program that answers one request with a
  // question is asked again; one that never closes ends in the timeout.
  InjectCloseRequest();
}

// Gives 0 outside a run, because the state is reset when a run ends.
int ScriptFrame() { return Run().frame; }

bool ParseScript(const std::string& text, TScript& script, std::string& error) {
  script.steps.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    auto words = Words(line);
    const std::string& cmd = words[0];
    TScriptStep step;
    step.line = lineNo;
    auto argCount = [&](size_t n) { return words.size() == n + 1; };
    if (cmd == "key" || cmd == "down" || cmd == "up") {
      if (!argCount(1)) return fail(cmd + " needs one key name");
      step.kind = cmd == "key" ? TStepKind::Key : cmd == "down" ? TStepKind::Down : TStepKind::Up;
      step.code = KeyCodeByName(words[1]);
      if (step.code < 0) return fail("unknown key " + words[1]);
    } else if (cmd == "type") {
      // Everything after "type " is typed, inner blanks included.
      size_t at = line.find("type", start) + 4;
      step.kind = TStepKind::Type;
      step.text = at < line.size() ? line.substr(at + 1) : "";
    } else if (cmd == "move" || cmd == "click" || cmd == "window-move" || cmd == "window-click") {
      const bool click = cmd == "click" || cmd == "window-click";
      size_t first = click ? 2 : 1;
      if (!argCount(first + 1)) return fail(cmd + (click ? " needs a button and X Y" : " needs X Y"));
      if (!ParseInt(words[first], step.x) || !ParseInt(words[first + 1], step.y)) return fail("bad position");
      step.kind = cmd == "move"          ? TStepKind::Move
                  : cmd == "click"       ? TStepKind::Click
                  : cmd == "window-move" ? TStepKind::WindowMove
                                         : TStepKind::WindowClick;
      if (click && !(step.code = ButtonByName(words[1]))) return fail("unknown button " + words[1]);
    } else if (cmd == "resize") {
      if (!argCount(2) || !ParseInt(words[1], step.x) || !ParseInt(words[2], step.y) || step.x <= 0 || step.y <= 0)
        return fail("resize needs a width and a height");
      step.kind = TStepKind::Resize;
    } else if (cmd == "press" || cmd == "release") {
      if (!argCount(1) || !(step.code = ButtonByName(words[1]))) return fail(cmd + " needs left or right");
      step.kind = cmd == "press" ? TStepKind::Press : TStepKind::Release;
    } else if (cmd == "wheel" || cmd == "wait") {
      if (!argCount(1) || !ParseInt(words[1], step.code)) return fail(cmd + " needs a number");
      if (cmd == "wait" && step.code < 0) return fail("wait needs a number not below 0");
      step.kind = cmd == "wheel" ? TStepKind::Wheel : TStepKind::Wait;
    } else if (cmd == "answer-file" || cmd == "answer-dir") {
      // The path is the rest of the line, so it may hold blanks.
      size_t at = line.find(cmd, start) + cmd.size();
      std::string path = at < line.size() ? line.substr(line.find_first_not_of(" \t", at)) : "";
      while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
      if (path.empty()) return fail(cmd + " needs a path or cancel");
      step.kind = cmd == "answer-file" ? TStepKind::AnswerFile : TStepKind::AnswerDir;
      step.cancel = path == "cancel";
      if (!step.cancel) step.text = path;
    } else if (cmd == "answer-yes" || cmd == "answer-no" || cmd == "close") {
      if (!argCount(0)) return fail(cmd + " takes nothing");
      step.kind = cmd == "answer-yes"  ? TStepKind::AnswerYes
                  : cmd == "answer-no" ? TStepKind::AnswerNo
                                       : TStepKind::Close;
    } else if (cmd == "shot") {
      if (!argCount(1)) return fail("shot needs one name");
      step.kind = TStepKind::Shot;
      step.text = words[1];
    } else {
      return fail("unknown step " + cmd);
    }
    script.steps.push_back(std::move(step));
  }
  return true;
}

bool LoadScriptFile(const std::string& path, TScript& script, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  if (!ParseScript(std::string(bytes.begin(), bytes.end()), script, error)) return false;
  // Set only after parsing succeeded, as the base for the script's relative answers.
  script.baseDir = ExtractDir(path);
  // A script named without a folder lies in the working folder, and "." says so explicitly.
  if (script.baseDir.empty()) script.baseDir = ".";
  return true;
}

TScriptResult RunScripted(const TScript& script, const std::function<void()>& body, const TScriptOptions& options) {
  TScriptResult result;
  auto& r = Run();
  // Set before SDL starts a subsystem; a test binary that already runs SDL
  // runs it on these drivers too (ctest sets them).
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
  // Whatever way the body leaves, the next run starts clean.
  struct TRestore {
    bool headless = HeadlessRun(), scripted = ScriptedRequesters();
    ~TRestore() {
      Run() = TRunState();
      CloseGraphics();
      StopAudio();
      ResetInput();
      ClearScriptedAnswers();
      SetHeadlessRun(headless);
      SetScriptedRequesters(scripted);
    }
  } restore;
  SetHeadlessRun(true);
  SetScriptedRequesters(true);
  ResetInput();
  ClearScriptedAnswers();
  StopAudio();
  r = TRunState();
  r.script = &script;
  r.options = options;
  r.result = &result;
  for (size_t i = 0; i < script.steps.size(); ++i)
    if (script.steps[i].kind == TStepKind::Shot) r.shotsEnd = i + 1;
  if (!options.shotDir.empty()) CreateFolder(options.shotDir);
  // Answers at the very start are queued before the program runs, so a
  // requester shown before the first input poll (the game-folder question
  // at start-up) gets its answer too.
  auto isAnswer = [](TStepKind k) {
    return k == TStepKind::AnswerFile || k == TStepKind::AnswerDir || k == TStepKind::AnswerYes ||
           k == TStepKind::AnswerNo;
  };
  while (r.next < script.steps.size() && isAnswer(script.steps[r.next].kind)) Apply(script.steps[r.next++]);
  try {
    body();
    result.finished = true;
  } catch (const TScriptTimeout&) {
    result.timedOut = true;
  }
  result.frames = r.frame;
  return result;
}
