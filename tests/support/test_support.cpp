#include "support/test_support.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/console.h"
#include "base/log.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/requesters.h"
#include "platform/system.h"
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
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TKrantelEnvironment);

#ifdef _WIN32
// A folder of the run's own under %TEMP%; the number tells runs apart.
std::string MakeRootTemp() {
  std::string base = WithTrailingSeparator(GetEnv("TEMP").empty() ? std::string(".") : GetEnv("TEMP"));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::error_code ec;
    std::string dir = base + "krantel-test-" + std::to_string(std::random_device{}() % 1000000000u);
    if (std::filesystem::create_directory(dir, ec)) return dir;
  }
  return "";
}
#else
std::string MakeRootTemp() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/krantel-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : "";
}
#endif
}  // namespace

std::string MakeTempDir() {
  if (RootTemp().empty()) {
    RootTemp() = MakeRootTemp();
    if (RootTemp().empty()) return WithTrailingSeparator(CurrentDir());
  }
  static int counter = 0;
  std::string dir = WithTrailingSeparator(RootTemp()) + "t" + std::to_string(++counter) + kPathSeparator;
  std::filesystem::create_directories(dir);
  return dir;
}

TCommandResult RunCommand(const std::string& commandLine) {
  TCommandResult result;
  std::string cmd = commandLine + " 2>&1";
#ifdef _WIN32
  FILE* p = _popen(cmd.c_str(), "rb");
#else
  FILE* p = popen(cmd.c_str(), "r");
#endif
  if (!p) return result;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) result.output.append(buf.data(), n);
#ifdef _WIN32
  result.status = _pclose(p);  // the exit code itself
#else
  int status = pclose(p);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return result;
}

TCommandOutputs RunCommandOutputs(const std::string& commandLine) {
  const std::string errPath = MakeTempDir() + "stderr.txt";
  TCommandOutputs result;
#ifdef _WIN32
  const std::string cmd = "(" + commandLine + ") 2>" + ShellQuote(errPath);
  FILE* p = _popen(cmd.c_str(), "rb");
#else
  // A group, so a redirection inside the command line stays its own.
  const std::string cmd = "{ " + commandLine + "; } 2>" + ShellQuote(errPath);
  FILE* p = popen(cmd.c_str(), "r");
#endif
  if (!p) return result;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) result.out.append(buf.data(), n);
#ifdef _WIN32
  result.status = _pclose(p);
#else
  const int status = pclose(p);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  const std::vector<uint8_t> err = ReadFile(errPath);
  result.err.assign(err.begin(), err.end());
  return result;
}

#ifdef _WIN32
// cmd.exe takes a double-quoted word as one; Windows names hold no quote.
std::string ShellQuote(const std::string& word) { return "\"" + word + "\""; }
#else
std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}
#endif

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

#ifdef _WIN32
std::string EchoProgram() { return platform_internal::ExecutablePath(); }
TEchoOn::TEchoOn(const std::string& target) { SetEnv(kEchoVariable, target); }
TEchoOn::~TEchoOn() { UnsetEnv(kEchoVariable); }
#endif

double ToneFrequency(const TAudioSample& s) {
  auto value = [&](int i) -> double {
    if (s.format == SF_MONO8) return s.samples[static_cast<size_t>(i)] - 128.0;
    return static_cast<int16_t>(s.samples[2 * static_cast<size_t>(i)] |
                                (s.samples[2 * static_cast<size_t>(i) + 1] << 8));
  };
  if (s.format != SF_MONO8 && s.format != SF_MONO16LE) return 0;
  const int frames = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(std::max(s.length, 0)), s.samples.size() / static_cast<size_t>(BytesPerFrame(s.format))));
  double first = -1, last = -1;
  int crossings = 0;
  for (int i = 1; i < frames; ++i) {
    const double a = value(i - 1), b = value(i);
    if (a < 0 && b >= 0) {
      const double at = (i - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * s.hertz / (last - first) : 0;
}

std::string SharedDir() { return KRANTEL_SHARED_DIR; }
std::string SourceDir() { return KRANTEL_SOURCE_DIR; }

TEnvOverride::TEnvOverride(const std::string& name, const std::string& value, bool unset) : name_(name) {
  const char* old = std::getenv(name.c_str());
  hadOld_ = old != nullptr;
  if (old) old_ = old;
  if (unset)
    UnsetEnv(name);
  else
    SetEnv(name, value);
}

TEnvOverride::~TEnvOverride() {
  if (hadOld_)
    SetEnv(name_, old_);
  else
    UnsetEnv(name_);
}
