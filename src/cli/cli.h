// krantel-cli: each command group registers itself from its own file.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TDuke2Map;

struct TCliCommand {
  std::string group;     // "level"
  std::string name;      // "info" ("" for a group that is one command, like "demo")
  std::string synopsis;  // "LEVEL"
  std::string summary;   // one line for --help
  std::string help;      // the longer text for COMMAND --help
  // args: what follows the command words. Returns the exit status
  // (0 success, 1 failure, 2 usage error).
  int (*run)(const std::vector<std::string>& args);
};

struct TCliRegistrar {
  explicit TCliRegistrar(TCliCommand command);
};

// Every registered command, in registration order.
const std::vector<TCliCommand>& CliCommands();
// "krantel-cli GROUP NAME SYNOPSIS"
std::string CliUsageLine(const TCliCommand& command);
// Null when there is no such command.
const TCliCommand* FindCliCommand(const std::string& group, const std::string& name);

// Prints "usage: krantel-cli GROUP NAME SYNOPSIS" to stderr and returns 2.
int CliUsage(const TCliCommand& command);
int CliUsage(const std::string& group, const std::string& name);
// Splits options of the form --name VALUE out of args; unknown options stay.
// Returns false when an option that needs a value lacks one.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
// A decimal number from 1 to max written with digits only; 0 for anything else.
int ParsePositiveNumber(const std::string& text, int max);

// The game folder of a command, prepared as the editor prepares it: DIR must
// be a folder; the working folder's Krantel.ini, when there is one, is read
// first (sound names, [GAME] cmp). False with "COMMAND: DIR is not a folder"
// on stderr.
bool PrepareGameFolder(const std::string& command, const std::string& dir);

// A level file for a command; null with the reason on stderr.
std::shared_ptr<TDuke2Map> LoadCliLevel(const std::string& path);
// Writes it through the safe save; false with the reason on stderr, after
// prefix ("level import-tmx: ").
bool SaveCliLevel(const TDuke2Map& level, const std::string& path, const std::string& prefix);
