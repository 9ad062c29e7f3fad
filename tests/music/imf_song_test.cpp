#include "music/imf_song.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;

// One command as plain ints, so that the tables need no casts. Imf cuts reg and value to 8 bits
// and keeps the low 16 bits of delay.
struct TCommand {
  int reg, value, delay;
};

// Four bytes per command: register, value, then the delay with its low byte first. A delay of 600
// (0x0258) becomes 0x58 0x02.
Bytes Imf(const std::vector<TCommand>& commands) {
  Bytes b;
  for (const auto& c : commands)
    b.insert(b.end(), {static_cast<uint8_t>(c.reg), static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.delay & 0xFF),
                       static_cast<uint8_t>(c.delay >> 8)});
  return b;
}

// length counts bytes, not commands, so two commands give 8. It has to agree with data, because
// Delays walks the vector by length.
TAudioMusic Song(const std::vector<TCommand>& commands) {
  TAudioMusic s;
  s.data = Imf(commands);
  s.length = static_cast<int32_t>(s.data.size());
  return s;
}

// The bound p + 4 <= length skips an incomplete command at the end instead of reading past it.
std::vector<int> Delays(const TAudioMusic& s) {
  std::vector<int> d;
  for (int p = 0; p + 4 <= s.length; p += 4) d.push_back(s.data[p + 2] | (s.data[p + 3] << 8));
  return d;
}

bool ValidType0(const Bytes& b) {
  TBytesStream s(b);
  return IMF_IsValidFile(s);
}

bool ValidType1(const Bytes& b) {
  TBytesStream s(b);
  return IMF_IsValidChunkFile(s);
}

TEST(ImfSong, RegisterTest) {
  struct TCase {
    int reg;
    bool valid;
  };
  // The entries sit on both sides of each gap: 0x25 ends one run of six operator registers, 0x26
  // and 0x27 belong to none, and 0x28 starts the next run. The channel registers stop after nine,
  // so 0xA8 passes and 0xA9 fails, with 0xBD as the one exception above 0xB8.
  const TCase cases[] = {
      {0x01, true},  {0x02, true},  {0x03, true},  {0x04, true},  {0x08, true},  {0x05, false}, {0x1F, false},
      {0x20, true},  {0x25, true},  {0x26, false}, {0x27, false}, {0x28, true},  {0x2D, true},  {0x2E, false},
      {0x30, true},  {0x35, true},  {0x36, false}, {0x3F, false}, {0x55, true},  {0x76, false}, {0x95, true},
      {0xE0, true},  {0xF5, true},  {0xF6, false}, {0xA0, true},  {0xA8, true},  {0xA9, false}, {0xAF, false},
      {0xB8, true},  {0xB9, false}, {0xBC, false}, {0xBD, true},  {0xBE, false}, {0xBF, false}, {0xC8, true},
      {0xC9, false}, {0xD0, false}, {0xDF, false},
  };
  // The register under test comes second, behind register 1, which the first table entry shows to
  // be valid. A rejection is therefore due to c.reg alone.
  for (const auto& c : cases) EXPECT_EQ(ValidType0(Imf({{1, 0, 0}, {c.reg, 0, 1}})), c.valid) << std::hex << c.reg;
}

TEST(ImfSong, RegisterZeroMayAppearThreeTimes) {
  struct TCase {
    std::vector<TCommand> commands;
    bool valid;
  };
  // The limit holds for the whole song and not just for its start. The last case never has three
  // zeros in a row, but its total of four is still too many.
  const TCase cases[] = {
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0xA0, 1, 5}}, true},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0xA0, 1, 5}, {0, 0, 0}}, false},
      {{{0, 0, 0}, {0xA0, 1, 5}, {0, 0, 3}, {0xB0, 1, 5}, {0, 0, 0}, {0, 0, 0}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidType0(Imf(c.commands)), c.valid);
    Bytes chunk = Imf(c.commands);
    uint16_t n = static_cast<uint16_t>(chunk.size());
    // A type 1 file starts with the number of command bytes, low byte first. Four commands give
    // 16, so 0x10 0x00 goes in front.
    chunk.insert(chunk.begin(), {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)});
    EXPECT_EQ(ValidType1(chunk), c.valid);
  }
}

