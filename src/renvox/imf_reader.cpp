#include "renvox/imf_reader.h"

#include <sstream>

#include "renvox/opl2.h"

namespace {

// Low byte first, whatever the host's byte order. The casts through uint8_t stop a byte of 0x80 or
// more from sign-extending into the high half.
bool ReadWord(std::istream& in, uint16_t& word) {
  char bytes[2];
  if (!in.read(bytes, 2)) return false;
  word = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
  return true;
}

void Rewind(std::istream& in) {
  // A read that hit the end leaves the fail bit set, and seekg does nothing until it is cleared.
  in.clear();
  in.seekg(0, std::ios::beg);
}

}  // namespace

TImfLayout DetectImfLayout(std::istream& in) {
  Rewind(in);
  TImfLayout layout;
  uint16_t count = 0;
  if (ReadWord(in, count)) {
    uint32_t regSum = 0;
    uint32_t delaySum = 0;
    for (int pair = 0; pair < 42; ++pair) {
      uint16_t first, second;
      if (!ReadWord(in, first) || !ReadWord(in, second)) break;
      regSum += first;
      delaySum += second;
    }
    if (delaySum < regSum) {
      layout.ripped = true;
      layout.sizeBytes = count;
    }
  }
  Rewind(in);
  return layout;
}

TImfReader::TImfReader(std::istream& in, const TImfLayout& layout) : fIn(in), fCounted(layout.ripped) {
  Rewind(fIn);
  if (fCounted) {
    uint16_t count = 0;
    ReadWord(fIn, count);
    // Four bytes per command, rounded down: a count of 10 allows 2 commands.
    fLimit = count / 4u;
  }
}

bool TImfReader::Next(TImfCommand& command) {
  if (fCounted && fRead >= fLimit) return false;
  char bytes[4];
  if (!fIn.read(bytes, 4)) return false;
  command.reg = static_cast<uint8_t>(bytes[0]);
  command.value = static_cast<uint8_t>(bytes[1]);
  command.delayTicks = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2]) | (static_cast<uint8_t>(bytes[3]) << 8));
  ++fRead;
  return true;
}

uint64_t SumImfDelays(std::istream& in, const TImfLayout& layout, uint64_t stopAbove) {
  uint64_t ticks = 0;
  {
    TImfReader reader(in, layout);
    TImfCommand command;
    while (ticks <= stopAbove && reader.Next(command)) ticks += command.delayTicks;
  }
  Rewind(in);
  return ticks;
}

uint64_t PlayImf(TImfReader& reader, TOpl2& opl, std::span<int16_t> tickBuffer, const TImfPlayHooks& hooks,
                 uint64_t maxTicks) {
  uint64_t ticks = 0;
  TImfCommand command;
  for (uint32_t index = 0; reader.Next(command); ++index) {
    if (hooks.onCommand) hooks.onCommand(index);
    opl.Write(command.reg, command.value);
    for (uint32_t t = 0; t < command.delayTicks; ++t) {
      if (maxTicks && ticks >= maxTicks) return ticks;
      opl.Render(tickBuffer.data(), tickBuffer.size());
      ++ticks;
      if (hooks.onTick && !hooks.onTick(tickBuffer)) return ticks;
    }
  }
  return ticks;
}

void PrepareOplForImf(TOpl2& opl) {
  for (int reg = 1; reg <= 245; ++reg) opl.Write(static_cast<uint8_t>(reg), 0);
  opl.Write(0x01, 0x20);
}

std::vector<int16_t> RenderImfBytes(const std::vector<uint8_t>& song, uint32_t imfRate, uint32_t hertz,
                                    uint64_t maxTicks) {
  std::vector<int16_t> samples;
  if (imfRate == 0 || hertz / imfRate == 0) return samples;
  auto opl = TOpl2::Create(hertz);
  if (!opl) return samples;
  PrepareOplForImf(*opl);
  std::istringstream in(std::string(song.begin(), song.end()), std::ios::binary);
  TImfLayout layout = DetectImfLayout(in);
  TImfReader reader(in, layout);
  std::vector<int16_t> tick(hertz / imfRate);
  TImfPlayHooks hooks;
  hooks.onTick = [&samples](std::span<const int16_t> t) {
    samples.insert(samples.end(), t.begin(), t.end());
    return true;
  };
  PlayImf(reader, *opl, tick, hooks, maxTicks);
  return samples;
}
