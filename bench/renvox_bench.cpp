// Rendering speed of the emulator with the renderer's command loop, in
// seconds of audio per CPU second (counter "audio_s_per_cpu_s"), and of the
// whole program on a long song written to a file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "renvox/imf_reader.h"
#include "renvox/opl2.h"
#include "renvox/renvox.h"

namespace {

constexpr uint32_t kHertz = 44100;
constexpr uint32_t kImfRate = 560;

// KRANTEL_SHARED_DIR has to be a string macro set by the build. A file that can't be opened yields
// an empty string, which RenderSong turns into a skipped benchmark.
std::string ReadSong(const std::string& name) {
  std::ifstream in(std::string(KRANTEL_SHARED_DIR) + "/opl-reference/cases/" + name + ".imf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// About 90 seconds of music at 560 ticks a second: nine voices with
// envelopes of every kind, notes with rests between them (so voices fall
// silent), now and then the rhythm section. Always the same song.
std::string LongSong() {
  std::mt19937 random(7);
  auto pick = [&random](std::initializer_list<int> choices) {
    return *(choices.begin() + std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random));
  };
  auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string song;
  auto write = [&song](int reg, int value, int delay) {
    song += {static_cast<char>(reg), static_cast<char>(value), static_cast<char>(delay & 0xFF),
             static_cast<char>(delay >> 8)};
  };
  constexpr int kSlotOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  write(0x01, 0x20, 0);
  for (int ch = 0; ch < 9; ++ch) {
    for (int op : {0, 3}) {
      const int slot = kSlotOffset[ch] + op;
      write(0x20 + slot, pick({0x01, 0x21, 0x02, 0x61, 0xA1, 0x11}), 0);
      write(0x40 + slot, op == 0 ? below(0x3F) : below(0x18) | (below(4) << 6), 0);
      write(0x60 + slot, pick({0xF1, 0xF2, 0xA4, 0xC3, 0x85, 0xF5}), 0);
      write(0x80 + slot, pick({0x14, 0x33, 0x55, 0x27, 0x68, 0x0A}), 0);
      write(0xE0 + slot, below(4), 0);
    }
    write(0xC0 + ch, below(16), 0);
  }
  bool on[9] = {};
  for (int ticks = 0; ticks < 50000;) {
    const int ch = below(9);
    const int delay = pick({0, 0, 5, 10, 20, 40, 80});
    if (below(50) == 0) write(0xBD, pick({0x00, 0x20 | below(32), 0xC0}), 0);
    if (on[ch]) {
      write(0xB0 + ch, ((1 + below(6)) << 2) | 1, delay);
    } else {
      const int fnum = 0x150 + below(0x160);
      write(0xA0 + ch, fnum & 0xFF, 0);
      write(0xB0 + ch, 0x20 | ((2 + below(4)) << 2) | (fnum >> 8), delay);
    }
    on[ch] = !on[ch];
    ticks += delay;
  }
  return song;
}

void RenderSongBytes(benchmark::State& state, const std::string& song) {
  std::vector<int16_t> tick(kHertz / kImfRate);
  uint64_t samples = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    auto opl = TOpl2::Create(kHertz);
    PrepareOplForImf(*opl);
    std::istringstream in(song, std::ios::binary);
    TImfLayout layout = DetectImfLayout(in);
    TImfReader reader(in, layout);
    TImfPlayHooks hooks;
    hooks.onTick = [&](std::span<const int16_t> t) {
      samples += t.size();
      checksum += t[t.size() / 2];
      return true;
    };
    PlayImf(reader, *opl, tick, hooks);
    benchmark::DoNotOptimize(checksum);
  }
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(samples) / kHertz, benchmark::Counter::kIsRate);
}

void RenderSong(benchmark::State& state, const std::string& name) {
  const std::string song = ReadSong(name);
  if (song.empty()) {
    state.SkipWithError("reference song not found");
    return;
  }
  RenderSongBytes(state, song);
}

void BM_RenderRandomSong(benchmark::State& state) { RenderSong(state, "random_song"); }
void BM_RenderLfoAmVib(benchmark::State& state) { RenderSong(state, "lfo_am_vib"); }
void BM_RenderLongSong(benchmark::State& state) { RenderSongBytes(state, LongSong()); }

// The program as the editor runs it, output file included.
void BM_RenvoxLongSongToFile(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "krantel_renvox_bench";
  std::filesystem::create_directories(dir);
  const std::string imf = (dir / "long.imf").string();
  const std::string wav = (dir / "long.wav").string();
  std::ofstream(imf, std::ios::binary) << LongSong();
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RenvoxRun({imf, wav}, out, err) != 0) state.SkipWithError("renvox failed");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_RenderRandomSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLfoAmVib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLongSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenvoxLongSongToFile)->Unit(benchmark::kMillisecond);
