// krantel-cli audiot and sound commands, run as the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "platform/files.h"
#include "sound/audiot.h"
#include "sound/voc.h"
#include "support/test_support.h"

namespace {

std::string Q(const std::string& s) { return ShellQuote(s); }

// Runs the program through a shell, from workDir when one is given, so that relative output names
// and Krantel.ini resolve there. Without it the program inherits the test's own folder.
TCommandResult Cli(const std::string& args, const std::string& workDir = "") {
  std::string cd = workDir.empty() ? "" : "cd " + Q(workDir) + " && ";
  return RunCommand(cd + Q(KRANTEL_CLI_PATH) + " " + args);
}

// A game folder with three sounds: PC and AdLib versions of 1 and 2, only
// PC of 3, and the digitized file of sound 1.
struct TGameFolder {
  std::string dir = MakeTempDir();
  TMuseAudioT archive;
  TAudioSample digi;

  // dir is already set here, since member initializers run before the constructor body. The checks
  // are EXPECT because a fatal ASSERT cannot be used in a constructor.
  TGameFolder() {
    auto pc = [](std::vector<uint8_t> tones) {
      auto e = std::make_shared<TAudioPCSpeaker>();
      e->length = static_cast<int32_t>(tones.size());
      e->data = std::move(tones);
      return e;
    };
    auto adlib = std::make_shared<TAudioAdlib>();
    adlib->length = 6;
    adlib->data = {0x80, 0x80, 0x90, 0x90, 0, 0xA0};
    adlib->block = 4;
    // A plain sine voice: carrier at full level, quick attack, some sustain.
    adlib->Instrument.mChar = 0x01;
    adlib->Instrument.cChar = 0x01;
    adlib->Instrument.mScale = 0x3F;
    adlib->Instrument.cScale = 0x00;
    adlib->Instrument.mAttack = 0xF0;
    adlib->Instrument.cAttack = 0xF0;
    adlib->Instrument.mSus = 0x0F;
    adlib->Instrument.cSus = 0x0F;
    adlib->Instrument.Name = "BEEP";
    archive.NumSounds = 3;
    // Three blocks of NumSounds slots: 0 to 2 hold PC, 3 to 5 AdLib, 6 to 8 stay empty. Sound n of
    // a block is at the block's start + n - 1, so AdLib sound 2 is slot 4, and the empty slot 5 is
    // the AdLib version that sound 3 lacks.
    archive.AudioEntries = {
        pc({40, 40, 0, 60}), pc({20}), pc({30, 31}), adlib, adlib->Clone(), nullptr, nullptr, nullptr, nullptr};
    archive.NumSndChunks = 9;
    EXPECT_TRUE(archive.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false));
    digi.format = SF_MONO8;
    digi.hertz = 8000;
    digi.length = 400;
    // A ramp from 103 to 152 that repeats after 50 frames, around the silent level 128.
    for (int i = 0; i < 400; ++i) digi.samples.push_back(static_cast<uint8_t>(128 + (i % 50) - 25));
    EXPECT_TRUE(SaveAudioSampleVOC(digi, dir + "SB_1.MNI", 0));
  }
};

TEST(AudiotCli, ListsNamesAndVersions) {
  TGameFolder game;
  std::string work = MakeTempDir();
  // The ini file goes in the folder the program runs from, not in the game folder. It names sound
  // 2 alone, so sounds 1 and 3 show the fallback of SND_ and their number.
  WriteTextFile(work + "Krantel.ini", "[SOUNDS]\nsound2=Jump\n");
  auto r = Cli("audiot list " + Q(game.dir), work);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "1 SND_1 pc adlib SB_1.MNI\n"
            "2 Jump pc adlib -\n"
            "3 SND_3 pc - -\n");
  // Status 1 is for a request that cannot be carried out, 2 for a command line that is wrong in
  // itself.
  EXPECT_EQ(Cli("audiot list " + Q(game.dir + "missing")).status, 1);
  EXPECT_EQ(Cli("audiot list " + Q(MakeTempDir())).status, 1);  // no archive there
  EXPECT_EQ(Cli("audiot list").status, 2);
}

