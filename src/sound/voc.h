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
  // Sound blocks 1 and 9 in 8-bit (codecs 0..3), 16-bit (codec 4), A-law
  // (6) and u-law (7), mono or stereo, block 8 (the stereo or rate header of
  // the block 1 after it), 3 (silence); others are skipped. Blocks of
  // different forms join in the widest of them. Null for anything that is
  // not a whole, valid VOC file; why then says what was wrong (nothing for
  // a file that is not a VOC file at all).
  TAudioSamplePtr LoadAudioSample(TStream& stream) const;
  TAudioSamplePtr LoadAudioSample(TStream& stream, std::string& why) const;
};

// Registers the VOC reader with the platform's sample loading.
void RegisterVocLoader();

// A VOC block holds its rate as a time constant byte, 256 - 1000000 / hertz,
// which gives back 1000000 / (256 - tc): 22050 Hz is stored as 22222 Hz.
// Below 3907 Hz the byte would be 0 (which readers refuse) or wrap around,
// above 1 MHz it would be 0 too: such rates are not written.
constexpr int kMinVocRate = 3907, kMaxVocRate = 1000000;
bool VocHoldsRate(int hertz);
uint8_t VocTimeConstant(int hertz);  // 0 for a rate a VOC file cannot hold
// The rate a VOC file written at hertz reads back with; 0 for a rate a VOC
// file cannot hold.
int VocStoredRate(int hertz);
// Whether that rate is more than 1 % away from hertz (audibly off).
bool VocRateDiffers(int hertz);

// Only SF_MONO8 samples at a rate a VOC file holds; the bytes are written as
// they are and codec only labels them. False when nothing was written.
bool SaveAudioSampleVOC(const TAudioSample& sample, const std::string& path, int codec);
bool SaveAudioSampleVOC(const TAudioSample& sample, TStream& stream, int codec);
// SF_MONO8 and SF_MONO16LE only; other formats print an error line to
// stderr and write nothing.
bool SaveAudioSampleWAV(const TAudioSample& sample, const std::string& path);
bool SaveAudioSampleWAV(const TAudioSample& sample, TStream& stream);
// White min..max bars per column on transparent black; SF_MONO8 only.
TPixmapPtr AudioSampleWaveform(const TAudioSample& sample, int width, int height);
