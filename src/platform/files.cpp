#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

TFileType FileType(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return TFileType::None;
  if (S_ISDIR(st.st_mode)) return TFileType::Folder;
  if (S_ISREG(st.st_mode)) return TFileType::File;
  return TFileType::None;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
bool CreateFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return FileType(path) == TFileType::Folder;
}

std::string ExtractDir(const std::string& path) {
  size_t p = path.find_last_of(kPathSeparator);
  if (p == std::string::npos) return "";
  if (p == 0) return "/";
  return path.substr(0, p);
}

std::string StripDir(const std::string& path) {
  size_t p = path.find_last_of(kPathSeparator);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractExt(const std::string& path) {
  std::string file = StripDir(path);
  size_t p = file.find_last_of('.');
  return p == std::string::npos ? "" : file.substr(p + 1);
}

std::string StripExt(const std::string& path) {
  size_t slash = path.find_last_of(kPathSeparator);
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string WithTrailingSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == kPathSeparator) return folder;
  return folder + kPathSeparator;
}

std::string CurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return WithTrailingSeparator(dir);
}

namespace {
std::vector<std::string> gArguments;
std::string gProgramDir;
std::string gTempDir;

void RemoveTempDir() {
  if (gTempDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gTempDir, ec);
}
}  // namespace

void SetProgramArguments(int argc, char** argv) {
  gArguments.clear();
  for (int i = 0; i < argc; ++i) gArguments.emplace_back(argv[i]);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    gProgramDir = WithTrailingSeparator(exe.parent_path().string());
  } else if (argc > 0) {
    gProgramDir = WithTrailingSeparator(ExtractDir(argv[0]));
  }
}

std::string ProgramDir() { return gProgramDir.empty() ? CurrentDir() : gProgramDir; }
const std::vector<std::string>& ProgramArguments() { return gArguments; }

std::string PrivateTempDir() {
  if (!gTempDir.empty() && FileType(gTempDir) == TFileType::Folder) return gTempDir;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/krantel-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return "";
  bool first = gTempDir.empty();
  gTempDir = WithTrailingSeparator(buf.data());
  if (first) std::atexit(RemoveTempDir);
  return gTempDir;
}

bool SaveFileAtomically(const std::string& path, const std::function<bool(TStream&)>& writer) {
  std::string dir = ExtractDir(path);
  std::string pattern = (dir.empty() ? std::string(".") : dir) + "/." + StripDir(path) + ".tmp-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  ::close(fd);
  std::string temp = buf.data();
  bool ok = false;
  {
    auto stream = TFileStream::Open(temp, TFileMode::Write);
    if (stream) {
      ok = writer(*stream);
      stream->Close();
      ok = ok && !stream->WriteFailed();
    }
  }
  if (ok) {
    // mkstemp makes the file private; a saved game file should look like any other.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
    ok = RenameFile(temp, path);
  }
  if (!ok) DeleteFile(temp);
  return ok;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  if (name.empty()) return "";
  std::string base = folder.empty() ? std::string("./") : WithTrailingSeparator(folder);
  if (FileType(base + name) != TFileType::None) return name;
  for (const std::string& entry : ListFolder(base)) {
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
  }
  return "";
}
