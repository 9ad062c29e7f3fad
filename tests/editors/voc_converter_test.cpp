// The VOC converter run headless: import, the lines under the waveform,
// Reduce and Change Frequency, dither, export, and what ends it.
#include "editors/voc_converter.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "editors/sound_screen_fixture.h"
#include "platform/audio.h"
#include "sound/sample_tools.h"
#include "sound/voc.h"
#include "ui/play_sample.h"

namespace {

// A PCM WAV file as any tool writes it.
std::vector<uint8_t> WavFile(int channels, int bits, int hertz, const std::vector<uint8_t>& data) {
  // The header is laid down field by field, 44 bytes in all, so the import is tested without help
  // from the converter's own WAV export.
  TBytesStream s;
  // Bytes in one frame, all channels together: 2 channels of 16 bits give 4, one of 8 bits gives
  // 1.
  const int align = channels * bits / 8;
  s.WriteString("RIFF");
  // The RIFF size leaves out its own tag and size field: 4 bytes for WAVE, 24 for the format chunk
  // and 8 for the data chunk's header make 36.
  s.WriteInt(static_cast<uint32_t>(36 + data.size()));
  s.WriteString("WAVEfmt ");
  s.WriteInt(16);
  s.WriteShort(1);
  s.WriteShort(static_cast<uint16_t>(channels));
  s.WriteInt(static_cast<uint32_t>(hertz));
  s.WriteInt(static_cast<uint32_t>(hertz * align));
  s.WriteShort(static_cast<uint16_t>(align));
  s.WriteShort(static_cast<uint16_t>(bits));
  s.WriteString("data");
  s.WriteInt(static_cast<uint32_t>(data.size()));
  s.WriteVector(data);
  return s.Bytes();
}

// 16-bit mono frames of a sine of the given amplitude.
std::vector<uint8_t> Sine16(int frames, int hertz, double frequency, double amplitude) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<uint16_t>(
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / hertz))));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

