// Native requesters and notifications. On Windows the system's own (file
// dialogs, a folder picker, message boxes); on Linux zenity or kdialog when
// present, otherwise a requester drawn with the program's own font. In
// scripted runs (and tests) answers come from a queue and notifications are
// recorded instead of shown; headless runs never open a native window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// filter: groups "label:ext,ext" separated by ';' ("*" for all files).
std::string RequestFile(const std::string& title, const std::string& filter, bool save, const std::string& initialPath);
std::string RequestDir(const std::string& title, const std::string& initialPath);
bool Confirm(const std::string& text, bool serious = false);  // native yes/no
// Where a requester asked with no initial path opens: the game folder once
// one is known. Windows' own dialogs would open in the program's folder (or
// wherever the last one was); zenity and kdialog keep the working folder.
void SetRequesterStartFolder(const std::string& folder);
// The initial path itself, or the start folder when it is empty.
std::string RequesterStartPath(const std::string& initialPath);
void Notify(const std::string& text, bool serious = false);

// --- scripted answers ----------------------------------------------------------
void SetScriptedRequesters(bool on);
bool ScriptedRequesters();
// std::nullopt in the queue means "cancel".
void QueueFileAnswer(std::optional<std::string> path);
void QueueDirAnswer(std::optional<std::string> path);
void QueueConfirmAnswer(bool yes);
void ClearScriptedAnswers();
struct TNotification {
  std::string text;
  bool serious;
};
const std::vector<TNotification>& RecordedNotifications();
// Batch runs: recorded notifications are also written to standard error.
void SetNotificationEcho(bool on);
void ClearRecordedNotifications();

// The drawn fallback, supplied by the screen layer (it owns the font).
struct TFallbackRequesters {
  std::function<std::string(const std::string& title, const std::string& filter, bool save, const std::string& path)>
      file;
  std::function<std::string(const std::string& title, const std::string& path)> dir;
  std::function<bool(const std::string& text, bool serious)> confirm;
  std::function<void(const std::string& text, bool serious)> notify;
};
void SetFallbackRequesters(TFallbackRequesters fallback);

// --- the Windows file dialogs' filter (exposed for tests) ------------------------
// "label:ext,ext;label:*" as the dialogs take it: label, NUL, patterns
// joined by ';', NUL for each group ("*" is "*.*"), and a closing NUL.
std::string WindowsFilterSpec(const std::string& filter);
// The extension a save dialog adds to a name typed without one: the first
// group's first; "" when that group is all files.
std::string WindowsDefaultExtension(const std::string& filter);

// --- native dialog programs (exposed for tests) -----------------------------------
enum class TDialogTool { None, Zenity, Kdialog };
// The tool used when a display is there: kdialog on KDE when installed, else
// zenity, else kdialog; None without a display or either program.
TDialogTool NativeDialogTool();
// Argument vectors for the tool (spawned directly, never through a shell).
std::vector<std::string> FileRequesterCommand(TDialogTool tool, const std::string& title, const std::string& filter,
                                              bool save, const std::string& initialPath);
std::vector<std::string> DirRequesterCommand(TDialogTool tool, const std::string& title,
                                             const std::string& initialPath);
std::vector<std::string> ConfirmCommand(TDialogTool tool, const std::string& text, bool serious);
std::vector<std::string> NotifyCommand(TDialogTool tool, const std::string& text, bool serious);
