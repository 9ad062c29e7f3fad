// The sound screens against sox: sox reads the VOC and WAV files the screens
// write with the samples the screens hold, and the WAV files sox writes
// import into the VOC converter.
#include "editors/sound_screen_fixture.h"
#include "platform/audio.h"

namespace {

std::string Q(const std::string& path) { return ShellQuote(path); }

// sox's unsigned 8-bit mono reading of a file, without dither.
std::vector<uint8_t> SoxFrames(const std::string& path, const std::string& raw) {
  auto r = RunCommand("sox -D " + Q(path) + " -t u8 -c 1 " + Q(raw));
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadFile(raw);
}

class SoundScreensInterop : public SoundScreenTest {};

TEST_F(SoundScreensInterop, SoxReadsWhatTheScreensWrite) {
  auto sample = TAudioSample::Create(3000, 11025, SF_MONO8);
  for (int i = 0; i < 3000; ++i)
    sample->samples[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 37 + i / 3) & 0xFF);
  SetConverterSample(sample);
  // Export Sound as VOC, then as WAV.
  OnScreen("answer-file out.voc\nkey Down\nkey Return\nanswer-file out.wav\nkey Down\nkey Return\nkey Escape\n",
           RunVocConverter, false);
  EXPECT_EQ(SoxFrames(dir + "out.voc", dir + "voc.raw"), sample->samples);
  EXPECT_EQ(SoxFrames(dir + "out.wav", dir + "wav.raw"), sample->samples);
  EXPECT_EQ(RunCommand("sox --i -r " + Q(dir + "out.wav")).output, "11025\n");

  // X in the sound list: the PC-speaker sound and the AdLib sound as WAV.
  OnScreen("answer-file pc.wav\nkey X\nkey Right\nanswer-file adlib.wav\nkey X\nkey Escape\n", RunSoundList);
  const auto& samples = AudioTEditor().samples;
  ASSERT_TRUE(samples[0] && samples[kSounds]);
  EXPECT_EQ(SoxFrames(dir + "pc.wav", dir + "pc.raw"), samples[0]->samples);
  const TAudioSample& adlib = *samples[kSounds];
  ASSERT_EQ(adlib.format, SF_MONO16LE);
  auto r = RunCommand("sox " + Q(dir + "adlib.wav") + " -t s16 -c 1 " + Q(dir + "adlib.raw"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir + "adlib.raw"), adlib.samples);
  EXPECT_EQ(RunCommand("sox --i -r " + Q(dir + "adlib.wav")).output, std::to_string(adlib.hertz) + "\n");
}

TEST_F(SoundScreensInterop, WavFilesFromSoxImport) {
  struct TCase {
    const char* made;  // sox's output options
    int hertz;
    bool converted;
  };
  const TCase cases[] = {
      {"-r 22050 -c 2 -b 16", 22050, true},
      {"-r 8000 -c 1 -b 8 -e unsigned-integer", 8000, false},
      {"-r 44100 -c 1 -b 16", 44100, true},
      {"-r 11025 -c 2 -b 8 -e unsigned-integer", 11025, true},
  };
  for (const auto& c : cases) {
    ResetVocConverter();
    const std::string wav = dir + "sox.wav";
    auto made = RunCommand(std::string("sox -n ") + c.made + " " + Q(wav) + " synth 0.1 sine 300-900 gain -3");
    ASSERT_EQ(made.status, 0) << made.output;
    // The conversion note waits for Enter; a file that needs none leaves on it.
    auto run =
        OnScreen("answer-file sox.wav\nkey Return\nwait 1\nkey Return\nwait 1\nkey Escape\n", RunVocConverter, false);
    EXPECT_TRUE(run.finished) << c.made;
    const auto& s = VocConverter().sample;
    ASSERT_TRUE(s) << c.made;
    EXPECT_EQ(s->format, SF_MONO8);
    EXPECT_EQ(s->hertz, c.hertz) << c.made;
    std::vector<uint8_t> reference = SoxFrames(wav, dir + "ref.raw");
    ASSERT_EQ(s->samples.size(), reference.size()) << c.made;
    // sox mixes and narrows with rounding, the screen by truncating: one step apart at most.
    int worst = 0;
    for (size_t i = 0; i < reference.size(); ++i) worst = std::max(worst, std::abs(s->samples[i] - reference[i]));
    EXPECT_LE(worst, c.converted ? 1 : 0) << c.made;
  }
}

}  // namespace
