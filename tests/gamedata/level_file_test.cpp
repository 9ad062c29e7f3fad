#include "gamedata/level_file.h"

#include <gtest/gtest.h>

#include <random>

#include "base/log.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "support/test_support.h"

namespace {

// Words are stored low byte first, so 0x1234 goes out as 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A name is a fixed field of 13 bytes: "ATTR" gives four letters and nine zeros, a 13-character
// name leaves no zero at all, and anything longer is cut.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
  for (size_t i = 0; i < 13; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// A level file put together by hand, field by field, so the reader is
// checked against the layout rather than against our own writer.
struct TRawLevel {
  std::string czone = "CZONE1.MNI", backdrop = "DROP1.MNI", music = "NKSONG1.IMF";
  uint8_t flags = 0x61, alt = 2;
  uint16_t unknown2 = 0x1234;
  std::vector<std::array<uint16_t, 3>> actors;
  // Overrides only the count word. Bytes() still writes every actor, so a test can make the count
  // and the data disagree.
  int actorWords = -1;  // -1: 3 x actors
  // These bytes also move T, because T must point at the width word wherever it ends up.
  int padding = 0;      // bytes between the actors and the width word
  uint16_t width = 64;
  std::vector<uint16_t> tiles = std::vector<uint16_t>(kMapCells, 0);
  // The default block comes from CompressExtraData; AllZeroCompressesTo131Bytes pins that output
  // byte by byte, so the hand-made file still rests on known data.
  std::vector<uint8_t> packed = {};  // empty: the all-zero block
  // Like actorWords, this changes only the stated size and not the bytes that follow it.
  int packedSize = -1;               // -1: packed.size()
  std::string attr = "ATTR", tile = "TILE", mask = "MASK";

  // The order of the calls is the file layout. The fixed header is 47 bytes: T (2), three names
  // (39), flags and alt (2), unknown2 (2) and the actor word count (2). Then come the actors,
  // padding, width word, 65500 bytes of tile words, packed size, packed block and three more
  // names. Tests patch bytes by these offsets, for example 45 for the actor count.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    // T is the file offset of the width word. Two actors without padding give 47 + 12 = 59.
    uint16_t t = static_cast<uint16_t>(47 + 6 * actors.size() + static_cast<size_t>(padding));
    Put16(out, t);
    PutName(out, czone);
    PutName(out, backdrop);
    PutName(out, music);
    out.push_back(flags);
    out.push_back(alt);
    Put16(out, unknown2);
    Put16(out, static_cast<uint16_t>(actorWords < 0 ? 3 * actors.size() : static_cast<size_t>(actorWords)));
    for (const auto& a : actors)
      for (uint16_t v : a) Put16(out, v);
    // The filler is not zero, so a reader that went on from the last actor instead of jumping to T
    // would take 0xEEEE as the width.
    out.insert(out.end(), static_cast<size_t>(padding), 0xEE);
    Put16(out, width);
    for (uint16_t w : tiles) Put16(out, w);
    std::vector<uint8_t> p = packed.empty() ? CompressExtraData(std::vector<uint8_t>(kExtraDataBytes, 0)) : packed;
    Put16(out, static_cast<uint16_t>(packedSize < 0 ? static_cast<int>(p.size()) : packedSize));
    out.insert(out.end(), p.begin(), p.end());
    PutName(out, attr);
    PutName(out, tile);
    PutName(out, mask);
    return out;
  }
};

// Gives each test a clean log, an empty notification list and a directory of its own. Tests that
// load several files call ResetLog or ClearRecordedNotifications between them when a line or count
// left by an earlier load could satisfy a later check.
class LevelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogPath("/dev/null");
    SetLogCapture(true);
    ResetLog();
    SetScriptedRequesters(true);
    ClearRecordedNotifications();
    // The separator is added once here because the tests append bare file names to dir.
    dir = WithTrailingSeparator(MakeTempDir());
  }

  // Goes through a real file, since LoadMap takes a path and that path appears in some log lines.
  // The result is null when the file is refused.
  std::shared_ptr<TDuke2Map> Load(const std::vector<uint8_t>& bytes, const std::string& name = "TEST.MNI") {
    WriteFile(dir + name, bytes);
    return LoadMap(dir + name);
  }

  // Saves to memory. A failed save is reported without stopping the caller, which then compares
  // whatever bytes were written.
  static std::vector<uint8_t> Save(const TDuke2Map& map) {
    TBytesStream out;
    EXPECT_EQ(map.SaveMap(out, 0), kSaveOk);
    return out.Bytes();
  }

  // The line end is part of the search, so a longer line that merely starts with the text does not
  // match. The start is not anchored: the text may be the tail of a longer line.
  static bool Logged(const std::string& line) { return LoggedText().find(line + "\r\n") != std::string::npos; }

  std::string dir;
};

// A level with every kind of cell, names of every length and actors.
std::shared_ptr<TDuke2Map> SampleMap(uint32_t seed) {
  auto map = NewMap();
  // The mt19937 sequence is fixed by the C++ standard, so one seed gives the same cells on every
  // platform.
  std::mt19937 rng(seed);
  map->Width = 100;
  // Rows follow from the cell count: 32750 / 100 = 327. The loader derives the height again, so
  // another value here would fail the round trip.
  map->Height = 327;
  map->CZoneName = "CZONE4.MNI";
  map->BackdropName = "DROP13.MNI";
  map->MusicName = "THIRTEENCHARS";  // 13 characters: no terminator
  map->AttrName = "";
  map->TileName = "T";
  map->MaskName = "M.MNI";
  map->Flags = 0xA9;
  map->AltBackdrop = 7;
  map->unknown2 = 0xBEEF;
  for (int i = 0; i < kMapCells; ++i) {
    size_t k = static_cast<size_t>(i);
    // The four cases are an empty cell, solid only, masked only and both. The ranges differ
    // because the word forms differ: a masked tile alone can be any of 160, but combined with a
    // solid one it has only 5 bits in the word and 2 extra bits, hence 128.
    switch (rng() % 4) {
      case 0:
        break;
      case 1:
        map->Planes[kPlaneSolid][k] = static_cast<uint16_t>(rng() % 1000);
        break;
      case 2:
        map->Planes[kPlaneMasked][k] = static_cast<uint16_t>(1000 + rng() % 160);
        break;
      case 3:
        // Solid starts at 1 because a masked tile over solid 0 takes the masked-only form, as the
        // table in EncodingAndDecodingTable shows.
        map->Planes[kPlaneSolid][k] = static_cast<uint16_t>(1 + rng() % 999);
        map->Planes[kPlaneMasked][k] = static_cast<uint16_t>(1000 + rng() % 128);
        break;
    }
    // Actor type 0 is a real type and differs from kNoActor, which marks the cells left alone
    // here. About one cell in 70 gets an actor, some 470 in all and far below the limit of a file.
    if (rng() % 70 == 0) map->Planes[kPlaneActors][k] = static_cast<uint16_t>(rng() % 304);
  }
  return map;
}

