// VOC and WAV files against sox, ffmpeg and Python's wave module.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "sound/voc.h"
#include "support/test_support.h"

namespace {

// A byte pattern, not a real tone. i * 37 alone would repeat after 256 frames; adding i / 3 shifts
// each such stretch, so lost or moved blocks show up in a comparison.
TAudioSample Tone(int frames, int hertz) {
  TAudioSample s;
  s.format = SF_MONO8;
  s.hertz = hertz;
  s.length = frames;
  for (int i = 0; i < frames; ++i) s.samples.push_back(static_cast<uint8_t>((i * 37 + i / 3) & 0xFF));
  return s;
}

std::string Q(const std::string& path) { return ShellQuote(path); }

// sox keeps the exact rate of a time constant (11111.1); we keep its integer part.
int SoxRate(const std::string& path) { return static_cast<int>(std::stod(RunCommand("sox --i -r " + Q(path)).output)); }

TEST(VocInterop, OurVocReadBySoxAndFfmpeg) {
  std::string dir = MakeTempDir();
  TAudioSample s = Tone(3000, 11025);
  ASSERT_TRUE(SaveAudioSampleVOC(s, dir + "ours.voc", 0));

  // Dumping to headerless unsigned bytes lets the samples be compared byte for byte.
  auto sox = RunCommand("sox " + Q(dir + "ours.voc") + " -t u8 " + Q(dir + "sox.raw"));
  ASSERT_EQ(sox.status, 0) << sox.output;
  EXPECT_EQ(ReadFile(dir + "sox.raw"), s.samples);
  EXPECT_EQ(SoxRate(dir + "ours.voc"), 11111);  // the time constant's rate, as we read it back

  auto ff = RunCommand("ffmpeg -v error -y -i " + Q(dir + "ours.voc") + " -f u8 -acodec pcm_u8 " + Q(dir + "ff.raw"));
  ASSERT_EQ(ff.status, 0) << ff.output;
  EXPECT_EQ(ReadFile(dir + "ff.raw"), s.samples);
}

TEST(VocInterop, SoxEightBitVocLoadsWithSoxSamples) {
  std::string dir = MakeTempDir();
  // 11025 and 22050 have no exact time constant, so the rate expected below is the one sox reads
  // from the file, not the one asked for.
  for (int rate : {8000, 11025, 22050}) {
    std::string voc = dir + "sox" + std::to_string(rate) + ".voc";
    auto made = RunCommand("sox -n -r " + std::to_string(rate) + " -c 1 -b 8 -e unsigned-integer " + Q(voc) +
                           " synth 0.25 sine 300-900");
    ASSERT_EQ(made.status, 0) << made.output;
    auto dump = RunCommand("sox " + Q(voc) + " -t u8 " + Q(dir + "ref.raw"));
    ASSERT_EQ(dump.status, 0) << dump.output;
    auto sample = LoadAudioSample(voc);  // through the platform's registry
    ASSERT_TRUE(sample) << rate;
    EXPECT_EQ(sample->format, SF_MONO8);
    EXPECT_EQ(sample->samples, ReadFile(dir + "ref.raw")) << rate;
    EXPECT_EQ(sample->hertz, SoxRate(voc)) << rate;
  }
}

TEST(VocInterop, SoxSixteenBitAndStereoVocsReadAtTheirTrueLength) {
  // sox writes 16-bit sound as a new-format block whose size it states 8
  // bytes short (so it and ffmpeg lose the last 8 bytes), stereo 8-bit as
  // an extended block before an old one.
  struct TCase {
    const char* options;
    int format;
    const char* raw;  // sox's output type for the frames
  };
  const TCase cases[] = {
      {"-b 16 -c 1", SF_MONO16LE, "-t s16 -L"},
      {"-b 16 -c 2", SF_STEREO16LE, "-t s16 -L"},
      {"-b 8 -c 2", SF_STEREO8, "-t u8"},
  };
  std::string dir = MakeTempDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string voc = dir + "w.voc";
    auto made = RunCommand("sox -D -n -r 22050 " + std::string(c.options) + " " + Q(voc) + " synth 0.5 sine 440");
    ASSERT_EQ(made.status, 0) << made.output;
    std::string why;
    auto sample = LoadAudioSample(voc, &why);
    ASSERT_TRUE(sample) << why;
    EXPECT_EQ(sample->format, c.format);
    EXPECT_EQ(sample->length, 11025);  // half a second at 22050 Hz
    EXPECT_NEAR(sample->hertz, SoxRate(voc), 1);
    ASSERT_EQ(RunCommand("sox -D " + Q(voc) + " " + c.raw + " " + Q(dir + "sox.raw")).status, 0);
    std::vector<uint8_t> theirs = ReadFile(dir + "sox.raw");
    ASSERT_LE(theirs.size(), sample->samples.size());
    EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), sample->samples.begin()));
  }
}

