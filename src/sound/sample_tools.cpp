#include "sound/sample_tools.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "base/text_util.h"

namespace {

// A sample's frames as 16-bit mono values; empty when it is broken.
std::vector<int> MonoValues(const TAudioSample& sample) {
  const TAudioSample* mono = &sample;
  TAudioSamplePtr converted;
  if (sample.format != SF_MONO16LE) {
    converted = sample.Convert(SF_MONO16LE);
    if (!converted) return {};
    mono = converted.get();
  }
  const size_t frames = std::min(static_cast<size_t>(std::max(mono->length, 0)), mono->samples.size() / 2);
  std::vector<int> values(frames);
  for (size_t i = 0; i < frames; ++i)
    values[i] = static_cast<int16_t>(mono->samples[2 * i] | (mono->samples[2 * i + 1] << 8));
  return values;
}

// xorshift32: the same numbers on every system and compiler.
struct TDitherNoise {
  uint32_t state = 0x6D2B79F5u;
  // Two uniform steps of 8 bits summed: triangular over -255..255 in 16-bit units.
  int Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int>(state & 0xFF) + static_cast<int>((state >> 8) & 0xFF) - 255;
  }
};

TAudioSamplePtr DitherToMono8(const TAudioSample& sample) {
  const std::vector<int> values = MonoValues(sample);
  if (values.empty() && sample.length > 0) return nullptr;
  auto out = TAudioSample::Create(static_cast<int>(values.size()), sample.hertz, SF_MONO8);
  if (!out) return nullptr;
  TDitherNoise noise;
  for (size_t i = 0; i < values.size(); ++i) {
    // Rounded (+128), not cut: the noise is centred on the value.
    const int step = static_cast<int>(std::floor((values[i] + noise.Next() + 128) / 256.0));
    out->samples[i] = static_cast<uint8_t>(std::clamp(step, -128, 127) + 128);
  }
  return out;
}

}  // namespace

TAudioSamplePtr ToGameSample(const TAudioSamplePtr& sample, bool* converted, bool dither) {
  if (converted) *converted = false;
  if (!sample) return nullptr;
  if (sample->format == SF_MONO8) return sample;
  TAudioSamplePtr mono = dither ? DitherToMono8(*sample) : sample->Convert(SF_MONO8);
  if (mono && converted) *converted = true;
  return mono;
}

TAudioSamplePtr ChangeFrequency(const TAudioSample& sample, int hertz) {
  if (hertz < kMinChangeRate || hertz > kMaxChangeRate || sample.hertz <= 0) return nullptr;
  const std::vector<int> values = MonoValues(sample);
  if (values.empty() && sample.length > 0) return nullptr;
  const int64_t frames = (static_cast<int64_t>(values.size()) * hertz + sample.hertz / 2) / sample.hertz;
  if (frames > (int64_t{1} << 27)) return nullptr;  // 2^28 bytes, as TAudioSample::Create holds
  auto out = TAudioSample::Create(static_cast<int>(frames), hertz, SF_MONO16LE);
  if (!out) return nullptr;
  if (frames == 0) return out;
  std::vector<float> in(values.size()), resampled(static_cast<size_t>(frames));
  for (size_t i = 0; i < values.size(); ++i) in[i] = static_cast<float>(values[i]) / 32768.0f;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  size_t done = 0;
  if (soxr_oneshot(sample.hertz, hertz, 1, in.data(), in.size(), nullptr, resampled.data(), resampled.size(), &done,
                   &io, &quality, nullptr))
    return nullptr;
  for (size_t i = 0; i < resampled.size(); ++i) {
    // Past what the resampler gave (at most its last frame or so), silence.
    const double v = i < done ? std::clamp(std::round(resampled[i] * 32768.0), -32768.0, 32767.0) : 0.0;
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out->samples[2 * i] = static_cast<uint8_t>(u & 0xFF);
    out->samples[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
  return out;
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
