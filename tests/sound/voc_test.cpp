#include "sound/voc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/console.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

// VOC files built by hand: header, then blocks.
struct TVocBuilder {
  std::vector<uint8_t> bytes;

  // The check word follows from the version: 0x1234 - 0x010A - 1 = 0x1129. A test that passes
  // another version must pass its matching check too, such as 0x111F for 0x0114, or the loader
  // rejects the header.
  explicit TVocBuilder(int version = 0x010A, int check = 0x1129) {
    const char* sig = "Creative Voice File\x1A";
    // 19 characters plus 0x1A, without the string's closing zero. Three words follow, which makes
    // the header 26 bytes, the number stored as the offset of the first block.
    bytes.assign(sig, sig + 20);
    Short(26);
    Short(version);
    Short(check);
  }
  void Short(int v) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  // The three length bytes, low byte first, count the body alone and not the type and length
  // before it. A sound block with three samples therefore stores 5.
  TVocBuilder& Block(int type, const std::vector<uint8_t>& body) {
    bytes.push_back(static_cast<uint8_t>(type));
    const size_t n = body.size();
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<uint8_t>((n >> (8 * i)) & 0xFF));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return *this;
  }
  // The old sound block holds a time constant instead of a rate: hertz = 1000000 / (256 - tc), so
  // 156 gives 1000000 / 100 = 10000.
  TVocBuilder& Sound(int tc, int codec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body = {static_cast<uint8_t>(tc), static_cast<uint8_t>(codec)};
    body.insert(body.end(), data.begin(), data.end());
    return Block(1, body);
  }
  // The new sound block states the rate directly and has a 12-byte head: rate, bits, channels, a
  // two-byte codec and four zero bytes. A negative rate goes in as its two's complement bytes.
  TVocBuilder& NewSound(int rate, int bits, int channels, int codec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body;
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>((rate >> (8 * i)) & 0xFF));
    body.push_back(static_cast<uint8_t>(bits));
    body.push_back(static_cast<uint8_t>(channels));
    body.push_back(static_cast<uint8_t>(codec));
    body.push_back(0);
    body.insert(body.end(), 4, 0);
    body.insert(body.end(), data.begin(), data.end());
    return Block(9, body);
  }
  // The stored length is one less than the frames produced: 3 reads back as four frames of 128,
  // the middle level of unsigned 8-bit sound.
  TVocBuilder& Silence(int length, int tc) {
    return Block(3, {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(tc)});
  }
  // Works on a copy, so the builder's own bytes stay without the terminator; the no-terminator
  // case reads those directly.
  std::vector<uint8_t> End() {
    std::vector<uint8_t> out = bytes;
    out.push_back(0);
    return out;
  }
};

// The first block's size stated 8 bytes short, as sox writes new-format blocks.
std::vector<uint8_t> StatedShort(std::vector<uint8_t> file) {
  file[27] = static_cast<uint8_t>(file[27] - 8);
  return file;
}

TAudioSamplePtr Load(const std::vector<uint8_t>& bytes) {
  TBytesStream in(bytes);
  return TVocLoader().LoadAudioSample(in);
}