// Three word forms are covered. Solid alone is index * 8, so 999 gives 7992. Masked alone is 8000
// + (index - 1000) * 40, so 1159 gives 14360. Both together set bit 15, keep solid in the low 10
// bits and the low 5 bits of index - 1000 above them; the 2 bits left over go to extra. For 1100
// the difference is 100 = 3 * 32 + 4, so 4 goes into the word and 3 into extra.
TEST(TileWords, EncodingAndDecodingTable) {
  struct TCase {
    uint16_t solid, masked;
    uint16_t word;
    uint8_t extra;
  };
  const TCase cases[] = {
      {5, 1000, 0x8005, 0},
      {0, 1000, 8000, 0},
      {999, 0, 7992, 0},
      {3, 1100, static_cast<uint16_t>(0x8000 | 3 | (4 << 10)), 3},
      {0, 0, 0, 0},
      {0, 1159, 8000 + 159 * 40, 0},
      {1023, 1127, 0xFFFF, 3},
      {1, 1031, static_cast<uint16_t>(0x8001 | (31 << 10)), 0},
      {1, 1032, 0x8001, 1},
  };
  for (const auto& c : cases) {
    TTileWord w = EncodeTileWord(c.solid, c.masked);
    EXPECT_EQ(w.word, c.word) << c.solid << "/" << c.masked;
    EXPECT_EQ(w.extra, c.extra) << c.solid << "/" << c.masked;
    // Both outputs start with a value that no case expects, so a decoder that left one of them
    // unset would fail.
    uint16_t s = 0xAAAA, m = 0xAAAA;
    DecodeTileWord(c.word, c.extra, s, m);
    EXPECT_EQ(s, c.solid) << c.word;
    EXPECT_EQ(m, c.masked) << c.word;
  }
  // Words the writer never makes still read by the rules.
  struct TRead {
    uint16_t word;
    uint8_t extra;
    uint16_t solid, masked;
  };
  // The remainder of a division is dropped: 15 / 8 gives solid 1, and 8039 is still masked 1000
  // because 39 / 40 is 0. Extra bits count only when bit 15 is set, so the 3 beside word 7 and the
  // 2 beside 8040 change nothing.
  const TRead reads[] = {
      {7, 3, 0, 0}, {15, 0, 1, 0}, {7999, 0, 999, 0}, {8039, 0, 0, 1000}, {8040, 2, 0, 1001}, {32767, 0, 0, 1619},
  };
  for (const auto& r : reads) {
    uint16_t s, m;
    DecodeTileWord(r.word, r.extra, s, m);
    EXPECT_EQ(s, r.solid) << r.word;
    EXPECT_EQ(m, r.masked) << r.word;
  }
}

TEST(TileWords, EveryPairIsCodedByTheRule) {
  // The rule in its plain form, against the coder over every MASKED value.
  for (uint32_t solid : {0u, 1u, 7u, 999u, 1000u, 1023u, 1024u, 0x8001u, 0xFFFFu})
    for (uint32_t masked = 0; masked < 65536; ++masked) {
      const int m = static_cast<int>(masked) - 1000;
      uint16_t word = static_cast<uint16_t>(solid * 8);
      uint8_t extra = 0;
      if (masked != 0 && solid == 0) word = static_cast<uint16_t>(m * 40 + 8000);
      if (masked != 0 && solid != 0) {
        word = static_cast<uint16_t>(0x8000 | (solid & 0x3FF) | ((m & 0x1F) << 10));
        extra = static_cast<uint8_t>((m >> 5) & 3);
      }
      const TTileWord w = EncodeTileWord(static_cast<uint16_t>(solid), static_cast<uint16_t>(masked));
      ASSERT_EQ(w.word, word) << solid << "/" << masked;
      ASSERT_EQ(w.extra, extra) << solid << "/" << masked;
    }
}

// The stated size equals the real one here. Tests that need the two to differ call DecodeExtraData
// directly.
TExtraDecodeResult Decode(const std::vector<uint8_t>& packed) {
  TBytesStream in(packed);
  return DecodeExtraData(in, static_cast<uint16_t>(packed.size()));
}

// The reverse of unpacking: four 2-bit entries go into one byte, the first in the lowest bits.
// Entry 2 with value 3 gives 3 << 4 = 0x30, which puts the entries back into a form comparable
// with the encoder's input.
std::vector<uint8_t> Packed(const TExtraDecodeResult& r) {
  std::vector<uint8_t> bytes(kExtraDataBytes);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(r.entries[4 * i] | (r.entries[4 * i + 1] << 2) | (r.entries[4 * i + 2] << 4) |
                                    (r.entries[4 * i + 3] << 6));
  return bytes;
}

