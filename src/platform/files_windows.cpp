// Files and folders on Windows, through the ANSI functions, so paths stay the
// 8-bit text the rest of the program uses.
#ifdef _WIN32
#include <cstdio>
#include <random>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/system.h"
#include "platform/windows_api.h"

namespace {
bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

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

std::string CreateUniqueFile(const std::string& prefix) {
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

// A new file takes its folder's access rules; nothing to change.
void GiveUsualPermissions(const std::string&) {}
}  // namespace platform_internal
#endif
