// The level check and the memory estimate over a busy level: 450 actors and
// 4000 foreground tiles (enough to run the camera pass), and a sprite set of
// 301 sprites with 8 frames each.
#include <benchmark/benchmark.h>

#include <random>

#include "base/log.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/level_scan.h"
#include "leveleditor/memory_estimate.h"
#include "sprites/sprite_file.h"

namespace {

std::shared_ptr<TDuke2Map> BusyLevel() {
  auto map = NewMap();  // 256 x 127
  std::mt19937 rng(7);
  for (size_t i = 0; i < static_cast<size_t>(kMapCells); ++i) map->Planes[kPlaneSolid][i] = uint16_t(rng() % 1000);
  // Foreground tiles packed into one corner, so camera windows fill up.
  for (int n = 0; n < 4000; ++n) map->Planes[kPlaneMasked][size_t(n / 40) * 256 + size_t(n % 40)] = 1001;
  for (int placed = 0; placed < 450;) {
    size_t cell = rng() % 32512;
    if (map->Planes[kPlaneActors][cell] != kNoActor) continue;
    map->Planes[kPlaneActors][cell] = uint16_t(rng() % 304);
    ++placed;
  }
  return map;
}

TImageInfo SpriteSet() {
  TImageInfo set;
  set.FCount = 301;
  set.FImageEntries.resize(301);
  for (auto& frames : set.FImageEntries)
    for (int f = 0; f < 8; ++f) {
      auto e = std::make_shared<TDuke2ImageEntry>();
      e->FWidth = 3, e->FHeight = 4;
      frames.push_back(e);
    }
  return set;
}

void BM_EstimateMemoryUsage(benchmark::State& state) {
  auto map = BusyLevel();
  TImageInfo set = SpriteSet();
  auto size = [](const std::string&) -> int64_t { return 20000; };
  for (auto _ : state) benchmark::DoNotOptimize(EstimateMemoryUsage(*map, set, true, size));
}
BENCHMARK(BM_EstimateMemoryUsage);

void BM_ScanLevel(benchmark::State& state) {
  SetLogPath("/dev/null");
  auto map = BusyLevel();
  TImageInfo set = SpriteSet();
  TCZone tiles;
  tiles.SetAttributes(1001, 0x20);
  TLevelScanServices services;
  services.fileSize = [](const std::string&) -> int64_t { return 20000; };
  services.memory = [&](bool weapons) { return EstimateMemoryUsage(*map, set, weapons, services.fileSize); };
  for (auto _ : state) {
    auto report = ScanLevel(*map, &tiles, services);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ScanLevel)->Unit(benchmark::kMillisecond);

}  // namespace
