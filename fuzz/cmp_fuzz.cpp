// The archive test and the directory reader over arbitrary bytes, and the
// copy of every listed entry.
#include <cstdlib>

#include "fuzz_support.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  bool valid = IsValidCmpFile(in);
  std::vector<TCompFileEntry> entries = ReadCmpDirectory(in);
  if (entries.size() > size / kCmpEntrySize + 1) std::abort();
  for (const TCompFileEntry& e : entries) {
    if (e.Offset == 0 && e.Size == 0) std::abort();  // the end entry is never listed
    bool safe = IsSafeEntryName(e.Name);
    if (safe && (e.Name.find('/') != std::string::npos || e.Name == "..")) std::abort();
    auto copy = CreateMemoryStreamFrom(in, e.Offset, e.Size);
    if (copy && copy->Size() != e.Size) std::abort();
    // Inside the 200 tested entries of a valid archive every entry can be copied.
    if (valid && copy == nullptr && e.Size > 0 && &e - entries.data() < kCmpTestedEntries) std::abort();
  }
  return 0;
}
