// Reading IMF songs for the renderer: raw songs (type 0) and chunks cut out of
// an audio archive that start with a 16-bit byte count (type 1).
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <vector>

class TOpl2;

struct TImfLayout {
  bool ripped = false;     // type 1: the file starts with a byte count
  uint16_t sizeBytes = 0;  // the count, for type 1
};

struct TImfCommand {
  uint8_t reg = 0;
  uint8_t value = 0;
  uint16_t delayTicks = 0;
};

// Tells the two types apart: over up to 42 word pairs after the first two
// bytes, a type 1 chunk has a smaller sum of second words (its delays) than of
// first words (its register/value words). Leaves the stream at its start.
TImfLayout DetectImfLayout(std::istream& in);

// Reads commands from the start of the stream in the given layout: count / 4
// commands for type 1, otherwise up to the end; a trailing partial command is
// never returned.
class TImfReader {
 public:
  TImfReader(std::istream& in, const TImfLayout& layout);
  bool Next(TImfCommand& command);
  uint32_t CommandsRead() const { return fRead; }

 private:
  std::istream& fIn;
  bool fCounted;
  uint32_t fLimit = 0;
  uint32_t fRead = 0;
};

// The sum of the delays of the commands the reader would play, counted
// from the stream's start; counting ends as soon as it passes stopAbove.
// Leaves the stream at its start.
uint64_t SumImfDelays(std::istream& in, const TImfLayout& layout, uint64_t stopAbove);

// Plays a song into the chip: each command's register write, then one tick of
// tickBuffer.size() samples per delay tick, handed to onTick, which returns
// false to stop the song there. onCommand (may be empty) is called before each
// command with its index. Stops after maxTicks ticks when maxTicks is not 0.
// Returns the number of ticks rendered.
struct TImfPlayHooks {
  std::function<void(uint32_t commandIndex)> onCommand;
  std::function<bool(std::span<const int16_t> tick)> onTick;
};
uint64_t PlayImf(TImfReader& reader, TOpl2& opl, std::span<int16_t> tickBuffer, const TImfPlayHooks& hooks,
                 uint64_t maxTicks = 0);

// Writes the renderer's register set-up: 0 to registers 1..245, then the
// waveform enable.
void PrepareOplForImf(TOpl2& opl);

// Renders a whole song held in memory to samples, as the renderer program
// does; maxTicks bounds the work (0: no bound). Empty when hertz / imfRate is
// 0 or the chip cannot be made.
std::vector<int16_t> RenderImfBytes(const std::vector<uint8_t>& song, uint32_t imfRate, uint32_t hertz,
                                    uint64_t maxTicks = 0);
