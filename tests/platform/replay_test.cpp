#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

std::string Replay(const std::string& args) { return std::string(KRANTEL_REPLAY_PATH) + " " + args; }

TEST(ReplayProgram, RefusesBadCommandLinesAndScripts) {
  std::string dir = MakeTempDir();
  EXPECT_EQ(RunCommand(Replay("")).status, 2);
  EXPECT_EQ(RunCommand(Replay(ShellQuote(dir + "missing.txt"))).status, 2);
  WriteTextFile(dir + "bad.txt", "wait 1\njump 3\n");
  auto r = RunCommand(Replay(ShellQuote(dir + "bad.txt")));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("line 2: unknown step jump"), std::string::npos) << r.output;
  WriteTextFile(dir + "ok.txt", "wait 1\n");
  EXPECT_EQ(RunCommand(Replay(ShellQuote(dir + "ok.txt") + " --frames 0")).status, 2);
  EXPECT_EQ(RunCommand(Replay(ShellQuote(dir + "ok.txt") + " --frames")).status, 2);
}

TEST(ReplayProgram, RunsTheEditorHeadlessAndReports) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "walk.txt", "wait 2\nshot first\n");
  // The editor runs in the folder it is started in (its log and settings go there).
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + Replay("walk.txt --shots shots --frames 5000"));
  EXPECT_NE(r.output.find("--- log ---\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--- notifications ---\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("result: ended with status"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("timed out"), std::string::npos) << r.output;
}

TEST(ReplayProgram, AProgramStillRunningAfterItsFramesFails) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "Krantel.ini", "[GAME]\ndir=" + dir + "\n[DOSBOX]\npath=*none*\n");
  WriteTextFile(dir + "walk.txt", "wait 20\n");
  std::string run = "cd " + ShellQuote(dir) + " && env -u DISPLAY " + Replay("walk.txt --frames ");
  // The main menu is still waiting after 5 frames; with room to spare the
  // close requests after the script's end end it.
  auto r = RunCommand(run + "5");
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: timed out after 5 frames"), std::string::npos) << r.output;
  r = RunCommand(run + "100");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
}

}  // namespace
