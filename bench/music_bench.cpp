// Converting the longest openmsx MIDI song to IMF as the music screen does
// (load, sequencer and driver, both clean-up passes). The rate counter
// "music_s_per_s" is seconds of music converted per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "music/midi_import.h"
#include "music/music_test_support.h"
#include "music/tick_carry.h"
#include "platform/files.h"

namespace {
const char* kOpenMsxDir = "/usr/share/games/openttd/baseset/openmsx/";
constexpr int kRate = 280;

// Empty bytes mean that there is no song to convert, which the benchmark checks before its loop.
struct TLongestSong {
  std::string path;
  std::vector<uint8_t> bytes;
  double seconds = 0;
};

const TLongestSong& LongestSong() {
  // The search converts every MIDI file in the folder, which is slow. The static runs it once,
  // although the benchmark library may call the benchmark function several times to settle the
  // number of passes.
  static const TLongestSong song = [] {
    SetLogPath("/dev/null");
    TLongestSong best;
    for (const auto& name : ListFolder(kOpenMsxDir)) {
      // The length test must come first: for a shorter name, size() - 4 would wrap and substr
      // would throw.
      if (name.size() < 4 || name.substr(name.size() - 4) != ".mid") continue;
      std::string path = kOpenMsxDir + name;
      TMidiImportResult r = ImportMidiSong(path, kRate);
      if (!r.song) continue;
      double seconds = static_cast<double>(r.song->GetSampleCount()) / kRate;
      // Of equally long songs the first one listed stays. The bytes are left empty here and read
      // only for the final winner.
      if (seconds > best.seconds) best = {path, {}, seconds};
    }
    ReadFileBytes(best.path, best.bytes);
    return best;
  }();
  return song;
}

void BM_ConvertLongestOpenMsxSong(benchmark::State& state) {
  const TLongestSong& song = LongestSong();
  if (song.bytes.empty()) {
    state.SkipWithError("openttd-openmsx is not installed");
    return;
  }
  for (auto _ : state) {
    TMidiImportResult r = ImportMidiSong(song.bytes, kRate);
    benchmark::DoNotOptimize(r.song);
  }
  state.SetLabel(StripDir(song.path) + ", " + std::to_string(static_cast<int>(song.seconds)) + " s");
  state.counters["music_s_per_s"] =
      benchmark::Counter(song.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertLongestOpenMsxSong)->Unit(benchmark::kMillisecond);

// A song whose MIDI tick rate is no binary multiple of the IMF rate: 93 bpm
// at 480 ticks per quarter is 744 MIDI ticks a second, 280/744 = 35/93 IMF
// ticks each. Short notes with silences of every length in between.
void BM_ConvertAwkwardRatioSong(benchmark::State& state) {
  SetLogPath("/dev/null");
  TMidiTrackBuilder t;
  t.Tempo(0, 60000000 / 93);
  uint32_t gap = 1;
  for (int i = 0; i < 2000; ++i) {
    const auto key = static_cast<uint8_t>(40 + i % 40);
    t.Event(gap, {0x90, key, 100}).Event(60, {0x80, key, 0});
    gap = gap * 7 % 401;  // 1 to 400 ticks
  }
  t.End();
  const std::vector<uint8_t> midi = MidiFile({t}, 480);
  int64_t samples = 0;
  for (auto _ : state) {
    TMidiImportResult r = ImportMidiSong(midi, kRate);
    samples = r.song ? r.song->GetSampleCount() : 0;
    benchmark::DoNotOptimize(r.song);
  }
  const double seconds = static_cast<double>(samples) / kRate;
  state.SetLabel(std::to_string(static_cast<int>(seconds)) + " s");
  state.counters["music_s_per_s"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertAwkwardRatioSong)->Unit(benchmark::kMillisecond);

// One long silence on its own: MIDI ticks counted per second, for ratios
// with a short period (280/1440 = 7/36), a long one (280/12345) and a step
// far below one (280/99999).
void BM_CarryTicks(benchmark::State& state) {
  const double step = 280.0 / static_cast<double>(state.range(0));
  constexpr int64_t kTicks = 1000000;
  for (auto _ : state) {
    double carry = 0;
    benchmark::DoNotOptimize(CarryTicks(step, carry, kTicks));
  }
  state.counters["ticks_per_s"] = benchmark::Counter(
      static_cast<double>(kTicks) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CarryTicks)->Arg(1440)->Arg(12345)->Arg(99999)->Unit(benchmark::kMicrosecond);
}  // namespace
