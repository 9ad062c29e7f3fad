#include "music/tick_carry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {
constexpr double kTwo53 = 9007199254740992.0;
constexpr uint64_t kExact = uint64_t{1} << 53;  // sums below this need no rounding

// The binary places a value needs after the point: v is an odd multiple of
// 2^-FractionBits(v); 0 needs none.
int FractionBits(double v) {
  if (v == 0) return 0;
  int e;
  const double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
  const auto m = static_cast<uint64_t>(std::ldexp(f, 53));
  return 53 - e - std::countr_zero(m);
}

int64_t TickByTick(double step, double& carry, int64_t count) {
  int64_t sum = 0;
  double c = carry;
  for (int64_t i = 0; i < count; ++i) {
    const double e = step + c;
    const auto n = static_cast<int64_t>(e);
    c = e - static_cast<double>(n);
    sum += n;
  }
  carry = c;
  return sum;
}

// A whole number of grid units rounded to the nearest double, ties to even.
uint64_t RoundAsDouble(uint64_t t) {
  const int width = std::bit_width(t);
  if (width <= 53) return t;
  const uint64_t unit = uint64_t{1} << (width - 53);
  const uint64_t low = t & (unit - 1);
  uint64_t kept = t - low;
  if (low > unit / 2 || (low == unit / 2 && (kept & unit) != 0)) kept += unit;
  return kept;
}

using TTick = TTickCarry::TTick;

// How many more times the recorded ticks repeat, each time with every
// value moved by delta units: as long as every sum stays in its binade and
// rounds alike (delta keeps the bits it drops, and the kept part's parity
// where it is a tie), and every rounded sum keeps its whole part. Each
// repeat then ends delta further on than the one before.
uint64_t Repeats(const TTick* first, const TTick* last, int64_t delta, int bits) {
  uint64_t repeats = UINT64_MAX;
  const uint64_t step = delta < 0 ? 0 - static_cast<uint64_t>(delta) : static_cast<uint64_t>(delta);
  if (step == 0) return repeats;
  // v + r * delta stays within [lo, hi] for r up to the result.
  auto keep = [&](uint64_t v, uint64_t lo, uint64_t hi) {
    repeats = std::min(repeats, (delta > 0 ? hi - v : v - lo) / step);
  };
  for (const TTick* t = first; t != last; ++t) {
    // A tick's repeats lie between its first and last values, and each
    // range below is one interval.
    const auto moved = static_cast<int64_t>(t->repeats) * t->shift;
    const uint64_t sums[2] = {t->sum, static_cast<uint64_t>(static_cast<int64_t>(t->sum) + moved)};
    const uint64_t roundeds[2] = {t->rounded, static_cast<uint64_t>(static_cast<int64_t>(t->rounded) + moved)};
    const int width = std::bit_width(t->sum);
    const uint64_t wholeLow = t->whole << bits, wholeHigh = ((t->whole + 1) << bits) - 1;
    if (width > 53) {
      const uint64_t unit = uint64_t{1} << (width - 53);
      const bool tie = (t->sum & (unit - 1)) == unit / 2;
      if ((step & ((tie ? 2 * unit : unit) - 1)) != 0) return 0;
    }
    for (int end = 0; end < 2; ++end) {
      if (width <= 53)
        keep(sums[end], 0, kExact - 1);
      else
        keep(sums[end], uint64_t{1} << (width - 1), (uint64_t{1} << (width - 1)) * 2 - 1);
      keep(roundeds[end], wholeLow, wholeHigh);
    }
  }
  return repeats;
}
}  // namespace

// The ticks are exact arithmetic on units of 2^-bits_. The carry after a
// tick is a function of the carry before it alone, so a stretch of ticks
// that would repeat exactly shifted is counted in bulk: one tick repeats
// while the carry climbs through one binade (a step well below one), and
// the whole record repeats when the carry comes back close to where it
// started (after as many ticks as the rate ratio's denominator, or one of
// its approximations).
int64_t TTickCarry::Advance(double step, double& carry, int64_t count) {
  if (count <= 0) return 0;
  if (!Continues(step, carry)) {
    valid_ = false;
    const int bits = step > 0 && step < kTwo53 && carry >= 0 && carry < 1
                         ? std::max({FractionBits(step), FractionBits(carry), 0})
                         : 63;
    // Every sum must stay below 2^63: a step and a carry on a grid finer
    // than that (tempos far faster than any song's) go tick by tick.
    if (bits > 62 || std::ldexp(step, bits) >= std::ldexp(1.0, 62)) return TickByTick(step, carry, count);
    valid_ = true;
    step_ = step;
    bits_ = bits;
    units_ = static_cast<uint64_t>(std::ldexp(step, bits));
    rest_ = static_cast<uint64_t>(std::ldexp(carry, bits));
    Restart();
  }
  int64_t sum = 0;
  const uint64_t one = uint64_t{1} << bits_;
  if (units_ + one <= kExact) {
    // No sum ever rounds: the ticks add whole grid units, 1024 at a time
    // (below 2^53 + 2^10 * 2^53, so nothing overflows).
    for (; count > 0; count -= std::min<int64_t>(count, 1024)) {
      const uint64_t total = rest_ + static_cast<uint64_t>(std::min<int64_t>(count, 1024)) * units_;
      sum += static_cast<int64_t>(total >> bits_);
      rest_ = total & (one - 1);
    }
  } else {
    while (count > 0) sum += found_ ? Replay(count) : Record(count);
  }
  carry = std::ldexp(static_cast<double>(rest_), -bits_);
  return sum;
}