TEST(AudiotCli, ExportsEachVersionAsWav) {
  TGameFolder game;
  std::string out = MakeTempDir();

  auto r = Cli("audiot export " + Q(game.dir) + " 1 pc " + Q(out + "pc.wav"));
  ASSERT_EQ(r.status, 0) << r.output;
  auto pc = LoadAudioSample(out + "pc.wav");
  ASSERT_TRUE(pc);
  // Sound numbers on the command line start at 1, entries at 0.
  auto expected = game.archive.AudioEntries[0]->ToAudioSample(44100);
  EXPECT_EQ(pc->format, SF_MONO8);
  EXPECT_EQ(pc->hertz, 44100);
  EXPECT_EQ(pc->samples, expected->samples);

  // The digitized version keeps its own 8000 Hz and is not brought to 44100.
  r = Cli("audiot export " + Q(game.dir) + " 1 digi " + Q(out + "digi.wav"));
  ASSERT_EQ(r.status, 0) << r.output;
  auto digi = LoadAudioSample(out + "digi.wav");
  ASSERT_TRUE(digi);
  EXPECT_EQ(digi->samples, game.digi.samples);
  EXPECT_EQ(digi->hertz, 8000);

  r = Cli("audiot export " + Q(game.dir) + " 2 adlib " + Q(out + "adlib.wav"));
  ASSERT_EQ(r.status, 0) << r.output;
  auto adlib = LoadAudioSample(out + "adlib.wav");
  ASSERT_TRUE(adlib);
  EXPECT_EQ(adlib->format, SF_MONO16LE);
  EXPECT_EQ(adlib->hertz, 44100);
  EXPECT_EQ(adlib->length, 6 * 315);  // six note bytes of one tick each, 315 frames a tick
  int loudest = 0;
  // Joins the little-endian byte pairs and casts to int16_t to get the sign back: bytes FF FF are
  // 65535 as an int but -1 as a sample. The check asks for audible output, not for exact
  // synthesizer values.
  for (int i = 0; i < adlib->length; ++i)
    loudest =
        std::max(loudest, std::abs(static_cast<int16_t>(adlib->samples[2 * i] | (adlib->samples[2 * i + 1] << 8))));
  EXPECT_GT(loudest, 500);  // the notes are heard
}

TEST(AudiotCli, ExportErrors) {
  TGameFolder game;
  std::string out = MakeTempDir();
  struct TCase {
    std::string args;
    int status;
  };
  const TCase cases[] = {
      {"3 adlib x.wav", 1},                       // no AdLib version
      {"2 digi x.wav", 1},                        // no digitized version
      {"4 pc x.wav", 1},                          // no such sound
      {"0 pc x.wav", 1},    {"1 midi x.wav", 2},  // unknown kind
      {"one pc x.wav", 2},  {"1 pc", 2},
  };
  // x.wav is relative, so each run starts in out; the size check after the loop then shows that no
  // failed export left a file there.
  for (const auto& c : cases) {
    auto r = Cli("audiot export " + Q(game.dir) + " " + c.args, out);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
  }
  EXPECT_EQ(FileSize(out + "x.wav"), -1);
}

TEST(SoundCli, ConvertsToEightBitMonoVocAndWav) {
  std::string dir = MakeTempDir();
  auto made = RunCommand("sox -n -r 11025 -c 2 -b 16 " + Q(dir + "in.wav") + " synth 0.1 sine 440 sine 660");
  ASSERT_EQ(made.status, 0) << made.output;
  auto source = LoadAudioSample(dir + "in.wav");
  ASSERT_TRUE(source);
  ASSERT_EQ(source->format, SF_STEREO16LE);
  auto mono = source->Convert(SF_MONO8);

  auto r = Cli("sound convert " + Q(dir + "in.wav") + " " + Q(dir + "SB_5.MNI"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("converted to 8-bit mono"), std::string::npos);
  auto voc = LoadAudioSample(dir + "SB_5.MNI");
  ASSERT_TRUE(voc);
  EXPECT_EQ(voc->samples, mono->samples);
  // A VOC time constant holds whole microseconds per frame: 1000000 / 11025 is cut to 90, and
  // 1000000 / 90 gives 11111.
  EXPECT_EQ(voc->hertz, 11111);

  r = Cli("sound convert " + Q(dir + "SB_5.MNI") + " " + Q(dir + "back.wav"));
  ASSERT_EQ(r.status, 0) << r.output;
  auto wav = LoadAudioSample(dir + "back.wav");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format, SF_MONO8);
  EXPECT_EQ(wav->samples, mono->samples);

  r = Cli("sound convert " + Q(dir + "back.wav") + " " + Q(dir + "again.voc"));
  ASSERT_EQ(r.status, 0) << r.output;
  // 11111 Hz maps to 90 microseconds again, so a second pass through VOC changes nothing and the
  // files match byte for byte.
  EXPECT_EQ(ReadFile(dir + "again.voc"), ReadFile(dir + "SB_5.MNI"));
}

