#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/platform_internal.h"

namespace {
#ifdef _WIN32
// Windows takes either slash; drive letters and UNC shares root a path.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// Length of the part no folder step can leave: "C:\", "C:", "\", "\\server\share\".
size_t RootLength(const std::string& p) {
  if (HasDrive(p)) return p.size() > 2 && IsSeparator(p[2]) ? 3 : 2;
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    size_t server = p.find_first_of("\\/", 2);
    if (server == std::string::npos) return p.size();
    size_t share = p.find_first_of("\\/", server + 1);
    return share == std::string::npos ? p.size() : share + 1;
  }
  return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}
#else
bool IsSeparator(char c) { return c == '/'; }
size_t RootLength(const std::string& p) { return !p.empty() && p[0] == '/' ? 1 : 0; }
#endif

// Where the file name starts: after the last separator or the root.
size_t NameStart(const std::string& path) {
  size_t root = RootLength(path);
  for (size_t i = path.size(); i > root; --i)
    if (IsSeparator(path[i - 1])) return i;
  return root;
}
}  // namespace

std::string ExtractDir(const std::string& path) {
  size_t start = NameStart(path);
  size_t root = RootLength(path);
  if (start <= root) return path.substr(0, root);
  return path.substr(0, start - 1);
}

std::string StripDir(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractExt(const std::string& path) {
  std::string file = StripDir(path);
  size_t p = file.find_last_of('.');
  return p == std::string::npos ? "" : file.substr(p + 1);
}

std::string StripExt(const std::string& path) {
  size_t start = NameStart(path);
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < start) return path;
  return path.substr(0, dot);
}

std::string WithTrailingSeparator(const std::string& folder) {
  if (folder.empty() || IsSeparator(folder.back())) return folder;
  return folder + kPathSeparator;
}

std::string NativePath(std::string path) {
  if (kPathSeparator != '/') std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

bool CreateFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return FileType(path) == TFileType::Folder;
}

std::string NotRegularFileMessage(const std::string& path) {
  return StripDir(path) + " is a FIFO or a device, not a file: it cannot be opened.";
}

bool LinkLeavesFolder(const std::string& path, const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return false;
  // Followed by hand: a dangling link has no canonical path of its own.
  std::filesystem::path p = path;
  for (int hops = 0; std::filesystem::is_symlink(p, ec); ++hops) {
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec || hops == 40) return true;  // unreadable, or a loop
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  const std::filesystem::path target = std::filesystem::weakly_canonical(p, ec);
  if (ec) return true;
  std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return true;
  if (!base.has_filename()) base = base.parent_path();  // a trailing separator
  // The target's own path must begin with every part of the folder's.
  auto t = target.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++t) {
    if (t == target.end() || *t != *b) return true;
  }
  return t == target.end();  // the folder itself is not inside it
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
  std::string exe = platform_internal::ExecutablePath();
  if (!exe.empty()) {
    gProgramDir = WithTrailingSeparator(ExtractDir(exe));
  } else if (argc > 0) {
    gProgramDir = WithTrailingSeparator(ExtractDir(argv[0]));
  }
}

std::string ProgramDir() { return gProgramDir.empty() ? CurrentDir() : gProgramDir; }
const std::vector<std::string>& ProgramArguments() { return gArguments; }

std::string PrivateTempDir() {
  if (!gTempDir.empty() && FileType(gTempDir) == TFileType::Folder) return gTempDir;
  std::string made =
      platform_internal::CreateUniqueFolder(WithTrailingSeparator(platform_internal::TempBase()) + "krantel-");
  if (made.empty()) return "";
  bool first = gTempDir.empty();
  gTempDir = WithTrailingSeparator(made);
  if (first) std::atexit(RemoveTempDir);
  return gTempDir;
}

namespace {
// Every file prepared before any is committed; on a failure the committed
// ones get their old contents back, the last first.
bool SaveAll(const std::vector<TSaveFile>& files, TSaveLinks links, std::string* why, int* failed) {
  std::string reason;
  std::vector<std::unique_ptr<platform_internal::TPendingSave>> pending;
  size_t at = 0;  // the file in hand, and on failure the one that failed
  bool ok = true;
  for (; ok && at < files.size(); ++at) {
    pending.push_back(
        platform_internal::PrepareSave(files[at].path, files[at].writer, links, files.size() > 1, reason));
    ok = pending.back() != nullptr;
  }
  if (ok) {
    for (at = 0; ok && at < pending.size(); ++at) ok = pending[at]->Commit(reason);
    if (!ok)
      for (size_t k = at - 1; k-- > 0;) pending[k]->RollBack();
  }
  if (ok)
    for (const auto& p : pending) p->Finish();
  if (!ok && failed) *failed = static_cast<int>(at - 1);
  if (!ok && why) *why = reason;
  return ok;
}
}  // namespace

bool SaveFileAtomically(const std::string& path, const std::function<bool(TStream&)>& writer, std::string* why,
                        TSaveLinks links) {
  return SaveAll({TSaveFile{path, writer}}, links, why, nullptr);
}

bool SaveFilesAtomically(const std::vector<TSaveFile>& files, std::string* why, int* failed) {
  return SaveAll(files, TSaveLinks::Follow, why, failed);
}
