#include "support/child_run.h"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TUser {
  uid_t uid;
  gid_t gid;
};

TUser Nobody() {
  if (const passwd* pw = ::getpwnam("nobody")) return {pw->pw_uid, pw->pw_gid};
  return {65534, 65534};
}

// "" when the child now runs as a user who is not root.
std::string DropRoot() {
  if (::geteuid() != 0) return "";
  TUser user = Nobody();
  if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
    return std::string("cannot change to an unprivileged user: ") + std::strerror(errno);
  if (::geteuid() == 0) return "still root after setuid";
  return "";
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

TChildResult RunInChild(const TChildOptions& options, const std::function<std::string()>& body) {
  TChildResult result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    result.skipReason = std::string("no pipe: ") + std::strerror(errno);
    return result;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = ::fork();
  if (pid < 0) {
    result.skipReason = std::string("cannot fork: ") + std::strerror(errno);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return result;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    // The first byte says whether the body ran: 'R' and its report, or 'S'
    // and why not.
    std::string failure = options.unprivileged ? DropRoot() : "";
    if (failure.empty() && options.fileSizeLimit >= 0) {
      // Past the limit a write fails with EFBIG instead of killing the process.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        failure = std::string("cannot limit the file size: ") + std::strerror(errno);
    }
    if (failure.empty() && options.addressSpaceLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit), static_cast<rlim_t>(options.addressSpaceLimit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0)
        failure = std::string("cannot limit the address space: ") + std::strerror(errno);
    }
    std::string text = "S" + failure;
    if (failure.empty()) {
      // Nothing may unwind into the parent's copy of the test runner.
      try {
        text = "R" + body();
      } catch (const std::exception& e) {
        text = std::string("Rexception: ") + e.what();
      } catch (...) {
        text = "Rexception";
      }
    }
    WriteAll(pipeFds[1], text);
    ::close(pipeFds[1]);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A child that dies is a fault of the code under test, not a reason to skip.
  if (text.empty())
    result.report = WIFSIGNALED(status) ? "the child died of signal " + std::to_string(WTERMSIG(status))
                                        : "the child ended without a report";
  else if (text[0] == 'S')
    result.skipReason = text.substr(1);
  else
    result.report = text.substr(1);
  return result;
}

TChildFolder::TChildFolder() {
  // The unprivileged child must reach it: a private $TMPDIR of root's would
  // keep it out.
  const char* base = ::geteuid() == 0 ? nullptr : std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/krantel-child-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) fPath = std::string(buf.data()) + "/";
}

TChildFolder::~TChildFolder() {
  if (fPath.empty()) return;
  // Cases take permissions away; give them back so everything can go.
  std::error_code ec;
  ::chmod(fPath.c_str(), 0700);
  for (auto it = std::filesystem::recursive_directory_iterator(fPath, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(fPath, ec);
}

void TChildFolder::HandOver() const {
  if (fPath.empty() || ::geteuid() != 0) return;
  TUser user = Nobody();
  std::error_code ec;
  ::lchown(fPath.c_str(), user.uid, user.gid);
  for (auto it = std::filesystem::recursive_directory_iterator(fPath, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    ::lchown(it->path().c_str(), user.uid, user.gid);
}
