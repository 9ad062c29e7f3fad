#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/settings.h"
#include "cli/cli.h"
#include "cli/cli_docs.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "shell/startup.h"

namespace {
// One line per command (of one group, or of all when group is empty).
void PrintCommandList(FILE* out, const std::string& group) {
  for (const auto& c : CliCommands()) {
    if (!group.empty() && c.group != group) continue;
    const std::string usage = CliUsageLine(c);
    // A long synopsis gets its summary on a line of its own.
    if (usage.size() > 52)
      std::fprintf(out, "  %s\n  %-52s %s\n", usage.c_str(), "", c.summary.c_str());
    else
      std::fprintf(out, "  %-52s %s\n", usage.c_str(), c.summary.c_str());
  }
}

// To stdout when asked for, to stderr after a usage error.
void PrintHelp(FILE* out) {
  std::fprintf(out, "krantel-cli: %s\n\nusage:\n", kCliDescription);
  PrintCommandList(out, "");
  std::fprintf(out,
               "\n'krantel-cli COMMAND --help' explains one command; '--log FILE' before the command\n"
               "writes the log of the readers and writers to FILE.\n"
               "Exit status: 0 success, 1 failure, 2 usage error.\n");
}

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

bool GroupExists(const std::string& group) {
  for (const auto& c : CliCommands())
    if (c.group == group) return true;
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  // Nothing here may ask a question or show a window.
  SetScriptedRequesters(true);
  SetNotificationEcho(true);
  // Standard output holds results; the readers' warnings and the memory
  // estimate's line are notes for stderr.
  SetConsoleNoteStream(stderr);
  StartModules();

  std::vector<std::string> args(argv + 1, argv + argc);
  // Batch runs keep the working folder clean: the log is written only on request.
  std::string logPath = "/dev/null";
  if (!TakeOption(args, "--log", logPath)) {
    std::fprintf(stderr, "usage: krantel-cli [--log FILE] COMMAND ...\n");
    return 2;
  }
  SetLogPath(logPath);
  // The estimate's sums are log detail: shown only when a log is asked for.
  SetConsoleDetails(logPath != "/dev/null");
  if (args.empty()) {
    PrintHelp(stderr);
    return 2;
  }
  // Not in --help: the build makes the manual page and the completion with them.
  if (args.size() == 1 && args[0] == "--manpage") {
    std::fputs(CliManPage().c_str(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--bash-completion") {
    std::fputs(CliBashCompletion().c_str(), stdout);
    return 0;
  }
  if (IsHelpWord(args[0]) || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  std::string group = args[0];
  const TCliCommand* command = nullptr;
  size_t used = 1;
  if (args.size() >= 2) command = FindCliCommand(group, args[1]), used = 2;
  if (!command) command = FindCliCommand(group, ""), used = 1;
  if (!command && GroupExists(group) && args.size() >= 2 && IsHelpWord(args[1])) {
    std::printf("krantel-cli %s: commands\n", group.c_str());
    PrintCommandList(stdout, group);
    std::printf("\n'krantel-cli %s COMMAND --help' explains one command.\n", group.c_str());
    return 0;
  }
  if (!command) {
    if (GroupExists(group)) {
      std::fprintf(stderr, "krantel-cli %s: unknown command%s\n", group.c_str(),
                   args.size() >= 2 ? (" '" + args[1] + "'").c_str() : "");
      for (const auto& c : CliCommands())
        if (c.group == group) std::fprintf(stderr, "  %s\n", CliUsageLine(c).c_str());
    } else {
      std::fprintf(stderr, "krantel-cli: unknown command '%s'; see 'krantel-cli --help'\n", group.c_str());
    }
    return 2;
  }
  std::vector<std::string> rest(args.begin() + static_cast<long>(used), args.end());
  // Help wherever it is asked for, so "midi2imf IN --help" never writes a file named "--help".
  if (std::any_of(rest.begin(), rest.end(), IsHelpWord)) {
    std::printf("usage: %s\n\n%s\n", CliUsageLine(*command).c_str(),
                command->help.empty() ? command->summary.c_str() : command->help.c_str());
    return 0;
  }
  // A FIFO or a device named anywhere on the line would block a reader.
  for (const std::string& arg : rest) {
    if (!IsSpecialFile(arg)) continue;
    std::fprintf(stderr, "krantel-cli %s%s%s: %s\n", group.c_str(), command->name.empty() ? "" : " ",
                 command->name.c_str(), NotRegularFileMessage(arg).c_str());
    return 1;
  }
  return command->run(rest);
}
