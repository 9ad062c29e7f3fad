// Files, folders and paths. Paths use the native separator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/stream.h"

enum class TFileType { None = 0, File = 1, Folder = 2 };

#ifdef _WIN32
constexpr char kPathSeparator = '\\';    // '/' is understood as well
constexpr bool kNamesIgnoreCase = true;  // the file system's own rule
#else
constexpr char kPathSeparator = '/';
constexpr bool kNamesIgnoreCase = false;
#endif

TFileType FileType(const std::string& path);
// The name exists but is neither a regular file nor a folder (a FIFO, a
// device, a socket), so no reader may open it; asking never blocks.
bool IsSpecialFile(const std::string& path);
// "NAME is a FIFO or a device, not a file: it cannot be opened."
std::string NotRegularFileMessage(const std::string& path);
// A symbolic link (or a chain of them) that ends outside the folder.
bool LinkLeavesFolder(const std::string& path, const std::string& folder);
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

// --- saving: every file the program writes for the user goes through here ---

// How a save treats the name it is given.
enum class TSaveLinks {
  // A symbolic link is saved through: the file it names gets the new data,
  // its temporary file beside that file. A file with other hard links, or
  // one whose owner or group a new file could not take over, is written in
  // place, after the new data was written whole into a temporary file.
  Follow,
  // The name itself gets a new file: a link there is replaced, never
  // written through (extraction into a folder someone else may have made).
  Replace,
};

// Writes through a temporary file beside the target and puts it in place
// only when the writer returns true and every byte reached the disk, so a
// failed save keeps the previous file. A target the user may not write is
// refused; an existing target keeps its permissions. On failure *why tells
// which file and why, in words for the user. (On Windows links are not
// followed: the name always gets the new file.)
bool SaveFileAtomically(const std::string& path, const std::function<bool(TStream&)>& writer,
                        std::string* why = nullptr, TSaveLinks links = TSaveLinks::Follow);

struct TSaveFile {
  std::string path;
  std::function<bool(TStream&)> writer;
};
// Several files as one save: every one is written first, then all are put in
// place; when one cannot be, those already in place get their old contents
// back (a file that did not exist is removed again). *failed is the index of
// the file that could not be written or put in place.
bool SaveFilesAtomically(const std::vector<TSaveFile>& files, std::string* why = nullptr, int* failed = nullptr);

// The name itself (a link is not followed) is the file other names.
bool IsSameFile(const std::string& path, const std::string& other);
// New files can be made in the folder.
bool FolderWritable(const std::string& folder);

// Case-insensitive lookup of a name inside a folder: an exact match wins,
// otherwise the first entry whose name matches without regard to case.
// Returns the name as the folder spells it, or "" when none exists. (On
// Windows the file system itself ignores case; the spelling is still the
// folder's.)
std::string FindFileNoCase(const std::string& folder, const std::string& name);
