#include "music/tick_carry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

namespace {
// The timing every converted song has had: one tick at a time.
int64_t SlowCarry(double step, double& carry, int64_t count) {
  int64_t sum = 0;
  for (int64_t i = 0; i < count; ++i) {
    const double e = step + carry;
    const auto n = static_cast<int64_t>(e);
    carry = e - static_cast<double>(n);
    sum += n;
  }
  return sum;
}

// Both ways from the same carry: the same sum and the same carry, to the bit.
void ExpectSameAsSlow(double step, double carry, int64_t count, const std::string& what) {
  double slowCarry = carry, fastCarry = carry;
  const int64_t slow = SlowCarry(step, slowCarry, count);
  const int64_t fast = CarryTicks(step, fastCarry, count);
  EXPECT_EQ(fast, slow) << what;
  EXPECT_EQ(std::bit_cast<uint64_t>(fastCarry), std::bit_cast<uint64_t>(slowCarry))
      << what << ": carry " << fastCarry << " instead of " << slowCarry;
}

// A carry left by some other step, on a grid of its own.
double ForeignCarry() {
  double c = 0;
  SlowCarry(280.0 / 997, c, 5);
  return c;
}

TEST(TickCarryTest, AwkwardRatiosMatchTheTickByTickLoop) {
  struct TCase {
    int target;
    int64_t midiRate;  // MIDI ticks per second
  };
  // Songs' own rates (division x tempo / 60), above and below the IMF rate,
  // with small and large denominators, and far faster ones.
  const TCase cases[] = {{280, 192},    {280, 1440},  {560, 744},   {700, 187},     {280, 960},
                         {560, 12345},  {700, 12345}, {280, 99999}, {700, 99999},   {560, 196608},
                         {280, 250000}, {700, 3},     {1000, 7},    {280, 1234567}, {700, 65535}};
  for (const TCase& c : cases)
    for (double carry : {0.0, ForeignCarry(), 0.999999})
      for (int64_t count : {64, 4097, 300000}) {
        const double step = static_cast<double>(c.target) / static_cast<double>(c.midiRate);
        ExpectSameAsSlow(step, carry, count,
                         std::to_string(c.target) + "/" + std::to_string(c.midiRate) + " carry " +
                             std::to_string(carry) + " for " + std::to_string(count));
      }
}

TEST(TickCarryTest, LongSongInPiecesCarriesAcrossCalls) {
  // Convert hands each silence over on its own: the carry one run leaves
  // is where the next starts, across a tempo change too.
  double slowCarry = 0, fastCarry = 0;
  int64_t slow = 0, fast = 0;
  const int64_t pieces[] = {1, 95, 2000000, 7, 480, 1000003, 64, 3};
  for (double step : {280.0 / 1440, 560.0 / 744}) {
    for (int64_t count : pieces) {
      slow += SlowCarry(step, slowCarry, count);
      fast += CarryTicks(step, fastCarry, count);
    }
    EXPECT_EQ(fast, slow) << step;
    EXPECT_EQ(std::bit_cast<uint64_t>(fastCarry), std::bit_cast<uint64_t>(slowCarry)) << step;
  }
}

TEST(TickCarryTest, RandomRatesCarriesAndLengths) {
  std::mt19937_64 random(20270104);
  const int targets[] = {280, 560, 700, 1000, 140};
  for (int i = 0; i < 300; ++i) {
    const int target = targets[random() % 5];
    const auto rate = static_cast<int64_t>(1 + random() % (i % 2 ? 3000 : 400000));
    double carry = 0;
    if (random() % 2) SlowCarry(static_cast<double>(1 + random() % 1000) / (1 + random() % 5000), carry, 3);
    const auto count = static_cast<int64_t>(random() % 200000);
    ExpectSameAsSlow(static_cast<double>(target) / static_cast<double>(rate), carry, count,
                     std::to_string(target) + "/" + std::to_string(rate) + " for " + std::to_string(count));
  }
}

TEST(TickCarryTest, GridsThatNeverRoundAndOnesTooFineToCount) {
  // Binary fractions and whole steps; a step finer than the counting grid;
  // a carry that is not a fraction of one; no ticks at all.
  const double steps[] = {0.5, 1.25, 3.0, 280.0 / 256, 1e-7, 1.0 / 3};
  for (double step : steps)
    for (double carry : {0.0, 0.75, ForeignCarry()})
      for (int64_t count : {0, 1, 63, 64, 100000}) ExpectSameAsSlow(step, carry, count, std::to_string(step));
  ExpectSameAsSlow(0.3, 1.5, 1000, "carry above one");
}
}  // namespace
