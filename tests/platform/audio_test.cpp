#include "platform/audio.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/platform_internal.h"
#include "platform/script.h"
#include "support/test_support.h"

namespace {

// Builds a PCM WAV file around the given data. A claimed value other than 0 replaces the true size
// in the data chunk's header, which makes a file that promises more than it holds.
std::vector<uint8_t> Wav(int channels, int bits, int rate, const std::vector<uint8_t>& data, uint32_t claimed = 0) {
  TBytesStream s;
  s.WriteString("RIFF");
  s.WriteInt(36 + static_cast<uint32_t>(data.size()));
  s.WriteString("WAVE");
  s.WriteString("LIST");  // an unknown chunk of odd size is skipped with its pad byte
  s.WriteInt(3);
  s.WriteString("abc");
  s.WriteByte(0);
  s.WriteString("fmt ");
  s.WriteInt(16);
  s.WriteShort(1);
  s.WriteShort(static_cast<uint16_t>(channels));
  s.WriteInt(static_cast<uint32_t>(rate));
  // Bytes a second, then bytes a frame: 22050 Hz in 16-bit stereo gives 88200 and 4.
  s.WriteInt(static_cast<uint32_t>(rate * channels * bits / 8));
  s.WriteShort(static_cast<uint16_t>(channels * bits / 8));
  s.WriteShort(static_cast<uint16_t>(bits));
  s.WriteString("data");
  s.WriteInt(claimed ? claimed : static_cast<uint32_t>(data.size()));
  s.WriteVector(data);
  return s.Bytes();
}

TEST(AudioSample, FormatsAndConversion) {
  EXPECT_EQ(BytesPerFrame(SF_MONO8), 1);
  EXPECT_EQ(BytesPerFrame(SF_STEREO8), 2);
  EXPECT_EQ(BytesPerFrame(SF_STEREO16BE), 4);
  // An unknown format has 0 bytes a frame and an empty name, and no sample can be created with
  // format 0.
  EXPECT_EQ(BytesPerFrame(7), 0);
  EXPECT_STREQ(SampleFormatName(SF_MONO16BE), "SF_MONO16BE");
  EXPECT_STREQ(SampleFormatName(0), "");
  EXPECT_STREQ(SampleFormatName(7), "");
  EXPECT_EQ(TAudioSample::Create(10, 11025, 0), nullptr);

  auto s = TAudioSample::Create(2, 8000, SF_STEREO16LE);
  ASSERT_TRUE(s);
  // left 0x1234, right -0x1000; then left -1, right -2
  s->samples = {0x34, 0x12, 0x00, 0xF0, 0xFF, 0xFF, 0xFE, 0xFF};
  auto be = s->Convert(SF_STEREO16BE);
  EXPECT_EQ(be->samples, (std::vector<uint8_t>{0x12, 0x34, 0xF0, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}));
  auto mono = s->Convert(SF_MONO16LE);
  EXPECT_EQ(mono->samples, (std::vector<uint8_t>{0x1A, 0x01, 0xFE, 0xFF}));  // (0x1234-0x1000)/2, floor(-3/2)
  // 8-bit samples are unsigned around 128. The mono values 282 and -2 keep their high bytes, 1 and
  // -1, and become 0x81 and 0x7F.
  auto m8 = s->Convert(SF_MONO8);
  EXPECT_EQ(m8->samples, (std::vector<uint8_t>{0x81, 0x7F}));
  // Going back up restores only the high byte, 0x0100 and 0xFF00, and writes it to both channels.
  // The length counts frames, so it stays 2.
  auto back = m8->Convert(SF_STEREO16LE);
  EXPECT_EQ(back->samples, (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x00, 0xFF}));
  EXPECT_EQ(back->hertz, 8000);
  EXPECT_EQ(back->length, 2);
}