TEST(VocReader, BlocksAndRates) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> file;
    int hertz;  // 0: no sample
    std::vector<uint8_t> frames;
    int format = SF_MONO8;
  };
  const TCase cases[] = {
      {"8-bit block", TVocBuilder().Sound(156, 0, {1, 2, 3}).End(), 10000, {1, 2, 3}},
      {"silence joins two blocks",
       TVocBuilder().Sound(156, 0, {1, 2}).Silence(3, 156).Sound(156, 0, {9}).End(),
       10000,
       {1, 2, 128, 128, 128, 128, 9}},
      {"new-format 8-bit mono", TVocBuilder().NewSound(22050, 8, 1, 0, {5, 6}).End(), 22050, {5, 6}},
      {"new-format 16-bit", TVocBuilder().NewSound(22050, 16, 1, 4, {5, 6}).End(), 22050, {5, 6}, SF_MONO16LE},
      {"new-format 16-bit stereo",
       TVocBuilder().NewSound(22050, 16, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}).End(),
       22050,
       {1, 2, 3, 4, 5, 6, 7, 8},
       SF_STEREO16LE},
      {"a cut last frame is dropped",
       TVocBuilder().NewSound(8000, 16, 1, 4, {1, 2, 3}).End(),
       8000,
       {1, 2},
       SF_MONO16LE},
      {"u-law", TVocBuilder().NewSound(8000, 8, 1, 7, {0xFF, 0x00}).End(), 8000, {0, 0, 0x84, 0x82}, SF_MONO16LE},
      {"A-law", TVocBuilder().NewSound(8000, 8, 1, 6, {0xD5, 0x55}).End(), 8000, {8, 0, 0xF8, 0xFF}, SF_MONO16LE},
      // Blocks of different forms join in the widest: 8-bit 129 is 16-bit 0x0100.
      {"8-bit joins 16-bit",
       TVocBuilder().NewSound(8000, 16, 1, 4, {0x00, 0x10}).Sound(131, 0, {129}).End(),
       8000,
       {0x00, 0x10, 0x00, 0x01},
       SF_MONO16LE},
      {"8-bit stereo and mono join as stereo",
       TVocBuilder().NewSound(8000, 8, 2, 0, {1, 1}).Sound(131, 0, {7}).End(),
       8000,
       {1, 1, 7, 7},
       SF_STEREO8},
      // Block 8 gives the next block 1 its rate (256000000 / (65536 - tc),
      // halved for stereo) and channels.
      {"extended block: stereo",
       TVocBuilder().Block(8, {0x00, 0xCE, 0, 1}).Sound(6, 0, {1, 2, 3, 4}).End(),
       10000,
       {1, 2, 3, 4},
       SF_STEREO8},
      {"extended block: mono",
       TVocBuilder().Block(8, {0x00, 0xCE, 0, 0}).Sound(6, 0, {1, 2}).Sound(6, 0, {3}).End(),
       4000,
       {1, 2, 3}},
      {"a block stated short, as sox writes it",
       StatedShort(TVocBuilder().NewSound(8000, 16, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).End()),
       8000,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       SF_MONO16LE},
      {"stated short, and no terminator",
       StatedShort(TVocBuilder().NewSound(8000, 16, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).bytes),
       8000,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       SF_MONO16LE},
      // A block of 8 bytes after it is a block, not the rest of its data.
      {"8 bytes of a block after a new-format one",
       TVocBuilder().NewSound(8000, 16, 1, 4, {1, 2}).Block(5, {'a', 'b', 'c', 0}).End(),
       8000,
       {1, 2},
       SF_MONO16LE},
      {"stereo ADPCM skipped", TVocBuilder().NewSound(8000, 4, 2, 1, {1, 2, 3}).End(), 0, {}},
      {"three channels skipped", TVocBuilder().NewSound(8000, 8, 3, 0, {1, 2, 3}).End(), 0, {}},
      {"new-format rate 0 skipped", TVocBuilder().NewSound(0, 8, 1, 0, {5, 6}).Sound(156, 0, {3}).End(), 10000, {3}},
      {"new-format negative rate skipped", TVocBuilder().NewSound(-8000, 8, 1, 0, {5, 6}).End(), 0, {}},
      {"other blocks skipped",
       TVocBuilder().Block(5, {'h', 'i', 0}).Block(4, {0, 0}).Sound(206, 0, {4}).Block(2, {9, 9}).End(),
       20000,
       {4}},
      {"last block's rate", TVocBuilder().Sound(156, 0, {1}).Sound(206, 0, {2}).End(), 20000, {1, 2}},
      {"no terminator block", TVocBuilder().Sound(156, 0, {1}).bytes, 10000, {1}},
      {"no sound block", TVocBuilder().Block(5, {'x', 0}).End(), 0, {}},
      {"bad check word", TVocBuilder(0x010A, 0x1128).Sound(156, 0, {1}).End(), 0, {}},
      {"version above the check base", TVocBuilder(0x1234, 0xFFFF).Sound(156, 0, {1}).End(), 0, {}},
      {"version 0x0114", TVocBuilder(0x0114, 0x111F).Sound(156, 0, {1}).End(), 10000, {1}},
  };
  for (const auto& c : cases) {
    auto sample = Load(c.file);
    if (c.hertz == 0) {
      EXPECT_FALSE(sample) << c.what;
      continue;
    }
    ASSERT_TRUE(sample) << c.what;
    EXPECT_EQ(sample->format, c.format) << c.what;
    EXPECT_EQ(sample->hertz, c.hertz) << c.what;
    EXPECT_EQ(sample->length, static_cast<int>(c.frames.size()) / BytesPerFrame(c.format)) << c.what;
    EXPECT_EQ(sample->samples, c.frames) << c.what;
  }
}

