/*
 * Plays single notes on the emulated OPL2 chip and checks peak level, release and envelope timing
 * in the 16-bit samples that come out. Two tests drive a TOpl2 directly: create it, prepare it for
 * IMF, key a voice, then render. The third renders a whole song through RenderImfBytes, because it
 * compares the same note at two output rates.
 */
#include "renvox/opl2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "renvox/imf_reader.h"

namespace {

// One voice: a quiet modulator into a carrier at full level, sustained.
void KeyFullVoice(TOpl2& opl) {
  // 0xB0 comes last because its bit 0x20 keys the note on, so levels and envelopes must be set by
  // then. 0x32 holds key on, block 4 and the top two bits of frequency number 0x241.
  const uint8_t writes[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0},
                               {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}};
  for (const auto& w : writes) opl.Write(w[0], w[1]);
}

TEST(Opl2, OneOperatorPeaksAtGainTimesFullLevel) {
  auto opl = TOpl2::Create(44100);
  ASSERT_TRUE(opl);
  PrepareOplForImf(*opl);
  KeyFullVoice(*opl);
  std::vector<int16_t> samples(44100);
  opl->Render(samples.data(), samples.size());
  auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_EQ(*hi, 4084 * 4);
  EXPECT_EQ(*lo, -4084 * 4);
}

TEST(Opl2, KeyOffReleasesToSilence) {
  auto opl = TOpl2::Create(44100);
  ASSERT_TRUE(opl);
  PrepareOplForImf(*opl);
  KeyFullVoice(*opl);
  std::vector<int16_t> samples(4410);
  opl->Render(samples.data(), samples.size());
  EXPECT_TRUE(std::any_of(samples.end() - 100, samples.end(), [](int16_t s) { return s != 0; }));
  opl->Write(0x83, 0x0F);  // fastest release
  opl->Write(0xB0, 0x12);  // key off
  opl->Render(samples.data(), samples.size());
  EXPECT_TRUE(std::any_of(samples.begin(), samples.begin() + 10, [](int16_t s) { return s != 0; }));
  EXPECT_TRUE(std::all_of(samples.end() - 1000, samples.end(), [](int16_t s) { return s == 0; }));
}

// The envelope follows the chip clock, not the sample rate.
TEST(Opl2, EnvelopeTimingDoesNotDependOnTheSampleRate) {
  const std::vector<uint8_t> song = {
      0x20, 0x01, 0,    0,   0x23, 0x01, 0, 0, 0x43, 0x00, 0,   0, 0x63, 0xA4, 0, 0,  // attack 10, decay 4
      0x83, 0x26, 0,    0,   0xA0, 0x57, 0, 0, 0xB0, 0x31, 200, 0,                    // key on for 200 ticks
      0xB0, 0x11, 0x20, 0x03};                                                        // key off, 800 ticks
  auto lastSoundSeconds = [&song](uint32_t hertz) {
    std::vector<int16_t> s = RenderImfBytes(song, 560, hertz);
    auto last = std::find_if(s.rbegin(), s.rend(), [](int16_t v) { return std::abs(v) > 8; });
    EXPECT_NE(last, s.rend());
    // The distance from the last sample louder than 8 to rend() is its index plus one, so this is
    // a time from the song's start.
    return double(s.rend() - last) / hertz;
  };
  double at44 = lastSoundSeconds(44100);
  double at22 = lastSoundSeconds(22050);
  // The sound must outlast the key off, or the release would not be measured.
  EXPECT_GT(at44, 200 / 560.0);
  EXPECT_NEAR(at44, at22, 0.003);
}

}  // namespace
