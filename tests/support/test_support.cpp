/*
 * Sets up the process for the whole test run and gives the tests their folders, child commands and
 * file helpers. A global gtest environment prepares requesters, logging and modules before the
 * first test and removes the temporary tree after the last. All temporary folders hang below one
 * root, which the first MakeTempDir call creates and TearDown deletes.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/console.h"
#include "base/log.h"
#include "platform/requesters.h"
#include "shell/startup.h"

namespace {
std::string& RootTemp() {
  static std::string root;
  return root;
}

// Every test runs without a display's requesters and logs into a private folder.
class TKrantelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetScriptedRequesters(true);
    SetLogPath(MakeTempDir() + "log.txt");
    SetLogCapture(true);
    // The readers' warning notes are kept for the tests that check them
    // and printed nowhere.
    SetConsoleNoteStream(nullptr);
    SetConsoleNoteCapture(true);
    StartModules();
  }
  void TearDown() override {
    // The root stays empty if it could not be created, so the /tmp/ fallback of MakeTempDir is not
    // deleted here. The error code keeps a failed removal from throwing.
    if (!RootTemp().empty()) {
      std::error_code ec;
      std::filesystem::remove_all(RootTemp(), ec);
    }
  }
};
// The initializer registers the environment before main runs. Googletest owns the object and
// deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TKrantelEnvironment);
}  // namespace

std::string MakeTempDir() {
  if (RootTemp().empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/krantel-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "/tmp/";
    RootTemp() = buf.data();
  }
  static int counter = 0;
  std::string dir = RootTemp() + "/t" + std::to_string(++counter) + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

TCommandResult RunCommand(const std::string& commandLine) {
  TCommandResult result;
  std::string cmd = commandLine + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) result.output.append(buf.data(), n);
  // Reached only at end of output, so the child is not cut off while writing. A status of -1 means
  // that popen failed or the shell did not exit normally.
  int status = pclose(p);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TCommandOutputs RunCommandOutputs(const std::string& commandLine) {
  // With stderr in a file only one pipe needs draining, so the child cannot block on a second full
  // one. The file is read after pclose, when the command has ended.
  const std::string errPath = MakeTempDir() + "stderr.txt";
  TCommandOutputs result;
  // A group, so a redirection inside the command line stays its own.
  const std::string cmd = "{ " + commandLine + "; } 2>" + ShellQuote(errPath);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) result.out.append(buf.data(), n);
  const int status = pclose(p);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> err = ReadFile(errPath);
  result.err.assign(err.begin(), err.end());
  return result;
}

std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

TCommandResult RunPython(const std::string& script) {
  std::string path = MakeTempDir() + "script.py";
  WriteTextFile(path, script);
  return RunCommand("/usr/bin/python3 " + ShellQuote(path));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string SharedDir() { return KRANTEL_SHARED_DIR; }
std::string SourceDir() { return KRANTEL_SOURCE_DIR; }
