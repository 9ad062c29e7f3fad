// ReadActorInfo and the sprite set loading over the two sprite files. The
// input is a 16-bit length L, then L bytes of ACTRINFO.MNI, then ACTORS.MNI.
// Both are handed over as open streams, as the game-file lookup hands them
// to the loaders: writing them into a game folder on every run would spend
// the time on the disk. A set that loads is decoded, coded again and turned
// into the actor image set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/report.h"
#include "fuzz_support.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

namespace {
void QuietReporter() {
  static const bool set = [] {
    TReporter quiet;
    quiet.ask = [](const std::string&, bool) { return false; };
    quiet.message = [](const std::string&, bool) {};
    SetReporter(std::move(quiet));
    return true;
  }();
  (void)set;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  QuietReporter();
  const size_t infoSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const std::vector<uint8_t> info(data + 2, data + 2 + infoSize);
  const std::vector<uint8_t> actors(data + 2 + infoSize, data + size);
  ResetSpriteState();

  TBytesStream table(info);
  (void)ReadActorInfo(table);
  // What LoadSprites reads once it has both files open.
  TBytesStream infoFile(info), dataFile(actors);
  TImageInfoPtr set = LoadSpriteSet(&infoFile, &dataFile);
  if (set) {
    for (size_t s = 0; s < set->FImageEntries.size(); ++s) {
      bool twoPlane = IsTwoPlaneSprite(static_cast<int>(s));
      for (const auto& entry : set->FImageEntries[s]) {
        auto image = SE_SpriteToImage(entry, SpritePalette(static_cast<int>(s)), twoPlane);
        if (!image) continue;
        auto again = SE_ImageToSprite(image, twoPlane);
        if (!again || again->FRawData != entry->FRawData) __builtin_trap();
      }
    }
    EncodeActorInfo(*set, [](int, int) { return 0u; });
    // What LoadLevelEditorSprites builds from the two files.
    TBytesStream levelInfo(info);
    BuildActorImages(ReadActorInfo(levelInfo), std::make_unique<TBytesStream>(actors));
  }
  return 0;
}
