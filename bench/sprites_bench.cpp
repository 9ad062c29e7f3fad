// Loading a game-sized sprite set (300 sprites of 8 frames of 3x4 tiles,
// about 1.1 MB of ACTORS.MNI) and building the actor image set from it.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/log.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

namespace {

constexpr int kSprites = 300, kFrames = 8, kWidth = 3, kHeight = 4;

struct TGameSprites {
  std::vector<uint8_t> info, data;
  TGameSprites() {
    TBytesStream out;
    out.WriteShort(kSprites);
    for (int i = 1; i < kSprites; ++i) out.WriteShort(static_cast<uint16_t>(kSprites + i * (2 + 8 * kFrames)));
    uint32_t offset = 0;
    for (int s = 0; s < kSprites; ++s) {
      out.WriteShort(kFrames);
      out.WriteShort(0);
      for (int f = 0; f < kFrames; ++f) {
        out.WriteShort(0);
        out.WriteShort(0);
        out.WriteShort(kHeight);
        out.WriteShort(kWidth);
        out.WriteInt(offset);
        out.WriteInt(0);
        offset += static_cast<uint32_t>(FrameDataSize(kWidth, kHeight, IsTwoPlaneSprite(s)));
      }
    }
    info = out.Bytes();
    data.resize(offset);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  }
};

const TGameSprites& Sprites() {
  static TGameSprites sprites;
  return sprites;
}

void Setup() {
  SetLogPath("/dev/null");
  ResetSpriteState();
  SpriteHooks().gameFolder = [] { return std::string("/bench/"); };
  SpriteHooks().openGameFile = [](const std::string& name) -> std::unique_ptr<TStream> {
    if (name == kActorInfoFile) return std::make_unique<TBytesStream>(Sprites().info);
    if (name == kActorDataFile) return std::make_unique<TBytesStream>(Sprites().data);
    return nullptr;
  };
}

void LoadSpriteFiles(benchmark::State& state) {
  Setup();
  for (auto _ : state) benchmark::DoNotOptimize(LoadSprites());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Sprites().info.size() + Sprites().data.size()));
}
BENCHMARK(LoadSpriteFiles)->Unit(benchmark::kMillisecond);

void DecodeEveryFrame(benchmark::State& state) {
  Setup();
  if (!LoadSprites()) {
    state.SkipWithError("sprites did not load");
    return;
  }
  const auto& set = *SpriteState().sprites;
  std::vector<TColorTable> palettes;
  for (int s = 0; s < kSprites; ++s) palettes.push_back(SpritePalette(s));
  for (auto _ : state)
    for (int s = 0; s < kSprites; ++s)
      for (const auto& entry : set.FImageEntries[static_cast<size_t>(s)])
        benchmark::DoNotOptimize(SE_SpriteToImage(entry, palettes[static_cast<size_t>(s)], IsTwoPlaneSprite(s)));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites * kFrames);
}
BENCHMARK(DecodeEveryFrame)->Unit(benchmark::kMillisecond);

void BuildActorImageSet(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    ActorImages().built = false;
    LoadLevelEditorSprites();
    benchmark::DoNotOptimize(ActorImages().layers.data());
  }
}
BENCHMARK(BuildActorImageSet)->Unit(benchmark::kMillisecond);

}  // namespace
