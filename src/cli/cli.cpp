/*
 * Keeps one program-wide list of console commands and the small helpers that their run functions
 * share. Registrar objects append to the list while static objects are being built, and lookups
 * and usage messages read it afterwards. A command takes its options out of a copy of its
 * arguments first and then counts what is left, so options may stand anywhere among the other
 * words.
 */
#include "cli/cli.h"

#include <cstdio>

#include "base/settings.h"
#include "gamedata/game_files.h"
#include "platform/files.h"

namespace {
// Filled by the registrars of the command files before main runs.
std::vector<TCliCommand>& CliCommandList() {
  // Built on first use, so a registrar in another file can append to it whatever order the files'
  // static objects are initialised in.
  static std::vector<TCliCommand> commands;
  return commands;
}
}  // namespace

const std::vector<TCliCommand>& CliCommands() { return CliCommandList(); }

std::string CliUsageLine(const TCliCommand& c) {
  std::string s = "krantel-cli " + c.group;
  if (!c.name.empty()) s += " " + c.name;
  if (!c.synopsis.empty()) s += " " + c.synopsis;
  return s;
}

const TCliCommand* FindCliCommand(const std::string& group, const std::string& name) {
  for (const auto& c : CliCommands())
    if (c.group == group && c.name == name) return &c;
  return nullptr;
}

TCliRegistrar::TCliRegistrar(TCliCommand command) { CliCommandList().push_back(std::move(command)); }

int CliUsage(const TCliCommand& command) {
  std::fprintf(stderr, "usage: %s\n", CliUsageLine(command).c_str());
  return 2;
}

int CliUsage(const std::string& group, const std::string& name) {
  if (const TCliCommand* c = FindCliCommand(group, name)) return CliUsage(*c);
  std::fprintf(stderr, "usage: see 'krantel-cli --help'\n");
  return 2;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      // The name stands last, with no value after it. An absent option returns true with value
      // untouched, so false means just this case.
      if (i + 1 >= args.size()) return false;
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
  }
  return true;
}

int ParsePositiveNumber(const std::string& text, int max) {
  // Nine digits reach at most 999999999, which fits an int, so the loop below cannot overflow.
  // Leading zeros count towards the nine.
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