// Damage yields no sample at all, not the part read so far.
TEST(VocReader, BrokenFilesGiveNothing) {
  std::vector<uint8_t> good = TVocBuilder().Sound(156, 0, {1, 2, 3, 4}).End();
  std::vector<uint8_t> badSignature = good;
  badSignature[0] = 'c';
  // Drops the terminator and the last two sound bytes: the block announces six bytes and four are
  // there.
  std::vector<uint8_t> cutInBlock(good.begin(), good.end() - 3);
  std::vector<uint8_t> cutInHeader(good.begin(), good.begin() + 24);
  std::vector<uint8_t> huge = TVocBuilder().Sound(156, 0, {1}).End();
  // Bytes 27 to 29 are the first block's length, right after its type byte at 26.
  huge[27] = 0xFF, huge[28] = 0xFF, huge[29] = 0xFF;  // 16 MB block in a tiny file
  for (const auto& file : {badSignature, cutInBlock, cutInHeader, huge, std::vector<uint8_t>{}})
    EXPECT_FALSE(Load(file));
}

// The warning counts the three sound bytes, without the time constant and the codec byte. The
// skipped block adds no frames, so the sample holds just the 8 from the second block.
TEST(VocReader, UnknownCodecIsSkippedWithAWarning) {
  ResetConsoleNotes();
  auto sample = Load(TVocBuilder().Sound(156, 7, {1, 2, 3}).Sound(156, 0, {8}).End());
  EXPECT_EQ(CapturedConsoleNotes(), "VOC Warning: skipping unknown CompressionType 7 (3 bytes)\n");
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->samples, std::vector<uint8_t>{8});
}

// Both files use the longest silence a block can state, 0xFFFF + 1 = 65536 frames. Four blocks,
// 262144 frames, must still load, while 2000 must be refused outright and not cut short.
TEST(VocReader, SilenceCannotExpandWithoutBound) {
  // 5 bytes per block, 65536 frames each: 2000 blocks would be 131 M frames.
  TVocBuilder b;
  for (int i = 0; i < 2000; ++i) b.Silence(0xFFFF, 156);
  EXPECT_FALSE(Load(b.End()));
  TVocBuilder few;
  for (int i = 0; i < 4; ++i) few.Silence(0xFFFF, 156);
  auto sample = Load(few.End());
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->length, 4 * 65536);
}

