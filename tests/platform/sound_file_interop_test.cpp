// Sound files as sox writes them, in every encoding a recorder exports,
// read by the built-in loader and compared with sox's own decoding.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "support/test_support.h"

namespace {

std::string Q(const std::string& path) { return ShellQuote(path); }

// sox's decoding of a file as signed 16-bit frames (no dither, so each
// value is rounded as ours is).
std::vector<int16_t> SoxFrames(const std::string& path, const std::string& dir) {
  const std::string raw = dir + "sox.raw";
  auto r = RunCommand("sox -D " + Q(path) + " -t s16 -L " + Q(raw));
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<uint8_t> bytes = ReadFile(raw);
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

std::vector<int16_t> OurFrames(const TAudioSample& s) {
  std::vector<int16_t> out;
  const bool eight = s.format == SF_MONO8 || s.format == SF_STEREO8;
  if (eight) {
    for (uint8_t b : s.samples) out.push_back(static_cast<int16_t>((b - 128) * 256));
  } else {
    for (size_t i = 0; i + 1 < s.samples.size(); i += 2)
      out.push_back(static_cast<int16_t>(s.samples[i] | (s.samples[i + 1] << 8)));
  }
  return out;
}

TEST(SoundFileInterop, EveryEncodingSoxWritesImports) {
  struct TCase {
    const char* file;     // the name gives sox the file type
    const char* options;  // sox's output options
    int rate, channels;
    int format;     // as we give it
    int tolerance;  // largest difference from sox's decoding, in 16-bit steps
  };
  const TCase cases[] = {
      {"u8.wav", "-b 8 -e unsigned-integer", 8000, 1, SF_MONO8, 0},
      {"s16.wav", "-b 16", 11025, 2, SF_STEREO16LE, 0},
      {"s24.wav", "-b 24", 22050, 1, SF_MONO16LE, 0},
      {"s32.wav", "-b 32", 44100, 1, SF_MONO16LE, 1},  // libsndfile goes through a float
      {"f32.wav", "-b 32 -e floating-point", 48000, 2, SF_STEREO16LE, 1},
      {"f64.wav", "-b 64 -e floating-point", 96000, 1, SF_MONO16LE, 1},
      {"ulaw.wav", "-e u-law", 8000, 1, SF_MONO16LE, 0},
      {"alaw.wav", "-e a-law", 8000, 1, SF_MONO16LE, 0},
      {"ima.wav", "-e ima-adpcm", 22050, 1, SF_MONO16LE, 0},
      {"ms.wav", "-e ms-adpcm", 11025, 1, SF_MONO16LE, 0},
      {"plain.wav", "-t wavpcm -b 24", 16000, 1, SF_MONO16LE, 0},  // not extensible
      {"s16.aiff", "-b 16", 32000, 2, SF_STEREO16LE, 0},
      {"s8.aiff", "-b 8", 8000, 1, SF_MONO8, 0},
      {"s16.flac", "-b 16", 44100, 1, SF_MONO16LE, 0},
      {"s24.flac", "-b 24", 96000, 2, SF_STEREO16LE, 0},
      // Lossy: two decoders of the same stream agree all but in rounding.
      {"vorbis.ogg", "", 44100, 2, SF_STEREO16LE, 8},
  };
  const std::string dir = MakeTempDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + c.file;
    auto made = RunCommand("sox -D -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " " +
                           c.options + " " + Q(path) + " synth 0.2 sine 300-3000 vol 0.8");
    ASSERT_EQ(made.status, 0) << made.output;
    std::string why;
    auto s = LoadAudioSample(path, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->format, c.format);
    EXPECT_EQ(s->hertz, c.rate);
    EXPECT_EQ(s->length, std::atoi(RunCommand("sox --i -s " + Q(path)).output.c_str()));
    std::vector<int16_t> ours = OurFrames(*s), theirs = SoxFrames(path, dir);
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST(SoundFileInterop, ManyChannelsAreMixedToMono) {
  const std::string dir = MakeTempDir();
  auto made = RunCommand("sox -D -n -r 8000 -c 6 -b 16 " + Q(dir + "six.wav") + " synth 0.1 sine 440 vol 0.5");
  ASSERT_EQ(made.status, 0) << made.output;
  auto s = LoadAudioSample(dir + "six.wav");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->format, SF_MONO16LE);
  EXPECT_EQ(s->length, 800);
  // Every channel holds the same sine: the mix is that sine.
  auto mono = RunCommand("sox -D " + Q(dir + "six.wav") + " -t s16 -L " + Q(dir + "one.raw") + " remix 1");
  ASSERT_EQ(mono.status, 0) << mono.output;
  std::vector<uint8_t> first = ReadFile(dir + "one.raw");
  EXPECT_EQ(s->samples, first);
}

}  // namespace
