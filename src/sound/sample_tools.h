// What the VOC converter does to a sample, as plain functions the screen and
// the batch commands share: the game's 8-bit mono form, halving the rate,
// and the length as the screen writes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"

// The sample in the only form the game plays, unsigned 8-bit mono: the
// sample itself when it is in that form, else a converted copy (converted
// is then set). Null when the sample cannot be converted.
TAudioSamplePtr ToGameSample(const TAudioSamplePtr& sample, bool* converted = nullptr);

// Half the frames at half the rate: frame i is the mean (sum shifted right
// by 1) of frames 2i and 2i + 1; an odd last frame is dropped. Null for a
// sample that is not 8-bit mono or whose rate would fall to 0.
TAudioSamplePtr ReduceFrequency(const TAudioSample& sample);

// "1050 samples (1.050 seconds)": whole seconds and three digits of
// thousandths of frames / hertz, both truncated.
std::string SampleLengthText(int64_t frames, int64_t hertz);
