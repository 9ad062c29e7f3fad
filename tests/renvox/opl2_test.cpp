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

// The chip plans its work at the start of each Render call, so envelopes
// that change state inside one long call must come out as when every sample
// is a call of its own.
TEST(Opl2, OneLongRenderEqualsRenderingSampleBySample) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> writes;  // register, value, register, value, ...
  } cases[] = {
      {"slow attack, fast decay to a sustain, then release",
       {0x20, 0x21, 0x23, 0x21, 0x40, 0x3F, 0x43, 0x00, 0x60, 0x4F,
        0x63, 0x4F, 0x80, 0x42, 0x83, 0x42, 0xA0, 0x41, 0xB0, 0x32}},
      {"percussive voice with tremolo, vibrato and key scaling",
       {0x20, 0xD1, 0x23, 0xC1, 0x40, 0x90, 0x43, 0x40, 0x60, 0xF3, 0x63,
        0xE2, 0x80, 0x15, 0x83, 0x27, 0xBD, 0xC0, 0xA0, 0x98, 0xB0, 0x3D}},
      {"rhythm section", {0x31, 0x01, 0x34, 0x01, 0x51, 0x00, 0x54, 0x00, 0x71, 0xF8, 0x74, 0xF6, 0x91,
                          0x77, 0x94, 0x77, 0xA7, 0xC0, 0xB7, 0x0D, 0xA8, 0x40, 0xB8, 0x0E, 0xBD, 0x3F}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto whole = TOpl2::Create(22050);
    auto pieces = TOpl2::Create(22050);
    ASSERT_TRUE(whole && pieces);
    std::vector<int16_t> a(12000), b(a.size());
    for (TOpl2* opl : {whole.get(), pieces.get()}) {
      PrepareOplForImf(*opl);
      for (size_t i = 0; i + 1 < c.writes.size(); i += 2) opl->Write(c.writes[i], c.writes[i + 1]);
    }
    for (int half = 0; half < 2; ++half) {
      const size_t from = half * a.size() / 2, count = a.size() / 2;
      whole->Render(a.data() + from, count);
      for (size_t i = from; i < from + count; ++i) pieces->Render(&b[i], 1);
      // Key off (and out of rhythm mode) halfway: the releases run to the end.
      for (TOpl2* opl : {whole.get(), pieces.get()}) {
        for (uint8_t reg = 0xB0; reg <= 0xB8; ++reg) opl->Write(reg, 0x00);
        opl->Write(0xBD, 0x00);
      }
    }
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](int16_t s) { return s != 0; }));
    EXPECT_EQ(a, b);
  }
}

}  // namespace
