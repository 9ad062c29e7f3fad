#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "renvox/imf_reader.h"
#include "renvox/renvox.h"
#include "support/test_support.h"

namespace {

const std::string kUsage = "Usage: RENVOX <imffile> [wavefile [imfrate [hertz]]]\n";

struct TCmd {
  uint8_t reg, value;
  uint16_t delay;
};

// Each command becomes four bytes, the delay low byte first: a delay of 800 ends in 20 03.
std::vector<uint8_t> Imf(const std::vector<TCmd>& commands) {
  std::vector<uint8_t> bytes;
  for (const TCmd& c : commands) bytes.insert(bytes.end(), {c.reg, c.value, uint8_t(c.delay), uint8_t(c.delay >> 8)});
  return bytes;
}

// The count is in bytes, not commands, and is not checked against the commands, so tests can pass
// one that is too small or too large.
std::vector<uint8_t> Chunk(uint16_t count, const std::vector<TCmd>& commands) {
  std::vector<uint8_t> bytes = {uint8_t(count), uint8_t(count >> 8)};
  std::vector<uint8_t> body = Imf(commands);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// A short note: type 0, four commands, delays 0, 1, 0, 2.
std::vector<uint8_t> FourCommandSong() {
  return Imf({{0x20, 0x01, 0}, {0x40, 0x10, 1}, {0xA0, 0x57, 0}, {0xB0, 0x31, 2}});
}

// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 does not
// fit a signed int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The arguments reach the shell as they are, so callers quote paths themselves. With inDir the
// program starts in that folder, which lets a test use bare file names.
TCommandResult RunRenvox(const std::string& args, const std::string& inDir = "") {
  std::string cmd = std::string(RENVOX_PATH) + " " + args;
  if (!inDir.empty()) cmd = "cd " + ShellQuote(inDir) + " && " + cmd;
  return RunCommand(cmd);
}

TEST(RenvoxProgram, UsageTextAndExitStatuses) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  struct TCase {
    const char* args;
    int status;
    bool usage;
  } cases[] = {
      {"", 0, true},
      {"--help", 0, true},
      {"song.imf out.wav", 0, false},
      {"song.imf out.wav 0", 2, true},
      {"song.imf out.wav -560", 2, true},
      {"song.imf out.wav abc", 2, true},
      {"song.imf out.wav 56O", 2, true},
      {"song.imf out.wav 560 0", 2, true},
      {"song.imf out.wav 560 x44100", 2, true},
      {"song.imf out.wav 560 559", 2, true},     // no sample per tick
      {"song.imf out.wav 1000 1000", 0, false},  // one sample per tick
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::remove(dir + "out.wav");
    TCommandResult run = RunRenvox(c.args, dir);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.find(kUsage) != std::string::npos, c.usage) << run.output;
    EXPECT_EQ(run.output.rfind("=====================================\n\n"), run.output.find('\n') + 1) << run.output;
    EXPECT_EQ(std::filesystem::exists(dir + "out.wav"), c.status == 0 && !c.usage);
  }
}

// The delays add up to 3 ticks, so 3 * 78 = 234 samples or 468 bytes.
TEST(RenvoxProgram, FourCommandSongGives234Samples) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "four.imf", FourCommandSong());
  TCommandResult run = RunRenvox(ShellQuote(dir + "four.imf") + " " + ShellQuote(dir + "four.wav") + " 560 44100");
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<uint8_t> wav = ReadFile(dir + "four.wav");
  ASSERT_EQ(wav.size(), 46u + 468u);
  // The RIFF size is 0x1FA = 506, the 514 bytes of the file less the first 8. The format block has
  // 18 bytes, which makes the header 46 long. The byte rate 0x15888 is 88200, two bytes for each
  // of 44100 samples.
  const std::vector<uint8_t> header = {'R',  'I',  'F', 'F', 0xFA, 0x01, 0,    0,    'W', 'A', 'V', 'E',
                                       'f',  'm',  't', ' ', 18,   0,    0,    0,    1,   0,   1,   0,
                                       0x44, 0xAC, 0,   0,   0x88, 0x58, 0x01, 0,    2,   0,   16,  0,
                                       0,    0,    'd', 'a', 't',  'a',  0xD4, 0x01, 0,   0};
  EXPECT_EQ(std::vector<uint8_t>(wav.begin(), wav.begin() + 46), header);
  EXPECT_EQ(RenderImfBytes(FourCommandSong(), 560, 44100).size(), 234u);
}

