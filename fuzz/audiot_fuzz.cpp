// The audio archive loader over header and data together: the first two
// bytes give the header's length, the rest after it is AUDIOT.MNI.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/audiot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t headerSize = data[0] | (data[1] << 8);
  if (headerSize > size - 2) headerSize = size - 2;
  TBytesStream header(data + 2, headerSize);
  TBytesStream audio(data + 2 + headerSize, size - 2 - headerSize);
  auto archive = TMuseAudioT::Load(header, audio);
  if (archive) {
    // Whatever loads must save, and render without trouble.
    TBytesStream out;
    archive->SaveAudio(out, false);
    for (const auto& e : archive->AudioEntries) {
      if (auto* adlib = dynamic_cast<TAudioAdlib*>(e.get()))
        adlib->ToAudioMusic(560, false);
      else if (e)
        e->ToAudioSample(11025);
    }
  }
  return 0;
}
