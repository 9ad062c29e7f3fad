// Files, folders and paths. Paths use the native separator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/stream.h"

enum class TFileType { None = 0, File = 1, Folder = 2 };

#ifdef _WIN32
constexpr char kPathSeparator = '\\';  // '/' is understood as well
#else
constexpr char kPathSeparator = '/';
#endif

TFileType FileType(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when missing
// Names in the folder (no "." or ".."), in the order the system lists them.
std::vector<std::string> ListFolder(const std::string& folder);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool CreateFolder(const std::string& path);

// "a/b/c.ext" -> "a/b", "c.ext", "ext", "a/b/c". On Windows either slash
// separates, and a drive (C:\ or C:) or a share (\\host\share\) is a root
// like "/": the folder of C:\x is C:\ and that of C:x is C: .
std::string ExtractDir(const std::string& path);
std::string StripDir(const std::string& path);
std::string ExtractExt(const std::string& path);
std::string StripExt(const std::string& path);
// Ensures a trailing separator (the game folder always has one).
std::string WithTrailingSeparator(const std::string& folder);
// Every '/' as the native separator (a no-op where that is '/').
std::string NativePath(std::string path);
std::string CurrentDir();

// The program's own folder (with trailing separator) and its arguments.
void SetProgramArguments(int argc, char** argv);
std::string ProgramDir();
const std::vector<std::string>& ProgramArguments();

// A private folder for temporary files (a new folder under %TEMP% on
// Windows, mkdtemp under $TMPDIR or /tmp elsewhere), made on first use and
// removed at exit. Ends with a separator.
std::string PrivateTempDir();

// Where installed programs live (%programfiles% on Windows, /usr/bin
// elsewhere), with a trailing separator; "" when unknown.
std::string ProgramsFolder();
// A file requester filter for programs under the given label: *.exe on
// Windows, any file elsewhere.
std::string ProgramFilter(const std::string& label);

// Writes through a temporary file in the target's folder and renames it over
// the target only when the writer returns true and every write succeeded, so
// a failed save never destroys the previous file.
bool SaveFileAtomically(const std::string& path, const std::function<bool(TStream&)>& writer);

// Case-insensitive lookup of a name inside a folder: an exact match wins,
// otherwise the first entry whose name matches without regard to case.
// Returns the name as the folder spells it, or "" when none exists. (On
// Windows the file system itself ignores case; the spelling is still the
// folder's.)
std::string FindFileNoCase(const std::string& folder, const std::string& name);