TEST(RenvoxProgram, DefaultOutputNameAndRates) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  TCommandResult run = RunRenvox("song.imf", dir);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("song.imf.wav opened for output.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("IMF rate is 560 Hz.\n"), std::string::npos) << run.output;
  std::vector<uint8_t> wav = ReadFile(dir + "song.imf.wav");
  // The same size as with 560 and 44100 given outright, so the defaults are those rates.
  ASSERT_EQ(wav.size(), 46u + 468u);
  // Offset 24 of the header holds the sample rate.
  EXPECT_EQ(Le32(wav, 24), 44100u);
}

TEST(RenvoxProgram, MissingInputMakesNoOutput) {
  const std::string dir = MakeTempDir();
  TCommandResult run = RunRenvox(ShellQuote(dir + "none.imf") + " " + ShellQuote(dir + "none.wav"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ERROR: could not read " + dir + "none.imf\n"), std::string::npos) << run.output;
  // The input must fail before its success message is printed.
  EXPECT_EQ(run.output.find("opened for input"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir + "none.wav"));

  run = RunRenvox(ShellQuote(dir) + " " + ShellQuote(dir + "folder.wav"));  // a folder is no song
  EXPECT_NE(run.output.find("ERROR: could not read " + dir + "\n"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir + "folder.wav"));
}

TEST(RenvoxProgram, UnwritableOutputIsReported) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  TCommandResult run = RunRenvox(ShellQuote(dir + "song.imf") + " " + ShellQuote(dir + "no/such/dir.wav"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ERROR: could not write " + dir + "no/such/dir.wav\n"), std::string::npos) << run.output;
}

TEST(RenvoxProgram, SongsTooLongForAWavFileAreRefusedBeforeWriting) {
  // 64 KB that are no IMF song: delays of up to 65535 ticks each, far more
  // than the 4 GB a WAV header can describe.
  std::vector<uint8_t> noise(65536);
  uint32_t seed = 12345;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  struct TCase {
    const char* what;
    std::vector<uint8_t> song;
    const char* rates;
  } cases[] = {
      {"64 KB of noise", noise, ""},
      // 384000 samples a tick: 5592 ticks fit in 4 GB, 5593 do not.
      {"one tick too many", Imf({{0x20, 0x01, 5000}, {0xFF, 0xFF, 593}}), " 1 384000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir();
    WriteFile(dir + "song.bin", c.song);
    WriteFile(dir + "out.wav", {1, 2, 3});  // a file of the user's stays as it was
    // The time limit only keeps a faulty build from filling the disk.
    TCommandResult run = RunCommand("timeout 20 " + std::string(RENVOX_PATH) + " " + ShellQuote(dir + "song.bin") +
                                    " " + ShellQuote(dir + "out.wav") + c.rates);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ERROR: " + dir + "song.bin is too long for a WAV file"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("opened for output"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(dir + "out.wav"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

TEST(RenvoxProgram, ConsoleTranscriptOfAChunk) {
  // 257 commands: a dot for the first and one for the 257th.
  std::vector<TCmd> commands(257, TCmd{0x20, 0x01, 0});
  // The only delay in the song: one tick at 22050 / 700 = 31 samples, hence the 62 bytes of sound
  // checked at the end.
  commands.back().delay = 1;
  const std::string dir = MakeTempDir();
  WriteFile(dir + "chunk.imf", Chunk(257 * 4, commands));
  std::ostringstream out, err;
  ASSERT_EQ(RenvoxRun({dir + "chunk.imf", dir + "chunk.wav", "700", "22050"}, out, err), 0);
  EXPECT_EQ(out.str(),
            "Renvox IMF-to-WAV Converter, Ver. 1.0\n"
            "=====================================\n\n"
            "OPL created.\n" +
                dir + "chunk.imf opened for input.\n" + dir +
                "chunk.wav opened for output.\n"
                "buffer allocated.\n"
                "IMF file is a ripped AudioT chunk.\n"
                "IMF size is 1028 Bytes.\n"
                "IMF rate is 700 Hz.\n"
                "Converting IMF data to PCM data\n"
                ".. done!\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(ReadFile(dir + "chunk.wav").size(), 46u + 31u * 2);
}

TEST(RenvoxProgram, CommandCountsAndTruncatedFiles) {
  // Delays 1, 2 and 4 give each set of commands its own sum, so the length tells which were
  // played: 3 means the first two, 7 all three.
  const std::vector<TCmd> three = {{0x20, 0x01, 1}, {0x40, 0x10, 2}, {0xA0, 0x57, 4}};
  std::vector<uint8_t> partial = Imf(three);
  // If the missing high byte were taken as zero, this command would add 8 ticks and give 15
  // instead of 7.
  partial.insert(partial.end(), {0xB0, 0x31, 0x08});  // a command cut short
  std::vector<uint8_t> shortCount = Chunk(8, three);  // two of three commands
  // The count claims 400 bytes where 12 bytes of whole commands follow; those must still play, and
  // the stray half command added next must not.
  std::vector<uint8_t> longCount = Chunk(400, three);
  longCount.insert(longCount.end(), {0xB0, 0x31});
  struct TCase {
    const char* what;
    std::vector<uint8_t> song;
    size_t ticks;
  } cases[] = {
      {"type 0 with a partial last command", partial, 7},
      {"type 1 whose count covers fewer commands", shortCount, 3},
      {"type 1 whose count runs past the file", longCount, 7},
      {"empty file", {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RenderImfBytes(c.song, 560, 44100).size(), c.ticks * 78);
  }
}

TEST(RenvoxProgram, RippedChunkHeuristic) {
  // The first two bytes stand where a chunk has its size; each pair after them is a register word
  // and a delay word. In 9, 6, 5 the delay 5 is below 6, so it is a chunk of size 9. Equal sums
  // count as a raw song.
  std::vector<uint8_t> lateRegisters(2 + 42 * 4, 0);              // only zeros in the 42 pairs looked at ...
  lateRegisters.insert(lateRegisters.end(), {0xFF, 0xFF, 0, 0});  // ... so this pair does not count
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ripped;
    uint16_t size;
  } cases[] = {
      {"empty", {}, false, 0},
      {"one byte", {0x10}, false, 0},
      {"raw song", FourCommandSong(), false, 0},
      {"chunk", Chunk(12, {{0x20, 0x01, 1}, {0x40, 0x10, 2}, {0xB0, 0x31, 0}}), true, 12},
      {"equal sums", {0, 0, 5, 0, 5, 0}, false, 0},
      {"delays smaller", {9, 0, 6, 0, 5, 0}, true, 9},
      {"half a pair at the end", {9, 0, 6, 0, 5, 0, 1}, true, 9},
      {"only the first 42 pairs", lateRegisters, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built from iterators, since the bytes contain zeros that would end a C string.
    std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
    TImfLayout layout = DetectImfLayout(in);
    EXPECT_EQ(layout.ripped, c.ripped);
    EXPECT_EQ(layout.sizeBytes, c.size);
    // Detection must leave the stream at its start for the reader that follows, even when a short
    // input ran into its end: tellg gives -1 on a stream still in a failed state.
    EXPECT_EQ(in.tellg(), 0);
  }
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> samples;
  for (size_t at = 46; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(wav[at] | (wav[at + 1] << 8)));
  return samples;
}

std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RenvoxProgram, SampleRatesOutsideWhatPlayersPlayAreUsageErrors) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  struct TCase {
    const char* rates;
    int status;
  } cases[] = {
      {"100 999", 2},    {"100 1000", 0},     {"560 44100", 0}, {"560 384000", 0},
      {"560 384001", 2}, {"1 2147483647", 2}, {"2000 1500", 2},  // no sample per tick
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rates);
    std::filesystem::remove(dir + "out.wav");
    TCommandResult run = RunRenvox("song.imf out.wav " + std::string(c.rates), dir);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.find(kUsage) != std::string::npos, c.status == 2) << run.output;
    ASSERT_EQ(std::filesystem::exists(dir + "out.wav"), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(Le32(ReadFile(dir + "out.wav"), 24), std::stoul(std::strchr(c.rates, ' ') + 1));
    }
  }
}

// The output never replaces the song it is made from, whatever name leads
// to it.
TEST(RenvoxProgram, RefusesToWriteOverItsInput) {
  const std::string dir = MakeTempDir();
  const std::vector<uint8_t> song = FourCommandSong();
  WriteFile(dir + "song.imf", song);
  std::filesystem::create_hard_link(dir + "song.imf", dir + "hard.wav");
  std::filesystem::create_symlink(dir + "song.imf", dir + "soft.wav");
  for (const std::string output : {"song.imf", "./song.imf", "hard.wav", "soft.wav"}) {
    SCOPED_TRACE(output);
    TCommandResult run = RunRenvox("song.imf " + output, dir);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("ERROR: could not write " + output + " (it is the input file)\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("opened for output"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(dir + "song.imf"), song);
  }
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"hard.wav", "soft.wav", "song.imf"}));
}

// FIFOs and devices are refused at once, as input and as output; a time
// limit turns a blocking open into a failure of its own (status 124).
TEST(RenvoxProgram, RefusesFifosAndDevicesWithoutBlocking) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  ASSERT_EQ(RunCommand("mkfifo " + ShellQuote(dir + "pipe")).status, 0);
  struct TCase {
    std::string args, message;
  } cases[] = {
      {"pipe out.wav", "ERROR: could not read pipe\n"},
      {"song.imf pipe", "ERROR: could not write pipe (it is not a regular file)\n"},
      {"song.imf /dev/full", "ERROR: could not write /dev/full (it is not a regular file)\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    TCommandResult run = RunCommand("cd " + ShellQuote(dir) + " && timeout 10 " + RENVOX_PATH + " " + c.args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"pipe", "song.imf"}));
}

// A file-size limit stands in for a full disk: with the signal ignored the
// write fails and is reported; with it the process is killed mid-song.
// Either way the user's old file stays whole and no temporary file is left
// where the run could clean up.
TEST(RenvoxProgram, AFailedWriteLeavesTheOldFileWhole) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  struct TCase {
    const char* what;
    const char* shell;
    bool reported;
  } cases[] = {
      {"write error", "trap '' XFSZ; ulimit -f 16; exec ", true},
      {"killed", "ulimit -f 16; exec ", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir();
    WriteFile(dir + "song.imf", Imf({{0x20, 0x01, 0}, {0x40, 0x10, 0}, {0xA0, 0x57, 0}, {0xB0, 0x31, 400}}));
    WriteFile(dir + "out.wav", old);
    TCommandResult run = RunCommand("cd " + ShellQuote(dir) + " && " + c.shell + RENVOX_PATH + " song.imf out.wav");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR: could not write out.wav\n") != std::string::npos, c.reported) << run.output;
    EXPECT_EQ(ReadFile(dir + "out.wav"), old);
    if (c.reported) {
      EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"out.wav", "song.imf"}));
    }
  }
  // Without the limit the same song replaces the old file.
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", Imf({{0x20, 0x01, 0}, {0x40, 0x10, 0}, {0xA0, 0x57, 0}, {0xB0, 0x31, 400}}));
  WriteFile(dir + "out.wav", old);
  ASSERT_EQ(RunRenvox("song.imf out.wav", dir).status, 0);
  EXPECT_EQ(ReadFile(dir + "out.wav").size(), 46u + 400u * 78 * 2);
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"out.wav", "song.imf"}));
}

