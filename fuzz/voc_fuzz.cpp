// The VOC reader, and the writers and waveform over what it returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "sound/voc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  auto sample = TVocLoader().LoadAudioSample(in);
  if (sample) {
    // 16-bit and stereo blocks as the converter takes them: 8-bit mono.
    if (sample->format != SF_MONO8) sample = sample->Convert(SF_MONO8);
    if (!sample) std::abort();
    TBytesStream voc, wav;
    SaveAudioSampleVOC(*sample, voc, 0);
    SaveAudioSampleWAV(*sample, wav);
    AudioSampleWaveform(*sample, 64, 32);
  }
  return 0;
}
