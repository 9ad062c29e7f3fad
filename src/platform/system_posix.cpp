// Processes on POSIX systems: spawned from argument vectors, never through a
// shell.
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/system.h"

extern char** environ;

namespace {
// Holds borrowed pointers only, so argv must stay alive and unmodified until the spawn call has
// returned.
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
  // Without WNOHANG this would block on the first child still running. Nonzero covers both a child
  // just reaped and an error, and neither id may be waited for again.
  std::erase_if(pids, [&](pid_t pid) { return waitpid(pid, &status, WNOHANG) != 0; });
}
}  // namespace

int RunProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  auto args = ArgvPointers(argv);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // Repeats only when a signal cut the wait short; status is valid only after waitpid succeeds.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    // Exit status 127 is ambiguous: it may be the program's own result or a failed start. A lookup
    // decides, so a program that exists keeps its 127. Death by a signal gives -1 below.
    return code == 127 && FindProgram(argv[0]).empty() ? -1 : code;
  }
  return -1;
}

int RunProcessOutput(const std::vector<std::string>& argv, std::string& output) {
  output.clear();
  if (argv.empty()) return -1;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  // Only the child's copy of the write end (dup2 clears the flag) may stay
  // open in programs started later.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  auto args = ArgvPointers(argv);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buffer[4096];
  for (;;) {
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

namespace {
// A program in a session of its own, so that the terminal's signals spare
// it; the pid, or -1 when it could not be started.
pid_t SpawnInOwnSession(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  auto args = ArgvPointers(argv);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  ReapDetached();
  return rc == 0 ? pid : -1;
}
}  // namespace

bool StartProcess(const std::vector<std::string>& argv) {
  const pid_t pid = SpawnInOwnSession(argv);
  if (pid > 0) Detached().push_back(pid);
  return pid > 0;
}

TStartedProcess StartProcessWatched(const std::vector<std::string>& argv, int watchMs) {
  TStartedProcess result;
  const pid_t pid = SpawnInOwnSession(argv);
  if (pid <= 0) return result;
  result.started = true;
  for (int waited = 0; waited <= watchMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.ended = true;
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return result;
    }
    usleep(10000);
  }
  Detached().push_back(pid);
  return result;
}

bool OpenWithSystem(const std::string& path) {
  // Passing the path as an argument of its own keeps blanks and quotes in it from being
  // interpreted.
  if (FileType(path) != TFileType::File) return false;
  return StartProcess({"/bin/sh", path});
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  // A name with a slash is a path already, so PATH is not searched.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  std::string path = GetEnv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry means the current folder: for "/bin::/opt" the second candidate is "./" plus
    // the name. The first match wins.
    std::string candidate = (end > start ? path.substr(start, end - start) : std::string(1, '.')) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0 && FileType(candidate) == TFileType::File) return candidate;
    start = end + 1;
  }
  return "";
}

#endif
