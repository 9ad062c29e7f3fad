// Sound chunk files as the sound editors import them: the first byte picks
// the extension (PC, ADL, or one the length field has to decide), the rest
// is the file.
#include <cstddef>
#include <cstdint>

#include "base/report.h"
#include "fuzz_support.h"
#include "sound/sound_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SetReporter(TReporter{[](const std::string&, bool) {}, [](const std::string&, bool) { return false; },
                          [](const std::string&) {}});
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  static const char* const kNames[3] = {"chunk.PC", "chunk.adl", "chunk.DAT"};
  TBytesStream in(data + 1, size - 1);
  if (TAudioEntryPtr entry = AU_ImportSoundChunk(in, kNames[data[0] % 3])) {
    TBytesStream out;
    entry->WriteToStream(out, false);
  }
  return 0;
}