TEST(SoundCli, ConvertPrintsTheStoredRateAndWarnsWhenItIsOff) {
  struct TCase {
    int hertz;
    const char* out;
    int stored;
    bool warned;  // more than 1 % away
  };
  // 22050 Hz becomes 1000000 / 45 = 22222, 0.8 % off and below the warning limit; 44100 becomes
  // 1000000 / 22 = 45454, 3 % off. WAV stores the rate as it is.
  const TCase cases[] = {
      {8000, "x.voc", 8000, false},
      {22050, "x.voc", 22222, false},
      {44100, "x.mni", 45454, true},
      {44100, "x.wav", 44100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hertz) + " " + c.out);
    const std::string dir = MakeTempDir();
    TAudioSample source;
    source.format = SF_MONO8;
    source.hertz = c.hertz;
    source.length = 100;
    source.samples.assign(100, 140);
    ASSERT_TRUE(SaveAudioSampleWAV(source, dir + "in.wav"));
    // Keeps the two output streams apart: the result line has to be the whole of standard output,
    // with the warning on standard error.
    auto r = RunCommandOutputs(Q(KRANTEL_CLI_PATH) + " sound convert " + Q(dir + "in.wav") + " " + Q(dir + c.out));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, dir + c.out + ": 100 frames at " + std::to_string(c.stored) + " Hz\n");
    EXPECT_EQ(r.err.find("warning: a VOC file cannot hold " + std::to_string(c.hertz) + " Hz") != std::string::npos,
              c.warned)
        << r.err;
    auto back = LoadAudioSample(dir + c.out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hertz, c.stored);
  }
}

TEST(SoundCli, ConvertErrors) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "text.voc", "not a sound");
  EXPECT_EQ(Cli("sound convert " + Q(dir + "text.voc") + " " + Q(dir + "o.wav")).status, 1);
  EXPECT_EQ(Cli("sound convert " + Q(dir + "none.voc") + " " + Q(dir + "o.wav")).status, 1);
  // The input is as unreadable as in the first case, yet the status is 2: the output extension is
  // judged before the input's contents.
  EXPECT_EQ(Cli("sound convert " + Q(dir + "text.voc") + " " + Q(dir + "o.mp3")).status, 2);
  EXPECT_EQ(Cli("sound convert " + Q(dir + "text.voc")).status, 2);
  EXPECT_EQ(FileSize(dir + "o.wav"), -1);
}

TEST(SoundCli, RateChangesResampleAndKeepTheTone) {
  std::string dir = MakeTempDir();
  // A 24-bit stereo recording of 1 kHz, as a recorder exports it.
  auto made = RunCommand("sox -D -n -r 44100 -c 2 -b 24 " + Q(dir + "in.wav") + " synth 1 sine 1000 vol 0.8");
  ASSERT_EQ(made.status, 0) << made.output;
  struct TCase {
    const char* out;
    int stored;  // the rate the file keeps
  };
  for (TCase c : {TCase{"out.wav", 11025}, TCase{"out.voc", 11111}}) {
    SCOPED_TRACE(c.out);
    auto r = RunCommandOutputs(Q(KRANTEL_CLI_PATH) + " sound convert --rate 11025 " + Q(dir + "in.wav") + " " +
                               Q(dir + c.out));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "resampled from 44100 Hz to 11025 Hz\nconverted to 8-bit mono\n" + dir + c.out +
                         ": 11025 frames at " + std::to_string(c.stored) + " Hz\n");
    auto back = LoadAudioSample(dir + c.out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hertz, c.stored);
    EXPECT_EQ(back->length, 11025);
    // At the rate it was made for, the tone is still 1 kHz.
    TAudioSample asMade = *back;
    asMade.hertz = 11025;
    EXPECT_NEAR(ToneFrequency(asMade), 1000, 5);
  }
  // sox agrees on the length and rate of the WAV.
  EXPECT_EQ(RunCommand("sox --i -s " + Q(dir + "out.wav")).output, "11025\n");
  EXPECT_EQ(RunCommand("sox --i -r " + Q(dir + "out.wav")).output, "11025\n");
}

