// Arbitrary IMF bytes through the renderer's reading and the emulator. The
// first byte picks the layout (as detected, or forced to either type) and the
// rates; the rest is the song. Work is bounded by a budget of samples, so a
// song of short ticks plays (and reads) further than one of long ticks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "renvox/imf_reader.h"
#include "renvox/opl2.h"

namespace {
constexpr uint64_t kMaxSamples = 2048;
constexpr uint32_t kHertz[4] = {11025, 22050, 44100, 49716};
constexpr uint32_t kImfRate[4] = {280, 560, 700, 11025};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const std::string song(reinterpret_cast<const char*>(data + 1), size - 1);
  const uint32_t hertz = kHertz[(options >> 2) & 3];
  const uint32_t imfRate = kImfRate[(options >> 4) & 3];

  std::istringstream in(song, std::ios::binary);
  TImfLayout layout = DetectImfLayout(in);
  if ((options & 3) == 1) layout = TImfLayout{};
  if ((options & 3) == 2 && song.size() >= 2)
    layout = TImfLayout{true, static_cast<uint16_t>(uint8_t(song[0]) | (uint8_t(song[1]) << 8))};

  auto opl = TOpl2::Create(hertz);
  if (!opl) __builtin_trap();
  PrepareOplForImf(*opl);
  TImfReader reader(in, layout);
  std::vector<int16_t> tick(hertz / imfRate);
  const uint64_t maxTicks = std::max<uint64_t>(1, kMaxSamples / tick.size());
  uint64_t rendered = 0;
  TImfPlayHooks hooks;
  hooks.onTick = [&rendered](std::span<const int16_t> t) {
    rendered += t.size();
    return true;
  };
  uint64_t ticks = PlayImf(reader, *opl, tick, hooks, maxTicks);
  if (rendered != ticks * tick.size()) __builtin_trap();

  // Unless the tick limit stopped it, the reader ends at the last complete
  // command the layout allows.
  if (ticks < maxTicks) {
    size_t expected = song.size() / 4;
    if (layout.ripped) expected = std::min<size_t>(layout.sizeBytes / 4, song.size() >= 2 ? (song.size() - 2) / 4 : 0);
    if (reader.CommandsRead() != expected) __builtin_trap();
  }
  return 0;
}
