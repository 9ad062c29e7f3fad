/*
 * Checks the byte layouts of AdLib instruments and of the four kinds of audio chunk, and that
 * damaged input is refused. Entries are filled by hand, written to a memory stream and compared
 * with literal bytes, then in part read back. The Write helper serves the chunk tests, where its
 * bare flag leaves out what follows the data in PC speaker and AdLib chunks. Instruments are also
 * tested alone, as a 16-byte record and as an SBI file.
 */
#include "sound/audio_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

TInstrument SampleInstrument() {
  TInstrument ins;
  uint8_t v = 1;
  // The fields get 1 to 16 in this order, all different, so a field written to the wrong place
  // changes the expected bytes.
  for (uint8_t* f :
       {&ins.mChar, &ins.mScale, &ins.mAttack, &ins.mSus, &ins.mWave, &ins.cChar, &ins.cScale, &ins.cAttack, &ins.cSus,
        &ins.cWave, &ins.nConn, &ins.voice, &ins.mode, &ins.unused0, &ins.unused1, &ins.unused2})
    *f = v++;
  ins.Name = "Piano";
  return ins;
}

TEST(Instrument, RecordInterleavesModulatorAndCarrier) {
  TBytesStream out;
  SampleInstrument().WriteToStream(out);
  // mChar=1 cChar=6 mScale=2 cScale=7 mAttack=3 cAttack=8 mSus=4 cSus=9 mWave=5 cWave=10 nConn voice mode unused
  const std::vector<uint8_t> expected = {1, 6, 2, 7, 3, 8, 4, 9, 5, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(out.Bytes(), expected);
  out.Seek(0);
  auto back = TInstrument::ReadFromStream(out);
  ASSERT_TRUE(back);
  // The 16-byte record holds no name, so it is put back by hand before the comparison.
  back->Name = "Piano";
  EXPECT_TRUE(*back == SampleInstrument());
  TBytesStream shortRecord(std::vector<uint8_t>(15, 0));
  EXPECT_FALSE(TInstrument::ReadFromStream(shortRecord));
}

TEST(Instrument, SbiFileRoundTripAndSizeCheck) {
  TBytesStream out;
  SampleInstrument().WriteSBI(out);
  // 4 bytes of signature, 32 of name and 16 of record.
  ASSERT_EQ(out.Bytes().size(), 52u);
  EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().begin() + 4), std::string("SBI\x1A"));
  EXPECT_EQ(out.Bytes()[4], 'P');
  // "Piano" fills bytes 4 to 8, and the rest of the name field is zero.
  EXPECT_EQ(out.Bytes()[9], 0);
  EXPECT_EQ(out.Bytes()[36], 1);  // record after the 32-byte name
  EXPECT_EQ(out.Bytes()[37], 6);

  struct TCase {
    size_t size;
    bool accepted;
  };
  // The size must match exactly: one byte too many is refused just like one too few.
  for (TCase c : {TCase{51, false}, TCase{52, true}, TCase{53, false}}) {
    std::vector<uint8_t> bytes = out.Bytes();
    bytes.resize(c.size, 0);
    TBytesStream in(bytes);
    auto ins = TInstrument::ReadSBI(in);
    EXPECT_EQ(static_cast<bool>(ins), c.accepted) << c.size;
    if (ins) {
      EXPECT_TRUE(*ins == SampleInstrument());
    }
  }
  std::vector<uint8_t> badSignature = out.Bytes();
  badSignature[3] = 0x1B;
  TBytesStream bad(badSignature);
  EXPECT_FALSE(TInstrument::ReadSBI(bad));
}

TEST(Instrument, SbiNameOf32CharactersFillsTheField) {
  TInstrument ins = SampleInstrument();
  // 40 characters are cut to 32, which leaves no room for a zero byte. Byte 35 is the last of the
  // name, and reading must stop there instead of running on into the record.
  ins.Name = std::string(40, 'x');
  std::string dir = MakeTempDir();
  ASSERT_TRUE(ins.WriteSBI(dir + "long.sbi"));
  std::vector<uint8_t> bytes = ReadFile(dir + "long.sbi");
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(bytes[35], 'x');
  auto back = TInstrument::ReadSBI(dir + "long.sbi");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name, std::string(32, 'x'));
  EXPECT_FALSE(TInstrument::ReadSBI(dir + "missing.sbi"));
  EXPECT_FALSE(ins.WriteSBI(dir + "no/such/dir.sbi"));
}

std::vector<uint8_t> Write(const TAudioEntry& e, bool bare = false) {
  TBytesStream out;
  EXPECT_TRUE(e.WriteToStream(out, bare));
  return out.Bytes();
}

