// Tileset reader: any bytes, loaded, combined, exported and written back.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/czone.h"
#include "graphics/planar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  auto zone = LoadCZone(in);
  if (zone) {
    auto bytes = zone->Encode();
    if (bytes.size() != size) __builtin_trap();  // a loaded tileset writes back whole
    auto image = zone->ExportImage();
    if (!image || !zone->ImportImage(image)) __builtin_trap();
    zone->ExportPixmap();
  }
  TBytesStream again(data, size);
  LoadCZonePixmap(again);
  return 0;
}
