#include "music/imf_creator.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/log.h"
#include "base/text_util.h"

namespace {

struct TCommand {
  uint8_t reg, value;
  uint16_t delay;
};

TCommand CommandAt(const std::vector<uint8_t>& data, int index) {
  size_t p = static_cast<size_t>(index) * 4;
  return {data[p], data[p + 1], static_cast<uint16_t>(data[p + 2] | (data[p + 3] << 8))};
}

void StoreCommand(std::vector<uint8_t>& data, int index, uint8_t reg, uint8_t value, uint16_t delay) {
  size_t p = static_cast<size_t>(index) * 4;
  data[p] = reg;
  data[p + 1] = value;
  data[p + 2] = static_cast<uint8_t>(delay & 0xFF);
  data[p + 3] = static_cast<uint8_t>(delay >> 8);
}

void SetDelay(std::vector<uint8_t>& data, int index, uint16_t delay) {
  size_t p = static_cast<size_t>(index) * 4;
  data[p + 2] = static_cast<uint8_t>(delay & 0xFF);
  data[p + 3] = static_cast<uint8_t>(delay >> 8);
}

// An empty song is reported as 100.00 percent, so no share of zero is ever asked for.
void LogReduction(const char* pass, int oldLength, int newLength) {
  std::string percent = oldLength > 0 ? PercentText(newLength, oldLength, 2) : "100.00";
  LogLine(std::string("ImfCreator :: ") + pass + " reduced IMF size from " + std::to_string(oldLength) + " to " +
          std::to_string(newLength) + " bytes (" + percent + "% of previous size)");
}

}  // namespace

void ImfFillerFor(uint8_t reg, uint8_t value, uint8_t& fillReg, uint8_t& fillValue) {
  if (reg == 0) {
    fillReg = 0x08;
    fillValue = 0;
  } else {
    fillReg = reg;
    fillValue = value;
  }
}

TImfCreator::TImfCreator() : data(kInitialBytes) {}

// The length grows in steps of two and the capacity is even, so one free place means that both
// bytes of an Append fit.
void TImfCreator::Check() {
  if (length >= kCapacity) throw std::runtime_error("IMF Creator Exception: buffer full");
}

void TImfCreator::Append(uint8_t a, uint8_t b) {
  Check();
  // The buffer doubles, from 65536 to 131072 and so on, but stops at kCapacity, where Check
  // throws.
  if (static_cast<size_t>(length) + 2 > data.size())
    data.resize(std::min<size_t>(kCapacity, std::max<size_t>(2 * data.size(), static_cast<size_t>(length) + 2)));
  data[static_cast<size_t>(length)] = a;
  data[static_cast<size_t>(length) + 1] = b;
  length += 2;
}

void TImfCreator::Wait(int64_t ticks) {
  if (ticks > 0) pause += static_cast<uint64_t>(ticks);
}

// Closes the open command. With 70000 ticks gathered, the command itself gets 65535 and one filler
// command carries the remaining 4465. Without an open command nothing is written and the gathered
// ticks stay.
void TImfCreator::WritePause() {
  if (!waiting) return;
  uint64_t rest = pause;
  uint16_t first = static_cast<uint16_t>(std::min<uint64_t>(rest, kMaxDelay));
  Append(static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>(first >> 8));
  rest -= first;
  if (rest > 0) {
    uint8_t fillReg, fillValue;
    // The first delay word is already appended, so the command it closes starts four bytes back.
    ImfFillerFor(data[static_cast<size_t>(length) - 4], data[static_cast<size_t>(length) - 3], fillReg, fillValue);
    while (rest > 0) {
      uint16_t d = static_cast<uint16_t>(std::min<uint64_t>(rest, kMaxDelay));
      Append(fillReg, fillValue);
      Append(static_cast<uint8_t>(d & 0xFF), static_cast<uint8_t>(d >> 8));
      rest -= d;
    }
  }
  waiting = false;
  pause = 0;
}

