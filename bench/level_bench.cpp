// LoadMap and SaveMap of a full level: every one of the 32750 cells in use,
// 450 actors.
#include <benchmark/benchmark.h>

#include <random>

#include "base/log.h"
#include "gamedata/level_file.h"
#include "platform/files.h"

namespace {
std::shared_ptr<TDuke2Map> FullLevel() {
  auto map = NewMap();
  // 250 x 131 = 32750, so width times height covers the whole of each plane and no cell filled
  // below lies outside the level.
  map->Width = 250;
  map->Height = 131;
  map->CZoneName = "CZONE1.MNI";
  map->BackdropName = "DROP1.MNI";
  map->MusicName = "NKSONG1.IMF";
  std::mt19937 rng(42);
  for (size_t i = 0; i < static_cast<size_t>(kMapCells); ++i) {
    // The range is 1 to 999, so no solid cell is left at 0. About a third of the cells also get a
    // masked tile from 1000 to 1127.
    map->Planes[kPlaneSolid][i] = static_cast<uint16_t>(1 + rng() % 999);
    if (rng() % 3 == 0) map->Planes[kPlaneMasked][i] = static_cast<uint16_t>(1000 + rng() % 128);
  }
  // Only a successful placement counts, and an occupied cell is drawn again, so exactly 450
  // distinct cells end up with an actor.
  for (int placed = 0; placed < 450;) {
    size_t cell = rng() % kMapCells;
    if (map->Planes[kPlaneActors][cell] != kNoActor) continue;
    map->Planes[kPlaneActors][cell] = static_cast<uint16_t>(rng() % 304);
    ++placed;
  }
  return map;
}

// The static asks for the temporary folder once, so saving and loading use the same path.
std::string LevelPath() {
  static std::string path = PrivateTempDir() + "BENCH.MNI";
  return path;
}

void BM_SaveMap(benchmark::State& state) {
  SetLogPath("/dev/null");
  auto map = FullLevel();
  for (auto _ : state) benchmark::DoNotOptimize(map->SaveMap(LevelPath(), 0));
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMicrosecond);

void BM_SaveMapToMemory(benchmark::State& state) {
  SetLogPath("/dev/null");
  auto map = FullLevel();
  for (auto _ : state) {
    TBytesStream out;
    benchmark::DoNotOptimize(map->SaveMap(out, 0));
  }
}
BENCHMARK(BM_SaveMapToMemory)->Unit(benchmark::kMicrosecond);

void BM_LoadMap(benchmark::State& state) {
  SetLogPath("/dev/null");
  // Written here so that this benchmark also works when run alone, without BM_SaveMap before it.
  FullLevel()->SaveMap(LevelPath(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(LoadMap(LevelPath()));
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMicrosecond);

void BM_LoadMapFromMemory(benchmark::State& state) {
  SetLogPath("/dev/null");
  // Saved once; each pass then reads the bytes through a new stream that starts at the beginning.
  TBytesStream file;
  FullLevel()->SaveMap(file, 0);
  for (auto _ : state) {
    TBytesStream in(file.Bytes());
    benchmark::DoNotOptimize(LoadMap(in, "BENCH.MNI"));
  }
}
BENCHMARK(BM_LoadMapFromMemory)->Unit(benchmark::kMicrosecond);
}  // namespace