TEST(ImfSong, FileSizesAndCounts) {
  // 25 commands of 4 bytes make the 100 bytes that the counts below refer to.
  Bytes valid100 = Imf(std::vector<TCommand>(25, {0x20, 1, 1}));
  EXPECT_TRUE(ValidType0(valid100));
  Bytes b102 = valid100;
  // Half a command more: 102 is not a multiple of 4.
  b102.insert(b102.end(), {0x20, 1});
  EXPECT_FALSE(ValidType0(b102));

  // Type 1: the count must be a multiple of 4 and the file must hold it.
  Bytes chunk = {100, 0};
  chunk.insert(chunk.end(), valid100.begin(), valid100.end());
  EXPECT_TRUE(ValidType1(chunk));
  chunk.push_back(0x77);  // trailing bytes are ignored
  EXPECT_TRUE(ValidType1(chunk));
  // The chunk now has 103 bytes, 101 of them after the count, so a claim of 104 cannot be met.
  Bytes longClaim = chunk;
  longClaim[0] = 104;
  EXPECT_FALSE(ValidType1(longClaim));
  // 98 bytes are present, so only the multiple-of-4 rule can reject this one.
  Bytes oddCount = chunk;
  oddCount[0] = 98;
  EXPECT_FALSE(ValidType1(oddCount));
  EXPECT_FALSE(ValidType1({4}));

  // The tests judge the bytes alone: a stream whose earlier read failed gets
  // the same answer, and testing leaves no failure behind.
  TBytesStream used(chunk);
  // Reading at the end sets the failure flag. The ASSERT below makes sure it is really set before
  // the validity test runs on this stream.
  used.Seek(used.Size());
  used.ReadByte();
  ASSERT_TRUE(used.ReadFailed());
  EXPECT_TRUE(IMF_IsValidChunkFile(used));
  TBytesStream tiny(Bytes{4});
  EXPECT_FALSE(IMF_IsValidChunkFile(tiny));
  EXPECT_FALSE(IMF_IsValidFile(tiny));
  EXPECT_FALSE(tiny.ReadFailed());
}

TEST(ImfSong, LoadingRuleTriesType0ThenType1) {
  std::string dir = MakeTempDir();
  Bytes commands = Imf({{0x20, 1, 3}, {0xA0, 2, 4}});
  WriteFile(dir + "/t0.imf", commands);
  Bytes chunk = {8, 0};
  chunk.insert(chunk.end(), commands.begin(), commands.end());
  chunk.push_back(0x55);  // a trailing byte makes the size odd
  WriteFile(dir + "/t1.imf", chunk);
  WriteFile(dir + "/bad.imf", {0xFF, 0xFF, 0xFF});

  auto t0 = IMF_LoadSong(dir + "/t0.imf");
  ASSERT_TRUE(t0);
  EXPECT_EQ(t0->data, commands);
  auto t1 = IMF_LoadSong(dir + "/t1.imf");
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->data, commands);
  EXPECT_EQ(t1->length, 8);
  EXPECT_FALSE(IMF_LoadSong(dir + "/bad.imf"));
  EXPECT_FALSE(IMF_LoadSong(dir + "/missing.imf"));
  // A type 0 song cut off inside a command starts with 00 00 like an empty
  // chunk; it is refused, not loaded as an empty song.
  Bytes song = Imf({{0, 0, 0}, {0x20, 1, 3}, {0xA0, 2, 4}, {0xB0, 0x31, 9}});
  for (size_t cut : {size_t{3}, size_t{5}, size_t{7}, song.size() - 1}) {
    WriteFile(dir + "/cut.imf", Bytes(song.begin(), song.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(IMF_LoadSong(dir + "/cut.imf")) << cut;
  }
  // An empty chunk on its own is still an (empty) song.
  WriteFile(dir + "/empty1.imf", {0, 0});
  auto empty = IMF_LoadSong(dir + "/empty1.imf");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->length, 0);
  EXPECT_FALSE(IMF_IsValidFile(dir + "/missing.imf"));
}

TEST(ImfSong, ReadAndWriteType0Files) {
  std::string dir = MakeTempDir();
  TAudioMusic song = Song({{0x20, 1, 3}, {0xA0, 2, 4}});
  song.WriteIMF(dir + "/out.imf");
  // The commands are written bare, with no count in front, which is what makes this a type 0 file.
  EXPECT_EQ(ReadFile(dir + "/out.imf"), song.data);
  auto back = TAudioMusic::ReadIMF(dir + "/out.imf");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->length, 8);
  EXPECT_EQ(back->data, song.data);
  EXPECT_FALSE(TAudioMusic::ReadIMF(dir + "/none.imf"));
  song.WriteIMF(dir + "/no/such/folder.imf");  // quietly not written
  EXPECT_EQ(FileType(dir + "/no/such/folder.imf"), TFileType::None);
}

