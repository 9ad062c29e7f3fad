// Files and folders on POSIX systems.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool IsSpecialFile(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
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

namespace {

std::string SystemError(int code) { return std::strerror(code != 0 ? code : EIO); }
std::string WithReason(const std::string& text, int code) { return text + " (" + SystemError(code) + ")"; }

std::string FolderOf(const std::string& path) {
  std::string dir = ExtractDir(path);
  return dir.empty() ? std::string(".") : dir;
}

// The file a chain of symbolic links ends at (it need not exist yet); ""
// for a loop or a link that cannot be read.
std::string FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(PATH_MAX);
    ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return "";
    std::string to(buf.data(), static_cast<size_t>(n));
    p = to[0] == kPathSeparator ? to : WithTrailingSeparator(FolderOf(p)) + to;
  }
  return "";
}

// A new, empty file of a unique name beside the target; -1 on failure.
int MakeSibling(const std::string& target, const char* kind, std::string& made) {
  std::string pattern = WithTrailingSeparator(FolderOf(target)) + "." + StripDir(target) + kind + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd >= 0) made = buf.data();
  return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t size, int& error) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Puts bytes into an existing file from its start and cuts it to their
// length, keeping the file itself (its links, owner and permissions).
bool OverwriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes, int& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size(), error);
  if (ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    error = errno;
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  ::close(fd);
  return ok;
}

void SyncFolder(const std::string& folder) {
  // Makes the rename itself last; some file systems refuse to sync a
  // folder, which leaves nothing better to do.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class TPosixSave : public platform_internal::TPendingSave {
 public:
  ~TPosixSave() override {
    if (!temp.empty()) ::unlink(temp.c_str());
    if (!backup.empty()) ::unlink(backup.c_str());
  }
  bool Commit(std::string& why) override;
  void RollBack() override;
  void Finish() override { SyncFolder(FolderOf(target)); }

  std::string shown;   // as the caller named it, for messages
  std::string target;  // where the data goes, links followed
  std::string temp;    // the new contents, whole and on the disk
  std::string backup;  // the old file under another name, to put it back
  bool existed = false;
  bool inPlace = false;
  std::vector<uint8_t> oldBytes;  // in place: what goes back on failure
  std::vector<uint8_t> newBytes;  // in place: what goes in
};

// What puts the old file back if a later file of the same save fails: its
// bytes for a file written in place, else a second name for it.
bool KeepWayBack(TPosixSave& p, bool needBackup, std::string& why) {
  if (p.inPlace) {
    if (ReadFileBytes(p.target, p.oldBytes)) return true;
    why = WithReason("cannot read " + p.shown, errno);
    return false;
  }
  if (!needBackup || !p.existed) return true;
  int fd = MakeSibling(p.target, ".old", p.backup);
  if (fd < 0) {
    why = WithReason("cannot make a file in the folder " + FolderOf(p.target), errno);
    return false;
  }
  ::close(fd);
  // A second name costs no space; a copy where the file system has no hard
  // links.
  ::unlink(p.backup.c_str());
  if (::link(p.target.c_str(), p.backup.c_str()) == 0) return true;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(p.target, bytes)) {
    why = WithReason("cannot read " + p.shown, errno);
    p.backup.clear();
    return false;
  }
  auto copy = [&](TStream& s) {
    s.WriteVector(bytes);
    return !s.WriteFailed();
  };
  if (SaveFileAtomically(p.backup, copy, &why, TSaveLinks::Replace)) return true;
  p.backup.clear();
  return false;
}

