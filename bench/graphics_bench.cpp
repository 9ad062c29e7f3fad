// Tileset and picture codecs: what the level editor runs on every level load.
#include <benchmark/benchmark.h>

#include <random>

#include "base/log.h"
#include "graphics/czone.h"
#include "graphics/planar.h"
#include "platform/requesters.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

void Quiet() {
  SetScriptedRequesters(true);
  SetLogPath("/dev/null");
}

void BM_LoadCZone(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(42000);
  for (auto _ : state) {
    TBytesStream s(bytes);
    benchmark::DoNotOptimize(LoadCZone(s));
  }
}
BENCHMARK(BM_LoadCZone);

void BM_LoadCZonePixmap(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(42000);
  for (auto _ : state) {
    TBytesStream s(bytes);
    benchmark::DoNotOptimize(LoadCZonePixmap(s));
  }
}
BENCHMARK(BM_LoadCZonePixmap);

void BM_AttributePixmapAllBits(benchmark::State& state) {
  Quiet();
  auto sheet = TPixmap::Create(128, 136);
  sheet->Clear(0xFFFFFFFF);
  TCZone zone;
  zone.Attributes.fill(0xFFFF);
  for (auto _ : state) benchmark::DoNotOptimize(zone.ExportAttributePixmap(*sheet));
}
BENCHMARK(BM_AttributePixmapAllBits);

void BM_SaveCZoneBytes(benchmark::State& state) {
  Quiet();
  TBytesStream s(RandomBytes(42000));
  auto zone = LoadCZone(s);
  for (auto _ : state) benchmark::DoNotOptimize(zone->Encode());
}
BENCHMARK(BM_SaveCZoneBytes);

}  // namespace
