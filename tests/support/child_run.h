// Running part of a test in a forked child: as a user who is not root (root
// ignores file permissions, so those cases mean nothing as root), or with a
// file-size limit that stands for a full disk for any user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TChildOptions {
  bool unprivileged = false;       // a child of root first becomes "nobody"
  int64_t fileSizeLimit = -1;      // RLIMIT_FSIZE: no file can grow past it
  int64_t addressSpaceLimit = -1;  // RLIMIT_AS: allocations beyond it fail
};

struct TChildResult {
  std::string skipReason;  // not empty when the child could not be run as asked
  std::string report;      // what the body returned
  int status = -1;         // the child's exit status
};

// Runs body in a child process and hands back the text it returns. The body
// must not use gtest's assertions (the parent checks the report and the
// files); it ends with _exit, so nothing of the parent's is torn down.
TChildResult RunInChild(const TChildOptions& options, const std::function<std::string()>& body);

// A folder for what a child works on, removed at the end. HandOver gives
// everything in it to the user the unprivileged child runs as, so the files
// the parent made are the child's own.
class TChildFolder {
 public:
  TChildFolder();
  ~TChildFolder();
  TChildFolder(const TChildFolder&) = delete;
  TChildFolder& operator=(const TChildFolder&) = delete;

  const std::string& Path() const { return fPath; }  // ends with a separator
  void HandOver() const;

 private:
  std::string fPath;
};