// A repeat record is a count of at most 127 and a value. 8189 = 64 * 127 + 61, so there are 65
// records of two bytes and a closing 0, 131 bytes in all. The decoder counts the terminator as a
// record, hence 66, and four entries per byte give 32756.
TEST(ExtraData, AllZeroCompressesTo131Bytes) {
  std::vector<uint8_t> packed = CompressExtraData(std::vector<uint8_t>(kExtraDataBytes, 0));
  ASSERT_EQ(packed.size(), 131u);
  for (size_t i = 0; i < 128; i += 2) {
    EXPECT_EQ(packed[i], 127);
    EXPECT_EQ(packed[i + 1], 0);
  }
  EXPECT_EQ(packed[128], 61);
  EXPECT_EQ(packed[129], 0);
  EXPECT_EQ(packed[130], 0);
  TExtraDecodeResult r = Decode(packed);
  EXPECT_EQ(r.entriesWritten, 32756);
  EXPECT_EQ(r.records, 66);
  EXPECT_EQ(r.unpackedBytes, kExtraDataBytes);
  EXPECT_EQ(r.unprocessedValue, 0);
}

TEST(ExtraData, LongRunsAreCodedIn127s) {
  // 200 bytes of 5: 127 and 73 of them; then 7989 zeros: 62 x 127 and 115.
  std::vector<uint8_t> extra(kExtraDataBytes, 0);
  std::fill(extra.begin(), extra.begin() + 200, 5);
  std::vector<uint8_t> expected = {127, 5, 73, 5};
  for (int i = 0; i < 62; ++i) expected.insert(expected.end(), {127, 0});
  expected.insert(expected.end(), {115, 0, 0});
  EXPECT_EQ(CompressExtraData(extra), expected);

  // Runs of 3 to 130 between single bytes: literals, repeats and where a
  // run reaches 127 all decode back.
  for (int run = 3; run <= 130; ++run) {
    std::vector<uint8_t> input(kExtraDataBytes);
    for (size_t i = 0; i < input.size(); ++i)
      input[i] = static_cast<uint8_t>(i % static_cast<size_t>(run + 1) == 0 ? i / static_cast<size_t>(run + 1) : 0xAA);
    EXPECT_EQ(Packed(Decode(CompressExtraData(input))), input) << run;
  }
}

// Builds streams by hand so that the decoder is tested without the encoder. A count below 128
// repeats the next byte that many times, a count above 128 copies the next 256 - count bytes, and
// 0 ends the data.
TEST(ExtraData, DecodesEveryRecordForm) {
  std::vector<uint8_t> expected(kExtraDataBytes);
  // Neighbouring bytes always differ, because the step is 37, so a decoder that slips by one byte
  // cannot produce the same output.
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 37 + 5);

  std::vector<uint8_t> copies;
  for (size_t at = 0; at < expected.size(); at += 127) {
    size_t n = std::min<size_t>(127, expected.size() - at);
    copies.push_back(static_cast<uint8_t>(256 - n));  // 129, and 195 for the last 61
    copies.insert(copies.end(), expected.begin() + static_cast<long>(at), expected.begin() + static_cast<long>(at + n));
  }
  copies.push_back(0);
  // The last record is 1 count byte and 61 data bytes, and the terminator follows, so its count
  // lies 63 bytes from the end.
  EXPECT_EQ(copies[copies.size() - 63], 195);

  std::vector<uint8_t> ones;
  for (uint8_t b : expected) ones.insert(ones.end(), {1, b});
  ones.push_back(0);

  std::vector<uint8_t> mixed;
  size_t at = 0;
  // The lengths cycle through 1 to 5 while the form alternates, and because 5 is odd each length
  // turns up in both forms. The last piece is shortened to end exactly at the buffer's end.
  for (int k = 0; at < expected.size(); ++k) {
    size_t n = std::min<size_t>(1 + static_cast<size_t>(k % 5), expected.size() - at);
    if (k % 2) {
      mixed.push_back(static_cast<uint8_t>(256 - n));
      mixed.insert(mixed.end(), expected.begin() + static_cast<long>(at), expected.begin() + static_cast<long>(at + n));
    } else {
      for (size_t i = 0; i < n; ++i) mixed.insert(mixed.end(), {1, expected[at + i]});
    }
    at += n;
  }
  mixed.push_back(0);

  struct TCase {
    const char* what;
    const std::vector<uint8_t>* packed;
  };
  const TCase cases[] = {{"copy records", &copies}, {"repeat records of 1", &ones}, {"mixed", &mixed}};
  for (const auto& c : cases) {
    TExtraDecodeResult r = Decode(*c.packed);
    EXPECT_EQ(Packed(r), expected) << c.what;
    EXPECT_EQ(r.entriesWritten, 32756) << c.what;
    EXPECT_EQ(r.unpackedBytes, kExtraDataBytes) << c.what;
    EXPECT_EQ(r.unprocessedValue, 0) << c.what;
    EXPECT_FALSE(r.overrun) << c.what;
  }
}

// Inputs are chosen around the limits of a record. What matters is that decoding gives the input
// back; apart from the 16-bit limit, the packed size is not pinned, so the encoder may choose
// other records.
TEST(ExtraData, EncoderRoundTrip) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  auto make = [&](auto gen) {
    std::vector<uint8_t> v(kExtraDataBytes);
    for (size_t i = 0; i < v.size(); ++i) v[i] = gen(i);
    inputs.push_back(v);
  };
  make([&](size_t) { return static_cast<uint8_t>(rng()); });
  make([&](size_t) { return static_cast<uint8_t>(rng() % 2); });
  make([&](size_t) { return static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0); });
  make([](size_t i) { return static_cast<uint8_t>(i / 2); });    // runs of 2
  make([](size_t i) { return static_cast<uint8_t>(i / 3); });    // runs of 3
  make([](size_t i) { return static_cast<uint8_t>(i / 127); });  // runs of 127
  // Runs of 128 are one longer than a repeat record can hold and need a second record; the 254
  // below is exactly two full ones.
  make([](size_t i) { return static_cast<uint8_t>(i / 128); });
  make([](size_t i) { return static_cast<uint8_t>(i / 254); });
  // Long runs alternate with stretches where every byte differs, so the encoder has to switch
  // between the two record forms. A run of 150 also needs more than one record, such as 127 + 23.
  make([](size_t i) { return static_cast<uint8_t>(i % 300 < 150 ? 0x55 : i); });
  make([](size_t i) { return static_cast<uint8_t>(i >= 8187 ? 9 : i); });  // a run of 2 at the end
  // A lone odd byte at the very start, and in the next input at the very end, tests the edges of
  // the run search.
  make([](size_t i) { return static_cast<uint8_t>(i == 0 ? 1 : 0); });
  make([](size_t i) { return static_cast<uint8_t>(i == 8188 ? 1 : 0); });
  for (int len = 1; len < 9; ++len)
    make([len](size_t i) { return static_cast<uint8_t>((i / static_cast<size_t>(len)) % 3); });
  for (const auto& input : inputs) {
    std::vector<uint8_t> packed = CompressExtraData(input);
    // The file states the packed size in a 16-bit word, so a larger block could not be stored.
    ASSERT_LE(packed.size(), 65535u);
    TExtraDecodeResult r = Decode(packed);
    EXPECT_EQ(Packed(r), input);
    EXPECT_EQ(r.entriesWritten, 32756);
    EXPECT_EQ(r.unpackedBytes, kExtraDataBytes);
    EXPECT_EQ(r.unprocessedValue, 0);
  }
}