TEST(AudioSample, WavLoaderAndRegistry) {
  TBytesStream wav(Wav(2, 16, 22050, {1, 2, 3, 4, 5, 6, 7, 8}));
  auto s = LoadAudioSample(wav);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->format, SF_STEREO16LE);
  EXPECT_EQ(s->hertz, 22050);
  EXPECT_EQ(s->length, 2);
  EXPECT_EQ(s->samples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A data chunk claiming more than the file holds gives what is there.
  TBytesStream longClaim(Wav(1, 8, 11025, {10, 20, 30}, 0x7FFFFFF0));
  std::string why;
  s = LoadSoundFileSample(longClaim, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->length, 3);
  // A refusal says why: the reader's own reason for a file of its kind,
  // else that no reader knew the kind.
  auto bad = Wav(1, 8, 11025, {1});
  bad[32] = 0x77, bad[33] = 0x77;  // a format tag nobody knows
  TBytesStream b(bad);
  why.clear();
  EXPECT_EQ(LoadAudioSample(b, &why), nullptr);
  EXPECT_NE(why, "");
  EXPECT_NE(why, "not a sound file of a known kind");
  TBytesStream junk(std::vector<uint8_t>(5, 'R'));
  EXPECT_EQ(LoadAudioSample(junk, &why), nullptr);
  EXPECT_EQ(why, "not a sound file of a known kind");

  // A registered loader is asked after the stream is rewound.
  RegisterSampleLoader("test-raw", [](TStream& in, std::string&) -> TAudioSamplePtr {
    if (in.Pos() != 0 || in.ReadString(3) != "RAW") return nullptr;
    return TAudioSample::Create(1, 1000, SF_MONO8);
  });
  TBytesStream raw(std::vector<uint8_t>{'R', 'A', 'W'});
  raw.Seek(2);
  s = LoadAudioSample(raw);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hertz, 1000);
  RegisterSampleLoader("test-raw", [](TStream&, std::string&) { return TAudioSamplePtr(); });
}

TEST(AudioSample, PlaysForItsLengthInFramesOfAScriptedRun) {
  // 0.25 s at 60 frames a second: 15 passes.
  auto s = TAudioSample::Create(2756, 11025, SF_MONO8);
  // Stays -1 if the scripted body stops before its loop, because a failed ASSERT there only leaves
  // the lambda. The comparison with 15 below then fails too.
  int passesPlaying = -1;
  TScript script;
  std::string error;
  ASSERT_TRUE(ParseScript("wait 100\n", script, error));
  auto r = RunScripted(script, [&] {
    ASSERT_TRUE(PlayAudioSample(*s));
    // It goes out through SDL's audio (the dummy driver of scripted runs).
    EXPECT_TRUE(AudioOutputOpen());
    passesPlaying = 0;
    while (AudioIsPlaying()) {
      PollSystem();
      ++passesPlaying;
    }
    // The output closes by itself once the sample has played out. After StopAudio it must be
    // closed at once, without another PollSystem.
    EXPECT_FALSE(AudioOutputOpen());
    ASSERT_TRUE(PlayAudioSample(*s));
    StopAudio();
    EXPECT_FALSE(AudioIsPlaying());
    EXPECT_FALSE(AudioOutputOpen());
  });
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(passesPlaying, 15);
  // The header fields are valid, but 100 frames of SF_MONO8 need 100 bytes, so playing must be
  // refused.
  TAudioSample broken;
  broken.format = SF_MONO8;
  broken.hertz = 8000;
  broken.length = 100;  // but no bytes
  EXPECT_FALSE(PlayAudioSample(broken));
}

// SDL's audio thread sleeps a whole buffer at a time and closing the device
// waits for it: a 2048-frame buffer at 1 Hz kept StopAudio waiting for half
// an hour. Every rate gets a buffer of at most 1/20 s.
TEST(AudioSample, EveryRateStopsAtOnce) {
  struct TCase {
    int hertz, repeat, deviceHertz, bufferFrames;
  } cases[] = {
      {1, 4000, 4000, 128},   {2, 2000, 4000, 128},    {3999, 2, 7998, 256},    {4000, 1, 4000, 128},
      {11025, 1, 11025, 512}, {44100, 1, 44100, 2048}, {96000, 1, 96000, 2048},
  };
  for (const auto& c : cases) {
    const platform_internal::TAudioDevicePlan plan = platform_internal::AudioDevicePlan(c.hertz);
    EXPECT_EQ(plan.repeat, c.repeat) << c.hertz;
    EXPECT_EQ(plan.hertz, c.deviceHertz) << c.hertz;
    EXPECT_EQ(plan.bufferFrames, c.bufferFrames) << c.hertz;
  }
  // Played through SDL's dummy driver and stopped: this returns.
  auto slow = TAudioSample::Create(3, 1, SF_MONO8);
  ASSERT_TRUE(slow);
  TScript script;
  std::string error;
  ASSERT_TRUE(ParseScript("wait 5\n", script, error));
  auto r = RunScripted(script, [&] {
    ASSERT_TRUE(PlayAudioSample(*slow));
    EXPECT_TRUE(AudioOutputOpen());
    PollSystem();
    StopAudio();
    EXPECT_FALSE(AudioOutputOpen());
  });
  EXPECT_TRUE(r.finished);
}

}  // namespace