TEST(AudioEntries, ChunkLayouts) {
  TAudioPCSpeaker pc;
  pc.length = 2;
  pc.priority = 0x1234;
  pc.data = {7, 8};
  // Length in 4 bytes and priority in 2, low byte first, then the data and a zero terminator,
  // which the bare form omits.
  EXPECT_EQ(Write(pc), (std::vector<uint8_t>{2, 0, 0, 0, 0x34, 0x12, 7, 8, 0}));
  EXPECT_EQ(Write(pc, true), (std::vector<uint8_t>{2, 0, 0, 0, 0x34, 0x12, 7, 8}));

  TAudioAdlib ad;
  ad.length = 1;
  ad.priority = 5;
  ad.Instrument = SampleInstrument();
  ad.Instrument.Name = "ABCDEFGHIJ";  // cut to eight
  ad.block = 3;
  ad.data = {0x55};
  std::vector<uint8_t> bytes = Write(ad);
  // The 24 are 23 bytes of header (length 4, priority 2, instrument 16, block 1) and one of data.
  // A terminator and a 9-byte name field follow, and the bare form drops both.
  ASSERT_EQ(bytes.size(), 24u + 1 + 9);
  EXPECT_EQ(bytes[6], 1);
  EXPECT_EQ(bytes[7], 6);
  EXPECT_EQ(bytes[22], 3);
  EXPECT_EQ(bytes[23], 0x55);
  EXPECT_EQ(bytes[24], 0);
  EXPECT_EQ(std::string(bytes.begin() + 25, bytes.begin() + 33), "ABCDEFGH");
  EXPECT_EQ(bytes[33], 0);
  EXPECT_EQ(Write(ad, true).size(), 24u);

  TAudioSampled dg;
  dg.length = 3;
  dg.priority = 1;
  dg.hertz = 11025;
  dg.bits = 8;
  dg.reference = 9;
  dg.data = {1, 2, 3};
  // 11025 is 0x2B11, stored as 0x11, 0x2B. The bare form is the same here, terminator included.
  const std::vector<uint8_t> digi = {3, 0, 0, 0, 1, 0, 0x11, 0x2B, 8, 9, 1, 2, 3, 0};
  EXPECT_EQ(Write(dg), digi);
  EXPECT_EQ(Write(dg, true), digi);

  TAudioMusic mu;
  mu.length = 4;
  mu.data = {0x20, 1, 2, 0};
  // A song has a length of only 2 bytes and no priority, so 70000 exceeds the limit of 65535 and
  // the write must fail.
  EXPECT_EQ(Write(mu), (std::vector<uint8_t>{4, 0, 0x20, 1, 2, 0, 0}));
  mu.length = 70000;
  mu.data.resize(70000);
  TBytesStream out;
  EXPECT_FALSE(mu.WriteToStream(out, false));  // a chunk length is 16 bits
}

TEST(AudioEntries, ReadBackAndRefuseShortData) {
  TAudioPCSpeaker pc;
  pc.length = 3;
  pc.priority = 9;
  pc.data = {1, 2, 3};
  std::vector<uint8_t> bytes = Write(pc);
  TBytesStream in(bytes);
  auto back = TAudioPCSpeaker::ReadFromStream(in, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, pc.data);
  EXPECT_EQ(back->priority, 9);
  // 4 + 2 + 3 bytes are consumed; the terminator is left unread.
  EXPECT_EQ(in.Pos(), 9);  // before the terminator

  bytes[0] = 200;  // length beyond the stream
  TBytesStream tooLong(bytes);
  EXPECT_FALSE(TAudioPCSpeaker::ReadFromStream(tooLong, false));
  // The top bit of the 4-byte length makes it negative as a signed number, and that must be
  // refused as well as a length that is too large.
  bytes[3] = 0x80;  // negative
  TBytesStream negative(bytes);
  EXPECT_FALSE(TAudioPCSpeaker::ReadFromStream(negative, false));

  // The clone owns its data, so changing it must not reach the source.
  auto clone = pc.Clone();
  clone->data[0] = 99;
  EXPECT_EQ(pc.data[0], 1);
}

TEST(AudioEntries, AdlibNames) {
  TAudioAdlib ad;
  ad.length = 2;
  ad.data = {1, 2};
  struct TCase {
    const char* name;
    size_t keepBytes;  // of the written chunk
    const char* expected;
  };
  // With two data bytes the data ends at 25, the terminator is byte 25 and the name field takes 26
  // to 34. Cutting at 30 keeps all of "CUT" and its zero, yet the incomplete field counts as no
  // name. A name of blanks alone is also replaced.
  const TCase cases[] = {
      {"SHORT", 0, "SHORT"},  {"EIGHTCHR", 0, "EIGHTCHR"}, {"NINECHARS", 0, "NINECHAR"}, {"   ", 0, "NO-NAME"},
      {"", 0, "NO-NAME"},     {"LOST", 25, "NO-NAME"},  // chunk ends after the data: no terminator, no name
      {"CUT", 30, "NO-NAME"},                           // name field shorter than 9 bytes
      {" PAD ", 0, " PAD "},                            // kept untrimmed
  };
  for (const auto& c : cases) {
    ad.Instrument.Name = c.name;
    std::vector<uint8_t> bytes = Write(ad);
    // 0 stands for the whole chunk.
    if (c.keepBytes) bytes.resize(c.keepBytes);
    TBytesStream in(bytes);
    auto back = TAudioAdlib::ReadFromStream(in, false);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->Instrument.Name, c.expected) << c.name;
    // A lost or cut name costs only the name; the notes must still be read in full.
    EXPECT_EQ(back->data, ad.data);
  }
  auto clone = ad.Clone();
  clone->Instrument.mChar = 77;
  EXPECT_EQ(ad.Instrument.mChar, 0);
}

}  // namespace
