/*
 * Checks three helpers on small samples worked out by hand: halving the rate, the text for a
 * length, and the conversion to 8-bit mono. A refusal shows up as an empty result. The 8-bit
 * inputs come from one shared builder, which keeps length and frame data in step.
 */
#include "sound/sample_tools.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
