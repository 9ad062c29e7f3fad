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
