// LoadMap over arbitrary bytes; whatever loads must save and load back to
// the same level.
#include <cstdlib>

#include "fuzz_support.h"
#include "gamedata/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  auto map = LoadMap(in, "fuzz.mni");
  ClearRecordedNotifications();
  if (!map) return 0;
  TBytesStream out;
  if (map->SaveMap(out, 0) != kSaveOk) return 0;  // e.g. more actors than a file can hold
  out.Seek(0);
  auto back = LoadMap(out, "fuzz.mni");
  if (!back) std::abort();
  if (back->Planes != map->Planes || back->Width != map->Width || back->CZoneName != map->CZoneName ||
      back->BackdropName != map->BackdropName || back->MusicName != map->MusicName || back->Flags != map->Flags ||
      back->AltBackdrop != map->AltBackdrop || back->unknown2 != map->unknown2 || back->AttrName != map->AttrName ||
      back->TileName != map->TileName || back->MaskName != map->MaskName)
    std::abort();
  return 0;
}
