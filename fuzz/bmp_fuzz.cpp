// Feeds arbitrary bytes to the BMP reader; whatever it returns must be a
// consistent image that our writer reproduces.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "pictures/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  TIndexedImagePtr image = LoadIndexedBMP(in);
  for (const TIndexedImage* f = image.get(); f; f = f->fNextFrame.get())
    if (f->fPixels.size() != static_cast<size_t>(f->fWidth) * f->fHeight) std::abort();
  // What was read must survive our own writer unchanged.
  if (image && image->PixelCount() <= (1 << 20)) {
    TBytesStream out;
    if (!SaveIndexedBMP(*image, out, 8, true)) std::abort();
    out.Seek(0);
    TIndexedImagePtr back = LoadIndexedBMP(out);
    if (!back || back->fPixels != image->fPixels) std::abort();
  }
  ClearRecordedNotifications();
  return 0;
}
