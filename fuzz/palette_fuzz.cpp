// Palette importer on any file: every import rule sees the bytes, and a
// palette that was read is exported in every format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/palette.h"
#include "platform/files.h"
#define KRANTEL_FUZZ_OWN_INITIALIZE
#include "fuzz_support.h"

namespace {
std::string gIn;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFuzzing();
  // The importer reads a named file, rewritten for every input: in memory
  // (tmpfs) where there is one, so a busy disk's journal does not set the pace.
  if (!std::getenv("TMPDIR") && FileType("/dev/shm") == TFileType::Folder) setenv("TMPDIR", "/dev/shm", 0);
  gIn = PrivateTempDir() + "in.pal";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The exports go to memory: the file system adds nothing the palette
  // code could get wrong.
  {
    auto file = TFileStream::Open(gIn, TFileMode::Write);
    if (!file) return 0;
    file->WriteBytes(data, static_cast<int64_t>(size));
    file->Close();
  }
  auto palette = ReadPaletteFile(gIn);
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
