// Tileset and picture codecs: what the level editor runs on every level load,
// and the tileset and picture editors on every picture they open or save.
#include <benchmark/benchmark.h>

#include <random>

#include "base/log.h"
#include "graphics/czone.h"
#include "graphics/planar.h"
#include "platform/requesters.h"

namespace {

// The fixed seed gives the same bytes on every run, so timings of two builds compare the same
// input. Each rng() call yields 32 bits, of which the cast keeps the low 8.
std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Each benchmark here calls this before its first codec call, so that the log already points at
// /dev/null when timing starts.
void Quiet() {
  SetScriptedRequesters(true);
  SetLogPath("/dev/null");
}

void BM_LoadCZone(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(42000);
  for (auto _ : state) {
    // Decoding moves the stream's position, so each pass needs a new stream. Building it is
    // therefore part of the measured time, here and in the other load benchmarks.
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
  // All 16 bits are set on every tile, so no tile has a clear bit that would spare the export
  // work.
  zone.Attributes.fill(0xFFFF);
  for (auto _ : state) benchmark::DoNotOptimize(zone.ExportAttributePixmap(*sheet));
}
BENCHMARK(BM_AttributePixmapAllBits);

void BM_SaveCZoneBytes(benchmark::State& state) {
  Quiet();
  TBytesStream s(RandomBytes(42000));
  // Decoded once outside the loop, so only Encode is timed. The passes all encode the same zone.
  auto zone = LoadCZone(s);
  for (auto _ : state) benchmark::DoNotOptimize(zone->Encode());
}
BENCHMARK(BM_SaveCZoneBytes);

void BM_CZoneExportPixmap(benchmark::State& state) {
  Quiet();
  TBytesStream s(RandomBytes(42000));
  auto zone = LoadCZone(s);
  for (auto _ : state) benchmark::DoNotOptimize(zone->ExportPixmap());
}
BENCHMARK(BM_CZoneExportPixmap);

// The level editor's backdrop: the file straight to a pixmap, and the
// picture model's reading and writing of it.
void BM_LoadBackdropPixmap(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(32000);
  for (auto _ : state) {
    TBytesStream s(bytes);
    benchmark::DoNotOptimize(LoadBackdropPixmap(s));
  }
}
BENCHMARK(BM_LoadBackdropPixmap);

void BM_BackdropPictureRoundTrip(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(32000);
  for (auto _ : state) {
    TBytesStream s(bytes);
    // Reading and writing are timed together, and each pass encodes the image it has just decoded.
    auto image = LoadBackdropPicture(s);
    benchmark::DoNotOptimize(EncodeBackdropPicture(*image));
  }
}
BENCHMARK(BM_BackdropPictureRoundTrip);

void BM_FullScreenPictureRoundTrip(benchmark::State& state) {
  Quiet();
  auto bytes = RandomBytes(32048);
  for (auto _ : state) {
    TBytesStream s(bytes);
    auto image = LoadFullScreenPicture(s);
    benchmark::DoNotOptimize(EncodeFullScreenPicture(*image));
  }
}
BENCHMARK(BM_FullScreenPictureRoundTrip);

}  // namespace