// Everything that can fail before the target is touched: the checks, the
// temporary file with the new data, and for several files a way back.
bool Prepare(const std::string& path, const std::function<bool(TStream&)>& writer, TSaveLinks links, bool needBackup,
             TPosixSave& p, std::string& why) {
  p.shown = path;
  p.target = links == TSaveLinks::Follow ? FollowLinks(path) : path;
  if (p.target.empty()) {
    why = path + " is a loop of symbolic links";
    return false;
  }
  struct stat old {};
  int found = links == TSaveLinks::Follow ? ::stat(p.target.c_str(), &old) : ::lstat(p.target.c_str(), &old);
  if (found != 0 && errno != ENOENT) {
    why = WithReason("cannot reach " + path, errno);
    return false;
  }
  bool regular = false;
  if (found == 0) {
    if (S_ISDIR(old.st_mode)) {
      why = path + " is a folder";
      return false;
    }
    regular = S_ISREG(old.st_mode);
    if (!regular && !S_ISLNK(old.st_mode)) {
      why = path + " is not a plain file";
      return false;
    }
    if (regular && ::faccessat(AT_FDCWD, p.target.c_str(), W_OK, AT_EACCESS) != 0) {
      why = errno == EROFS ? path + " is on a read-only file system" : path + " is write-protected";
      return false;
    }
    p.existed = true;
  }

  int fd = MakeSibling(p.target, ".tmp", p.temp);
  if (fd < 0) {
    why = WithReason("cannot make a file in the folder " + FolderOf(p.target), errno);
    return false;
  }
  if (regular) {
    // A new file that cannot take over the old one's owner and group would
    // change hands; writing in place keeps them, as it keeps hard links.
    bool sameOwner = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    p.inPlace = links == TSaveLinks::Follow && (old.st_nlink > 1 || !sameOwner);
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  if (!KeepWayBack(p, needBackup, why)) {
    ::close(fd);
    return false;
  }
  auto stream = TFileStream::FromDescriptor(fd, TFileMode::Write);
  if (!stream) {
    ::close(fd);
    why = WithReason("could not write " + path, errno);
    return false;
  }
  bool written = writer(*stream) && !stream->WriteFailed() && stream->Sync();
  stream->Close();
  if (!written || stream->WriteFailed()) {
    why = "could not write " + path;
    if (stream->ErrorNumber() != 0) why = WithReason(why, stream->ErrorNumber());
    return false;
  }

  if (p.inPlace) {
    if (!ReadFileBytes(p.temp, p.newBytes)) {
      why = WithReason("cannot read " + path, errno);
      return false;
    }
    // Space for the new data before the old is touched, where the file
    // system can promise it.
    int target = ::open(p.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) {
      why = WithReason("could not write " + path, errno);
      return false;
    }
    int reserved = p.newBytes.empty() ? 0 : ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, p.newBytes.size());
    int error = errno;
    ::close(target);
    if (reserved != 0 && error != EOPNOTSUPP && error != ENOSYS) {
      why = WithReason("could not write " + path, error);
      return false;
    }
  }
  return true;
}

bool TPosixSave::Commit(std::string& why) {
  int error = 0;
  if (inPlace) {
    if (!OverwriteInPlace(target, newBytes, error)) {
      int ignored = 0;
      why = WithReason("could not write " + shown, error);
      if (!OverwriteInPlace(target, oldBytes, ignored)) {
        // The new data stays in the temporary file rather than nowhere.
        why += "; its old contents could not be put back, the new ones are in " + temp;
        temp.clear();
      }
      return false;
    }
    ::unlink(temp.c_str());
    temp.clear();
  } else {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      why = WithReason("could not replace " + shown, errno);
      return false;
    }
    temp.clear();
  }
  return true;
}

void TPosixSave::RollBack() {
  int ignored = 0;
  if (inPlace)
    OverwriteInPlace(target, oldBytes, ignored);
  else if (!backup.empty() && ::rename(backup.c_str(), target.c_str()) == 0)
    backup.clear();
  else if (!existed)
    ::unlink(target.c_str());
  SyncFolder(FolderOf(target));
}

}  // namespace

std::unique_ptr<platform_internal::TPendingSave> platform_internal::PrepareSave(
    const std::string& path, const std::function<bool(TStream&)>& writer, TSaveLinks links, bool severalFiles,
    std::string& why) {
  auto save = std::make_unique<TPosixSave>();
  if (!Prepare(path, writer, links, severalFiles, *save, why)) return nullptr;
  return save;
}

bool IsSameFile(const std::string& path, const std::string& other) {
  struct stat a, b;
  if (::lstat(path.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool FolderWritable(const std::string& folder) {
  return FileType(folder) == TFileType::Folder && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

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

}  // namespace platform_internal
#endif
