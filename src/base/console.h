// The lines readers and models print for the user to read (the GIF and VOC
// readers' warnings, the memory estimate), in the wording their documents
// give. They go to standard output unless the program points them
// elsewhere: the batch CLI keeps its standard output for results and sends
// them to standard error; tests collect them.
#pragma once

#include <cstdio>
#include <string>

// Writes text as given (its line end included) and flushes.
void ConsoleNote(const std::string& text);
// A note of the program's working (the memory estimate's sum): written like
// the others unless details are off; captured either way.
void ConsoleDetail(const std::string& text);
void SetConsoleDetails(bool on);
// Where notes go; null writes them nowhere (they are still captured).
void SetConsoleNoteStream(std::FILE* stream);
// A reader's error line, written as given to standard error unless the
// program points it elsewhere (null: nowhere); never captured.
void ConsoleError(const std::string& text);
void SetConsoleErrorStream(std::FILE* stream);
// With capture on, every note since the last reset is kept.
void SetConsoleNoteCapture(bool on);
const std::string& CapturedConsoleNotes();
void ResetConsoleNotes();
