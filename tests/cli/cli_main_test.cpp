// The program's contract for every command: help on request, a usage error
// (status 2, text on stderr, nothing on stdout) when arguments are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace {
std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }
// What the program writes to one of its two streams (the other is dropped).
TCommandResult Stdout(const std::string& args) { return RunCommand("{ " + Cli(args) + " 2>/dev/null; }"); }
TCommandResult Stderr(const std::string& args) { return RunCommand("{ " + Cli(args) + " >/dev/null; }"); }

// "group name" or "group" for each command the overview lists.
std::vector<std::string> ListedCommands() {
  std::vector<std::string> commands;
  std::istringstream lines(Stdout("--help").output);
  const std::string lead = "  krantel-cli ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(lead, 0) != 0) continue;
    std::istringstream words(line.substr(lead.size()));
    std::string command, word;
    // Command words are lower case; the synopsis starts with an upper-case word.
    for (int i = 0; i < 2 && words >> word && !word.empty() && word[0] >= 'a' && word[0] <= 'z'; ++i)
      command += (command.empty() ? "" : " ") + word;
    commands.push_back(command);
  }
  return commands;
}

TEST(CliMain, ProgramHelpAndUsageErrors) {
  TCommandResult help = Stdout("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Exit status: 0 success, 1 failure, 2 usage error."), std::string::npos) << help.output;
  EXPECT_EQ(Stdout("help").output, help.output);

  // No command at all is a usage error: the overview goes to stderr.
  EXPECT_EQ(Stdout("").status, 2);
  EXPECT_EQ(Stdout("").output, "");
  EXPECT_EQ(Stderr("").output, help.output);

  struct TCase {
    std::string args, message;
  };
  const TCase cases[] = {
      {"nosuch", "krantel-cli: unknown command 'nosuch'"},
      {"imf nosuch x", "krantel-cli imf: unknown command 'nosuch'"},
      {"--log", "usage: krantel-cli [--log FILE] COMMAND"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stdout(c.args).output, "") << c.args;
    TCommandResult r = Stderr(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST(CliMain, EveryCommandExplainsItselfAndRefusesMissingArguments) {
  const std::vector<std::string> commands = ListedCommands();
  for (const char* mine : {"midi2imf", "imf info", "imf rate", "demo"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), mine), commands.end()) << mine;
  const std::string dir = MakeTempDir();
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string usage = "usage: krantel-cli " + command + " ";
    TCommandResult help = Stdout(command + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
    // Asked for after other words, help is still all that happens.
    TCommandResult late = RunCommand("cd " + ShellQuote(dir) + " && " + Cli(command + " x --help") + " 2>/dev/null");
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.output, help.output);

    EXPECT_EQ(Stdout(command).output, "");
    TCommandResult bare = Stderr(command);
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.output.find(usage), std::string::npos) << bare.output;
  }
  EXPECT_EQ(ListFolder(dir), std::vector<std::string>{});  // nothing was written
}
}  // namespace