// Pins what each counter means on bad input. entriesWritten is what really landed in the buffer,
// at most 8192 * 4 = 32768, while unpackedBytes adds up what the records promise, here 200 * 127 =
// 25400.
TEST(ExtraData, BadRecordsStayInsideTheBuffer) {
  // Repeat records that promise far more than 8192 bytes.
  std::vector<uint8_t> big;
  for (int i = 0; i < 200; ++i) big.insert(big.end(), {127, 0xFF});
  big.push_back(0);
  TExtraDecodeResult r = Decode(big);
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.entriesWritten, 32768);
  EXPECT_EQ(r.unpackedBytes, 200 * 127);

  // The stated size runs past the stream's end: missing bytes read as 0.
  TBytesStream in(std::vector<uint8_t>{130, 1, 2});
  // Count 130 announces 126 bytes but only two exist. The rest of the copy is zeros, and the next
  // count also reads as 0, which ends the data normally.
  TExtraDecodeResult s = DecodeExtraData(in, 60000);
  EXPECT_FALSE(s.overrun);
  EXPECT_EQ(s.unprocessedValue, 0);

  // A record cut by the stated size: the copy stops, the repeat is not unpacked.
  TBytesStream cut(std::vector<uint8_t>{129, 7, 7, 5, 9, 0});
  TExtraDecodeResult c = DecodeExtraData(cut, 3);
  // Two data bytes fit within the stated size of 3, giving 2 * 4 = 8 entries, although the record
  // promised 127 bytes.
  EXPECT_EQ(c.entriesWritten, 8);
  EXPECT_EQ(c.unpackedBytes, 127);
  TBytesStream rep(std::vector<uint8_t>{5, 9});
  TExtraDecodeResult d = DecodeExtraData(rep, 2);
  EXPECT_EQ(d.entriesWritten, 0);
  EXPECT_EQ(d.unpackedBytes, 5);
  // The data ended without a closing value having been read, which the decoder reports as -1 and
  // not as 0.
  EXPECT_EQ(d.unprocessedValue, -1);
}

TEST_F(LevelFileTest, ReadsAHandMadeFile) {
  TRawLevel raw;
  // Cells 0 to 2 take the three word forms in turn: solid 5, masked 1003 and the pair 3 and 1100.
  // The last cell shows that reading reaches the end of the plane.
  raw.tiles[0] = 5 * 8;
  raw.tiles[1] = 8000 + 3 * 40;
  raw.tiles[2] = 0x8000 | 3 | (4 << 10);
  raw.tiles[kMapCells - 1] = 999 * 8;
  std::vector<uint8_t> extra(kExtraDataBytes, 0);
  // Entry 2 of byte 0 occupies bits 4 and 5. It supplies 3 * 32 = 96, which with the 4 in the word
  // makes 1000 + 100.
  extra[0] = 3 << 4;  // cell 2
  raw.packed = CompressExtraData(extra);
  // Each triple is type, X, Y. The second one uses type 0 in the last column, and it must count as
  // an actor.
  raw.actors = {{{139, 3, 1}}, {{0, 63, 0}}};
  auto map = Load(raw.Bytes());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->CZoneName, "CZONE1.MNI");
  EXPECT_EQ(map->BackdropName, "DROP1.MNI");
  EXPECT_EQ(map->MusicName, "NKSONG1.IMF");
  EXPECT_EQ(map->Flags, 0x61);
  EXPECT_EQ(map->AltBackdrop, 2);
  EXPECT_EQ(map->unknown2, 0x1234);
  EXPECT_EQ(map->AttrName, "ATTR");
  EXPECT_EQ(map->TileName, "TILE");
  EXPECT_EQ(map->MaskName, "MASK");
  EXPECT_EQ(map->Width, 64);
  // 32750 / 64 is 511 whole rows, or 32704 cells. The 46 left over are the unused tiles in the log
  // below, and 64 - 46 = 18 are missing for another row.
  EXPECT_EQ(map->Height, 511);
  EXPECT_EQ(map->Planes[kPlaneSolid][0], 5);
  EXPECT_EQ(map->Planes[kPlaneMasked][0], 0);
  EXPECT_EQ(map->Planes[kPlaneSolid][1], 0);
  EXPECT_EQ(map->Planes[kPlaneMasked][1], 1003);
  EXPECT_EQ(map->Planes[kPlaneSolid][2], 3);
  EXPECT_EQ(map->Planes[kPlaneMasked][2], 1100);
  EXPECT_EQ(map->Planes[kPlaneSolid][kMapCells - 1], 999);
  EXPECT_EQ(map->Planes[kPlaneActors][1 * 64 + 3], 139);
  EXPECT_EQ(map->Planes[kPlaneActors][63], 0);
  EXPECT_EQ(map->ActorCount(), 2);
  EXPECT_TRUE(RecordedNotifications().empty());

  // The whole log is compared, so any change to a message or to the order of the steps shows up
  // here. The record figures are computed from the packed block because they depend on how the
  // encoder splits it.
  const std::string expectedLog =
      "reading a valid Duke Nukem II level file...\r\n"
      "  czone: CZONE1.MNI (length=10)\r\n"
      "  bdrop: DROP1.MNI (length=9)\r\n"
      "  music: NKSONG1.IMF (length=11)\r\n"
      "  stream position after reading actors is: 59\r\n"
      "  tile data starts at 59, giving a padding of 0 bytes.\r\n"
      "  unused tile data: 46 tiles (18 tiles \"missing\" for a complete row of tiles)\r\n"
      "  unprocessed value in compressed extra data: 0\r\n"
      "  found extra data for 32756 tiles\r\n"
      "  packed size: " +
      std::to_string(raw.packed.size()) + " (consists of " + std::to_string(Decode(raw.packed).records) +
      " count bytes and " + std::to_string(raw.packed.size() - static_cast<size_t>(Decode(raw.packed).records)) +
      " data bytes)\r\n"
      "  unpacked size: 8189\r\n"
      "map loaded.\r\n"
      "\r\n";
  EXPECT_EQ(LoggedText(), expectedLog);
}

