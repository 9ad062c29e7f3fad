#include "platform/requesters.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/system.h"

namespace {
struct TRequesterState {
  bool scripted = false;
  bool echo = false;
  std::deque<std::optional<std::string>> files, dirs;
  std::deque<bool> confirms;
  std::vector<TNotification> notifications;
  TFallbackRequesters fallback;
  std::string startFolder;
};
// The function-local static is built on first use, so the setters work whatever order static
// objects are initialised in.
TRequesterState& State() {
  static TRequesterState s;
  return s;
}

// An empty queue gives the same "" as a queued cancel, so a script that runs out of answers
// cancels further requests instead of blocking.
std::string PopAnswer(std::deque<std::optional<std::string>>& q) {
  if (q.empty()) return "";
  auto a = q.front();
  q.pop_front();
  return a ? *a : "";
}
}  // namespace

void SetScriptedRequesters(bool on) { State().scripted = on; }
void SetNotificationEcho(bool on) { State().echo = on; }
bool ScriptedRequesters() { return State().scripted; }
void QueueFileAnswer(std::optional<std::string> path) { State().files.push_back(std::move(path)); }
void QueueDirAnswer(std::optional<std::string> path) { State().dirs.push_back(std::move(path)); }
void QueueConfirmAnswer(bool yes) { State().confirms.push_back(yes); }
// Recorded notifications stay, so they can still be read after RunScripted has cleared its answers
// on the way out.
void ClearScriptedAnswers() {
  State().files.clear();
  State().dirs.clear();
  State().confirms.clear();
}
// The reference is to the live list: a later Notify may grow it and invalidate iterators, and
// ClearRecordedNotifications empties it under the caller.
const std::vector<TNotification>& RecordedNotifications() { return State().notifications; }
void ClearRecordedNotifications() { State().notifications.clear(); }
void SetFallbackRequesters(TFallbackRequesters fallback) { State().fallback = std::move(fallback); }