// Creative ADPCM, checked by hand against the step and adjust tables.
TEST(VocReader, AdpcmDecodesByTheTables) {
  struct TCase {
    const char* what;
    int codec;
    std::vector<uint8_t> data;  // reference byte first
    std::vector<uint8_t> frames;
  };
  // Codes are taken from the high bits down, and the reference byte sets the starting level
  // without being output. A 2.6-bit byte splits into 3, 3 and 2 bits: 0xFF gives 100 - 3 = 97, 97
  // - 7 = 90 and 90 - 10 = 80.
  const TCase cases[] = {
      // 0x7F: code 7 (+7, scale 0->16), code 15 at scale 16 (-15, scale 32).
      {"4-bit steps", 1, {100, 0x7F}, {107, 92}},
      {"4-bit clamps at 255", 1, {250, 0x77}, {255, 255}},
      {"4-bit clamps at 0", 1, {5, 0xFF}, {0, 0}},
      // 0x70: +7 (scale 16), code 0 at 16: +1 and adjust 240 wraps scale to 0.
      {"4-bit scale wraps back", 1, {100, 0x70, 0x00}, {107, 108, 108, 108}},
      // scale 0 -> 16 -> 32 -> 48, then code 7 at 48: +15*4.
      {"4-bit top scale", 1, {0, 0x77, 0x77}, {7, 22, 52, 112}},
      // 0xFF: codes 7, 7, then the low two bits with a zero bit: 6.
      {"2.6-bit third code", 2, {100, 0xFF}, {97, 90, 80}},
      // 0x60: code 3 (+3, scale 8), code 0 at 8 (+1, adjust 248 -> 0), code 0.
      {"2.6-bit scale wraps back", 2, {100, 0x60}, {103, 104, 104}},
      {"2.6-bit clamps at 0", 2, {2, 0xFF}, {0, 0, 0}},
      // 0x55: code 1 four times, scale 0,4,8,12 -> +1,+3,+6,+12.
      {"2-bit steps", 3, {100, 0x55}, {101, 104, 110, 122}},
      // then code 1 at 16 (+24, scale 20), code 0 at 20: +6 (not 16), back down.
      {"2-bit entry before 48", 3, {100, 0x55, 0x40}, {101, 104, 110, 122, 146, 152, 160, 164}},
      {"2-bit clamps at 255", 3, {254, 0x55}, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    auto sample = Load(TVocBuilder().Sound(156, c.codec, c.data).End());
    ASSERT_TRUE(sample) << c.what;
    EXPECT_EQ(sample->samples, c.frames) << c.what;
    // The same data in a new-format block decodes alike.
    auto newer = Load(TVocBuilder().NewSound(8000, 8, 1, c.codec, c.data).End());
    ASSERT_TRUE(newer) << c.what;
    EXPECT_EQ(newer->samples, c.frames) << c.what;
  }
}

// A byte holds codec + 1 codes, so codec 2 with 300 bytes gives 900 frames. With k = 0 just the
// reference byte is there, which still yields a sample, of length 0.
TEST(VocReader, AdpcmFrameCounts) {
  for (int codec = 1; codec <= 3; ++codec)
    for (int k : {0, 1, 5, 300}) {
      auto sample = Load(TVocBuilder().Sound(156, codec, std::vector<uint8_t>(1 + k, 0x80)).End());
      ASSERT_TRUE(sample);
      EXPECT_EQ(sample->length, (codec + 1) * k) << codec << " " << k;
    }
  // A block with no reference byte has nothing to decode.
  EXPECT_FALSE(Load(TVocBuilder().Sound(156, 1, {}).End()));
}

TAudioSamplePtr Mono8(std::vector<uint8_t> frames, int hertz) {
  auto s = std::make_shared<TAudioSample>();
  s->format = SF_MONO8;
  s->hertz = hertz;
  // Taken before the move below, after which the size of frames can no longer be relied on.
  s->length = static_cast<int>(frames.size());
  s->samples = std::move(frames);
  return s;
}

// The samples come back unchanged but the rate does not: 1000000 / 11025 = 90 is stored as 256 -
// 90 = 166, and 1000000 / 90 reads back as 11111.
TEST(VocWriter, HeaderBlockAndRoundTrip) {
  auto sample = Mono8({0, 127, 128, 255, 3}, 11025);
  TBytesStream out;
  ASSERT_TRUE(SaveAudioSampleVOC(*sample, out, 0));
  const std::vector<uint8_t>& b = out.Bytes();
  ASSERT_EQ(b.size(), 26u + 4 + 2 + 5 + 1);
  EXPECT_EQ(std::memcmp(b.data(), "Creative Voice File\x1A", 20), 0);
  EXPECT_EQ(b[20] | (b[21] << 8), 26);
  EXPECT_EQ(b[22] | (b[23] << 8), 0x010A);
  EXPECT_EQ(b[24] | (b[25] << 8), 0x1129);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(b[27] | (b[28] << 8) | (b[29] << 16), 7);
  EXPECT_EQ(b[30], 256 - 1000000 / 11025);
  EXPECT_EQ(b[31], 0);
  EXPECT_EQ(b.back(), 0);

  auto back = Load(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, sample->samples);
  EXPECT_EQ(back->hertz, 11111);  // the time constant's own rate

  TBytesStream none;
  auto wide = Mono8({1, 2}, 8000);
  // A refused format must leave the stream empty, so the format has to be checked before the first
  // byte is written.
  wide->format = SF_MONO16LE;
  EXPECT_FALSE(SaveAudioSampleVOC(*wide, none, 0));
  EXPECT_TRUE(none.Bytes().empty());
  std::string dir = MakeTempDir();
  EXPECT_FALSE(SaveAudioSampleVOC(*sample, dir + "missing/x.voc", 0));
  ASSERT_TRUE(SaveAudioSampleVOC(*sample, dir + "x.voc", 0));
  EXPECT_EQ(ReadFile(dir + "x.voc"), b);
}

TEST(VocWriter, StoredRateIsTheRateReadBack) {
  struct TCase {
    int hertz, stored;
    bool differs;
  };
  const TCase cases[] = {
      {8000, 8000, false},
      {11025, 11111, false},
      {22050, 22222, false},
      {44100, 45454, true},
      {48000, 50000, true},
      {4000, 4000, false},
      {3907, 3921, false},
      {1000000, 1000000, false},
      // The time constant would be 0 or wrap around: not written.
      {3906, 0, true},
      {3000, 0, true},
      {2000000, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VocStoredRate(c.hertz), c.stored) << c.hertz;
    EXPECT_EQ(VocRateDiffers(c.hertz), c.differs) << c.hertz;
    TBytesStream out;
    const bool written = SaveAudioSampleVOC(*Mono8({1, 2, 3}, c.hertz), out, 0);
    ASSERT_EQ(written, c.stored != 0) << c.hertz;
    if (!written) {
      EXPECT_TRUE(out.Bytes().empty()) << c.hertz;
      continue;
    }
    EXPECT_NE(out.Bytes()[30], 0) << c.hertz;  // no reader takes a time constant of 0
    auto back = Load(out.Bytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hertz, c.stored) << c.hertz;
  }
  EXPECT_EQ(VocStoredRate(0), 0);
}

// Reads little-endian fields at byte offsets without checking them, so the size has to be asserted
// before the first access.
struct TWavHeader {
  std::vector<uint8_t> b;
  // The top byte is made unsigned first: shifted as an int, a value of 128 or more would reach the
  // sign bit.
  uint32_t U32(size_t at) const { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24); }
  int U16(size_t at) const { return b[at] | (b[at + 1] << 8); }
  std::string Tag(size_t at) const { return std::string(b.begin() + at, b.begin() + at + 4); }
};