// Three voices in step at full level: their sum fits 16 bits, four times it
// does not. Rendered at gains 4, 1 and 0.5: where 4 x the gain-1 sample fits
// it is the gain-4 sample, and the share reported is that of the others.
TEST(RenvoxProgram, ReportsClippedSamplesAndRendersAtOtherGains) {
  const std::string dir = MakeTempDir();
  // Register, value for channel 0; channels 1 and 2 are one register on.
  const uint8_t voice[] = {0x20, 0x21, 0x23, 0x21, 0x40, 0x3F, 0x43, 0x00, 0x60, 0xF0,
                           0x63, 0xF0, 0x80, 0x00, 0x83, 0x00, 0xA0, 0x41, 0xB0, 0x32};
  std::vector<TCmd> voices;
  for (uint8_t c = 0; c < 3; ++c)
    for (size_t i = 0; i < sizeof voice; i += 2)
      voices.push_back({static_cast<uint8_t>(voice[i] + c), voice[i + 1], 0});
  voices.back().delay = 100;
  const std::string song = dir + "loud.imf";
  WriteFile(song, Imf(voices));
  auto render = [&](const std::string& options, const std::string& wav) {
    TCommandOutputs run = RunCommandOutputs(std::string(RENVOX_PATH) + " " + options + " " + ShellQuote(song) + " " +
                                            ShellQuote(dir + wav));
    EXPECT_EQ(run.status, 0) << run.err;
    return run.err;
  };
  const std::string err4 = render("", "x4.wav");
  const std::string err1 = render("--gain 1", "x1.wav");
  const std::string errHalf = render("--gain 0.5", "half.wav");
  const std::vector<int16_t> x4 = Samples(ReadFile(dir + "x4.wav")), x1 = Samples(ReadFile(dir + "x1.wav"));
  const std::vector<int16_t> half = Samples(ReadFile(dir + "half.wav"));
  ASSERT_EQ(x4.size(), x1.size());
  ASSERT_EQ(half.size(), x1.size());
  size_t clipped = 0;
  for (size_t i = 0; i < x1.size(); ++i) {
    const int32_t times4 = x1[i] * 4;
    if (times4 > 32767 || times4 < -32768)
      ++clipped;
    else
      ASSERT_EQ(x4[i], times4) << "sample " << i;
    ASSERT_EQ(half[i], x1[i] / 2) << "sample " << i;
  }
  ASSERT_GT(clipped, 0u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.1f %% of samples clipped\n", 100.0 * clipped / x1.size());
  EXPECT_EQ(err4, expected);
  EXPECT_EQ(err1, "");
  EXPECT_EQ(errHalf, "");

  // A song that does not clip reports nothing.
  WriteFile(dir + "quiet.imf", FourCommandSong());
  TCommandOutputs quiet = RunCommandOutputs(std::string(RENVOX_PATH) + " " + ShellQuote(dir + "quiet.imf"));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST(RenvoxProgram, GainMustBeANumberFromAThousandthTo64) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "song.imf", FourCommandSong());
  struct TCase {
    const char* args;
    int status;
  } cases[] = {
      {"--gain 0.001 song.imf", 0}, {"song.imf --gain 64", 0},     {"song.imf out.wav --gain 2.5 560", 0},
      {"--gain 0 song.imf", 2},     {"--gain 0.0001 song.imf", 2}, {"--gain 64.5 song.imf", 2},
      {"--gain -1 song.imf", 2},    {"--gain abc song.imf", 2},    {"--gain . song.imf", 2},
      {"song.imf --gain", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    TCommandResult run = RunRenvox(c.args, dir);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.find(kUsage) != std::string::npos, c.status == 2) << run.output;
  }
  EXPECT_NE(RunRenvox("", dir).output.find("--gain G"), std::string::npos);
}

}  // namespace