TEST(ImfSong, RateConversionCarriesTheFraction) {
  struct TCase {
    std::vector<int> delays;
    int from, to;
    std::vector<int> expected;
  };
  // The first case scales by 2.5: 1 becomes 2 with 0.5 carried, the next 2.5 + 0.5 gives 3, and
  // the last gives 2 again. In the final case 200000 is split into three times 65535 and a rest of
  // 3395.
  const TCase cases[] = {
      {{1, 1, 1}, 280, 700, {2, 3, 2}},
      {{3, 3}, 560, 280, {1, 2}},
      {{100, 0, 7}, 280, 280, {100, 0, 7}},
      {{65535, 1}, 280, 560, {65535, 65535, 2}},  // split over a repeated write
      {{1000}, 1, 200, {65535, 65535, 65535, 3395}},
  };
  for (const auto& c : cases) {
    std::vector<TCommand> commands;
    for (int d : c.delays) commands.push_back({0x43, 7, d});
    auto out = Song(commands).ConvertRate(c.from, c.to);
    EXPECT_EQ(Delays(*out), c.expected);
    for (int p = 0; p < out->length; p += 4) EXPECT_EQ(out->data[p], 0x43);
  }
  // A split after the register-0 marker keeps the song valid.
  auto marker = Song({{0, 0, 60000}, {0, 0, 0}, {0, 0, 0}}).ConvertRate(280, 700);
  // 60000 x 2.5 = 150000, which is 2 x 65535 + 18930. Five commands come out, so at least two of
  // them must use a register other than 0 to stay within the limit of three.
  EXPECT_EQ(Delays(*marker), (std::vector<int>{65535, 65535, 18930, 0, 0}));
  EXPECT_TRUE(ValidType0(marker->data));
  EXPECT_EQ(marker->GetSampleCount(), 150000);
}

TEST(ImfSong, LengthAndDuration) {
  TAudioMusic song = Song({{0x21, 1, 5000}, {0x21, 1, 600}});
  EXPECT_EQ(song.GetSampleCount(), 5600);
  EXPECT_EQ(song.GetDuration(560), 10000);
  EXPECT_EQ(song.GetDuration(280), 20000);
  std::ostringstream checks;
  EXPECT_EQ(IMF_SongInfoText(song, 560, checks), "Song Length: 0:10 (5600 ticks)\nIMF Size: 8 Bytes");
  EXPECT_EQ(IMF_SongInfoText(song, 280, checks), "Song Length: 0:20 (5600 ticks)\nIMF Size: 8 Bytes");
}

TEST(ImfSong, SizeWarnings) {
  EXPECT_EQ(IMF_SizeWarning(36968), "");
  EXPECT_EQ(IMF_SizeWarning(36969), "The song may cause crashes on maps\n        with many enemies!");
  EXPECT_EQ(IMF_SizeWarning(65535), "The song may cause crashes on maps\n        with many enemies!");
  EXPECT_EQ(IMF_SizeWarning(65536), "The song is too large to be played\n    properly in Duke Nukem II!");
  // The one-line form turns the line break and its indentation into a single space.
  EXPECT_EQ(IMF_SizeWarningLine(65536), "The song is too large to be played properly in Duke Nukem II!");
}

TEST(ImfSong, ChannelZeroCheck) {
  struct TCase {
    const char* name;
    std::vector<TCommand> commands;
    int bits;
    std::string lines;
  };
  const TCase cases[] = {
      {"set-up in the first tick is not reported", {{0xB0, 0x31, 0}, {0x20, 1, 1}, {0xA1, 1, 0}}, 0, ""},
      {"later key write sets bit 1 and ends the scan",
       {{0xB0, 0x31, 1}, {0x23, 1, 1}, {0xB0, 0x11, 0}, {0xE0, 1, 0}},
       3,
       "IMF Warning: setting instrument for channel 3\nIMF Warning: setting data for channel 0 at offset 8\n"},
      {"frequency and wave writes",
       {{0x01, 0x20, 2}, {0xA0, 5, 0}, {0xE3, 1, 0}, {0xE1, 1, 0}, {0x41, 1, 0}},
       1,
       "IMF Warning: setting data for channel 0 at offset 4\nIMF Warning: setting data for channel 3 at offset 8\n"},
      {"other channels are fine",
       {{0x20, 1, 2}, {0xB1, 0x31, 0}, {0xA8, 1, 0}, {0xC0, 1, 0}, {0x48, 1, 0}},
       1,
       "IMF Warning: setting instrument for channel 0\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(IMF_CheckChannels(Song(c.commands), out), c.bits) << c.name;
    EXPECT_EQ(out.str(), c.lines) << c.name;
  }
  std::ostringstream out;
  EXPECT_EQ(IMF_SongInfoText(Song({{0x20, 1, 2}, {0xB0, 0x31, 0}}), 280, out),
            "Song Length: 0:00 (2 ticks)\nIMF Size: 8 Bytes\n\nWarning: The song plays or stops notes\n on voice 0!");
  EXPECT_EQ(IMF_SongInfoText(Song({{0x20, 1, 2}}), 280, out),
            "Song Length: 0:00 (2 ticks)\nIMF Size: 4 Bytes\n\nWarning: The song changes instuments\n on voice 0!");
}
}  // namespace
