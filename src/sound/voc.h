// Creative Voice (VOC) files into PCM samples, 8-bit mono samples out as VOC,
// samples out as WAV, and a waveform picture of a sample.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

class TVocLoader {
 public:
  // Blocks 1 and 9 (mono 8-bit, codecs 0..3), 3 (silence); others skipped.
  // Null for anything that is not a whole, valid VOC file.
  TAudioSamplePtr LoadAudioSample(TStream& stream) const;
};

// Registers the VOC reader with the platform's sample loading.
void RegisterVocLoader();

// A VOC block holds its rate as a time constant byte, 256 - 1000000 / hertz,
// which gives back 1000000 / (256 - tc): 22050 Hz is stored as 22222 Hz.
uint8_t VocTimeConstant(int hertz);
// The rate a VOC file written at hertz reads back with; 0 for hertz <= 0.
int VocStoredRate(int hertz);
// Whether that rate is more than 1 % away from hertz (audibly off).
bool VocRateDiffers(int hertz);

// Only SF_MONO8 samples; the bytes are written as they are and codec only
// labels them. False when nothing was written.
bool SaveAudioSampleVOC(const TAudioSample& sample, const std::string& path, int codec);
bool SaveAudioSampleVOC(const TAudioSample& sample, TStream& stream, int codec);
// SF_MONO8 and SF_MONO16LE only; other formats print an error line to
// stderr and write nothing.
bool SaveAudioSampleWAV(const TAudioSample& sample, const std::string& path);
bool SaveAudioSampleWAV(const TAudioSample& sample, TStream& stream);
// White min..max bars per column on transparent black; SF_MONO8 only.
TPixmapPtr AudioSampleWaveform(const TAudioSample& sample, int width, int height);
