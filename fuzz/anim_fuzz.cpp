// LoadAnimFile over arbitrary bytes; a loaded animation is written again.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sprites/anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  auto anim = LoadAnimFile(in);
  if (anim && int64_t(anim->Width) * anim->Height * (anim->FrameCount + 1) <= (int64_t(1) << 22)) {
    TBytesStream out;
    anim->WriteAnim(out);
  }
  return 0;
}