TEST(WavWriter, HeaderFieldsFor8And16Bit) {
  struct TCase {
    int format;
    uint32_t riff, data, bytesPerSecond;
    int align, bits;
  };
  // The header takes 46 bytes: 12 for RIFF, 8 + 18 for the format chunk and 8 for the head of the
  // data chunk. The RIFF size leaves out its own first 8 bytes, so 1000 data bytes give 38 + 1000
  // = 1038.
  for (TCase c : {TCase{SF_MONO8, 1038, 1000, 22050, 1, 8}, TCase{SF_MONO16LE, 2038, 2000, 44100, 2, 16}}) {
    auto s = std::make_shared<TAudioSample>();
    s->format = c.format;
    s->hertz = 22050;
    s->length = 1000;
    s->samples.resize(c.data);
    for (size_t i = 0; i < s->samples.size(); ++i) s->samples[i] = static_cast<uint8_t>(i * 7);
    TBytesStream out;
    ASSERT_TRUE(SaveAudioSampleWAV(*s, out));
    TWavHeader h{out.Bytes()};
    ASSERT_EQ(h.b.size(), 46u + c.data);
    EXPECT_EQ(h.Tag(0), "RIFF");
    EXPECT_EQ(h.U32(4), c.riff);
    EXPECT_EQ(h.Tag(8), "WAVE");
    EXPECT_EQ(h.Tag(12), "fmt ");
    EXPECT_EQ(h.U32(16), 18u);
    EXPECT_EQ(h.U16(20), 1);
    EXPECT_EQ(h.U16(22), 1);
    EXPECT_EQ(h.U32(24), 22050u);
    EXPECT_EQ(h.U32(28), c.bytesPerSecond);
    EXPECT_EQ(h.U16(32), c.align);
    EXPECT_EQ(h.U16(34), c.bits);
    EXPECT_EQ(h.U16(36), 0);
    EXPECT_EQ(h.Tag(38), "data");
    EXPECT_EQ(h.U32(42), c.data);
    EXPECT_TRUE(std::equal(s->samples.begin(), s->samples.end(), h.b.begin() + 46));
  }
}

