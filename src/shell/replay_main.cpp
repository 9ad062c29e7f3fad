// krantel-replay SCRIPT [--shots DIR] [--frames N] [-- ARGS...]
// Runs the editor headless with its input taken from SCRIPT, then prints what
// it logged and the notifications it showed.
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/requesters.h"
#include "platform/script.h"
#include "shell/program.h"

namespace {
int Usage() {
  // Goes to stderr, which keeps stdout for the replay report. The result 2 can be returned
  // straight from main; the help option drops it and returns 0.
  std::fprintf(stderr, "usage: krantel-replay SCRIPT [--shots DIR] [--frames N] [-- ARGS...]\n");
  return 2;
}

bool ParseCount(const char* text, int& out) {
  std::string s = text;
  // At most nine digits, so std::stoi cannot go out of range. Zero passes this test but is refused
  // by the result below.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(s);
  return out > 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  TScriptOptions options;
  // The program sees itself as "krantel" with the arguments after "--".
  std::vector<std::string> programArgs{"krantel"};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      // Everything after the separator goes to the editor unread, even words that look like
      // options here.
      for (++i; i < argc; ++i) programArgs.emplace_back(argv[i]);
      break;
    }
    // An option without its value fails this test and ends in the usage text, as does a second
    // script path.
    if (a == "--shots" && i + 1 < argc) {
      options.shotDir = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      if (!ParseCount(argv[++i], options.maxFrames)) return Usage();
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (scriptPath.empty() && !a.empty() && a[0] != '-') {
      scriptPath = a;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();

  TScript script;
  std::string error;
  if (!LoadScriptFile(scriptPath, script, error)) {
    std::fprintf(stderr, "krantel-replay: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }

  // Switched on before the editor runs, so its start-up messages are captured too.
  SetLogCapture(true);
  int exitCode = 0;
  std::vector<char*> args;
  // These pointers lead into the strings of programArgs, which must stay unchanged until the run
  // is over. The closing null follows the argv convention and is not counted in argc.
  for (auto& a : programArgs) args.push_back(a.data());
  args.push_back(nullptr);
  TScriptResult result = RunScripted(
      script, [&] { exitCode = KrantelMain(static_cast<int>(programArgs.size()), args.data()); }, options);

  std::printf("--- log ---\n%s", LoggedText().c_str());
  // Ends an unfinished last line so that the next heading starts on its own.
  if (!LoggedText().empty() && LoggedText().back() != '\n') std::printf("\n");
  std::printf("--- notifications ---\n");
  for (const auto& n : RecordedNotifications()) std::printf("%s%s\n", n.serious ? "[serious] " : "", n.text.c_str());
  std::printf("--- run ---\nframes: %d\n", result.frames);
  for (const auto& s : result.shots) std::printf("shot: %s\n", s.c_str());
  for (const auto& e : result.errors) std::fprintf(stderr, "krantel-replay: %s\n", e.c_str());
  // A timeout takes precedence over script errors and the editor's status.
  if (result.timedOut) {
    std::printf("result: timed out after %d frames\n", options.maxFrames);
    return 3;
  }
  std::printf("result: ended with status %d\n", exitCode);
  // Script errors turn even a status of 0 into 1.
  if (!result.errors.empty()) return 1;
  return exitCode;
}
