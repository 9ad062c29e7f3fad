/*
 * Converts, halves and measures samples; ReduceFrequency accepts only 8-bit mono, so other formats
 * must go through ToGameSample first.
 */
#include "sound/sample_tools.h"

#include <algorithm>

#include "base/text_util.h"

TAudioSamplePtr ToGameSample(const TAudioSamplePtr& sample, bool* converted) {
  if (converted) *converted = false;
  if (!sample) return nullptr;
  if (sample->format == SF_MONO8) return sample;
  TAudioSamplePtr mono = sample->Convert(SF_MONO8);
  if (mono && converted) *converted = true;
  return mono;
}

TAudioSamplePtr ReduceFrequency(const TAudioSample& sample) {
  if (sample.format != SF_MONO8) return nullptr;
  // The smaller of the stated length and the bytes held bounds the reads below; 5 frames give 2,
  // averaged from indexes 0 to 3.
  const int64_t have = std::min<int64_t>(std::max(sample.length, 0), static_cast<int64_t>(sample.samples.size()));
  auto reduced = TAudioSample::Create(static_cast<int>(have / 2), sample.hertz / 2, SF_MONO8);
  if (!reduced) return nullptr;
  for (size_t i = 0; i < reduced->samples.size(); ++i)
    reduced->samples[i] = static_cast<uint8_t>((sample.samples[2 * i] + sample.samples[2 * i + 1]) >> 1);
  return reduced;
}

std::string SampleLengthText(int64_t frames, int64_t hertz) {
  const int64_t seconds = hertz > 0 ? frames / hertz : 0;
  // Only the remainder is scaled: 33075 frames at 22050 leave 11025, giving 500 and "1.500"; a
  // rate of 0 or less gives "0.000".
  const int64_t thousandths = hertz > 0 ? (frames % hertz) * 1000 / hertz : 0;
  return std::to_string(frames) + " samples (" + std::to_string(seconds) + "." + DecDigits(thousandths, 3) +
         " seconds)";
}
