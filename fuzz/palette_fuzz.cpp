// Palette importer on any file: every import rule sees the bytes, and a
// palette that was read is exported in every format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/palette.h"
#include "platform/files.h"
#define KRANTEL_FUZZ_OWN_INITIALIZE
#include "fuzz_support.h"

namespace {
std::string gIn, gOut;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFuzzing();
  gIn = PrivateTempDir() + "in.pal";
  gOut = PrivateTempDir() + "out.bin";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveFileAtomically(gIn, [&](TStream& s) {
    s.WriteBytes(data, static_cast<int64_t>(size));
    return true;
  });
  auto palette = ReadPaletteFile(gIn);
  if (!palette) return 0;
  if (palette->ColorCount < 0 || palette->ColorCount > 256 ||
      palette->RGB_Colors.size() != static_cast<size_t>(palette->ColorCount))
    __builtin_trap();
  for (const auto& f : PaletteFormats()) WritePaletteFile(*palette, f.format, gOut);
  return 0;
}