// Height is the cell count divided by the width, rounded down, and "missing" is the width minus
// the remainder. Width 1 leaves nothing over yet reports 1 missing, and a width above the cell
// count gives height 0 but still loads.
TEST_F(LevelFileTest, WidthDecidesRowsAndUnusedCells) {
  struct TCase {
    uint16_t width, height;
    const char* line;
  };
  const TCase cases[] = {
      {256, 127, "  unused tile data: 238 tiles (18 tiles \"missing\" for a complete row of tiles)"},
      {100, 327, "  unused tile data: 50 tiles (50 tiles \"missing\" for a complete row of tiles)"},
      {1, 32750, "  unused tile data: 0 tiles (1 tiles \"missing\" for a complete row of tiles)"},
      {40000, 0, "  unused tile data: 32750 tiles (7250 tiles \"missing\" for a complete row of tiles)"},
  };
  for (const auto& c : cases) {
    ResetLog();
    TRawLevel raw;
    raw.width = c.width;
    auto map = Load(raw.Bytes());
    ASSERT_TRUE(map) << c.width;
    EXPECT_EQ(map->Height, c.height);
    EXPECT_TRUE(Logged(c.line)) << LoggedText();
  }
}

TEST_F(LevelFileTest, EveryTileWordLoadsByTheRule) {
  // Every word with every extra entry, cell by cell against DecodeTileWord.
  std::mt19937 rng(3);
  for (uint32_t first = 0; first < 65536; first += kMapCells) {
    TRawLevel raw;
    std::vector<uint8_t> extra(kExtraDataBytes);
    for (auto& b : extra) b = static_cast<uint8_t>(rng());
    for (int k = 0; k < kMapCells; ++k) raw.tiles[static_cast<size_t>(k)] = static_cast<uint16_t>(first + k);
    raw.packed = CompressExtraData(extra);
    auto map = Load(raw.Bytes());
    ASSERT_TRUE(map);
    for (int k = 0; k < kMapCells; ++k) {
      uint16_t solid, masked;
      const uint8_t entry = (extra[static_cast<size_t>(k / 4)] >> (2 * (k % 4))) & 3;
      DecodeTileWord(raw.tiles[static_cast<size_t>(k)], entry, solid, masked);
      ASSERT_EQ(map->Planes[kPlaneSolid][static_cast<size_t>(k)], solid) << k;
      ASSERT_EQ(map->Planes[kPlaneMasked][static_cast<size_t>(k)], masked) << k;
    }
  }
}

TEST_F(LevelFileTest, EveryCellIsSavedWithItsExtraEntry) {
  std::mt19937 rng(5);
  auto map = NewMap();
  for (int k = 0; k < kMapCells; ++k) {
    map->Planes[kPlaneSolid][static_cast<size_t>(k)] = static_cast<uint16_t>(rng() % 2 ? rng() % 1024 : 0);
    map->Planes[kPlaneMasked][static_cast<size_t>(k)] = static_cast<uint16_t>(rng() % 2 ? 1000 + rng() % 128 : 0);
  }
  const std::vector<uint8_t> saved = Save(*map);
  const size_t tiles = 47 + 2;  // no actors, then the width
  std::vector<uint8_t> extra(kExtraDataBytes, 0);
  for (int k = 0; k < kMapCells; ++k) {
    const TTileWord w = EncodeTileWord(map->Planes[kPlaneSolid][static_cast<size_t>(k)],
                                       map->Planes[kPlaneMasked][static_cast<size_t>(k)]);
    const size_t at = tiles + 2 * static_cast<size_t>(k);
    ASSERT_EQ(saved[at] | (saved[at + 1] << 8), w.word) << k;
    extra[static_cast<size_t>(k / 4)] =
        static_cast<uint8_t>(extra[static_cast<size_t>(k / 4)] | w.extra << (2 * (k % 4)));
  }
  const std::vector<uint8_t> packed = CompressExtraData(extra);
  const size_t packedAt = tiles + 2 * kMapCells;
  ASSERT_EQ(saved[packedAt] | (saved[packedAt + 1] << 8), packed.size());
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), saved.begin() + static_cast<long>(packedAt + 2)));
  EXPECT_EQ(saved.size(), packedAt + 2 + packed.size() + 39);
}

TEST_F(LevelFileTest, ActorsAreListedInRowOrderWhereverTheyLie) {
  auto map = NewMap();
  map->Width = 100;
  // Both ends, either side of groups of eight, and the six cells after the last whole group.
  const size_t cells[] = {0, 1, 7, 8, 15, 16, 4095, 32743, 32744, 32748, 32749};
  for (size_t cell : cells) map->Planes[kPlaneActors][cell] = static_cast<uint16_t>(cell % 300);
  map->Planes[kPlaneActors][9] = 0;  // actor type 0 is an actor
  std::vector<TDuke2Actor> expected;
  for (size_t cell = 0; cell < static_cast<size_t>(kMapCells); ++cell)
    if (map->Planes[kPlaneActors][cell] != kNoActor)
      expected.push_back(
          {map->Planes[kPlaneActors][cell], static_cast<uint16_t>(cell % 100), static_cast<uint16_t>(cell / 100)});
  const std::vector<TDuke2Actor> listed = map->Actors();
  ASSERT_EQ(listed.size(), std::size(cells) + 1);
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].ActorType, expected[i].ActorType) << i;
    EXPECT_EQ(listed[i].PosX, expected[i].PosX) << i;
    EXPECT_EQ(listed[i].PosY, expected[i].PosY) << i;
  }
}

