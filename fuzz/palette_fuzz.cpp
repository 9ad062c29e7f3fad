// Palette importer on any file: every import rule sees the bytes, and a
// palette that was read is exported in every format.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Reading a named file goes through this same reader; the exports go to
  // memory.
  TBytesStream in(data, size);
  auto palette = ReadPaletteFile(in);
  if (!palette) return 0;
  if (palette->ColorCount < 0 || palette->ColorCount > 256 ||
      palette->RGB_Colors.size() != static_cast<size_t>(palette->ColorCount))
    __builtin_trap();
  for (const auto& f : PaletteFormats()) {
    TBytesStream out;
    WritePaletteFile(*palette, f.format, out);
  }
  return 0;
}
