/*
 * Builds the pieces of a command file for the current system. The platform branch picks the file
 * name, word quoting, self-delete line and line ending together, so they must come from the same
 * branch. The batch quoting sits outside it and compiles everywhere.
 */
#include "platform/command_file.h"

#include <cctype>

#include "platform/system.h"

std::optional<std::string> BatchQuoted(const std::string& word) {
  std::string out = "\"";
  // For example, 50% becomes "50%%", and an empty word becomes a pair of quotes.
  for (char c : word) {
    if (c == '"' || c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::optional<std::string> BatchWord(const std::string& word) {
  // An empty word counts as not plain, since unquoted it would vanish from the command line.
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '~' ||
                      c == ':' || c == '\\');
  return plain ? std::optional<std::string>(word) : BatchQuoted(word);
}

#ifdef _WIN32
bool CommandFilesAreBatchFiles() { return true; }
std::string CommandFileName(const std::string& stem) { return stem + ".bat"; }
std::optional<std::string> CommandFileWord(const std::string& word) { return BatchQuoted(word); }
std::string CommandFileSelfDelete() { return "del %0"; }
std::string CommandFileLineEnd() { return "\r\n"; }
#else
bool CommandFilesAreBatchFiles() { return false; }
std::string CommandFileName(const std::string& stem) { return stem + ".sh"; }
std::optional<std::string> CommandFileWord(const std::string& word) {
  // A program argument ends at its first NUL, so such a word could not arrive whole.
  if (word.find('\0') != std::string::npos) return std::nullopt;
  return ShellQuoted(word);
}
// The -- keeps a script name starting with a dash from being read as options.
std::string CommandFileSelfDelete() { return "rm -f -- \"$0\""; }
std::string CommandFileLineEnd() { return "\n"; }
#endif
