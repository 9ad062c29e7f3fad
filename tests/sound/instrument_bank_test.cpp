/*
 * Builds a complete instrument bank in memory and checks what TInstrumentBank::Read makes of it,
 * from a stream and from a file path. The builder's output is the accepted input. Three of the
 * refused inputs are that same bank with one thing changed, so each refusal has a single cause;
 * the fourth is empty.
 */
#include "sound/instrument_bank.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// A bank whose instrument i has mChar = i and cWave = i & 3, named "INS" + i.
std::vector<uint8_t> Bank() {
  std::vector<uint8_t> bytes = {'I', 'B', 'K', 0x1A};
  for (int i = 0; i < 128; ++i) {
    std::vector<uint8_t> record(16, 0);
    record[0] = static_cast<uint8_t>(i);      // mChar
    record[9] = static_cast<uint8_t>(i & 3);  // cWave
    record[10] = 0x0E;                        // nConn
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  for (int i = 0; i < 128; ++i) {
    std::string name = "INS" + std::to_string(i);
    if (i == 5) name = "NINECHARS";  // fills the field without a terminator
    // Pads with zeros to the fixed 9 bytes, so "INS7" gains five; the name table is then 128 x 9 =
    // 1152 bytes.
    name.resize(9, '\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  return bytes;
}

TEST(InstrumentBank, ReadsEveryInstrumentWithItsName) {
  std::vector<uint8_t> bytes = Bank();
  // 4 signature bytes + 128 x 16 record bytes + 128 x 9 name bytes = 3204.
  ASSERT_EQ(bytes.size(), 3204u);
  TBytesStream in(bytes);
  auto bank = TInstrumentBank::Read(in);
  ASSERT_TRUE(bank);
  ASSERT_EQ(bank->Instruments.size(), 128u);
  EXPECT_EQ(bank->Instruments[7].mChar, 7);
  EXPECT_EQ(bank->Instruments[7].cWave, 3);
  EXPECT_EQ(bank->Instruments[7].nConn, 0x0E);
  EXPECT_EQ(bank->Instruments[7].Name, "INS7");
  EXPECT_EQ(bank->Instruments[5].Name, "NINECHARS");
  EXPECT_EQ(bank->Instruments[127].Name, "INS127");
}

TEST(InstrumentBank, RefusesOtherSizesAndSignatures) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> longer = Bank(), shorter = Bank(), unsigned_ = Bank();
  longer.push_back(0);
  shorter.pop_back();
  // Keeps the size at 3204, so the refusal can come from the signature alone.
  unsigned_[3] = 0;
  const TCase cases[] = {{"3205 bytes", longer}, {"3203 bytes", shorter}, {"no signature", unsigned_}, {"empty", {}}};
  for (const auto& c : cases) {
    TBytesStream in(c.bytes);
    EXPECT_FALSE(TInstrumentBank::Read(in)) << c.what;
  }
  std::string dir = MakeTempDir();
  WriteFile(dir + "big.ibk", longer);
  EXPECT_FALSE(TInstrumentBank::Read(dir + "big.ibk"));
  WriteFile(dir + "good.ibk", Bank());
  EXPECT_TRUE(TInstrumentBank::Read(dir + "good.ibk"));
}

}  // namespace
