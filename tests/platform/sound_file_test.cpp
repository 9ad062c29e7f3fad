// Recorded sound files through the built-in loader: the encodings a WAV
// file may hold, as 16-bit or untouched 8-bit frames, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/audio.h"
#include "support/test_support.h"

namespace {

// A WAV file: format tag, channels, bits, rate and the data bytes; an
// extensible one carries the tag in its sub-format.
std::vector<uint8_t> WavBytes(int tag, int channels, int bits, int rate, const std::vector<uint8_t>& data,
                              bool extensible = false) {
  TBytesStream s;
  const int align = channels * bits / 8;
  const uint32_t fmtSize = extensible ? 40 : tag == 1 ? 16 : 18;
  s.WriteString("RIFF");
  s.WriteInt(static_cast<uint32_t>(4 + 8 + fmtSize + 8 + data.size() + (tag != 1 && !extensible ? 12 : 0)));
  s.WriteString("WAVEfmt ");
  s.WriteInt(fmtSize);
  s.WriteShort(static_cast<uint16_t>(extensible ? 0xFFFE : tag));
  s.WriteShort(static_cast<uint16_t>(channels));
  s.WriteInt(static_cast<uint32_t>(rate));
  s.WriteInt(static_cast<uint32_t>(rate * align));
  s.WriteShort(static_cast<uint16_t>(align));
  s.WriteShort(static_cast<uint16_t>(bits));
  if (extensible) {
    s.WriteShort(22);
    s.WriteShort(static_cast<uint16_t>(bits));
    s.WriteInt(channels == 2 ? 3 : 4);  // speaker positions
    s.WriteShort(static_cast<uint16_t>(tag));
    const uint8_t guid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    s.WriteBytes(guid, 14);
  } else if (tag != 1) {
    s.WriteShort(0);
    s.WriteString("fact");  // compressed and float data name their frame count
    s.WriteInt(4);
    s.WriteInt(static_cast<uint32_t>(data.size() / static_cast<size_t>(align)));
  }
  s.WriteString("data");
  s.WriteInt(static_cast<uint32_t>(data.size()));
  s.WriteVector(data);
  return s.Bytes();
}

std::vector<uint8_t> Le16(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  return out;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float f : values) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return out;
}

