// The Tiled map reader over arbitrary bytes (TMX or JSON); whatever reads
// as a level must write as a map that reads back into the same level.
#include <cstdlib>

#include "fuzz_support.h"
#include "leveleditor/tiled_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  TTiledReadResult read = ReadTiledMap(in);
  if (!read.level) return 0;
  // Without actor pictures every actor goes into the "other cells" property.
  TTiledReadResult back = ReadTiledMapText(WriteTiledMap(*read.level, TTiledMapFiles{}));
  const TDuke2Map& a = *read.level;
  if (!back.level) std::abort();
  const TDuke2Map& b = *back.level;
  if (a.Planes != b.Planes || a.Width != b.Width || a.CZoneName != b.CZoneName || a.BackdropName != b.BackdropName ||
      a.MusicName != b.MusicName || a.Flags != b.Flags || a.AltBackdrop != b.AltBackdrop || a.unknown2 != b.unknown2 ||
      a.AttrName != b.AttrName || a.TileName != b.TileName || a.MaskName != b.MaskName)
    std::abort();
  return 0;
}
