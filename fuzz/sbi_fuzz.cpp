// SBI instrument files and the 16-byte record.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/audio_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  if (auto ins = TInstrument::ReadSBI(in)) {
    TBytesStream out;
    ins->WriteSBI(out);
  }
  // Each reader gets its own stream over the whole input, since the one before has moved its
  // position; these two results are dropped.
  TBytesStream record(data, size);
  TInstrument::ReadFromStream(record);
  TBytesStream chunk(data, size);
  TAudioAdlib::ReadFromStream(chunk, false);
  return 0;
}
