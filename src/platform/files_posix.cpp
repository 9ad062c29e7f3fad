// Files and folders on POSIX systems.
#ifndef _WIN32
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/system.h"

TFileType FileType(const std::string& path) {
  struct stat st;
  // stat follows symbolic links: a link to a folder counts as Folder, and a dangling link as None,
  // as do devices and pipes.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return TFileType::None;
  if (S_ISDIR(st.st_mode)) return TFileType::Folder;
  if (S_ISREG(st.st_mode)) return TFileType::File;
  return TFileType::None;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  // A folder also gives -1, so -1 does not prove that the name is free.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened looks the same to the caller as an empty one.
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes a symbolic link itself, not the file it points to, and fails on a folder.
bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
// An existing file at the new name is replaced without warning; a move to another file system
// fails.
bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  if (name.empty()) return "";
  std::string base = folder.empty() ? std::string("./") : WithTrailingSeparator(folder);
  if (FileType(base + name) != TFileType::None) return name;
  // If both Game.dat and GAME.DAT exist and GAME.dat is asked for, the listing order decides which
  // is returned.
  for (const std::string& entry : ListFolder(base)) {
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
  }
  return "";
}

std::string ProgramsFolder() {
  std::string folder = GetEnv("programfiles");
  return folder.empty() ? "/usr/bin/" : WithTrailingSeparator(folder);
}
std::string ProgramFilter(const std::string& label) { return label + ":*"; }  // programs have no extension

namespace platform_internal {
std::string ExecutablePath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Empty when the link cannot be read, for instance where /proc is not mounted.
  return ec ? "" : exe.string();
}

std::string TempBase() {
  const char* base = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return base && *base ? base : "/tmp";
}

std::string CreateUniqueFolder(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return ::mkdtemp(buf.data()) ? std::string(buf.data()) : "";
}

std::string CreateUniqueFile(const std::string& prefix) {
  std::string pattern = prefix + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkstemp creates the file as it picks the name, so closing the descriptor leaves an empty file
  // holding that name.
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return "";
  ::close(fd);
  return buf.data();
}

// mkstemp makes the file private; a saved game file should look like any other.
void GiveUsualPermissions(const std::string& path) {
  // The mask can only be read by setting it, so the second call puts it back; with mask 022 the
  // file gets 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(path.c_str(), 0666 & ~mask);
}
}  // namespace platform_internal
#endif
