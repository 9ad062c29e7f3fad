// Writing a CMP archive: the directory, then every file stored whole, in
// the order given. The directory has room for at least kCmpTestedEntries
// entries so the archive passes the validity test; the entry after the last
// file has offset and size 0 and the file count as its name, which ends the
// directory for the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

struct TCmpFile {
  std::string Name;  // 1 to 12 characters, unique without regard to case
  std::vector<uint8_t> Data;
};

// Names that cannot stand in a directory entry (empty, longer than 12
// characters, with a blank or control character at either end, or unsafe
// to extract) and duplicate names refuse the archive.
bool CanStoreInCmp(const std::vector<TCmpFile>& files);

// The archive's bytes; empty when the files cannot be stored (see above, or
// when offsets would not fit in 31 bits).
std::vector<uint8_t> EncodeCmpArchive(const std::vector<TCmpFile>& files, int directoryEntries = 200);
// Through a temporary file renamed over the target. False when nothing
// was written.
bool SaveCmpArchive(const std::string& path, const std::vector<TCmpFile>& files, int directoryEntries = 200);

// The game's own archive has a directory of this many entries: room for
// one file less, and the end entry.
constexpr int kGameCmpEntries = 200;

// A folder's files for an archive, each under its name in capitals and
// sorted by that name. Files whose names cannot stand in an archive (longer
// than 12 characters, blanks at either end, unsafe to extract) or that clash
// with another without regard to case are left out and named in refused as
// "NAME: reason". Passed over, and named in skipped the same way: subfolders,
// FIFOs and devices, symbolic links that lead out of the folder, and the
// archive being written (archivePath) or any file of its name. False when the
// folder cannot be listed or a file cannot be read.
bool CollectCmpFiles(const std::string& folder, std::vector<TCmpFile>& files, std::vector<std::string>& refused,
                     std::vector<std::string>* skipped = nullptr, const std::string& archivePath = "");
// Every file of an archive, in directory order; false when it cannot be read.
bool ReadCmpFiles(const std::string& archivePath, std::vector<TCmpFile>& files);
// Files take the place of the entries of the same name (without regard to
// case, keeping the entry's place) or are added at the end.
void ReplaceCmpFiles(std::vector<TCmpFile>& archive, const std::vector<TCmpFile>& files);
// The names of the files that do not fit into a directory of that many
// entries (one stays for the end entry); empty when all fit.
std::vector<std::string> CmpOverflow(const std::vector<TCmpFile>& files, int directoryEntries = kGameCmpEntries);
