#include "platform/system.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_support.h"

namespace {

// POSIX programs stand in here; the Windows tests start the test program itself.
#ifndef _WIN32
TEST(Processes, RunByArgumentVectorNeverThroughAShell) {
  std::string dir = MakeTempDir();
  std::string out;
  // Shell syntax in an argument stays a plain word.
  EXPECT_EQ(RunProcessOutput({"printf", "%s|", "a;b", "$(touch " + dir + "x)"}, out), 0);
  EXPECT_EQ(out, "a;b|$(touch " + dir + "x)|");
  EXPECT_EQ(FileType(dir + "x"), TFileType::None);
  EXPECT_EQ(RunProcess({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(RunProcess({"no-such-program-krantel"}), -1);
  EXPECT_EQ(RunProcessOutput({"no-such-program-krantel"}, out), -1);
  EXPECT_EQ(RunProcess({}), -1);
  EXPECT_FALSE(FindProgram("sh").empty());
  EXPECT_EQ(FindProgram("no-such-program-krantel"), "");
}

TEST(Processes, OpenWithSystemRunsTheScriptDetached) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "job.sh", "echo ran > \"$(dirname \"$0\")/done.txt\"\n");
  ASSERT_TRUE(OpenWithSystem(dir + "job.sh"));
  std::string out;
  // Wait for the detached job through a child that polls for its result.
  RunProcess({"sh", "-c", "for i in $(seq 100); do [ -s \"$1\" ] && exit 0; sleep 0.05; done; exit 1", "sh",
              dir + "done.txt"});
  EXPECT_EQ(ReadFile(dir + "done.txt"), (std::vector<uint8_t>{'r', 'a', 'n', '\n'}));
  EXPECT_FALSE(OpenWithSystem(dir + "missing.sh"));
}
#endif

// What a Windows program's C runtime splits the line into must be the
// vector again: quotes around blanks, backslashes doubled only before a quote.
TEST(Processes, WindowsCommandLineQuotesForTheRuntimesParser) {
  struct TCase {
    std::vector<std::string> argv;
    const char* line;
  } cases[] = {
      {{"renvox.exe", "C:\\songs\\a.imf", "280"}, "renvox.exe C:\\songs\\a.imf 280"},
      {{"C:\\Program Files\\x.exe", "my song.imf"}, "\"C:\\Program Files\\x.exe\" \"my song.imf\""},
      {{"p", ""}, "p \"\""},
      {{"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
      {{"p", "C:\\a b\\"}, "p \"C:\\a b\\\\\""},  // the closing quote keeps its meaning
      {{"p", "a\\\\\"b"}, "p \"a\\\\\\\\\\\"b\""},
      {{"p", "tab\there"}, "p \"tab\there\""},
      {{"p", "%PATH%&|<>^"}, "p %PATH%&|<>^"},  // no shell reads this line
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine(c.argv), c.line) << c.line;
}

TEST(System, DateTimeAndRandom) {
  EXPECT_EQ(CurrentTime().size(), 8u);
  EXPECT_EQ(CurrentTime()[2], ':');
  EXPECT_GE(CurrentDate().size(), 10u);
  SeedRnd(7);
  int a = Rand(1, 6), b = Rand(1, 6);
  SeedRnd(7);
  EXPECT_EQ(Rand(1, 6), a);
  EXPECT_EQ(Rand(1, 6), b);
  for (int i = 0; i < 100; ++i) {
    int v = Rand(5, 3);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
  }
}

}  // namespace
