// The game's CMP archive: a directory of 20-byte entries (12-byte name,
// offset, size) followed by the files, stored whole. Only ever read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/stream.h"

constexpr int kCmpEntrySize = 20;
constexpr int kCmpNameLength = 12;
// The archive test always looks at this many entries (4000 bytes).
constexpr int kCmpTestedEntries = 200;

struct TCompFileEntry {
  std::string Name;  // trimmed; "" for an entry not in use
  int32_t Offset = 0;
  int32_t Size = 0;
};

// One directory entry at the stream's position; nothing for a null stream
// or one that does not hold 20 more bytes.
std::optional<TCompFileEntry> ReadCmpEntry(TStream* stream);

// 4000 bytes at least, and the first 200 entries all lie inside the file.
bool IsValidCmpFile(const std::string& path);
bool IsValidCmpFile(TStream& stream);

// The directory from the stream's start. Its size follows the first entry's
// offset; reading stops early at the first entry whose offset and size are
// both 0 (the game's archive marks its end so, with the file count as text
// in that entry's name), and that entry is not part of the list.
std::vector<TCompFileEntry> ReadCmpDirectory(TStream& archive);

// An entry name that may be written into a folder: not empty, no path
// separator, drive colon or zero byte, not "." or "..".
bool IsSafeEntryName(const std::string& name);

// What an extraction left out and what went wrong, as lines for the user.
struct TExtractReport {
  std::vector<std::string> skipped;  // entries left out on purpose
  std::vector<std::string> failed;   // files that could not be written
};

// Writes every file of the archive into the folder ("" = the program's
// folder), after asking with the platform's yes/no requester unless ask is
// false. Each file goes through a temporary file and replaces the old one
// only when complete; a symbolic link in the folder is replaced, never
// written through. Left out, with a line in the report and the log: unsafe
// names, the archive itself, and a name that differs from an earlier one
// only in letter case. Returns the number of files written, or -1 when the
// archive cannot be opened or the question is answered "no". Failures (a
// folder that cannot be written among them) go to report->failed.
int ExtractCmpFile(const std::string& archivePath, const std::string& destinationFolder, bool ask = true,
                   TExtractReport* report = nullptr);
// The report as the text of one box ("" when nothing was left out or failed).
std::string ExtractReportText(const TExtractReport& report);