// Fills the frames with 0, 7, 14 and so on. The cast keeps the low byte, so frame 37 holds 259 -
// 256 = 3.
TAudioSamplePtr Mono8(int frames, int hertz) {
  auto s = TAudioSample::Create(frames, hertz, SF_MONO8);
  for (int i = 0; i < frames; ++i) s->samples[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
  return s;
}

// The converter's box at 640x480: 40 x 35 cells.
constexpr int kLeft = 160, kTop = 100;
// Entries are rows 1..8 of the box; from "Import Sound", n steps down.
std::string Entry(int n) {
  // The steps count from where the selection stands. At the start of a run that is Import Sound;
  // later in a script it is the entry used last, so a second Entry(1) after the VOC export reaches
  // the WAV export.
  std::string steps;
  for (int i = 0; i < n; ++i) steps += "key Down\n";
  return steps + "key Return\n";
}

// A rate typed into the Change Frequency field over what it holds (the
// field takes one character a pass).
std::string TypedRate(const std::string& rate, int holds) {
  std::string steps;
  for (int i = 0; i < holds; ++i) steps += "key Backspace\n";
  for (char c : rate) steps += std::string("type ") + c + "\n";
  return steps + "key Return\n";
}

class VocConverterTest : public SoundScreenTest {};

TEST_F(VocConverterTest, SixteenBitStereoWavImportsAsEightBitMonoWithTheNote) {
  // Two frames: left +0x4000 / right -0x4000, then both +0x7F00.
  WriteFile(dir + "stereo.wav", WavFile(2, 16, 22050, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x7F, 0x00, 0x7F}));
  // The file name is queued before the Return that starts the import. The second Return closes the
  // note, and only then can Escape leave the converter.
  auto run = OnScreen("answer-file stereo.wav\nkey Return\nwait 1\nshot note\nkey Return\nwait 1\nkey Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  // The converter's state outlives the run, so the result can be read from it afterwards.
  const auto& s = VocConverter();
  ASSERT_TRUE(s.sample);
  EXPECT_EQ(s.sample->format, SF_MONO8);
  EXPECT_EQ(s.sample->hertz, 22050);
  // The first frame averages to 0, which is 128 in unsigned 8-bit sound. The second keeps its high
  // byte: 0x7F is 127, and 127 + 128 = 255.
  EXPECT_EQ(s.sample->samples, (std::vector<uint8_t>{128, 255}));
  EXPECT_TRUE(s.preview);
  EXPECT_EQ(
      BoxFrame(Shot("note"),
               "The sound had to be converted to 8-bit Mono!\n\n(Duke Nukem II can only play 8-bit Mono sounds.)"),
      0x00FF00u);

  // An 8-bit mono file needs no note: the Escape that follows leaves at once.
  ResetVocConverter();
  WriteFile(dir + "mono.wav", WavFile(1, 8, 11025, {1, 2, 3}));
  run = OnScreen("answer-file mono.wav\nkey Return\nwait 1\nkey Escape\nwait 5\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  // Had a note taken the Escape, the final wait 5 would have carried the run past 4 frames.
  EXPECT_LE(run.frames, 4);
  ASSERT_TRUE(VocConverter().sample);
  EXPECT_EQ(VocConverter().sample->samples, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(VocConverterTest, AFileNoLoaderReadsShowsTheErrorAndKeepsTheSample) {
  WriteFile(dir + "junk.bin", std::vector<uint8_t>(100, 7));
  TAudioSamplePtr kept = Mono8(10, 8000);
  SetConverterSample(kept);
  auto run = OnScreen("answer-file junk.bin\nkey Return\nwait 1\nshot error\nkey Return\nwait 1\nkey Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(VocConverter().sample, kept);
  EXPECT_EQ(
      BoxFrame(Shot("error"), "ERROR: Could not load audio sample from junk.bin\n\n(not a sound file of a known kind)"),
      0xFF0000u);
}

TEST_F(VocConverterTest, ReduceFrequencyReplacesTheSample) {
  SetConverterSample(Mono8(3, 11025));
  auto run = OnScreen(Entry(4) + "wait 1\nkey Escape\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  const auto& s = VocConverter();
  ASSERT_TRUE(s.sample);
  // Two frames become one, so of the three frames 0, 7 and 14 the last has no partner and is
  // dropped.
  EXPECT_EQ(s.sample->length, 1);
  // The rate is halved in whole numbers: 11025 / 2 = 5512.
  EXPECT_EQ(s.sample->hertz, 5512);
  EXPECT_EQ(s.sample->samples, std::vector<uint8_t>{3});  // (0 + 7) >> 1
  EXPECT_TRUE(s.preview);
}

TEST_F(VocConverterTest, TheLinesUnderTheWaveform) {
  SetConverterSample(Mono8(1050, 1000));
  const TAudioSample& sample = *VocConverter().sample;
  EXPECT_EQ(ConverterLengthLine(sample), " Length: 1050 samples (1.050 seconds)");
  OnScreen("wait 1\nshot lines\nkey Escape\n", RunVocConverter, false);
  EXPECT_TRUE(ShowsText(Shot("lines"), ConverterFrequencyLine(sample), kLeft, kTop + 8 * 28));
  EXPECT_TRUE(ShowsText(Shot("lines"), ConverterLengthLine(sample), kLeft, kTop + 8 * 29));
  // More than 64000 frames: the note in red under them.
  SetConverterSample(Mono8(64001, 8000));
  OnScreen("wait 1\nshot large\nkey Escape\n", RunVocConverter, false);
  auto large = LoadPixmap(Shot("large"));
  ASSERT_TRUE(large);
  int red = 0;
  for (int y = kTop + 8 * 31; y < kTop + 8 * 33; ++y)
    for (int x = kLeft; x < kLeft + 320; ++x) red += (large->ReadPixel(x, y) & 0xFFFFFF) == 0xFF0000;
  EXPECT_GT(red, 100);
  // A million frames: the length takes the row under it, inside the frame.
  SetConverterSample(Mono8(1000000, 11025));
  OnScreen("wait 1\nshot million\nkey Escape\n", RunVocConverter, false);
  EXPECT_TRUE(ShowsText(Shot("million"), " Length: 1000000 samples (90.702", kLeft, kTop + 8 * 29));
  EXPECT_TRUE(ShowsText(Shot("million"), "         seconds)", kLeft, kTop + 8 * 30));
}

TEST_F(VocConverterTest, TheRateShownIsTheOneAVocFileKeeps) {
  struct TCase {
    int hertz;
    const char* line;
  };
  // A VOC file keeps a whole-number divisor of 1000000 instead of the rate. For 44100 it is 22,
  // and 1000000 / 22 gives 45454; for 8000 it is exactly 125, so no source rate is shown.
  const TCase cases[] = {
      {8000, " Frequency: 8000 Hz"},
      {11025, " Frequency: 11111 Hz (source 11025 Hz)"},
      {44100, " Frequency: 45454 Hz (source 44100 Hz)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConverterFrequencyLine(*Mono8(1, c.hertz)), c.line);

  // Before a VOC file plays more than 1 % off, the export asks (No is first).
  SetConverterSample(Mono8(100, 44100));
  // The first Return takes No, and the selection stays on the VOC export, so the next Return asks
  // again without a step down. Left then moves to Yes.
  auto run = OnScreen("answer-file no.voc\n" + Entry(1) + "wait 1\nshot asked\nkey Return\nanswer-file yes.voc\n" +
                          "key Return\nkey Left\nkey Return\nkey Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(BoxFrame(Shot("asked"),
                     "A VOC file cannot hold 44100 Hz: the sound will play at\n45454 Hz in Duke Nukem II.\n\nExport "
                     "it anyway?",
                     13),
            0xFF0000u);
  // Answering No must leave no file behind, not even an empty one.
  EXPECT_EQ(FileType(dir + "no.voc"), TFileType::None);
  auto written = LoadAudioSample(dir + "yes.voc");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->hertz, 45454);
  // 11025 Hz keeps within 1 %: no question.
  SetConverterSample(Mono8(100, 11025));
  run = OnScreen("answer-file near.voc\n" + Entry(1) + "key Escape\nwait 3\n", RunVocConverter, false);
  // 11111 Hz is about 0.8 % above 11025 Hz. A question would have swallowed the Escape, and wait 3
  // would then have shown in the frame count.
  EXPECT_LE(run.frames, 4);
  EXPECT_TRUE(LoadAudioSample(dir + "near.voc"));
}

TEST_F(VocConverterTest, EntriesThatNeedASampleSayWhenThereIsNone) {
  for (int entry : {1, 2, 3, 4, 5}) {
    auto run = OnScreen(Entry(entry) + "wait 1\nshot none\nkey Return\nkey Escape\n", RunVocConverter, false);
    EXPECT_TRUE(run.finished) << entry;
    EXPECT_EQ(BoxFrame(Shot("none"), "No sound loaded!"), 0xFF0000u) << entry;
  }
}

TEST_F(VocConverterTest, ExportsReadBackWithTheSameFrames) {
  SetConverterSample(Mono8(500, 11025));
  auto run = OnScreen("answer-file out.voc\n" + Entry(1) + "answer-file out.wav\n" + Entry(1) + "key Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  auto voc = LoadAudioSample(dir + "out.voc");
  ASSERT_TRUE(voc);
  EXPECT_EQ(voc->samples, VocConverter().sample->samples);
  EXPECT_EQ(voc->hertz, 11111);  // 1000000 / (1000000 / 11025)
  auto wav = LoadAudioSample(dir + "out.wav");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->samples, VocConverter().sample->samples);
  // A WAV header holds the rate itself, so nothing is rounded here.
  EXPECT_EQ(wav->hertz, 11025);

  // A file that cannot be written is said.
  run = OnScreen("answer-file missing/out.voc\n" + Entry(1) + "wait 1\nshot failed\nkey Return\nkey Escape\n",
                 RunVocConverter, false);
  // The folder in the path does not exist, so the file cannot be created. This message gives the
  // full path, where the import error names just the file.
  EXPECT_EQ(BoxFrame(Shot("failed"), "ERROR: Could not write to\n" + dir + "missing/out.voc"), 0xFF0000u);
}

TEST_F(VocConverterTest, PlayStopsOnAKeyAndTheSampleStaysForTheNextVisit) {
  SetConverterSample(Mono8(8000, 8000));  // a second: 60 passes
  auto run = OnScreen(Entry(3) + "wait 3\nshot playing\nkey A\nkey Escape\nwait 5\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_LE(run.frames, 10);
  EXPECT_EQ(BoxFrame(Shot("playing"), kPlayingSoundText, 4, 2), 0x00FF00u);
  EXPECT_TRUE(VocConverter().sample);
  // Back To Main Menu leaves as Escape does; a close request ends the program.
  run = OnScreen(Entry(7) + "wait 5\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(ended);
  OnScreen("wait 1\nclose\nwait 5\n", RunVocConverter, false);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(VocConverter().sample);
}

TEST_F(VocConverterTest, ChangeFrequencyResamplesTheSourceAndShowsTheStoredRate) {
  WriteFile(dir + "sine.wav", WavFile(1, 16, 44100, Sine16(4410, 44100, 1000, 20000)));
  auto run = OnScreen("answer-file sine.wav\nkey Return\nwait 1\nkey Return\n" + Entry(5) + TypedRate("11025", 5) +
                          "wait 1\nshot changed\nkey Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  const auto& s = VocConverter();
  ASSERT_TRUE(s.sample);
  EXPECT_EQ(s.sample->format, SF_MONO8);
  EXPECT_EQ(s.sample->hertz, 11025);
  EXPECT_EQ(s.sample->length, 1103);  // 4410 frames a quarter, rounded
  // Made from the 16-bit source, not from its 8-bit form.
  ASSERT_TRUE(s.source);
  EXPECT_EQ(s.source->format, SF_MONO16LE);
  EXPECT_EQ(s.sample->samples, ToGameSample(ChangeFrequency(*s.source, 11025))->samples);
  EXPECT_TRUE(ShowsText(Shot("changed"), " Frequency: 11111 Hz (source 11025 Hz)", kLeft, kTop + 8 * 28));

  // Out of range: said, and the sample stays.
  const TAudioSamplePtr kept = s.sample;
  run =
      OnScreen(Entry(5) + TypedRate("2000", 5) + "wait 1\nshot low\nkey Return\nkey Escape\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(BoxFrame(Shot("low"), "The frequency must be between 3907 and 192000 Hz."), 0xFF0000u);
  EXPECT_EQ(VocConverter().sample, kept);
  // Escape in the field changes nothing.
  run = OnScreen(Entry(5) + "type 9\nkey Escape\nkey Escape\n", RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(VocConverter().sample, kept);
}

TEST_F(VocConverterTest, DitherMakesTheSampleAgainFromItsSource) {
  // A quiet sine of less than one 8-bit step: cut to 8 bits it is two
  // values; dithered, its level survives on average.
  WriteFile(dir + "quiet.wav", WavFile(1, 16, 11025, Sine16(2000, 11025, 300, 200)));
  auto run = OnScreen(
      "answer-file quiet.wav\nkey Return\nwait 1\nkey Return\n" + Entry(6) + "wait 1\nshot dither\nkey Escape\n",
      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  const auto& s = VocConverter();
  EXPECT_TRUE(s.dither);
  ASSERT_TRUE(s.sample && s.source);
  EXPECT_EQ(s.sample->samples, ToGameSample(s.source, nullptr, true)->samples);
  EXPECT_NE(s.sample->samples, ToGameSample(s.source)->samples);
  EXPECT_TRUE(ShowsText(Shot("dither"), "Dither: On", kLeft + 16, kTop + 8 * 7));
  // Off again: today's conversion.
  run = OnScreen(Entry(6) + "key Escape\n", RunVocConverter, false);
  EXPECT_FALSE(VocConverter().dither);
  EXPECT_EQ(VocConverter().sample->samples, ToGameSample(VocConverter().source)->samples);
}

TEST_F(VocConverterTest, AVocFileIsNotWrittenAtARateItCannotHold) {
  SetConverterSample(Mono8(100, 2756));
  EXPECT_EQ(ConverterFrequencyLine(*VocConverter().sample), " Frequency: 2756 Hz (too low for VOC)");
  auto run = OnScreen("answer-file low.voc\n" + Entry(1) + "wait 1\nshot refused\nkey Return\nkey Escape\n",
                      RunVocConverter, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(BoxFrame(Shot("refused"),
                     "A VOC file cannot hold 2756 Hz: it holds 3907 Hz and more.\n\nUse Change Frequency to raise "
                     "the rate."),
            0xFF0000u);
  EXPECT_EQ(FileType(dir + "low.voc"), TFileType::None);
}

// The committed replay script, run by krantel-replay on the demo game folder.
TEST_F(VocConverterTest, TheReplayScriptChangesDithersAndExportsARecording) {
  const std::string dir = MakeTempDir() + "/";
  ASSERT_EQ(RunCommand(std::string(KRANTEL_CLI_PATH) + " demo " + ShellQuote(dir + "game")).status, 0);
  WriteTextFile(dir + "Krantel.ini", "[GAME]\ndir=" + dir + "game/\n[DOSBOX]\npath=*none*\n");
  auto made =
      RunCommand("sox -D -n -r 44100 -c 2 -b 24 " + ShellQuote(dir + "recording.wav") + " synth 0.5 sine 1000 vol 0.5");
  ASSERT_EQ(made.status, 0) << made.output;
  WriteTextFile(dir + "text.wav", "not a sound");
  // Answered file names are relative to the script: it runs beside the files.
  WriteFile(dir + "voc_converter.replay", ReadFile(SourceDir() + "/tests/scripts/voc_converter.replay"));
  auto r = RunCommand("cd " + ShellQuote(dir) + " && env -u DISPLAY " + std::string(KRANTEL_REPLAY_PATH) +
                      " voc_converter.replay --shots shots --frames 400");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("result: ended with status 0"), std::string::npos) << r.output;
  if (const char* keep = std::getenv("KRANTEL_KEEP_SHOTS"))
    RunCommand("cp -r " + ShellQuote(dir + "shots/.") + " " + ShellQuote(keep));
  // The VOC holds half a second at 11025 Hz (stored as 11111 Hz), dithered
  // from the 24-bit source: the same bytes as the conversion in memory.
  auto voc = LoadAudioSample(dir + "out.voc");
  ASSERT_TRUE(voc);
  EXPECT_EQ(voc->hertz, 11111);
  EXPECT_EQ(voc->length, 5513);
  auto source = LoadAudioSample(dir + "recording.wav");
  ASSERT_TRUE(source);
  EXPECT_EQ(voc->samples, ToGameSample(ChangeFrequency(*source, 11025), nullptr, true)->samples);
  EXPECT_TRUE(ShowsText(dir + "shots/changed.png", " Frequency: 11111 Hz (source 11025 Hz)", kLeft, kTop + 8 * 28));
  EXPECT_TRUE(ShowsText(dir + "shots/dithered.png", "Dither: On", kLeft + 16, kTop + 8 * 7));
  EXPECT_EQ(BoxFrame(dir + "shots/refused.png",
                     "ERROR: Could not load audio sample from text.wav\n\n(not a sound file of a known kind)"),
            0xFF0000u);
}

}  // namespace