void TImfCreator::Put(int reg, int value) {
  // Nearly every write follows a delay that fits one word, with room left
  // below the capacity: the delay and the write go in at once. Each member
  // is touched once, as the checked build checks every touch.
  uint64_t& delay = pause;
  bool& delayed = waiting;
  int32_t& used = length;
  std::vector<uint8_t>& bytes = data;
  if (delay <= kMaxDelay && static_cast<size_t>(used) + 4 <= bytes.size()) {
    uint8_t* p = bytes.data() + used;
    if (delayed) {
      p[0] = static_cast<uint8_t>(delay & 0xFF);
      p[1] = static_cast<uint8_t>(delay >> 8);
      p += 2;
      used += 2;
      delay = 0;
    }
    p[0] = static_cast<uint8_t>(reg & 0xFF);
    p[1] = static_cast<uint8_t>(value & 0xFF);
    used += 2;
    delayed = true;
    return;
  }
  if (delayed) WritePause();
  Append(static_cast<uint8_t>(reg & 0xFF), static_cast<uint8_t>(value & 0xFF));
  waiting = true;
}

void TImfCreator::Done() {
  if (waiting) WritePause();
}

std::vector<uint8_t> TImfCreator::Bytes() const { return std::vector<uint8_t>(data.begin(), data.begin() + length); }

void TImfCreator::RemoveDummyCommands() {
  int oldLength = length;
  int count = length / 4;
  std::vector<uint8_t>& commands = data;  // one member touch, not one per command
  std::array<uint8_t, 256> pendingValue{};
  std::array<bool, 256> pending{};
  // The registers written in the current instant, as bits: an instant ends
  // by visiting only those, in register order, instead of all 256.
  std::array<uint64_t, 4> pendingBits{};
  int i = 0;
  for (int j = 0; j < count; ++j) {
    TCommand c = CommandAt(commands, j);
    // A key register written twice in one instant: the earlier write stays
    // (key off before key on must both reach the chip).
    if (c.reg >= 0xB0 && c.reg <= 0xB8 && pending[c.reg] && i > 0) {
      StoreCommand(commands, i++, c.reg, pendingValue[c.reg], 0);
    }
    pending[c.reg] = true;
    pendingBits[c.reg / 64] |= uint64_t{1} << (c.reg % 64);
    pendingValue[c.reg] = c.value;
    if (c.delay != 0 || j == count - 1) {
      for (size_t word = 0; word < pendingBits.size(); ++word) {
        for (uint64_t bits = pendingBits[word]; bits != 0; bits &= bits - 1) {
          const size_t r = word * 64 + static_cast<size_t>(std::countr_zero(bits));
          StoreCommand(commands, i++, static_cast<uint8_t>(r), pendingValue[r], 0);
          pending[r] = false;
        }
        pendingBits[word] = 0;
      }
      SetDelay(commands, i - 1, c.delay);
    }
  }
  length = i * 4;
  LogReduction("RemoveDummyCommands()", oldLength, length);
}

void TImfCreator::RemoveRedundantCommands() {
  int oldLength = length;
  int count = length / 4;
  std::vector<uint8_t>& commands = data;  // one member touch, not one per command
  std::array<uint8_t, 256> lastValue{};
  std::array<bool, 256> known{};
  int i = 0;
  uint32_t lastDelay = 0;
  for (int j = 0; j < count; ++j) {
    TCommand c = CommandAt(commands, j);
    // A repeat is dropped and its delay joins the last kept command, unless
    // the joined delay would not fit: then the repeat stays to carry it.
    if (known[c.reg] && lastValue[c.reg] == c.value && i > 0 && lastDelay + c.delay <= kMaxDelay) {
      lastDelay += c.delay;
      SetDelay(commands, i - 1, static_cast<uint16_t>(lastDelay));
      continue;
    }
    known[c.reg] = true;
    lastValue[c.reg] = c.value;
    StoreCommand(commands, i++, c.reg, c.value, c.delay);
    lastDelay = c.delay;
  }
  length = i * 4;
  LogReduction("RemoveRedundantCommands()", oldLength, length);
}
