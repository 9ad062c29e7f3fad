// Loading a game-sized sprite set (300 sprites of 8 frames of 3x4 tiles,
// about 1.1 MB of ACTORS.MNI) and building the actor image set from it.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/log.h"
#include "game_sprites.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

namespace {

// Aliases of the fixture's own sizes, so the loops and the item count below follow the generated
// set.
constexpr int kSprites = kGameSprites, kFrames = kGameSpriteFrames;

void LoadSpriteFiles(benchmark::State& state) {
  UseGameSprites();
  for (auto _ : state) benchmark::DoNotOptimize(LoadSprites());
  // The rate counts both files once per pass, the info file as well as the frame data.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(GameSprites().info.size() + GameSprites().data.size()));
}
BENCHMARK(LoadSpriteFiles)->Unit(benchmark::kMillisecond);

void DecodeEveryFrame(benchmark::State& state) {
  UseGameSprites();
  if (!LoadSprites()) {
    state.SkipWithError("sprites did not load");
    return;
  }
  const auto& set = *SpriteState().sprites;
  // Palettes are looked up before the timed loop, so the figure covers decoding and the two-plane
  // test but not SpritePalette.
  std::vector<TColorTable> palettes;
  for (int s = 0; s < kSprites; ++s) palettes.push_back(SpritePalette(s));
  for (auto _ : state)
    for (int s = 0; s < kSprites; ++s)
      for (const auto& entry : set.FImageEntries[static_cast<size_t>(s)])
        benchmark::DoNotOptimize(SE_SpriteToImage(entry, palettes[static_cast<size_t>(s)], IsTwoPlaneSprite(s)));
  // Items are frames, taken from the constants and not counted in the loop: 300 sprites of 8
  // frames make 2400 a pass.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites * kFrames);
}
BENCHMARK(DecodeEveryFrame)->Unit(benchmark::kMillisecond);

void BuildActorImageSet(benchmark::State& state) {
  UseGameSprites();
  for (auto _ : state) {
    // Cleared inside the loop, so no pass starts with the flag left by the one before.
    ActorImages().built = false;
    LoadLevelEditorSprites();
    benchmark::DoNotOptimize(ActorImages().layers.data());
  }
}
BENCHMARK(BuildActorImageSet)->Unit(benchmark::kMillisecond);

}  // namespace
