#include "base/log.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Splits at CR LF only, so a bare LF stays inside a line. Text after the last CR LF is not
// returned but fails the check below.
std::vector<std::string> Lines(const std::string& path) {
  auto bytes = ReadFile(path);
  std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = MakeTempDir() + "log.txt";
    ResetLog();
    SetLogPath(path);
    SetLogTitle("Krantel 1.0");
  }
  void TearDown() override { ResetLog(); }
  std::string path;
};

TEST_F(LogTest, HeaderLinesAndClosing) {
  LogText("  step... ");
  LogLine("done");
  LogText("partial");
  LogBlankLine();
  LogBlankLine();  // already ends with an empty line
  CloseLog();
  auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Krantel 1.0 - Log File");
  // The underline is as long as the title line: "Krantel 1.0 - Log File" has 22 characters.
  EXPECT_EQ(lines[1], std::string(22, '='));
  EXPECT_EQ(lines[2].rfind("Created: ", 0), 0u);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "  step... done");
  EXPECT_EQ(lines[5], "partial");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7].rfind("Closed: ", 0), 0u);
  // "21 Dec 2026 - 13:05:09"
  EXPECT_EQ(lines[2].size(), std::string("Created: 21 Dec 2026 - 13:05:09").size()) << lines[2];
}

TEST_F(LogTest, HeaderCountsAsTheEmptyLineABlankLineAsksFor) {
  // The header already ends with an empty line, so this adds none and the warning lands at index
  // 4.
  LogBlankLine();
  LogLine("WARNING: first");
  CloseLog();
  auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "WARNING: first");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6].rfind("Closed: ", 0), 0u);
}

TEST_F(LogTest, CrashNoteIsFramedAtTheEnd) {
  LogLine("working");
  SetCrashNote("RequestFile() caused the program to crash! ");
  CloseLog();
  auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[4], "working");
  EXPECT_EQ(lines[5], "");
  // The frame is 40 characters wide although the note has 43, so it does not follow the note's
  // length.
  EXPECT_EQ(lines[6], std::string(40, '='));
  EXPECT_EQ(lines[7], "RequestFile() caused the program to crash! ");
  EXPECT_EQ(lines[8], std::string(40, '='));
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10].rfind("Closed: ", 0), 0u);
}

TEST_F(LogTest, ClearedNoteLeavesNoTrace) {
  LogLine("x");
  SetCrashNote("note");
  ClearCrashNote();
  CloseLog();
  auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6].rfind("Closed: ", 0), 0u);
}

TEST_F(LogTest, SaysWhetherLinesGoAnywhere) {
  struct TCase {
    const char* what;
    std::string path;
    bool capture, wanted;
  };
  const TCase cases[] = {
      {"a file", path, false, true},
      {"nowhere", "", false, false},
      {"nowhere, captured", "", true, true},
      {"an uncreatable file", "/nonexistent/folder/log.txt", false, false},
  };
  for (const auto& c : cases) {
    ResetLog();
    SetLogPath(c.path);
    SetLogCapture(c.capture);
    EXPECT_EQ(LogWanted(), c.wanted) << c.what;
    LogLine("kept");
    EXPECT_EQ(LoggedText(), c.capture ? "kept\r\n" : "") << c.what;
  }
  SetLogCapture(false);
}

TEST_F(LogTest, AnUncreatableLogDoesNothing) {
  SetLogPath("/nonexistent/folder/log.txt");
  LogLine("lost");
  LogBlankLine();
  CloseLog();
  // ReadFile gives no bytes for a file that does not exist.
  EXPECT_TRUE(ReadFile("/nonexistent/folder/log.txt").empty());
}

}  // namespace
