// Converting the longest openmsx MIDI song to IMF as the music screen does
// (load, sequencer and driver, both clean-up passes). The rate counter
// "music_s_per_s" is seconds of music converted per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "music/midi_import.h"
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
  // Total music converted, which the library divides by the measured time: a 200 s song converted
  // 10 times in 4 s gives 500.
  state.counters["music_s_per_s"] =
      benchmark::Counter(song.seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertLongestOpenMsxSong)->Unit(benchmark::kMillisecond);
}  // namespace
