// The program's contract for every command: help on request, a usage error
// (status 2, text on stderr, nothing on stdout) when arguments are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

TEST(CliMain, EveryGroupListsItsCommands) {
  std::map<std::string, std::vector<std::string>> groups;
  for (const std::string& command : ListedCommands()) {
    const size_t space = command.find(' ');
    if (space != std::string::npos) groups[command.substr(0, space)].push_back(command);
  }
  ASSERT_GE(groups.size(), 8u);
  for (const auto& [group, commands] : groups) {
    SCOPED_TRACE(group);
    for (const char* ask : {" --help", " -h"}) {
      TCommandResult help = Stdout(group + ask);
      EXPECT_EQ(help.status, 0);
      for (const std::string& command : commands)
        EXPECT_NE(help.output.find("  krantel-cli " + command + " "), std::string::npos) << help.output;
      EXPECT_EQ(Stderr(group + ask).output, "");
    }
  }
}

// Warnings and notes of the readers go to stderr; stdout holds only what
// the command was asked for.
TEST(CliMain, StandardOutputHoldsOnlyResults) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunCommand(Cli("demo " + ShellQuote(dir + "game"))).status, 0);
  ASSERT_EQ(
      RunCommand(Cli("anim export-gif " + ShellQuote(dir + "game/NUKEM2.F1") + " " + ShellQuote(dir + "a.gif"))).status,
      0);
  WriteTextFile(dir + "text.mni", "no level at all");
  struct TCase {
    std::string args;
    int status;
    std::string out;  // the whole of stdout, or its first line when firstLine is set
    bool firstLine;
    std::string err;  // a line stderr holds ("" for an empty stderr)
    int errLines;     // lines on stderr (-1: any)
  };
  const TCase cases[] = {
      {"level scan " + ShellQuote(dir + "game/L1.MNI") + " --game " + ShellQuote(dir + "game"), 0,
       "This is a list of warnings and errors for the current level.", true, "", 0},
      // The estimate's sums are log detail, shown with --log only.
      {"--log " + ShellQuote(dir + "log.txt") + " level scan " + ShellQuote(dir + "game/L1.MNI") + " --game " +
           ShellQuote(dir + "game"),
       0, "This is a list of warnings and errors for the current level.", true, "Memory Usage: ", -1},
      {"anim from-gif " + ShellQuote(dir + "a.gif") + " " + ShellQuote(dir + "b.fli"), 0, "", false,
       "GIF Warning: skipping extension block (Code: 255)", 1},
      {"level info " + ShellQuote(dir + "text.mni"), 1, "", false, "text.mni is not a valid Duke Nukem II level file",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    TCommandOutputs r = RunCommandOutputs(Cli(c.args));
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.firstLine) {
      EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.out);
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(r.out.find("Memory Usage: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("GIF Warning"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("F2"), std::string::npos) << r.out;  // the editor's hint is not the CLI's
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.errLines >= 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.errLines) << r.err;
    }
  }
}
}  // namespace

namespace {
// A FIFO as any command's file would block its reader: refused at once.
TEST(CliMain, AFifoIsRefusedWithoutBlocking) {
  const std::string dir = WithTrailingSeparator(MakeTempDir());
  ASSERT_EQ(RunCommand("mkfifo " + ShellQuote(dir + "pipe")).status, 0);
  const std::string pipe = ShellQuote(dir + "pipe"), out = ShellQuote(dir + "out");
  const std::string commands[] = {
      "anim from-gif " + pipe + " " + out,
      "czone export " + pipe + " " + out + ".png",
      "czone import " + pipe + " " + out,
      "palette convert " + pipe + " " + out + " --format act",
      "image convert " + pipe + " " + out + ".bmp",
      "image convert " + out + ".bmp " + out + ".mni --palette " + pipe,
      "sprites import " + ShellQuote(dir) + " " + pipe,
      "imf info " + pipe,
      "sound convert " + pipe + " " + out + ".wav",
  };
  for (const std::string& command : commands) {
    TCommandResult r = RunCommand("timeout 20 " + Cli(command) + " 2>&1");
    EXPECT_EQ(r.status, 1) << command << ": " << r.output;
    EXPECT_NE(r.output.find("pipe is a FIFO or a device, not a file"), std::string::npos)
        << command << ": " << r.output;
  }
}
}  // namespace