TEST(SoundCli, DitherIsAnOptionAndRepeatsItself) {
  std::string dir = MakeTempDir();
  // Quieter than one 8-bit step: cut to 8 bits it is nearly silence.
  auto made = RunCommand("sox -D -n -r 11025 -c 1 -b 16 " + Q(dir + "quiet.wav") + " synth 0.5 sine 300 vol 0.003");
  ASSERT_EQ(made.status, 0) << made.output;
  for (const char* name : {"a.wav", "b.wav"}) {
    auto r = Cli("sound convert --dither " + Q(dir + "quiet.wav") + " " + Q(dir + name));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("converted to 8-bit mono with dither"), std::string::npos) << r.output;
  }
  ASSERT_EQ(Cli("sound convert " + Q(dir + "quiet.wav") + " " + Q(dir + "plain.wav")).status, 0);
  EXPECT_EQ(ReadFile(dir + "a.wav"), ReadFile(dir + "b.wav"));
  EXPECT_NE(ReadFile(dir + "a.wav"), ReadFile(dir + "plain.wav"));
  // The plain conversion is the platform's, byte for byte.
  auto source = LoadAudioSample(dir + "quiet.wav");
  auto plain = LoadAudioSample(dir + "plain.wav");
  ASSERT_TRUE(source && plain);
  EXPECT_EQ(plain->samples, source->Convert(SF_MONO8)->samples);
}

TEST(SoundCli, RatesAVocCannotHoldAndBadRatesAreRefused) {
  std::string dir = MakeTempDir();
  TAudioSample low;
  low.format = SF_MONO8;
  low.hertz = 2756;
  low.length = 100;
  low.samples.assign(100, 140);
  ASSERT_TRUE(SaveAudioSampleWAV(low, dir + "low.wav"));
  auto r = RunCommandOutputs(Q(KRANTEL_CLI_PATH) + " sound convert " + Q(dir + "low.wav") + " " + Q(dir + "x.voc"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a VOC file cannot hold 2756 Hz"), std::string::npos) << r.err;
  EXPECT_EQ(FileSize(dir + "x.voc"), -1);
  // Raised, it can.
  r = RunCommandOutputs(Q(KRANTEL_CLI_PATH) + " sound convert --rate 4000 " + Q(dir + "low.wav") + " " +
                        Q(dir + "x.voc"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "x.voc").at(30), 256 - 1000000 / 4000);  // the time constant byte
  // The WAV file keeps any rate.
  EXPECT_EQ(Cli("sound convert " + Q(dir + "low.wav") + " " + Q(dir + "x.wav")).status, 0);
  for (const char* rate : {"3906", "192001", "abc", "-8000", ""}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(Cli("sound convert --rate " + Q(rate) + " " + Q(dir + "low.wav") + " " + Q(dir + "y.wav")).status, 2);
  }
  EXPECT_EQ(FileSize(dir + "y.wav"), -1);
}

TEST(SoundCli, ARefusalSaysWhy) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "text.voc", "not a sound");
  auto made = RunCommand("sox -n -r 8000 -b 16 -c 1 " + Q(dir + "whole.wav") + " synth 0.1 sine 440");
  ASSERT_EQ(made.status, 0) << made.output;
  std::vector<uint8_t> cut = ReadFile(dir + "whole.wav");
  ASSERT_GT(cut.size(), 44u);
  cut.resize(36);  // the header up to the data chunk
  WriteFile(dir + "cut.wav", cut);
  struct TCase {
    const char* file;
    const char* why;
  };
  for (TCase c : {TCase{"text.voc", "not a sound file of a known kind"}, TCase{"cut.wav", "'data'"}}) {
    auto r = RunCommandOutputs(Q(KRANTEL_CLI_PATH) + " sound convert " + Q(dir + c.file) + " " + Q(dir + "o.wav"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ERROR: Could not load audio sample from " + dir + c.file + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
}

}  // namespace
