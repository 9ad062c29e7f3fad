/*
 * Runs child programs from argument vectors, either waiting for them or leaving them detached, and
 * supplies the clock, date, delay and random numbers. Detached process ids, the random generator
 * and the headless flag live in function statics that are set up on first use. They have no lock,
 * so calls that touch them must not overlap between threads. Delay asks HeadlessRun first, so a
 * headless run passes through it at once.
 */
#include "platform/system.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace {
// The pointers refer to the strings inside argv, which must outlive the result unchanged. The
// closing null marks the end of the list for the spawn call.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> p;
  for (const auto& a : argv) p.push_back(const_cast<char*>(a.c_str()));
  p.push_back(nullptr);
  return p;
}

// Detached children are reaped whenever a process is started, so a long
// session leaves no zombies behind.
std::vector<pid_t>& Detached() {
  static std::vector<pid_t> pids;
  return pids;
}
void ReapDetached() {
  auto& pids = Detached();
  int status;
  // waitpid gives 0 while the child still runs. An id that was reaped or is unknown is dropped,
  // since the system may hand that number to another process.
  std::erase_if(pids, [&](pid_t pid) { return waitpid(pid, &status, WNOHANG) != 0; });
}

std::mt19937& Rng() {
  // The fixed seed makes a program that never calls SeedRnd draw the same sequence on every run.
  static std::mt19937 rng(0x4B52414Eu);
  return rng;
}
}  // namespace

int RunProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  auto args = ArgvPointers(argv);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait; giving up then would leave the child unreaped.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    // Some systems report a failed start only as exit status 127, but a program may also return
    // 127 itself. It counts as not started only if the program cannot be found.
    return code == 127 && FindProgram(argv[0]).empty() ? -1 : code;
  }
  return -1;
}

int RunProcessOutput(const std::vector<std::string>& argv, std::string& output) {
  output.clear();
  if (argv.empty()) return -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the pipe's write end becomes standard output, after which both original
  // descriptors are surplus and get closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  auto args = ArgvPointers(argv);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or the loop below would never see the end
  // of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buffer[4096];
  for (;;) {
    // Output is drained before the wait, because a child that fills the pipe would block while the
    // parent waited for it. An interrupted read is retried; another error ends the loop and keeps
    // what was collected.
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  int code = WEXITSTATUS(status);
  return code == 127 && FindProgram(argv[0]).empty() ? -1 : code;
}

bool StartProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  auto args = ArgvPointers(argv);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A new session detaches the child from the caller's terminal, so Ctrl-C there does not reach
  // it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  ReapDetached();
  if (rc == 0) Detached().push_back(pid);
  return rc == 0;
}

bool OpenWithSystem(const std::string& path) {
  // The script needs no execute permission, since the shell reads it. True means the shell was
  // started, not that the script succeeded.
  if (FileType(path) != TFileType::File) return false;
  return StartProcess({"/bin/sh", path});
}

// For example, it's becomes 'it'\''s', and an empty word becomes ''.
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

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  std::string path = GetEnv("PATH");
  size_t start = 0;
  // The <= lets an empty last entry count: "/bin:" yields "/bin" and then the current folder. An
  // empty PATH therefore searches the current folder too.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = (end > start ? path.substr(start, end - start) : std::string(1, '.')) + "/" + name;
    // Folders can pass the X_OK test as well, so the type is checked too.
    if (access(candidate.c_str(), X_OK) == 0 && FileType(candidate) == TFileType::File) return candidate;
    start = end + 1;
  }
  return "";
}

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

uint64_t Millisecs() {
  using namespace std::chrono;
  // Time counts from the first call, not from program start, and the steady clock ignores changes
  // to the system time.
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
    // Decided once: later changes to the variable have no effect, while SetHeadlessRun overrides
    // the answer at any time.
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
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d %b %Y", &tm);
  return buf;
}

std::string CurrentTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

void SeedRnd(uint32_t seed) { Rng().seed(seed); }

int Rand(int low, int high) {
  // The distribution requires low <= high, so reversed bounds are swapped: Rand(6, 1) draws from 1
  // to 6.
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<int>(low, high)(Rng());
}
