// The Windows test program's entry. The program doubles as the program that
// the process tests start (see EchoProgram in test_support.h), since Windows
// has no printf or sh to stand in.
#ifdef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "support/test_support.h"

namespace {
int EchoArguments(int argc, char** argv, const std::string& file) {
  std::string lines = CurrentDir() + "\n";
  for (int i = 1; i < argc; ++i) lines += std::string(argv[i]) + "\n";
  if (file == "-") {
    _setmode(_fileno(stdout), _O_BINARY);  // the lines as they are, without CR
    std::fwrite(lines.data(), 1, lines.size(), stdout);
  } else {
    // Whole or not at all, for a test that waits for the file.
    WriteTextFile(file + ".part", lines);
    RenameFile(file + ".part", file);
  }
  return kEchoStatus;
}
}  // namespace

int main(int argc, char** argv) {
  std::string echo = GetEnv(kEchoVariable);
  if (!echo.empty()) return EchoArguments(argc, argv, echo);
  // A test that starts this program without the echo set must not get a
  // second test run, which would start a third.
  if (!GetEnv("KRANTEL_WINDOWS_TESTS_RUNNING").empty()) return 99;
  SetEnv("KRANTEL_WINDOWS_TESTS_RUNNING", "1");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#endif