namespace {
const char* const kDialogTitle = "Krantel";

// Text of blanks only gives "", because find_first_not_of then finds nothing; b is not used in
// that case.
std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The cast to unsigned char is needed because toupper and tolower are undefined for negative
// values, which 8-bit characters can have as plain char.
std::string CaseOf(std::string s, bool upper) {
  for (char& c : s)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ParseFilter returns only groups with at least one pattern and a label that is not empty, so
// callers may use patterns[0] unchecked.
struct TFilterGroup {
  std::string label;
  std::vector<std::string> patterns;
};

// "label:ext,ext;label:*" as glob patterns. Names on Linux keep their case, so
// there each extension is offered in lower and in upper case.
std::vector<TFilterGroup> ParseFilter(const std::string& filter, bool bothCases) {
  // With bothCases, "Pictures:png,bmp" becomes one group labelled "Pictures" with *.png, *.PNG,
  // *.bmp and *.BMP; without it, just *.png and *.bmp.
  std::vector<TFilterGroup> groups;
  size_t start = 0;
  // The last group ends at filter.size(), which puts start one past the size and ends the loop. An
  // empty filter makes one pass, whose group has no patterns and is dropped.
  while (start <= filter.size()) {
    size_t end = filter.find(';', start);
    if (end == std::string::npos) end = filter.size();
    std::string group = filter.substr(start, end - start);
    start = end + 1;
    // The last colon separates label from extensions, so a label may itself contain colons.
    size_t colon = group.rfind(':');
    TFilterGroup g;
    g.label = Trimmed(colon == std::string::npos ? group : group.substr(0, colon));
    std::string exts = colon == std::string::npos ? "" : group.substr(colon + 1);
    size_t p = 0;
    while (p <= exts.size()) {
      size_t q = exts.find(',', p);
      if (q == std::string::npos) q = exts.size();
      std::string e = Trimmed(exts.substr(p, q - p));
      p = q + 1;
      // Stray commas, as in "png,,bmp", leave empty entries that are skipped here.
      if (e.empty()) continue;
      if (e == "*") {
        g.patterns.push_back("*");
        continue;
      }
      for (const std::string& v :
           bothCases ? std::vector<std::string>{CaseOf(e, false), CaseOf(e, true)} : std::vector<std::string>{e}) {
        std::string pattern = "*." + v;
        // An extension without letters, such as "001", is the same in both cases and would
        // otherwise be listed twice.
        bool seen = false;
        for (const auto& have : g.patterns) seen = seen || have == pattern;
        if (!seen) g.patterns.push_back(pattern);
      }
    }
    // A group without a colon or without extensions ends here; a filter made only of such groups
    // gives an empty list.
    if (g.patterns.empty()) continue;
    if (g.label.empty()) g.label = g.patterns[0];
    groups.push_back(std::move(g));
  }
  return groups;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// A folder opens as itself; a file name stays as the suggested name.
std::string StartPath(const std::string& path) {
  if (path.empty()) return "";
  return FileType(path) == TFileType::Folder ? WithTrailingSeparator(path) : path;
}

#ifndef _WIN32
// A variable that is set but empty counts as no display.
bool HasDisplay() { return !GetEnv("DISPLAY").empty() || !GetEnv("WAYLAND_DISPLAY").empty(); }
#endif

// Runs the tool; false when it could not be started (the caller falls back).
bool RunTool(const std::vector<std::string>& argv, int& status, std::string& output) {
  // A negative status means the tool never ran, while zero or above is its own exit code. Callers
  // rely on the difference: only a tool that failed to start leads on to the fallback, and a
  // cancelled dialog does not open a second one.
  status = RunProcessOutput(argv, output);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return status >= 0;
}
}  // namespace

// Patterns keep the case they were written in, since Windows matches file names without regard to
// case.
std::string WindowsFilterSpec(const std::string& filter) {
  std::string spec;
  for (const auto& g : ParseFilter(filter, false)) {
    std::vector<std::string> patterns = g.patterns;
    for (auto& p : patterns)
      if (p == "*") p = "*.*";
    // The NULs are added as characters because a "\0" literal would append nothing. The result
    // holds embedded NULs, so its length must come from size(), not from strlen.
    spec += g.label + '\0' + Joined(patterns, ";") + '\0';
  }
  // No groups gives a truly empty string, which WindowsFileRequester turns into a null filter
  // pointer.
  return spec.empty() ? spec : spec + '\0';
}

std::string WindowsDefaultExtension(const std::string& filter) {
  auto groups = ParseFilter(filter, false);
  if (groups.empty() || groups[0].patterns[0] == "*") return "";
  // Skips the leading "*.", so "*.png" gives "png".
  return groups[0].patterns[0].substr(2);
}

TDialogTool NativeDialogTool() {
#ifdef _WIN32
  return TDialogTool::None;  // Windows has requesters of its own
#else
  // Headless runs stop here even when a display exists, so an unattended run cannot hang on a
  // dialog.
  if (HeadlessRun() || !HasDisplay()) return TDialogTool::None;
  bool zenity = !FindProgram("zenity").empty(), kdialog = !FindProgram("kdialog").empty();
  // The desktop variable may list several names, hence a search for "KDE" rather than a
  // comparison.
  if (kdialog && GetEnv("XDG_CURRENT_DESKTOP").find("KDE") != std::string::npos) return TDialogTool::Kdialog;
  if (zenity) return TDialogTool::Zenity;
  if (kdialog) return TDialogTool::Kdialog;
  return TDialogTool::None;
#endif
}

std::vector<std::string> FileRequesterCommand(TDialogTool tool, const std::string& title, const std::string& filter,
                                              bool save, const std::string& initialPath) {
  auto groups = ParseFilter(filter, true);
  // The trailing separator that StartPath adds to a folder makes zenity open inside it instead of
  // selecting it in its parent.
  std::string start = StartPath(initialPath);
  if (tool == TDialogTool::Zenity) {
    std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + title};
    if (save) {
      argv.push_back("--save");
      argv.push_back("--confirm-overwrite");
    }
    if (!start.empty()) argv.push_back("--filename=" + start);
    for (const auto& g : groups) {
      // zenity splits name and patterns at '|'.
      std::string label = g.label;
      // Without this, a '|' in the label would end the name early and turn the rest of it into
      // patterns.
      for (char& c : label)
        if (c == '|') c = '/';
      argv.push_back("--file-filter=" + label + " | " + Joined(g.patterns, " "));
    }
    return argv;
  }
  if (tool == TDialogTool::Kdialog) {
    std::vector<std::string> lines;
    // kdialog wants the patterns before the label and one filter per line, for example "*.png
    // *.PNG|Pictures".
    for (const auto& g : groups) lines.push_back(Joined(g.patterns, " ") + "|" + g.label);
    // The start path and the filter are positional, so the start path needs a value for the filter
    // to stay in its place; the current folder fills in when there is none.
    return {"kdialog",
            "--title",
            title,
            save ? "--getsavefilename" : "--getopenfilename",
            start.empty() ? CurrentDir() : start,
            Joined(lines, "\n")};
  }
  return {};
}

std::vector<std::string> DirRequesterCommand(TDialogTool tool, const std::string& title,
                                             const std::string& initialPath) {
  // Unlike StartPath, this does not look at the disk: the path is taken to be a folder.
  std::string start = initialPath.empty() ? "" : WithTrailingSeparator(initialPath);
  if (tool == TDialogTool::Zenity) {
    std::vector<std::string> argv{"zenity", "--file-selection", "--directory", "--title=" + title};
    if (!start.empty()) argv.push_back("--filename=" + start);
    return argv;
  }
  if (tool == TDialogTool::Kdialog)
    return {"kdialog", "--title", title, "--getexistingdirectory", start.empty() ? CurrentDir() : start};
  return {};
}

std::vector<std::string> ConfirmCommand(TDialogTool tool, const std::string& text, bool serious) {
  if (tool == TDialogTool::Zenity) {
    // Without --no-markup zenity would read '<' and '&' in the text, a file name for instance, as
    // markup.
    std::vector<std::string> argv{"zenity", "--question", "--no-markup", "--title=" + std::string(kDialogTitle),
                                  "--text=" + text};
    if (serious) argv.push_back("--icon-name=dialog-warning");
    return argv;
  }
  if (tool == TDialogTool::Kdialog)
    return {"kdialog", "--title", kDialogTitle, serious ? "--warningyesno" : "--yesno", text};
  return {};
}

std::vector<std::string> NotifyCommand(TDialogTool tool, const std::string& text, bool serious) {
  if (tool == TDialogTool::Zenity)
    return {"zenity", serious ? "--error" : "--info", "--no-markup", "--title=" + std::string(kDialogTitle),
            "--text=" + text};
  if (tool == TDialogTool::Kdialog) return {"kdialog", "--title", kDialogTitle, serious ? "--error" : "--msgbox", text};
  return {};
}

void SetRequesterStartFolder(const std::string& folder) {
  // A dialog is not told what a relative folder is relative to.
  std::error_code ec;
  std::string absolute = folder.empty() ? folder : std::filesystem::absolute(folder, ec).string();
  State().startFolder = ec ? folder : absolute;
}

std::string RequesterStartPath(const std::string& initialPath) {
  return initialPath.empty() ? State().startFolder : initialPath;
}

std::string RequestFile(const std::string& title, const std::string& filter, bool save,
                        const std::string& initialPath) {
  auto& s = State();
  if (s.scripted) return PopAnswer(s.files);
#ifdef _WIN32
  if (!HeadlessRun())
    return platform_internal::WindowsFileRequester(title, filter, save, RequesterStartPath(initialPath));
#endif
  TDialogTool tool = NativeDialogTool();
  int status;
  std::string out;
  if (tool != TDialogTool::None && RunTool(FileRequesterCommand(tool, title, filter, save, initialPath), status, out))
    return status == 0 ? out : "";
  if (s.fallback.file) return s.fallback.file(title, filter, save, initialPath);
  return "";
}

std::string RequestDir(const std::string& title, const std::string& initialPath) {
  auto& s = State();
  if (s.scripted) return PopAnswer(s.dirs);
#ifdef _WIN32
  if (!HeadlessRun()) return platform_internal::WindowsFolderRequester(title, RequesterStartPath(initialPath));
#endif
  TDialogTool tool = NativeDialogTool();
  int status;
  std::string out;
  if (tool != TDialogTool::None && RunTool(DirRequesterCommand(tool, title, initialPath), status, out))
    return status == 0 ? out : "";
  if (s.fallback.dir) return s.fallback.dir(title, initialPath);
  return "";
}

bool Confirm(const std::string& text, bool serious) {
  auto& s = State();
  if (s.scripted) {
    // With no answer queued the reply is no, so a script must queue a yes for each question it
    // wants to pass.
    if (s.confirms.empty()) return false;
    bool a = s.confirms.front();
    s.confirms.pop_front();
    return a;
  }
#ifdef _WIN32
  if (!HeadlessRun()) return platform_internal::WindowsConfirm(text, serious);
#endif
  TDialogTool tool = NativeDialogTool();
  int status;
  std::string out;
  // Both tools exit with 0 for yes, so the printed output is ignored.
  if (tool != TDialogTool::None && RunTool(ConfirmCommand(tool, text, serious), status, out)) return status == 0;
  if (s.fallback.confirm) return s.fallback.confirm(text, serious);
  return false;
}

void Notify(const std::string& text, bool serious) {
  auto& s = State();
  if (!s.scripted) {
#ifdef _WIN32
    if (!HeadlessRun()) {
      platform_internal::WindowsNotify(text, serious);
      s.notifications.push_back({text, serious});
      return;
    }
#endif
    TDialogTool tool = NativeDialogTool();
    int status;
    std::string out;
    // The text is recorded only once the tool has run; if it could not start, the code below deals
    // with the notification, and it is not recorded twice.
    if (tool != TDialogTool::None && RunTool(NotifyCommand(tool, text, serious), status, out)) {
      s.notifications.push_back({text, serious});
      return;
    }
  }
  if (s.scripted || !s.fallback.notify) {
    s.notifications.push_back({text, serious});
    // A scripted run prints only when echo is on. Outside one, this point means that neither a
    // tool nor a fallback could show the text, so standard error is the last resort.
    if (!s.scripted || s.echo) std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  s.fallback.notify(text, serious);
}
