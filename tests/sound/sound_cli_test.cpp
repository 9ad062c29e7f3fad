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

}  // namespace
