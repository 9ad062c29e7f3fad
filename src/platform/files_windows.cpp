// Files and folders on Windows, through the ANSI functions, so paths stay the
// 8-bit text the rest of the program uses.
#ifdef _WIN32
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/system.h"
#include "platform/windows_api.h"

namespace {
bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }
std::string FolderOf(const std::string& path) {
  std::string dir = ExtractDir(path);
  return dir.empty() ? std::string(".") : dir;
}

// A tail for unique names; collisions only cost another try.
std::string RandomTail() {
  static std::mt19937 rng(static_cast<uint32_t>(GetTickCount()) ^ static_cast<uint32_t>(GetCurrentProcessId()));
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += kChars[rng() % (sizeof kChars - 1)];
  return tail;
}
}  // namespace

TFileType FileType(const std::string& path) {
  if (path.empty() || HasWildcard(path)) return TFileType::None;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TFileType::None;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TFileType::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return TFileType::None;
  return TFileType::File;
}

bool IsSpecialFile(const std::string& path) {
  if (path.empty() || HasWildcard(path)) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) != 0;
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || HasWildcard(path) || !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((WithTrailingSeparator(folder.empty() ? "." : folder) + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

bool DeleteFile(const std::string& path) { return !path.empty() && DeleteFileA(path.c_str()) != 0; }

// Replaces an existing target as rename() does on POSIX; a save relies on it.
bool RenameFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// --- saving -----------------------------------------------------------------------
// The steps of files_posix.cpp with Windows' own means: ReplaceFile puts the
// new file in place and keeps the old one's access rules and attributes.
// Windows keeps no links to follow; a file written is always replaced.
namespace {
std::string SystemMessage(DWORD code) {
  char buffer[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                           sizeof buffer, nullptr);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}
std::string WithReason(const std::string& text, DWORD code) { return text + " (" + SystemMessage(code) + ")"; }

// A new, empty file of a unique name beside the target; "" on failure.
std::string MakeSibling(const std::string& target, const char* kind) {
  std::string prefix = WithTrailingSeparator(FolderOf(target)) + "." + StripDir(target) + kind + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + RandomTail();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

class TWindowsSave : public platform_internal::TPendingSave {
 public:
  ~TWindowsSave() override {
    if (!temp.empty()) DeleteFileA(temp.c_str());
    if (!backup.empty()) DeleteFileA(backup.c_str());
  }
  bool Commit(std::string& why) override;
  void RollBack() override;

  std::string target;    // as the caller named it
  std::string temp;      // the new contents, whole and on the disk
  std::string backup;    // the old file once replaced, to put it back
  DWORD attributes = 0;  // the old file's (hidden, system, ...)
  bool existed = false;
};

bool Prepare(const std::string& path, const std::function<bool(TStream&)>& writer, TWindowsSave& p, std::string& why) {
  p.target = path;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      why = WithReason("cannot reach " + path, error);
      return false;
    }
  } else {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      why = path + " is a folder";
      return false;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
      why = path + " is not a plain file";
      return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      why = path + " is write-protected";
      return false;
    }
    p.existed = true;
    p.attributes = attributes;
  }
  p.temp = MakeSibling(path, ".tmp");
  if (p.temp.empty()) {
    why = WithReason("cannot make a file in the folder " + FolderOf(path), GetLastError());
    return false;
  }
  auto stream = TFileStream::Open(p.temp, TFileMode::Write);
  if (!stream) {
    why = WithReason("could not write " + path, GetLastError());
    return false;
  }
  bool written = writer(*stream) && !stream->WriteFailed() && stream->Sync();
  stream->Close();
  if (!written || stream->WriteFailed()) {
    why = "could not write " + path;
    if (stream->ErrorNumber() != 0) why += std::string(" (") + std::strerror(stream->ErrorNumber()) + ")";
    return false;
  }
  return true;
}

bool TWindowsSave::Commit(std::string& why) {
  // What became of the name while the data was written: a folder now is
  // never moved aside (ReplaceFile would do it on some systems).
  if (FileType(target) == TFileType::Folder) {
    why = "could not replace " + target + " (it is a folder now)";
    return false;
  }
  if (!existed) {
    if (!MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      why = WithReason("could not replace " + target, GetLastError());
      return false;
    }
  } else {
    // The old file goes to a name of its own, so a later failure of the
    // same save can put it back.
    backup = MakeSibling(target, ".old");
    if (backup.empty()) {
      why = WithReason("cannot make a file in the folder " + FolderOf(target), GetLastError());
      return false;
    }
    if (!ReplaceFileA(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
      DWORD error = GetLastError();
      // Here the old file has already moved to the backup name.
      if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
          MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        backup.clear();
      why = WithReason("could not replace " + target, error);
      return false;
    }
    // ReplaceFile should keep them; not every implementation does.
    SetFileAttributesA(target.c_str(), attributes);
  }
  temp.clear();
  return true;
}

void TWindowsSave::RollBack() {
  if (!backup.empty() &&
      MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    backup.clear();
  else if (!existed)
    DeleteFileA(target.c_str());
}

// The identity of the file a name reaches; false when it reaches none.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return ok;
}
}  // namespace

std::unique_ptr<platform_internal::TPendingSave> platform_internal::PrepareSave(
    const std::string& path, const std::function<bool(TStream&)>& writer, TSaveLinks, bool, std::string& why) {
  // Links are not followed, and the old file gets its second name only when
  // it is replaced.
  auto save = std::make_unique<TWindowsSave>();
  if (!Prepare(path, writer, *save, why)) return nullptr;
  return save;
}

bool IsSameFile(const std::string& path, const std::string& other) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return FileIdentity(path, a) && FileIdentity(other, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Access rules decide it, and only trying tells.
bool FolderWritable(const std::string& folder) {
  if (FileType(folder) != TFileType::Folder) return false;
  std::string probe = MakeSibling(WithTrailingSeparator(folder) + "krantel", ".probe");
  if (probe.empty()) return false;
  DeleteFileA(probe.c_str());
  return true;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  if (name.empty() || HasWildcard(name)) return "";
  std::string path = WithTrailingSeparator(folder.empty() ? "." : folder) + name;
  if (name.find_first_of("\\/") != std::string::npos) return FileType(path) != TFileType::None ? name : "";
  // The file system matches without regard to case; the entry it finds
  // tells the spelling.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return "";
  FindClose(find);
  return found.cFileName;
}

std::string ProgramsFolder() {
  std::string folder = GetEnv("programfiles");
  return folder.empty() ? "" : WithTrailingSeparator(folder);
}

std::string ProgramFilter(const std::string& label) { return label + ":exe"; }

namespace platform_internal {
std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return "";
    buffer.resize(buffer.size() * 2);
  }
}

std::string TempBase() {
  for (const char* name : {"TEMP", "TMP"}) {
    std::string folder = GetEnv(name);
    if (!folder.empty() && FileType(folder) == TFileType::Folder) return folder;
  }
  char buffer[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : ".";
}

std::string CreateUniqueFolder(const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + RandomTail();
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

}  // namespace platform_internal
#endif
