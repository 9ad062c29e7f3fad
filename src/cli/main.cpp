#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/log.h"
#include "base/settings.h"
#include "cli/cli.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "shell/startup.h"

namespace {
std::vector<TCliCommand>& Commands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

std::string Usage(const TCliCommand& c) {
  std::string s = "krantel-cli " + c.group;
  if (!c.name.empty()) s += " " + c.name;
  if (!c.synopsis.empty()) s += " " + c.synopsis;
  return s;
}

// One line per command (of one group, or of all when group is empty).
void PrintCommandList(FILE* out, const std::string& group) {
  for (const auto& c : Commands()) {
    if (!group.empty() && c.group != group) continue;
    const std::string usage = Usage(c);
    // A long synopsis gets its summary on a line of its own.
    if (usage.size() > 52)
      std::fprintf(out, "  %s\n  %-52s %s\n", usage.c_str(), "", c.summary.c_str());
    else
      std::fprintf(out, "  %-52s %s\n", usage.c_str(), c.summary.c_str());
  }
}

// To stdout when asked for, to stderr after a usage error.
void PrintHelp(FILE* out) {
  std::fprintf(out, "krantel-cli: batch conversions over the Krantel editor's formats\n\nusage:\n");
  PrintCommandList(out, "");
  std::fprintf(out,
               "\n'krantel-cli COMMAND --help' explains one command; '--log FILE' before the command\n"
               "writes the log of the readers and writers to FILE.\n"
               "Exit status: 0 success, 1 failure, 2 usage error.\n");
}

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

const TCliCommand* Find(const std::string& group, const std::string& name) {
  for (const auto& c : Commands())
    if (c.group == group && c.name == name) return &c;
  return nullptr;
}

bool GroupExists(const std::string& group) {
  for (const auto& c : Commands())
    if (c.group == group) return true;
  return false;
}
}  // namespace

TCliRegistrar::TCliRegistrar(TCliCommand command) { Commands().push_back(std::move(command)); }

int CliUsage(const TCliCommand& command) {
  std::fprintf(stderr, "usage: %s\n", Usage(command).c_str());
  return 2;
}

int CliUsage(const std::string& group, const std::string& name) {
  if (const TCliCommand* c = Find(group, name)) return CliUsage(*c);
  std::fprintf(stderr, "usage: see 'krantel-cli --help'\n");
  return 2;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) return false;
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
  }
  return true;
}

int ParsePositiveNumber(const std::string& text, int max) {
  if (text.empty() || text.size() > 9) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= max ? value : 0;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool PrepareGameFolder(const std::string& command, const std::string& dir) {
  if (FileType(dir) != TFileType::Folder) {
    std::fprintf(stderr, "%s: %s is not a folder\n", command.c_str(), dir.c_str());
    return false;
  }
  if (FileType("Krantel.ini") == TFileType::File) Settings().LoadIniFile("Krantel.ini", true);
  UseGameFolder(dir);
  return true;
}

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
  if (args.empty()) {
    PrintHelp(stderr);
    return 2;
  }
  if (IsHelpWord(args[0]) || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  std::string group = args[0];
  const TCliCommand* command = nullptr;
  size_t used = 1;
  if (args.size() >= 2) command = Find(group, args[1]), used = 2;
  if (!command) command = Find(group, ""), used = 1;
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
      for (const auto& c : Commands())
        if (c.group == group) std::fprintf(stderr, "  %s\n", Usage(c).c_str());
    } else {
      std::fprintf(stderr, "krantel-cli: unknown command '%s'; see 'krantel-cli --help'\n", group.c_str());
    }
    return 2;
  }
  std::vector<std::string> rest(args.begin() + static_cast<long>(used), args.end());
  // Help wherever it is asked for, so "midi2imf IN --help" never writes a file named "--help".
  if (std::any_of(rest.begin(), rest.end(), IsHelpWord)) {
    std::printf("usage: %s\n\n%s\n", Usage(*command).c_str(),
                command->help.empty() ? command->summary.c_str() : command->help.c_str());
    return 0;
  }
  return command->run(rest);
}
