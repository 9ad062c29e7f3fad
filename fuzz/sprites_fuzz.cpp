// ReadActorInfo and LoadSprites over a private game folder. The input is
// a 16-bit length L, then L bytes of ACTRINFO.MNI, then ACTORS.MNI. A set
// that loads is decoded, coded again and turned into the actor image set.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/report.h"
#include "fuzz_support.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

namespace {
std::vector<uint8_t> gInfo;

// The two files as the loose files of a private game folder.
void WriteGameFolder(const std::vector<uint8_t>& info, const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string dir = PrivateTempDir() + "sprites_fuzz/";
    CreateFolder(dir);
    SetGameFolder(dir, "NUKEM2.CMP");
    return dir;
  }();
  auto write = [](const std::string& path, const uint8_t* bytes, size_t n) {
    auto out = TFileStream::Open(path, TFileMode::Write);
    if (!out) return;
    out->WriteBytes(bytes, static_cast<int64_t>(n));
    out->Close();
  };
  write(folder + kActorInfoFile, info.data(), info.size());
  write(folder + kActorDataFile, data, size);
  TReporter quiet;
  quiet.ask = [](const std::string&, bool) { return false; };
  quiet.message = [](const std::string&, bool) {};
  SetReporter(std::move(quiet));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t infoSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  gInfo.assign(data + 2, data + 2 + infoSize);
  ResetSpriteState();
  WriteGameFolder(gInfo, data + 2 + infoSize, size - 2 - infoSize);

  TBytesStream info(gInfo);
  auto table = ReadActorInfo(info);
  (void)table;
  if (LoadSprites()) {
    const auto& set = *SpriteState().sprites;
    for (size_t s = 0; s < set.FImageEntries.size(); ++s) {
      bool twoPlane = IsTwoPlaneSprite(static_cast<int>(s));
      for (const auto& entry : set.FImageEntries[s]) {
        auto image = SE_SpriteToImage(entry, SpritePalette(static_cast<int>(s)), twoPlane);
        if (!image) continue;
        auto again = SE_ImageToSprite(image, twoPlane);
        if (!again || again->FRawData != entry->FRawData) __builtin_trap();
      }
    }
    EncodeActorInfo(set, [](int, int) { return 0u; });
    LoadLevelEditorSprites();
  }
  return 0;
}
