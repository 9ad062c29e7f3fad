// log.txt in the working folder, opened on the first write.
#pragma once

#include <string>

void LogLine(const std::string& text);
void LogText(const std::string& text);  // no line end; the next LogLine completes it
void LogBlankLine();                    // makes the log end with an empty line
// Whether lines go anywhere (a file or the capture): a reader that may log
// a line per record builds none when nobody reads them.
bool LogWanted();
void SetCrashNote(const std::string& text);
void ClearCrashNote();
// Writes the crash note (if any) and the closing line; called at program end.
void CloseLog();

// The window title used in the header.
void SetLogTitle(const std::string& title);
// Tests and scripted runs: where the log goes (an empty path: nowhere, not
// even a write per line to /dev/null), and (with capture on) everything
// logged since the last reset, without the header.
void SetLogPath(const std::string& path);
void SetLogCapture(bool on);
const std::string& LoggedText();
void ResetLog();
