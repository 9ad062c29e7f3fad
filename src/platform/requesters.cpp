#include "platform/requesters.h"

#include <cstdio>
#include <deque>

namespace {
struct TRequesterState {
  bool scripted = false;
  std::deque<std::optional<std::string>> files, dirs;
  std::deque<bool> confirms;
  std::vector<TNotification> notifications;
  TFallbackRequesters fallback;
};
TRequesterState& State() {
  static TRequesterState s;
  return s;
}

std::string PopAnswer(std::deque<std::optional<std::string>>& q) {
  if (q.empty()) return "";
  auto a = q.front();
  q.pop_front();
  return a ? *a : "";
}
}  // namespace

void SetScriptedRequesters(bool on) { State().scripted = on; }
bool ScriptedRequesters() { return State().scripted; }
void QueueFileAnswer(std::optional<std::string> path) { State().files.push_back(std::move(path)); }
void QueueDirAnswer(std::optional<std::string> path) { State().dirs.push_back(std::move(path)); }
void QueueConfirmAnswer(bool yes) { State().confirms.push_back(yes); }
void ClearScriptedAnswers() {
  State().files.clear();
  State().dirs.clear();
  State().confirms.clear();
}
const std::vector<TNotification>& RecordedNotifications() { return State().notifications; }
void ClearRecordedNotifications() { State().notifications.clear(); }
void SetFallbackRequesters(TFallbackRequesters fallback) { State().fallback = std::move(fallback); }

std::string RequestFile(const std::string& title, const std::string& filter, bool save, const std::string& initialPath) {
  auto& s = State();
  if (s.scripted) return PopAnswer(s.files);
  if (s.fallback.file) return s.fallback.file(title, filter, save, initialPath);
  return "";
}

std::string RequestDir(const std::string& title, const std::string& initialPath) {
  auto& s = State();
  if (s.scripted) return PopAnswer(s.dirs);
  if (s.fallback.dir) return s.fallback.dir(title, initialPath);
  return "";
}

bool Confirm(const std::string& text, bool serious) {
  auto& s = State();
  if (s.scripted) {
    if (s.confirms.empty()) return false;
    bool a = s.confirms.front();
    s.confirms.pop_front();
    return a;
  }
  if (s.fallback.confirm) return s.fallback.confirm(text, serious);
  return false;
}

void Notify(const std::string& text, bool serious) {
  auto& s = State();
  if (s.scripted || !s.fallback.notify) {
    s.notifications.push_back({text, serious});
    if (!s.scripted) std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  s.fallback.notify(text, serious);
}