TEST_F(LevelFileTest, BadActorRecordsLoadAlikeWithTheLogOff) {
  TRawLevel raw;
  raw.actors = {{{31, 5, 2}}, {{32, 5, 2}}, {{7, 64, 600}}, {{6, 0, 0}}};
  const std::vector<uint8_t> bytes = raw.Bytes();
  auto logged = Load(bytes);
  EXPECT_TRUE(Logged("  WARNING: ActorType 7 at X=64, Y=600 lies outside the level and is dropped"));
  SetLogCapture(false);
  SetLogPath("");
  ResetLog();
  auto quiet = Load(bytes);
  ASSERT_TRUE(logged && quiet);
  EXPECT_EQ(quiet->Planes[kPlaneActors], logged->Planes[kPlaneActors]);
  EXPECT_EQ(quiet->ActorCount(), 2);
  SetLogPath("/dev/null");
  SetLogCapture(true);
}

TEST_F(LevelFileTest, LaterActorInOneCellWins) {
  TRawLevel raw;
  raw.actors = {{{31, 5, 2}}, {{32, 5, 2}}, {{6, 0, 0}}};
  auto map = Load(raw.Bytes());
  ASSERT_TRUE(map);
  // The index is Y * width + X, here 2 * 64 + 5 = 133. The plane holds one actor per cell, so the
  // earlier type 31 is lost and the count is 2, not 3.
  EXPECT_EQ(map->Planes[kPlaneActors][2 * 64 + 5], 32);
  EXPECT_EQ(map->ActorCount(), 2);
  EXPECT_TRUE(Logged("  WARNING: ActorType 31 at X=5, Y=2 is overwritten by ActorType 32"));
  // Saving writes one actor per cell, in row-major order.
  std::vector<uint8_t> saved = Save(*map);
  // T shrinks along with the actors: two remain, so it is 47 + 12, and the word count at offset 45
  // is 2 * 3.
  EXPECT_EQ(saved[0] | (saved[1] << 8), 47 + 12);
  EXPECT_EQ(saved[45] | (saved[46] << 8), 6);
  const uint16_t expected[] = {6, 0, 0, 32, 5, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(saved[47 + 2 * i] | (saved[48 + 2 * i] << 8), expected[i]) << i;
}

TEST_F(LevelFileTest, OddCasesAreLoggedAndLoadingGoesOn) {
  TRawLevel raw;
  raw.actors = {{{7, 1, 1}}, {{9, 64, 600}}, {{10, 2, 1}}};
  // Eight words hold two whole actors, so reading stops at 47 + 12 = 59. The width is still found
  // because T is 47 + 18 + 5 = 70; the gap of 11 is the unread actor plus the 5 padding bytes.
  raw.actorWords = 8;  // not a multiple of 3: the third actor is not read
  raw.padding = 5;
  auto map = Load(raw.Bytes(), "ODD.MNI");
  ASSERT_TRUE(map);
  // Of the two actors read, the second lies outside the level and is dropped.
  EXPECT_EQ(map->ActorCount(), 1);
  EXPECT_EQ(map->Planes[kPlaneActors][65], 7);
  EXPECT_TRUE(Logged("  Improper ActorSize in " + dir + "ODD.MNI"));
  EXPECT_TRUE(Logged("  WARNING: ActorType 9 at X=64, Y=600 lies outside the level and is dropped"));
  EXPECT_TRUE(Logged("  stream position after reading actors is: 59"));
  EXPECT_TRUE(Logged("  tile data starts at 70, giving a padding of 11 bytes."));

  ResetLog();
  TRawLevel stray;
  stray.packed = CompressExtraData(std::vector<uint8_t>(kExtraDataBytes, 0));
  stray.packed.back() = 42;  // terminator replaced by a stray byte
  map = Load(stray.Bytes());
  ASSERT_TRUE(map);
  EXPECT_TRUE(Logged("  unprocessed value in compressed extra data: 42"));
  // The stated size was used up exactly, so a wrong closing value alone does not count as a bad
  // position.
  EXPECT_FALSE(Logged("  warning: bad file position after reading extra data"));

  ResetLog();
  TRawLevel shortExtra;
  shortExtra.packedSize = 20;  // the stated size ends in the middle of the records
  map = Load(shortExtra.Bytes());
  ASSERT_TRUE(map);
  // Ten repeat records; the last one's value byte is the last byte, so it is not unpacked.
  EXPECT_TRUE(Logged("  found extra data for 4572 tiles"));
  EXPECT_TRUE(Logged("  packed size: 20 (consists of 10 count bytes and 10 data bytes)"));
  // 1270 is 10 * 127 because the last record is still counted, while only nine were unpacked: 9 *
  // 127 * 4 = 4572 entries.
  EXPECT_TRUE(Logged("  unpacked size: 1270"));
  // The names are read from inside the records, made of (127, 0) pairs.
  EXPECT_EQ(map->AttrName, "\x7f");
  // A name field is 13 bytes, an odd number, so this one starts on the 0 of a pair where the field
  // before it started on a 127.
  EXPECT_EQ(map->TileName, "");

  ResetLog();
  TRawLevel longExtra;
  longExtra.packedSize = 1000;  // runs past the end of the file
  map = Load(longExtra.Bytes());
  ASSERT_TRUE(map);
  const int64_t size = static_cast<int64_t>(longExtra.Bytes().size());
  EXPECT_TRUE(Logged("  warning: bad file position after reading extra data"));
  EXPECT_TRUE(Logged("    file position is: " + std::to_string(size)));
  // 47 for the header and 65504 for the width word, the tile words and the size word give the
  // start of the block; the stated 1000 is added to that.
  EXPECT_TRUE(Logged("    file position should be: " + std::to_string(47 + 65504 + 1000)));
  EXPECT_EQ(map->AttrName, "");
}

// Two kinds of refusal: a file that fails the validity check gives one notification, while a zero
// width, a missing file or a directory gives none. Zero width passes the check and is caught
// later, since no height can be derived from it.
TEST_F(LevelFileTest, RefusedFiles) {
  TRawLevel zeroWidth;
  zeroWidth.width = 0;
  EXPECT_FALSE(Load(zeroWidth.Bytes()));
  EXPECT_TRUE(Logged("  ERROR: level width is 0, the file cannot be loaded"));
  EXPECT_TRUE(RecordedNotifications().empty());

  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = TRawLevel().Bytes();
  // At 65520 bytes the file is long enough to pass the size limit, so only T, one past the end,
  // can cause the refusal.
  std::vector<uint8_t> tBeyond(good.begin(), good.begin() + 65520);
  tBeyond[0] = 0xF1, tBeyond[1] = 0xFF;  // T = 65521
  std::vector<uint8_t> actorsBeyond = good;
  actorsBeyond[45] = 2;  // 2 words + 45 = 49 > T = 47
  const TCase cases[] = {
      {"empty", {}},
      {"65499 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 65499)},
      {"width word beyond the file", tBeyond},
      {"actor words beyond the width word", actorsBeyond},
  };
  for (const auto& c : cases) {
    ClearRecordedNotifications();
    EXPECT_FALSE(Load(c.bytes)) << c.what;
    ASSERT_EQ(RecordedNotifications().size(), 1u) << c.what;
    EXPECT_EQ(RecordedNotifications()[0].text, "The file you opened is not a valid Duke Nukem II level file!");
    EXPECT_FALSE(RecordedNotifications()[0].serious);
  }
  ClearRecordedNotifications();
  EXPECT_FALSE(LoadMap(dir + "missing.mni"));
  EXPECT_FALSE(LoadMap(dir));
  EXPECT_TRUE(RecordedNotifications().empty());
  EXPECT_FALSE(IsValidMapFile(dir + "missing.mni"));
}

TEST(ParseLevelHeader, ReadsTheHeaderOrSaysWhyTheFileIsNoLevel) {
  TRawLevel raw;
  raw.actors = {{5, 1, 2}};
  raw.padding = 4;
  std::vector<uint8_t> good = raw.Bytes();
  TBytesStream stream(good);
  stream.Seek(100);
  const TLevelHeaderParse parsed = ParseLevelHeader(stream);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(stream.Pos(), 100);  // the caller's position is kept
  const TLevelHeader& h = parsed.header;
  EXPECT_EQ(h.CZoneName, "CZONE1.MNI");
  EXPECT_EQ(h.BackdropName, "DROP1.MNI");
  EXPECT_EQ(h.MusicName, "NKSONG1.IMF");
  EXPECT_EQ(h.Flags, 0x61);
  EXPECT_EQ(h.AltBackdrop, 2);
  EXPECT_EQ(h.unknown2, 0x1234);
  EXPECT_EQ(h.Width, 64);
  EXPECT_EQ(h.Height, kMapCells / 64);
  EXPECT_EQ(parsed.tileOffset, 47 + 6 + 4);
  EXPECT_EQ(parsed.actorWords, 3);

  std::vector<uint8_t> tBeyond(good.begin(), good.begin() + 65520);
  tBeyond[0] = 0xF1, tBeyond[1] = 0xFF;  // T = 65521
  std::vector<uint8_t> actorsBeyond = good;
  actorsBeyond[45] = 7;  // 7 words + 45 = 59 > T = 57
  TRawLevel zeroWidth;
  zeroWidth.width = 0;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"65499 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 65499), "the file is shorter than 65500 bytes"},
      {"width word beyond the file", tBeyond, "the tiles would start beyond the end of the file"},
      {"actor words beyond the width word", actorsBeyond, "the actor list runs into the tiles"},
      {"width 0: a header, which the reader refuses", zeroWidth.Bytes(), ""},
  };
  for (const auto& c : cases) {
    TBytesStream in(c.bytes);
    EXPECT_EQ(ParseLevelHeader(in).error, c.error) << c.what;
  }
}

// The cut points fall inside the tile words, right after them (47 + 2 + 65500 = 65549), right
// before the last three names, and one byte short of the end. In the last case all four letters of
// "MASK" are present, but the 13-byte field is not complete and so the name reads as empty.
TEST_F(LevelFileTest, TruncatedFilesLoadWithWhatIsThere) {
  std::vector<uint8_t> good = TRawLevel().Bytes();
  // 65500 bytes pass the quick check although the tile words run past the end.
  for (size_t size : {size_t{65500}, size_t{65549}, good.size() - 39, good.size() - 1}) {
    auto map = Load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)));
    ASSERT_TRUE(map) << size;
    EXPECT_EQ(map->CZoneName, "CZONE1.MNI");
    EXPECT_EQ(map->MaskName, "") << size;  // not held in full
  }
  // A 13-character name has no terminator and stops the name after it from leaking in.
  TRawLevel raw;
  raw.czone = "ABCDEFGHIJKLM";
  raw.backdrop = "NOPQRSTUVWXYZ";
  raw.mask = "0123456789ABC";
  auto map = Load(raw.Bytes());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->CZoneName, "ABCDEFGHIJKLM");
  EXPECT_EQ(map->BackdropName, "NOPQRSTUVWXYZ");
  EXPECT_EQ(map->MaskName, "0123456789ABC");
  EXPECT_TRUE(Logged("  czone: ABCDEFGHIJKLM (length=13)"));
}

