#include "platform/system.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

namespace {
std::mt19937& Rng() {
  static std::mt19937 rng(0x4B52414Eu);
  return rng;
}

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}
}  // namespace

std::string ShellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";  // close, an escaped quote, reopen
    else
      out += c;
  }
  return out + "'";
}

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

bool SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
  // Sets both the C library's copy and the process's, which SDL reads.
  return _putenv_s(name.c_str(), value.c_str()) == 0;
#else
  return setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

bool UnsetEnv(const std::string& name) {
#ifdef _WIN32
  return _putenv_s(name.c_str(), "") == 0;  // an empty value removes it
#else
  return unsetenv(name.c_str()) == 0;
#endif
}

uint64_t Millisecs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

namespace {
int& HeadlessFlag() {
  static int flag = -1;  // -1: not decided yet
  return flag;
}
}  // namespace

bool HeadlessRun() {
  int& flag = HeadlessFlag();
  if (flag < 0) {
    std::string driver = GetEnv("SDL_VIDEODRIVER");
    flag = driver == "dummy" || driver == "offscreen";
  }
  return flag != 0;
}

void SetHeadlessRun(bool on) { HeadlessFlag() = on ? 1 : 0; }

void Delay(int ms) {
  if (HeadlessRun()) return;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string CurrentDate() {
  std::tm tm = LocalNow();
  char buf[32];
  std::strftime(buf, sizeof buf, "%d %b %Y", &tm);
  return buf;
}

std::string CurrentTime() {
  std::tm tm = LocalNow();
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

void SeedRnd(uint32_t seed) { Rng().seed(seed); }

int Rand(int low, int high) {
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<int>(low, high)(Rng());
}

std::string WindowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    // Backslashes are literal except in front of a quote, where each one
    // needs a partner; so do those before the closing quote.
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}
