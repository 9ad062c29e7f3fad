// Full-screen picture readers (16- and 256-colour pictures, backdrops) and
// the tile pixmap decoders, on any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/planar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    TBytesStream s(data, size);
    if (auto image = LoadFullScreenPicture(s))
      if (EncodeFullScreenPicture(*image).size() != 32048) __builtin_trap();
  }
  {
    TBytesStream s(data, size);
    if (auto image = LoadVGAPicture(s))
      if (EncodeVGAPicture(*image).size() != 64768) __builtin_trap();
  }
  {
    TBytesStream s(data, size);
    if (auto image = LoadBackdropPicture(s))
      if (EncodeBackdropPicture(*image).size() != 32000) __builtin_trap();
  }
  {
    TBytesStream s(data, size);
    LoadBackdropPixmap(s);
  }
  if (size >= 2) {
    // The first two bytes choose a column decode's shape.
    TBytesStream s(data + 2, size - 2);
    DecodeTileColumnToPixmap(s, data[0] & 1, data[1] * 8, (data[0] & 2) ? 4 : -1);
    std::vector<uint8_t> rest(data + 2, data + size);
    int planes = 1 + (data[0] >> 5);
    int tilesPerRow = 1 + (data[1] & 7), tileRows = 1 + (data[1] >> 3);
    if (auto image = DecodeTiles(rest, planes, tilesPerRow, tileRows, data[0] & 1, {}))
      EncodeTiles(*image, planes, data[0] & 1);
  }
  return 0;
}
