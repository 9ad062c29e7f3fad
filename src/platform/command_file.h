// Command files: what the program writes to start another program that it
// does not wait for (the game for a playtest, an external IMF player), and
// then hands to OpenWithSystem. Batch files on Windows, /bin/sh scripts
// elsewhere.
#pragma once

#include <optional>
#include <string>

// True where command files are batch files run by cmd.exe (Windows), which
// also starts a DOS program by itself; false for /bin/sh scripts.
bool CommandFilesAreBatchFiles();
// "play_imf" -> "play_imf.bat" on Windows, "play_imf.sh" elsewhere.
std::string CommandFileName(const std::string& stem);
// A path or argument on a command line of the file, quoted so that nothing
// in it is taken as syntax; nullopt when no quoting can carry it.
std::optional<std::string> CommandFileWord(const std::string& word);
// The line after which the file has removed itself ("del %0").
std::string CommandFileSelfDelete();
// Ends each line: CR LF in batch files, LF in shell scripts.
std::string CommandFileLineEnd();

// The quoting of a batch file, on every system (ShellQuoted in system.h is
// the shell script's). In double quotes, with each % doubled so that cmd.exe
// does not expand it (& | < > ^ ( ) are plain text inside the quotes);
// nullopt for a double quote, line break or NUL, which cannot be quoted and
// which no Windows file name holds.
std::optional<std::string> BatchQuoted(const std::string& word);
// For a batch file, the word as it stands when it holds only letters,
// digits and . _ - ~ : \ (a program name such as nukem2.exe), else BatchQuoted.
std::optional<std::string> BatchWord(const std::string& word);
