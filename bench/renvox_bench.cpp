// Rendering speed of the emulator with the renderer's command loop, in
// seconds of audio per CPU second (counter "audio_s_per_cpu_s").
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "renvox/imf_reader.h"
#include "renvox/opl2.h"

namespace {

constexpr uint32_t kHertz = 44100;
constexpr uint32_t kImfRate = 560;

// KRANTEL_SHARED_DIR has to be a string macro set by the build. A file that can't be opened yields
// an empty string, which RenderSong turns into a skipped benchmark.
std::string ReadSong(const std::string& name) {
  std::ifstream in(std::string(KRANTEL_SHARED_DIR) + "/opl-reference/cases/" + name + ".imf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RenderSong(benchmark::State& state, const std::string& name) {
  const std::string song = ReadSong(name);
  if (song.empty()) {
    state.SkipWithError("reference song not found");
    return;
  }
  // Whole-number division: 44100 / 560 = 78.75 becomes a buffer of 78 samples.
  std::vector<int16_t> tick(kHertz / kImfRate);
  uint64_t samples = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    // A new emulator for each pass keeps one pass's chip state out of the next. Its creation and
    // preparation are timed too.
    auto opl = TOpl2::Create(kHertz);
    PrepareOplForImf(*opl);
    std::istringstream in(song, std::ios::binary);
    TImfLayout layout = DetectImfLayout(in);
    TImfReader reader(in, layout);
    TImfPlayHooks hooks;
    // Counts the samples really delivered, for the rate below. Adding the middle sample of each
    // tick makes the result depend on the audio; the span must not be empty.
    hooks.onTick = [&](std::span<const int16_t> t) {
      samples += t.size();
      checksum += t[t.size() / 2];
    };
    PlayImf(reader, *opl, tick, hooks);
    benchmark::DoNotOptimize(checksum);
  }
  // Samples over all passes become seconds of audio, then a rate: 4410000 samples in 2 CPU seconds
  // are 100 s of audio, shown as 50.
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(samples) / kHertz, benchmark::Counter::kIsRate);
}

void BM_RenderRandomSong(benchmark::State& state) { RenderSong(state, "random_song"); }
void BM_RenderLfoAmVib(benchmark::State& state) { RenderSong(state, "lfo_am_vib"); }

}  // namespace

BENCHMARK(BM_RenderRandomSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLfoAmVib)->Unit(benchmark::kMillisecond);
