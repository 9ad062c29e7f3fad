// Shared helpers for the test suite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh private folder per call, removed at the end of the test run.
std::string MakeTempDir();

struct TCommandResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};
// Runs a command line through /bin/sh (test fixtures only).
TCommandResult RunCommand(const std::string& commandLine);
struct TCommandOutputs {
  int status = -1;
  std::string out, err;  // stdout and stderr apart
};
// Runs a command line through /bin/sh, keeping its two outputs apart.
TCommandOutputs RunCommandOutputs(const std::string& commandLine);
// Runs a Python snippet with Debian's interpreter (which has Pillow and mido).
TCommandResult RunPython(const std::string& script);
// Quotes a word for /bin/sh.
std::string ShellQuote(const std::string& word);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteTextFile(const std::string& path, const std::string& text);
std::string SharedDir();  // ../shared next to the source tree
std::string SourceDir();