TEST(VocInterop, HandMadeNewFormatBlockMatchesSoxAndFfmpeg) {
  // A type 9 block of 8-bit mono data, which sox itself never writes.
  std::string dir = MakeTempDir();
  // The 26-byte header ends with the checksum ~0x10A + 0x1234 = 0x1129. Block type 9 follows with
  // a 3-byte little-endian length, hence the [:3]. Its body is 12 bytes of rate, bits, channels,
  // codec and padding, then 500 samples; the closing zero byte ends the list of blocks.
  auto py = RunPython(
      "import struct\n"
      "data = bytes((i * 7) & 255 for i in range(500))\n"
      "body = struct.pack('<IBBH4x', 16000, 8, 1, 0) + data\n"
      "f = b'Creative Voice File\\x1a' + struct.pack('<HHH', 26, 0x10A, 0x1129)\n"
      "f += bytes([9]) + struct.pack('<I', len(body))[:3] + body + b'\\0'\n"
      "open('" +
      dir + "n.voc', 'wb').write(f)\n");
  ASSERT_EQ(py.status, 0) << py.output;
  auto sample = LoadAudioSample(dir + "n.voc");
  ASSERT_TRUE(sample);
  // This block type stores the rate itself, so 16000 is exact; a time constant would need 62.5
  // microseconds a frame.
  EXPECT_EQ(sample->hertz, 16000);
  ASSERT_EQ(RunCommand("sox " + Q(dir + "n.voc") + " -t u8 " + Q(dir + "sox.raw")).status, 0);
  EXPECT_EQ(sample->samples, ReadFile(dir + "sox.raw"));
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Q(dir + "n.voc") + " -f u8 " + Q(dir + "ff.raw")).status, 0);
  EXPECT_EQ(sample->samples, ReadFile(dir + "ff.raw"));
}

TEST(WavInterop, OurWavReadBySoxAndPythonWave) {
  std::string dir = MakeTempDir();
  TAudioSample eight = Tone(1000, 22050);
  ASSERT_TRUE(SaveAudioSampleWAV(eight, dir + "8.wav"));
  TAudioSample sixteen;
  sixteen.format = SF_MONO16LE;
  sixteen.hertz = 44100;
  sixteen.length = 700;
  for (int i = 0; i < 700; ++i) {
    // Climbs from -30000 in steps of 977 and wraps past 32767, as from 32528 to -32031, so both
    // signs and both bytes of a sample are exercised.
    int16_t v = static_cast<int16_t>((i * 977) - 30000);
    sixteen.samples.push_back(static_cast<uint8_t>(v & 0xFF));
    sixteen.samples.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  ASSERT_TRUE(SaveAudioSampleWAV(sixteen, dir + "16.wav"));

  ASSERT_EQ(RunCommand("sox " + Q(dir + "8.wav") + " -t u8 " + Q(dir + "8.raw")).status, 0);
  EXPECT_EQ(ReadFile(dir + "8.raw"), eight.samples);
  // -L asks for little-endian output, the order the samples are stored in, whatever machine runs
  // the test.
  ASSERT_EQ(RunCommand("sox " + Q(dir + "16.wav") + " -t s16 -L " + Q(dir + "16.raw")).status, 0);
  EXPECT_EQ(ReadFile(dir + "16.raw"), sixteen.samples);
  // The header fields need checks of their own, since a raw dump says nothing of rate, width or
  // channels.
  EXPECT_EQ(RunCommand("sox --i -r " + Q(dir + "16.wav")).output, "44100\n");
  EXPECT_EQ(RunCommand("sox --i -b " + Q(dir + "16.wav")).output, "16\n");
  EXPECT_EQ(RunCommand("sox --i -c " + Q(dir + "16.wav")).output, "1\n");

  auto py = RunPython(
      "import wave\n"
      "for name in ('8', '16'):\n"
      "    w = wave.open('" +
      dir +
      "' + name + '.wav', 'rb')\n"
      "    print(name, w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), w.getcomptype())\n"
      "    open('" +
      dir + "py' + name + '.raw', 'wb').write(w.readframes(w.getnframes()))\n");
  ASSERT_EQ(py.status, 0) << py.output;
  // For each file: name, channels, sample width, rate, frames and compression type. The width is
  // in bytes here, so 16-bit sound shows as 2 where sox prints 16.
  EXPECT_EQ(py.output, "8 1 1 22050 1000 NONE\n16 1 2 44100 700 NONE\n");
  EXPECT_EQ(ReadFile(dir + "py8.raw"), eight.samples);
  EXPECT_EQ(ReadFile(dir + "py16.raw"), sixteen.samples);

  // And back through the platform's WAV reader.
  auto back = LoadAudioSample(dir + "16.wav");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, SF_MONO16LE);
  EXPECT_EQ(back->samples, sixteen.samples);
}

}  // namespace
