// MIDI ticks to IMF ticks: each MIDI tick adds a fractional number of IMF
// ticks, and the part below one is carried to the next tick in a double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs count ticks of `e = step + carry; n = trunc(e); carry = e - n` and
// returns the sum of the n, leaving carry as the last tick leaves it. The
// result is bit for bit that of the tick-by-tick loop (every song's timing
// depends on its rounding), but a long run costs far less than count ticks.
// One object serves a whole song: what it learns about the ticks of a step
// serves the next silence too, as long as that starts from the carry the
// last one left.
class TTickCarry {
 public:
  int64_t Advance(double step, double& carry, int64_t count);

  // One tick in grid units: the exact sum, the sum as the double holds it,
  // and the whole IMF ticks in it; then `repeats` more of it, each with the
  // values moved on by `shift`.
  struct TTick {
    uint64_t sum;
    uint64_t rounded;
    uint64_t whole;
    uint64_t repeats;
    int64_t shift;
  };

 private:
  bool Continues(double step, double carry) const;
  int64_t Record(int64_t& count);
  int64_t Replay(int64_t& count);
  void Restart();
  bool Close(int64_t length, uint64_t from) const;

  bool valid_ = false;
  double step_ = 0;
  int bits_ = 0;
  uint64_t units_ = 0;  // the step in units of 2^-bits_
  uint64_t rest_ = 0;   // the carry in those units
  // The ticks since start_, carry units where they began.
  std::vector<TTick> ticks_;
  uint64_t start_ = 0;
  int64_t length_ = 0, whole_ = 0;
  int looks_ = 0;
  size_t capacity_ = 64;  // ticks the record takes before it starts again
  // Once the record repeats: each repeat shifted by delta_ from the one
  // before, up to periods_; the next tick is `pos_` of repeat `period_`,
  // with wholeBefore_ whole ticks in the record before it.
  bool found_ = false;
  int64_t delta_ = 0, periods_ = 0, pos_ = 0, period_ = 0, wholeBefore_ = 0;
  std::vector<int64_t> ends_, wholes_;  // ticks and whole ticks up to each record entry's end
};

// The same for a single run, with nothing kept.
int64_t CarryTicks(double step, double& carry, int64_t count);
