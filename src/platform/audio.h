// PCM audio samples, the registry of sample loaders, and playback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

// Format numbers as the sound code names them.
enum TSampleFormat : int {
  SF_MONO8 = 1,  // unsigned 8-bit
  SF_MONO16LE = 2,
  SF_MONO16BE = 3,
  SF_STEREO8 = 4,
  SF_STEREO16LE = 5,
  SF_STEREO16BE = 6,
};

int BytesPerFrame(int format);             // 0 for an unknown format
const char* SampleFormatName(int format);  // "SF_MONO8"...; "" for an unknown format

struct TAudioSample {
  std::vector<uint8_t> samples;
  int length = 0;  // frames
  int hertz = 0;
  int format = SF_MONO8;

  static std::shared_ptr<TAudioSample> Create(int length, int hertz, int format);
  // A copy in another format (8/16 bit, mono/stereo, either byte order).
  std::shared_ptr<TAudioSample> Convert(int format) const;
};

using TAudioSamplePtr = std::shared_ptr<TAudioSample>;

// A loader looks at the stream and returns a sample or null; it must leave
// the stream usable for the next loader (the registry seeks back to 0).
// When the stream is of its kind but cannot be read, it says why.
using TSampleLoader = std::function<TAudioSamplePtr(TStream&, std::string& why)>;
void RegisterSampleLoader(const std::string& name, TSampleLoader loader);
// Null when no loader reads the stream; why then tells the reason the first
// loader that knew the kind gave, or that no loader knew it.
TAudioSamplePtr LoadAudioSample(TStream& stream, std::string* why = nullptr);
TAudioSamplePtr LoadAudioSample(const std::string& path, std::string* why = nullptr);
// The built-in reader of recorded sound files: WAV of every common encoding
// (integer, float, u-law, A-law, ADPCM, extensible), AIFF, FLAC and Ogg.
// 8-bit files keep their bytes (SF_MONO8, SF_STEREO8), the others come as
// 16-bit; two channels stay stereo, more are mixed to mono. Null with why
// left empty for a stream of another kind.
TAudioSamplePtr LoadSoundFileSample(TStream& stream, std::string& why);

// Playback on one channel through SDL's audio. In scripted runs (SDL's dummy
// driver) nothing is audible, and the channel reports playing for the
// sample's duration in passes of the run.
bool PlayAudioSample(const TAudioSample& sample);
bool AudioIsPlaying();
void StopAudio();
// Whether a device of the platform's audio is open (tests).
bool AudioOutputOpen();
