#include "sound/sample_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/test_support.h"

namespace {

// 16-bit mono: amplitude x sin(2 pi f t) + offset.
TAudioSamplePtr Sine16(int frames, int hertz, double frequency, double amplitude, double offset = 0) {
  auto s = TAudioSample::Create(frames, hertz, SF_MONO16LE);
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<uint16_t>(
        static_cast<int16_t>(std::lround(offset + amplitude * std::sin(2 * std::numbers::pi * frequency * i / hertz))));
    s->samples[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
    s->samples[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(v >> 8);
  }
  return s;
}

double Value(const TAudioSample& s, int i) {
  if (s.format == SF_MONO8) return s.samples[static_cast<size_t>(i)] - 128.0;
  return static_cast<int16_t>(s.samples[2 * static_cast<size_t>(i)] | (s.samples[2 * static_cast<size_t>(i) + 1] << 8));
}

TAudioSample Mono8(std::vector<uint8_t> frames, int hertz) {
  TAudioSample s;
  s.format = SF_MONO8;
  s.hertz = hertz;
  // Has to be read before the move below empties frames.
  s.length = static_cast<int>(frames.size());
  s.samples = std::move(frames);
  return s;
}

TEST(SampleTools, ReduceFrequencyHalvesFramesAndRate) {
  auto reduced = ReduceFrequency(Mono8({10, 21, 250}, 11025));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->hertz, 5512);
  EXPECT_EQ(reduced->length, 1);
  EXPECT_EQ(reduced->format, SF_MONO8);
  EXPECT_EQ(reduced->samples, std::vector<uint8_t>{15});  // (10 + 21) >> 1; the odd last frame dropped

  // 255 + 255 needs more than 8 bits: summed in a byte it would wrap to 254 and give 127 instead
  // of 255.
  reduced = ReduceFrequency(Mono8({255, 255, 0, 1}, 8000));
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->samples, (std::vector<uint8_t>{255, 0}));

  EXPECT_FALSE(ReduceFrequency(Mono8({1, 2}, 1)));  // no rate left
  TAudioSample wide = Mono8({1, 2, 3, 4}, 8000);
  wide.format = SF_MONO16LE;
  EXPECT_FALSE(ReduceFrequency(wide));
}

TEST(SampleTools, LengthText) {
  struct TCase {
    int64_t frames, hertz;
    const char* text;
  };
  const TCase cases[] = {
      {1050, 1000, "1050 samples (1.050 seconds)"},
      {0, 8000, "0 samples (0.000 seconds)"},
      {11025, 22050, "11025 samples (0.500 seconds)"},
      {22049, 22050, "22049 samples (0.999 seconds)"},
      {5, 0, "5 samples (0.000 seconds)"},
  };
  // 22049 / 22050 is 0.99995, which is cut to 0.999 and not rounded up; a rate of 0 gives zero
  // seconds.
  for (const auto& c : cases) EXPECT_EQ(SampleLengthText(c.frames, c.hertz), c.text);
}

TEST(SampleTools, GameSampleIsEightBitMono) {
  auto mono = std::make_shared<TAudioSample>(Mono8({1, 2}, 8000));
  // Starts as true so that the check below proves ToGameSample writes false.
  bool converted = true;
  EXPECT_EQ(ToGameSample(mono, &converted), mono);
  EXPECT_FALSE(converted);

  auto stereo = TAudioSample::Create(2, 22050, SF_STEREO16LE);
  // Left +0x4000, right -0x4000, then both +0x7F00.
  stereo->samples = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x7F, 0x00, 0x7F};
  auto game = ToGameSample(stereo, &converted);
  ASSERT_TRUE(game);
  EXPECT_TRUE(converted);
  EXPECT_EQ(game->format, SF_MONO8);
  EXPECT_EQ(game->hertz, 22050);
  EXPECT_EQ(game->samples, (std::vector<uint8_t>{128, 255}));
  EXPECT_FALSE(ToGameSample(nullptr, &converted));
}

TEST(SampleTools, ChangeFrequencyKeepsTheTone) {
  struct TCase {
    int from, to;
    double tone;
  };
  const TCase cases[] = {
      {44100, 11025, 1000}, {48000, 11025, 1000}, {96000, 22050, 3000}, {8000, 11025, 1000}, {22050, 3907, 440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    auto source = Sine16(c.from, c.from, c.tone, 20000);  // one second
    auto changed = ChangeFrequency(*source, c.to);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->format, SF_MONO16LE);
    EXPECT_EQ(changed->hertz, c.to);
    EXPECT_EQ(changed->length, c.to);
    EXPECT_NEAR(ToneFrequency(*changed), c.tone, c.tone * 0.005);
    // The level stays: the loudest frame away from the ends is near 20000.
    double loudest = 0;
    for (int i = c.to / 10; i < changed->length - c.to / 10; ++i)
      loudest = std::max(loudest, std::abs(Value(*changed, i)));
    EXPECT_NEAR(loudest, 20000, 400);
  }
  // An 8-bit sample comes out 16-bit; rates outside the range give nothing.
  auto eight = Mono8(std::vector<uint8_t>(100, 200), 8000);
  auto up = ChangeFrequency(eight, 16000);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->format, SF_MONO16LE);
  EXPECT_EQ(up->length, 200);
  EXPECT_NEAR(Value(*up, 100), 72 * 256, 300);  // the middle keeps the level
  EXPECT_FALSE(ChangeFrequency(eight, kMinChangeRate - 1));
  EXPECT_FALSE(ChangeFrequency(eight, kMaxChangeRate + 1));
  auto empty = ChangeFrequency(Mono8({}, 8000), 11025);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->length, 0);
}

TEST(SampleTools, DitherKeepsTheLevelOfQuietSounds) {
  struct TCase {
    double level;  // in 8-bit steps
  };
  for (TCase c : {TCase{0.25}, TCase{-0.4}, TCase{0.5}, TCase{1.75}}) {
    SCOPED_TRACE(c.level);
    auto flat = Sine16(20000, 11025, 0, 0, c.level * 256);
    auto cut = ToGameSample(flat);
    auto dithered = ToGameSample(flat, nullptr, true);
    ASSERT_TRUE(cut && dithered);
    double mean = 0;
    for (int i = 0; i < dithered->length; ++i) {
      mean += Value(*dithered, i);
      // Triangular noise of one step: never more than a step and a half away.
      EXPECT_LE(std::abs(Value(*dithered, i) - c.level), 1.5);
    }
    mean /= dithered->length;
    EXPECT_NEAR(mean, c.level, 0.02);
    // Cut to 8 bits, a level between steps falls to the step below.
    EXPECT_EQ(Value(*cut, 0), std::floor(c.level));
    EXPECT_EQ(Value(*cut, 500), std::floor(c.level));
  }
  // The same sound gives the same bytes every time.
  auto quiet = Sine16(3000, 11025, 300, 150);
  EXPECT_EQ(ToGameSample(quiet, nullptr, true)->samples, ToGameSample(quiet, nullptr, true)->samples);
  // Without dither the conversion is the platform's, as stored files were made.
  EXPECT_EQ(ToGameSample(quiet)->samples, quiet->Convert(SF_MONO8)->samples);
  // An 8-bit mono sample is already the game's: dither leaves it alone.
  auto mono = std::make_shared<TAudioSample>(Mono8({1, 2, 3}, 8000));
  EXPECT_EQ(ToGameSample(mono, nullptr, true), mono);
}

}  // namespace
