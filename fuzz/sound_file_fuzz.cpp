// The recorded-sound-file loader over arbitrary bytes; a loaded sample is
// converted to every format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  std::string why;
  auto s = LoadSoundFileSample(in, why);
  if (!s) return 0;
  if (s->samples.size() != static_cast<size_t>(s->length) * static_cast<size_t>(BytesPerFrame(s->format))) std::abort();
  for (int f = SF_MONO8; f <= SF_STEREO16BE; ++f) {
    auto c = s->Convert(f);
    if (!c || c->length != s->length) std::abort();
  }
  return 0;
}
