// Feeds arbitrary bytes to the GIF reader; whatever it returns must be a
// consistent image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pictures/gif_file.h"
#define KRANTEL_FUZZ_OWN_INITIALIZE
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFuzzing();
  // The reader reports what it skips on stdout and stderr; keep the run quiet.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  TIndexedImagePtr image = LoadIndexedGIF(in, static_cast<int>(size % 3) - 1);
  for (const TIndexedImage* f = image.get(); f; f = f->fNextFrame.get())
    if (f->fPixels.size() != static_cast<size_t>(f->fWidth) * f->fHeight) std::abort();
  ClearRecordedNotifications();
  return 0;
}