TEST(SoundFile, EncodingsComeAsSixteenBitOrTheirOwnEightBitBytes) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> file;
    int format, hertz;
    std::vector<uint8_t> frames;
  };
  const TCase cases[] = {
      {"8-bit mono keeps its bytes",
       WavBytes(1, 1, 8, 11025, {0, 1, 127, 128, 255}),
       SF_MONO8,
       11025,
       {0, 1, 127, 128, 255}},
      {"8-bit stereo keeps its bytes", WavBytes(1, 2, 8, 8000, {10, 20, 30, 40}), SF_STEREO8, 8000, {10, 20, 30, 40}},
      {"16-bit stereo", WavBytes(1, 2, 16, 44100, Le16({1000, -1000})), SF_STEREO16LE, 44100, Le16({1000, -1000})},
      // Each 24-bit value rounded to 16 bits.
      {"24-bit", WavBytes(1, 1, 24, 48000, {0x56, 0x34, 0x12, 0x80, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), SF_MONO16LE, 48000,
       Le16({0x1234, 0x1235, 0})},
      {"32-bit integer", WavBytes(1, 1, 32, 96000, {0, 0, 0x00, 0x40, 0, 0, 0x00, 0xC0}), SF_MONO16LE, 96000,
       Le16({0x4000, -0x4000})},
      // Full scale is 1.0; values beyond it are clipped, not wrapped.
      {"32-bit float, clipped", WavBytes(3, 1, 32, 22050, Floats({0.0f, 0.25f, 1.5f, -2.0f})), SF_MONO16LE, 22050,
       Le16({0, 8192, 32767, -32768})},
      {"u-law", WavBytes(7, 1, 8, 8000, {0xFF, 0x00, 0x80}), SF_MONO16LE, 8000, Le16({0, -32124, 32124})},
      {"extensible 16-bit stereo", WavBytes(1, 2, 16, 32000, Le16({5, -5, 7, -7}), true), SF_STEREO16LE, 32000,
       Le16({5, -5, 7, -7})},
      // Three channels are mixed here, rounding down as stereo is mixed.
      {"three channels mixed", WavBytes(1, 3, 16, 8000, Le16({3, 4, -1, -1, -1, -2})), SF_MONO16LE, 8000,
       Le16({2, -2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBytesStream in(c.file);
    std::string why;
    auto s = LoadSoundFileSample(in, why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->format, c.format);
    EXPECT_EQ(s->hertz, c.hertz);
    EXPECT_EQ(s->samples, c.frames);
    EXPECT_EQ(static_cast<size_t>(s->length) * static_cast<size_t>(BytesPerFrame(s->format)), s->samples.size());
  }
}

// Many channels and more frames than one piece of reading holds: every
// frame is mixed, none lost or repeated at the piece boundaries.
TEST(SoundFile, ManyChannelsAcrossPieces) {
  const int channels = 9, frames = 5000;
  std::vector<uint8_t> data, expected;
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint8_t> value = Le16({i % 1000 - 500});
    for (int c = 0; c < channels; ++c) data.insert(data.end(), value.begin(), value.end());
    expected.insert(expected.end(), value.begin(), value.end());
  }
  TBytesStream in(WavBytes(1, channels, 16, 8000, data, true));
  std::string why;
  auto s = LoadSoundFileSample(in, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->length, frames);
  EXPECT_EQ(s->samples, expected);
}

TEST(SoundFile, RefusalsSayWhy) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> file;
    bool reason;  // false: not a file of the loader's kinds at all
  };
  std::vector<uint8_t> noData = WavBytes(1, 1, 16, 8000, Le16({1, 2}));
  noData.resize(36);  // the fmt chunk and nothing after it
  std::vector<uint8_t> noRate = WavBytes(1, 1, 16, 0, Le16({1, 2}));
  std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '!'};
  std::vector<uint8_t> voc = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e'};
  const TCase cases[] = {
      {"no data chunk", noData, true},
      {"rate 0", noRate, true},
      {"unknown format tag", WavBytes(0x7777, 1, 8, 8000, {1, 2, 3}), true},
      {"text", text, false},
      {"a VOC file is left to the VOC reader", voc, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBytesStream in(c.file);
    std::string why;
    EXPECT_FALSE(LoadSoundFileSample(in, why));
    EXPECT_EQ(!why.empty(), c.reason) << why;
  }
}

// Files of the other kinds, from the fuzz corpus: a 440 Hz tone at 8000 Hz.
TEST(SoundFile, AiffFlacAndOggRead) {
  struct TCase {
    const char* file;
    int frames;
  };
  for (TCase c : {TCase{"a.aiff", 40}, TCase{"a.flac", 80}, TCase{"a.ogg", 400}}) {
    SCOPED_TRACE(c.file);
    std::string why;
    auto s = LoadAudioSample(SourceDir() + "/fuzz/corpus/sound_file/" + c.file, &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->format, SF_MONO16LE);
    EXPECT_EQ(s->hertz, 8000);
    EXPECT_EQ(s->length, c.frames);
    int loudest = 0;
    for (size_t i = 0; i + 1 < s->samples.size(); i += 2)
      loudest = std::max(loudest, std::abs(static_cast<int16_t>(s->samples[i] | (s->samples[i + 1] << 8))));
    EXPECT_GT(loudest, 10000);  // the tone, not silence
  }
}

TEST(SoundFile, PathsAreCheckedBeforeReading) {
  const std::string dir = MakeTempDir();
  std::string why;
  EXPECT_FALSE(LoadAudioSample(dir + "missing.wav", &why));
  EXPECT_EQ(why, "the file cannot be opened");
  EXPECT_FALSE(LoadAudioSample(dir, &why));
  EXPECT_EQ(why, "it is a folder");
  WriteFile(dir + "x.wav", WavBytes(1, 1, 8, 11025, {9, 8, 7}));
  auto s = LoadAudioSample(dir + "x.wav", &why);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->samples, (std::vector<uint8_t>{9, 8, 7}));
}

}  // namespace