// Compares first by field and then by byte. The field check shows that the loader undoes the
// writer; the byte check shows that saving a loaded map gives the same file, and that saving to a
// stream and to a path agree.
TEST_F(LevelFileTest, SaveLoadReproducesEverything) {
  auto map = SampleMap(1);
  ASSERT_EQ(map->SaveMap(dir + "A.MNI", 0), kSaveOk);
  auto back = LoadMap(dir + "A.MNI");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CZoneName, map->CZoneName);
  EXPECT_EQ(back->BackdropName, map->BackdropName);
  EXPECT_EQ(back->MusicName, map->MusicName);
  EXPECT_EQ(back->AttrName, map->AttrName);
  EXPECT_EQ(back->TileName, map->TileName);
  EXPECT_EQ(back->MaskName, map->MaskName);
  EXPECT_EQ(back->Flags, map->Flags);
  EXPECT_EQ(back->AltBackdrop, map->AltBackdrop);
  EXPECT_EQ(back->unknown2, map->unknown2);
  EXPECT_EQ(back->Width, map->Width);
  EXPECT_EQ(back->Height, map->Height);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(back->Planes[p], map->Planes[p]) << p;
  EXPECT_FALSE(Logged("  warning: bad file position after reading extra data"));

  // Byte for byte after another load and save.
  std::vector<uint8_t> first = ReadFile(dir + "A.MNI");
  ASSERT_EQ(back->SaveMap(dir + "B.MNI", 0), kSaveOk);
  EXPECT_EQ(ReadFile(dir + "B.MNI"), first);
  EXPECT_EQ(Save(*back), first);
}