bool TTickCarry::Continues(double step, double carry) const {
  return valid_ && step == step_ && carry == std::ldexp(static_cast<double>(rest_), -bits_);
}

void TTickCarry::Restart() {
  ticks_.clear();
  start_ = rest_;
  length_ = whole_ = 0;
  looks_ = 0;
  found_ = false;
}

// Only a close return is worth a look: the repeats last about as long as
// the ticks in between stay apart by more than the shift.
bool TTickCarry::Close(int64_t length, uint64_t from) const {
  const uint64_t distance = rest_ > from ? rest_ - from : from - rest_;
  const uint64_t near = ((uint64_t{1} << bits_) - 1) >> 4;
  return distance <= near && distance <= near / static_cast<uint64_t>(length);
}

// Ticks one by one into the record until it repeats or count runs out. A
// record that has not repeated makes way for a new one twice as long (up
// to a limit), from where it ended: a record that starts next to a
// boundary cannot repeat, and a short one finds a short repeat sooner.
int64_t TTickCarry::Record(int64_t& count) {
  constexpr size_t kShortestRecord = 64, kLongestRecord = 4096;
  constexpr int kLooksPerRecord = 16;
  const uint64_t mask = (uint64_t{1} << bits_) - 1;
  int64_t sum = 0;
  while (count > 0) {
    if (ticks_.size() >= capacity_) {
      capacity_ = capacity_ >= kLongestRecord ? kShortestRecord : 2 * capacity_;
      Restart();
    }
    const uint64_t before = rest_;
    const uint64_t t = units_ + rest_;
    const uint64_t r = RoundAsDouble(t);
    ticks_.push_back({t, r, r >> bits_, 0, 0});
    rest_ = r & mask;
    const auto n = static_cast<int64_t>(r >> bits_);
    sum += n;
    whole_ += n;
    ++length_;
    --count;
    TTick& last = ticks_.back();
    if (count > 0 && Close(1, before)) {
      const int64_t delta = static_cast<int64_t>(rest_) - static_cast<int64_t>(before);
      const auto repeats = static_cast<int64_t>(
          std::min<uint64_t>(Repeats(&last, &last + 1, delta, bits_), static_cast<uint64_t>(count)));
      last.repeats = static_cast<uint64_t>(repeats);
      last.shift = delta;
      rest_ = static_cast<uint64_t>(static_cast<int64_t>(rest_) + repeats * delta);
      sum += repeats * n;
      whole_ += repeats * n;
      length_ += repeats;
      count -= repeats;
    }
    if (length_ < 2 || looks_ >= kLooksPerRecord || !Close(length_, start_)) continue;
    ++looks_;
    const int64_t delta = static_cast<int64_t>(rest_) - static_cast<int64_t>(start_);
    const uint64_t repeats = Repeats(ticks_.data(), ticks_.data() + ticks_.size(), delta, bits_);
    if (repeats == 0) continue;
    found_ = true;
    delta_ = delta;
    // Capped so that no position overflows.
    periods_ = static_cast<int64_t>(std::min<uint64_t>(repeats, (uint64_t{1} << 62) / static_cast<uint64_t>(length_)));
    pos_ = 0;
    period_ = 1;
    wholeBefore_ = 0;
    ends_.clear();
    wholes_.clear();
    int64_t ticks = 0, whole = 0;
    for (const TTick& k : ticks_) {
      ticks += 1 + static_cast<int64_t>(k.repeats);
      whole += (1 + static_cast<int64_t>(k.repeats)) * static_cast<int64_t>(k.whole);
      ends_.push_back(ticks);
      wholes_.push_back(whole);
    }
    break;
  }
  return sum;
}

// Ticks along the repeats of the record, as far as they hold.
int64_t TTickCarry::Replay(int64_t& count) {
  const int64_t available = (periods_ - period_) * length_ + (length_ - pos_);
  const int64_t n = std::min(count, available);
  const int64_t total = pos_ + n;
  const int64_t period = period_ + total / length_, pos = total % length_;
  // The record entry the new position falls in, and how far into it.
  const auto i = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), pos) - ends_.begin());
  const int64_t into = pos - (i == 0 ? 0 : ends_[i - 1]);
  const TTick& t = ticks_[i];
  const int64_t wholeBefore = (i == 0 ? 0 : wholes_[i - 1]) + into * static_cast<int64_t>(t.whole);
  const int64_t sum = (period - period_) * whole_ + wholeBefore - wholeBefore_;
  pos_ = pos;
  period_ = period;
  wholeBefore_ = wholeBefore;
  rest_ = static_cast<uint64_t>(static_cast<int64_t>(t.sum - units_) + into * t.shift + period * delta_);
  count -= n;
  if (period_ > periods_) Restart();
  return sum;
}

int64_t CarryTicks(double step, double& carry, int64_t count) {
  TTickCarry ticks;
  return ticks.Advance(step, carry, count);
}
