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
// Runs a command line through /bin/sh (cmd.exe on Windows; test fixtures only).
TCommandResult RunCommand(const std::string& commandLine);
struct TCommandOutputs {
  int status = -1;
  std::string out, err;  // stdout and stderr apart
};
// Runs a command line through /bin/sh, keeping its two outputs apart.
TCommandOutputs RunCommandOutputs(const std::string& commandLine);
// Runs a Python snippet with Debian's interpreter (which has Pillow and mido).
TCommandResult RunPython(const std::string& script);
// Quotes a word for /bin/sh (for cmd.exe on Windows).
std::string ShellQuote(const std::string& word);

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteTextFile(const std::string& path, const std::string& text);
// Sets (or, with unset, removes) an environment variable for its lifetime,
// then puts back what was there.
class TEnvOverride {
 public:
  TEnvOverride(const std::string& name, const std::string& value, bool unset = false);
  TEnvOverride(const TEnvOverride&) = delete;
  TEnvOverride& operator=(const TEnvOverride&) = delete;
  ~TEnvOverride();

 private:
  std::string name_, old_;
  bool hadOld_;
};
// The frequency of a pure tone in an 8- or 16-bit mono sample, from its
// rising zero crossings placed between frames by linear interpolation (to
// far better than 0.1 % over a second); 0 without two crossings.
struct TAudioSample;
double ToneFrequency(const TAudioSample& sample);

std::string SharedDir();  // ../shared next to the source tree
std::string SourceDir();

#ifdef _WIN32
// The Windows test program also stands in for a program that the process
// tests start: with kEchoVariable set, it writes its working folder and then
// each of its arguments on a line, to the file the variable names or, for
// "-", to standard output, and ends with kEchoStatus.
constexpr const char* kEchoVariable = "KRANTEL_TEST_ECHO";
constexpr int kEchoStatus = 3;
std::string EchoProgram();  // the test program's own path
// Sets kEchoVariable while it lives: only then does the program echo.
class TEchoOn {
 public:
  explicit TEchoOn(const std::string& target);
  TEchoOn(const TEchoOn&) = delete;
  TEchoOn& operator=(const TEchoOn&) = delete;
  ~TEchoOn();
};
#endif
