/*
 * Checks how sound chunks are imported from and exported to files, and what is logged or shown to
 * the user on the way. The fixture gives each test its own folder, a captured log and a reporter
 * that collects messages, so a test can tell a logged warning from a reported failure. Expected
 * file bytes come from serializing an entry directly, which ties the file format to WriteToStream.
 */
#include "sound/sound_chunk.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/report.h"
#include "support/test_support.h"

namespace {

class SoundChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    ResetLog();
    SetLogPath(dir + "log.txt");
    SetLogCapture(true);
    TReporter reporter;
    reporter.message = [this](const std::string& text, bool) { messages.push_back(text); };
    SetReporter(reporter);
  }
  // The reporter's callback captures this fixture, so it has to go before the fixture is
  // destroyed.
  void TearDown() override {
    ResetReporter();
    ResetLog();
  }
  std::string dir;
  std::vector<std::string> messages;
};

std::vector<uint8_t> Chunk(const TAudioEntry& entry) {
  TBytesStream s;
  entry.WriteToStream(s, false);
  return s.Bytes();
}

TEST_F(SoundChunkTest, KindByExtensionOrByLength) {
  TAudioAdlib adlib;
  adlib.length = 2;
  adlib.data = {0x80, 0x90};
  adlib.Instrument.Name = "ZAP";
  TAudioPCSpeaker pc;
  pc.length = 3;
  pc.data = {40, 0, 41};
  // A 16-byte file whose length field says 10: room for the PC header only.
  std::vector<uint8_t> pcByLength = {10, 0, 0, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* kind;  // "pc", "adlib" or "" (nothing)
    const char* logged;
  };
  // The extension decides, whatever its case. Failing that, the length field is weighed against
  // the file size: b.DAT has 16 - 10 = 6 bytes to spare and is taken for PC, c.dat has more and is
  // taken for AdLib. In e the bytes 1, 2, 0, 0 read as 1 + 2 x 256 = 513.
  const TCase cases[] = {
      {"a.PC", Chunk(pc), "pc", ""},
      {"a.adl", Chunk(adlib), "adlib", ""},
      {"b.DAT", pcByLength, "pc", "assuming %s is a PC Speaker Sound"},
      {"c.dat", Chunk(adlib), "adlib", "assuming %s is an AdLib Sound"},
      {"d.raw", {50, 0, 0, 0, 1, 2}, "", "ERROR: sound length is 50, but stream size is only 6"},
      // The field runs short: what there is of it, the rest zeros.
      {"e", {1, 2}, "", "ERROR: sound length is 513, but stream size is only 2"},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty log, so a line from an earlier case cannot satisfy this one's
    // checks.
    ResetLog();
    SetLogCapture(true);
    const std::string path = dir + c.name;
    WriteFile(path, c.bytes);
    TAudioEntryPtr entry = AU_ImportSoundChunk(path);
    // A null entry fails both casts, so a refused import gives "".
    const std::string kind = std::dynamic_pointer_cast<TAudioPCSpeaker>(entry) ? "pc"
                             : std::dynamic_pointer_cast<TAudioAdlib>(entry)   ? "adlib"
                                                                               : "";
    EXPECT_EQ(kind, c.kind) << c.name;
    std::string expected = c.logged;
    if (auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    const std::string& log = LoggedText();
    if (!expected.empty()) {
      EXPECT_NE(log.find("AU_ImportSoundChunk :: Warning: " + path + " has an unhandled extension!"), std::string::npos)
          << log;
      EXPECT_NE(log.find("AU_ImportSoundChunk :: " + expected), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("AU_ImportSoundChunk"), std::string::npos) << log;
    }
  }
  auto read = std::dynamic_pointer_cast<TAudioPCSpeaker>(AU_ImportSoundChunk(dir + "b.DAT"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->length, 10);
  EXPECT_EQ(read->priority, 2);
  EXPECT_EQ(read->data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Guesses and length errors stay in the log; the user is shown no message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(SoundChunkTest, ExportAndImportAgain) {
  auto adlib = std::make_shared<TAudioAdlib>();
  adlib->length = 3;
  adlib->priority = 9;
  adlib->block = 4;
  adlib->data = {0x80, 0, 0x81};
  adlib->Instrument.mChar = 0x31;
  adlib->Instrument.nConn = 0x0E;
  adlib->Instrument.Name = "SHOT";
  ASSERT_TRUE(ExportSoundChunk(adlib.get(), dir + "shot.adl"));
  EXPECT_EQ(ReadFile(dir + "shot.adl"), Chunk(*adlib));
  auto back = std::dynamic_pointer_cast<TAudioAdlib>(AU_ImportSoundChunk(dir + "shot.adl"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, adlib->data);
  EXPECT_EQ(back->block, 4);
  EXPECT_EQ(back->Instrument, adlib->Instrument);

  EXPECT_FALSE(ExportSoundChunk(nullptr, dir + "none.pc"));
  EXPECT_FALSE(ExportSoundChunk(adlib.get(), dir + "missing/shot.adl"));
  // A plain file used as a folder makes the export fail; the file itself must keep its bytes.
  WriteFile(dir + "kept.adl", {1, 2, 3});
  EXPECT_FALSE(ExportSoundChunk(adlib.get(), dir + "kept.adl/x"));
  EXPECT_EQ(ReadFile(dir + "kept.adl"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SoundChunkTest, AChunkCutShortIsReported) {
  TAudioPCSpeaker pc;
  pc.length = 20;
  pc.data.assign(20, 30);
  std::vector<uint8_t> bytes = Chunk(pc);
  // The length field still says 20, but fewer tones follow it now.
  bytes.resize(12);
  WriteFile(dir + "short.pc", bytes);
  EXPECT_FALSE(AU_ImportSoundChunk(dir + "short.pc"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("An Exception occured while trying to import the sound chunk:\n\n", 0), 0u)
      << messages[0];
  // A file that is not there gives null without a further message.
  EXPECT_FALSE(AU_ImportSoundChunk(dir + "no such file.pc"));
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