TEST_F(LevelFileTest, SaveLogsEveryStep) {
  auto map = NewMap();
  // Drops whatever NewMap may have logged, because the complete text is compared below.
  ResetLog();
  std::vector<uint8_t> bytes = Save(*map);
  // The terms follow the layout: header, width word, tile words, size word, the packed all-zero
  // block and three names. There are no actors and no padding.
  EXPECT_EQ(bytes.size(), 47u + 2 + 65500 + 2 + 131 + 39);
  EXPECT_EQ(LoggedText(),
            "saving Duke Nukem II level file...\r\n"
            "  converting actor plane to array of actors... done\r\n"
            "  writing header... done\r\n"
            "  writing actors... done\r\n"
            "  writing tiles and collecting extra data... done\r\n"
            "  joining four entries in extra data into one byte... done\r\n"
            "  writing RLE-compressed extra data... done\r\n"
            "    size of compressed extra data: 131 bytes (1.59% of uncompressed data size)\r\n"
            "  writing useless file names... done\r\n"
            "map is saved.\r\n"
            "\r\n");
}

// Clone must share no planes with its source. The copy is changed, the source is checked, and then
// the changes are undone so that equal saved bytes prove every other field was copied too.
TEST_F(LevelFileTest, NewMapAndClone) {
  auto map = NewMap();
  EXPECT_EQ(map->Width, 256);
  EXPECT_EQ(map->Height, 127);
  for (int p = 0; p < 3; ++p) ASSERT_EQ(map->Planes[p].size(), static_cast<size_t>(kMapCells));
  // The actor plane is filled with kNoActor and not with 0, since 0 would put an actor in every
  // cell.
  EXPECT_EQ(std::count(map->Planes[kPlaneActors].begin(), map->Planes[kPlaneActors].end(), kNoActor), kMapCells);
  EXPECT_EQ(std::count(map->Planes[kPlaneSolid].begin(), map->Planes[kPlaneSolid].end(), 0), kMapCells);
  EXPECT_EQ(map->CZoneName, "");

  auto source = SampleMap(3);
  auto copy = source->Clone();
  copy->Planes[kPlaneSolid][10] = 777;
  copy->Planes[kPlaneActors][11] = 5;
  copy->CZoneName = "OTHER";
  EXPECT_NE(source->Planes[kPlaneSolid][10], 777);
  EXPECT_NE(source->CZoneName, "OTHER");
  copy->Planes[kPlaneSolid][10] = source->Planes[kPlaneSolid][10];
  copy->Planes[kPlaneActors][11] = source->Planes[kPlaneActors][11];
  copy->CZoneName = source->CZoneName;
  EXPECT_EQ(Save(*copy), Save(*source));

  TDuke2Map empty;  // no planes: nothing can be written
  TBytesStream out;
  EXPECT_EQ(empty.SaveMap(out, 0), kSaveNotWritable);
  EXPECT_TRUE(out.Bytes().empty());
}

// The limit comes from T being a 16-bit word: 47 + 6 * 10914 = 65531 still fits, while one more
// actor would need 65537.
TEST_F(LevelFileTest, TooManyActorsAreRefusedAndNothingIsWritten) {
  auto map = NewMap();
  // Using every third cell spreads the actors up to cell 32739, inside the plane, and leaves cell
  // 1 free for the one that is too many.
  for (int i = 0; i < kMaxMapActors; ++i) map->Planes[kPlaneActors][static_cast<size_t>(i * 3)] = 1;
  ASSERT_EQ(map->SaveMap(dir + "FULL.MNI", 0), kSaveOk);
  std::vector<uint8_t> full = ReadFile(dir + "FULL.MNI");
  EXPECT_EQ(full[0] | (full[1] << 8), 47 + 6 * kMaxMapActors);  // 65531
  auto back = LoadMap(dir + "FULL.MNI");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ActorCount(), kMaxMapActors);

  map->Planes[kPlaneActors][1] = 2;
  ResetLog();
  EXPECT_EQ(map->SaveMap(dir + "FULL.MNI", 0), kSaveNotWritable);
  EXPECT_EQ(ReadFile(dir + "FULL.MNI"), full);  // the previous file is untouched
  EXPECT_TRUE(Logged("ERROR: the level has 10915 actors; a level file holds at most 10914, nothing was saved"));
  TBytesStream out;
  EXPECT_EQ(map->SaveMap(out, 0), kSaveNotWritable);
  EXPECT_TRUE(out.Bytes().empty());
  // Only FULL.MNI may be in the directory. The refused save has to leave the folder as it was, not
  // just the old file.
  EXPECT_EQ(ListFolder(dir).size(), 1u);  // no temporary file left behind
}

// The folders do not exist, and saving is expected to report that and not to create them.
TEST_F(LevelFileTest, UnwritableTargetGivesOne) {
  auto map = NewMap();
  EXPECT_EQ(map->SaveMap(dir + "no/such/folder/X.MNI", 0), kSaveCannotOpen);
}

}  // namespace
