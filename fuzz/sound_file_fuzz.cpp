// The recorded-sound-file loader over arbitrary bytes; a loaded sample is
// converted to every format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/audio.h"

// libsndfile 1.2.0 leaves the Vorbis header of an Ogg stream it fails to
// open allocated (a few kilobytes a file); a fault of the library, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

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
