// LoadPixmap (PNG through libpng, BMP through SDL) over arbitrary bytes; a
// loaded pixmap is written as PNG and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  auto p = LoadPixmap(in);
  if (p && int64_t{p->Width()} * p->Height() <= (int64_t{1} << 20)) {
    TBytesStream out;
    if (!SavePixmapPNG(*p, out, 1)) std::abort();
    out.Seek(0);
    auto back = LoadPixmap(out);
    if (!back || back->Width() != p->Width() || back->Height() != p->Height()) std::abort();
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x)
        if (back->ReadPixel(x, y) != p->ReadPixel(x, y)) std::abort();
  }
  return 0;
}