// A refused format prints one line on stderr and leaves no file behind, which FileSize reports as
// -1. The value 9 has no name and is printed as a number.
TEST(WavWriter, OtherFormatsPrintTheErrorLine) {
  struct TCase {
    int format;
    const char* line;
  };
  for (TCase c : {TCase{SF_STEREO8, "SaveAudioSampleWAV :: ERROR: unsupported sample format SF_STEREO8\n"},
                  TCase{SF_MONO16BE, "SaveAudioSampleWAV :: ERROR: unsupported sample format SF_MONO16BE\n"},
                  TCase{9, "SaveAudioSampleWAV :: ERROR: unsupported sample format 9\n"}}) {
    auto s = Mono8({1, 2, 3, 4}, 8000);
    s->format = c.format;
    std::string dir = MakeTempDir();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveAudioSampleWAV(*s, dir + "x.wav"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(FileSize(dir + "x.wav"), -1);
  }
}

// Level 128 falls on row 128 * 128 / 256 = 64 from the bottom, which is y = 63 because y counts
// from the top. ASSERT stops at the first wrong pixel instead of reporting up to 40960 of them.
TEST(Waveform, SilentSampleLightsTheMiddleRow) {
  auto pixmap = AudioSampleWaveform(*Mono8(std::vector<uint8_t>(1000, 128), 8000), 320, 128);
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(pixmap->Width(), 320);
  ASSERT_EQ(pixmap->Height(), 128);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 128; ++y)
      ASSERT_EQ(pixmap->ReadPixel(x, y), y == 128 - 64 - 1 ? 0xFFFFFFFFu : 0u) << x << "," << y;
}

// The two columns share frame 1, so both light row 2 and the trace has no gap between them.
TEST(Waveform, ColumnsSpanMinimumToMaximum) {
  // Two columns over four frames: column 0 sees frames 0..1, column 1 frames 1..3.
  auto pixmap = AudioSampleWaveform(*Mono8({0, 64, 255, 128}, 8000), 2, 8);
  ASSERT_TRUE(pixmap);
  auto lit = [&](int x) {
    std::string rows;
    for (int y = 0; y < 8; ++y) rows += pixmap->ReadPixel(x, y) ? '#' : '.';
    return rows;
  };
  // Rows counted from the bottom: 0..64 lights rows 0..2 (8 * 64 / 256), 64..255 rows 2..7.
  EXPECT_EQ(lit(0), ".....###");
  EXPECT_EQ(lit(1), "######..");
  auto stereo = Mono8({1, 2}, 8000);
  stereo->format = SF_STEREO8;
  EXPECT_FALSE(AudioSampleWaveform(*stereo, 10, 10));
}

}  // namespace
