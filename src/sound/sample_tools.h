// What the VOC converter does to a sample, as plain functions the screen and
// the batch commands share: the game's 8-bit mono form, halving the rate,
// a change to any rate, and the length as the screen writes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"

// The sample in the only form the game plays, unsigned 8-bit mono: the
// sample itself when it is in that form, else a converted copy (converted
// is then set). Null when the sample cannot be converted. Without dither
// each value is cut to its 8 bits as stored files always were; with dither
// triangular noise of one 8-bit step (TPDF) is added and the value rounded,
// so a quiet sound keeps its detail as faint noise instead of losing it to
// a few steps. The noise comes from a generator of fixed seed: the same
// sound always gives the same bytes.
TAudioSamplePtr ToGameSample(const TAudioSamplePtr& sample, bool* converted = nullptr, bool dither = false);

// Half the frames at half the rate: frame i is the mean (sum shifted right
// by 1) of frames 2i and 2i + 1; an odd last frame is dropped. Null for a
// sample that is not 8-bit mono or whose rate would fall to 0.
TAudioSamplePtr ReduceFrequency(const TAudioSample& sample);

// The rates a sound may be changed to: from the lowest a VOC file holds to
// twice the highest any recorder uses.
constexpr int kMinChangeRate = 3907, kMaxChangeRate = 192000;

// The sample at another rate, resampled through libsoxr at high quality,
// as 16-bit mono (an 8-bit sample too, so its conversion back may dither).
// Null for a rate outside kMinChangeRate..kMaxChangeRate, a sample that is
// broken, or a result too long to hold.
TAudioSamplePtr ChangeFrequency(const TAudioSample& sample, int hertz);

// "1050 samples (1.050 seconds)": whole seconds and three digits of
// thousandths of frames / hertz, both truncated.
std::string SampleLengthText(int64_t frames, int64_t hertz);
