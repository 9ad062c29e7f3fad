/*
 * Runs the command-line program on archives and level files made in a temporary folder, then
 * compares exit status, printed text and resulting files. The archives are put together byte by
 * byte here instead of by the encoder, so the reader is held to a layout stated on its own. The
 * level files come from SaveMap in this process. The expected status is 0 for success, 1 for a
 * file or folder that cannot be used and 2 for missing arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/log.h"
#include "gamedata/level_file.h"
#include "platform/files.h"
#include "support/child_run.h"
#include "support/test_support.h"

namespace {

class GameDataCli : public ::testing::Test {
 protected:
  // The log path set here concerns the test process; the program runs as its own process. The
  // trailing separator lets the tests append bare file names to dir.
  void SetUp() override {
    SetLogPath("/dev/null");
    dir = WithTrailingSeparator(MakeTempDir());
  }
  // Runs in the temporary folder, so the command's log.txt lands there.
  TCommandResult Cli(const std::string& args) {
    return RunCommand("cd " + ShellQuote(dir) + " && " + ShellQuote(KRANTEL_CLI_PATH) + " " + args);
  }
  std::string dir;
};

// Writes one 20-byte entry at byte position at: 12 name bytes padded with zeros, then offset and
// size with the low byte first, so 4022 becomes B6 0F 00 00. The buffer must already reach to at +
// 20, and a name beyond 12 characters is cut.
void PutEntry(std::vector<uint8_t>& out, size_t at, const std::string& name, int32_t offset, int32_t size) {
  for (size_t i = 0; i < 12; ++i) out[at + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
  for (int k = 0; k < 4; ++k) {
    out[at + 12 + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * k));
    out[at + 16 + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
  }
}

TEST_F(GameDataCli, CmpListAndExtract) {
  std::vector<uint8_t> archive(4000, 0);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"ZZZ.MNI", "last name, first entry"}, {"../UP.MNI", "evil"}, {"A.MNI", "a"}};
  size_t slot = 0;
  for (const auto& [name, text] : files) {
    // The entry goes in before its text is appended, because the archive's size at this moment is
    // the file's offset: 4000, then 4000 + 22 = 4022, then 4022 + 4 = 4026.
    PutEntry(archive, slot++ * 20, name, static_cast<int32_t>(archive.size()), static_cast<int32_t>(text.size()));
    archive.insert(archive.end(), text.begin(), text.end());
  }
  PutEntry(archive, slot * 20, "3", 0, 0);                   // the end entry
  PutEntry(archive, (slot + 1) * 20, "AFTER.MNI", 4000, 1);  // behind the end: never listed
  WriteFile(dir + "GAME.CMP", archive);

  TCommandResult list = Cli("cmp list GAME.CMP");
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_EQ(list.output, "ZZZ.MNI 22 4000\n../UP.MNI 4 4022\nA.MNI 1 4026\n");

  TCommandResult extract = Cli("cmp extract GAME.CMP out");
  EXPECT_EQ(extract.status, 0) << extract.output;
  EXPECT_NE(extract.output.find("skipped unsafe entry name \"../UP.MNI\""), std::string::npos) << extract.output;
  EXPECT_EQ(ReadFile(dir + "out/ZZZ.MNI"), std::vector<uint8_t>(files[0].second.begin(), files[0].second.end()));
  EXPECT_EQ(ReadFile(dir + "out/A.MNI"), std::vector<uint8_t>{'a'});
  // Joined to the out folder, the skipped name would have landed here, one level up. The skip does
  // not turn the exit status into a failure.
  EXPECT_EQ(FileType(dir + "UP.MNI"), TFileType::None);
  EXPECT_EQ(ListFolder(dir + "out").size(), 2u);

  // One byte short of the 4000 that 200 directory entries take.
  WriteFile(dir + "BAD.CMP", std::vector<uint8_t>(3999, 0));
  TCommandResult bad = Cli("cmp list BAD.CMP");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "BAD.CMP is not a valid CMP file!\n");
  EXPECT_EQ(Cli("cmp extract BAD.CMP out").status, 1);
  EXPECT_EQ(Cli("cmp list missing.cmp").status, 1);
  EXPECT_EQ(Cli("cmp list").status, 2);
  EXPECT_EQ(Cli("cmp extract GAME.CMP").status, 2);
}

TEST_F(GameDataCli, CmpExtractIntoAFolderThatCannotBeWrittenFails) {
  // As a user who is not root: root could write there anyway.
  TChildFolder folder;
  std::vector<uint8_t> archive(4000, 0);
  // The zero bytes that follow this entry act as the end entry, since offset and size are both 0.
  PutEntry(archive, 0, "A.MNI", 4000, 1);
  archive.push_back('a');
  WriteFile(folder.Path() + "GAME.CMP", archive);
  ASSERT_TRUE(CreateFolder(folder.Path() + "out"));
  folder.HandOver();
  // Reading and entering the folder stay allowed, but no file can be created in it.
  chmod((folder.Path() + "out").c_str(), 0555);
  // The child hands back a single string, so the exit status goes on its first line and the
  // program's output after it.
  TChildResult r = RunInChild({true, -1}, [&] {
    TCommandResult c = RunCommand("cd " + ShellQuote(folder.Path()) + " && " + ShellQuote(KRANTEL_CLI_PATH) +
                                  " cmp extract GAME.CMP out");
    return std::to_string(c.status) + "\n" + c.output;
  });
  if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
  EXPECT_EQ(r.report, "1\ncannot write into the folder out\n0 files extracted to out\n");
}

TEST_F(GameDataCli, LevelInfoAndResave) {
  auto map = NewMap();
  map->Width = 100;
  map->Height = 327;
  map->CZoneName = "CZONE2.MNI";
  map->BackdropName = "DROP5.MNI";
  map->MusicName = "NKSONG3.IMF";
  map->MaskName = "MASK";
  // 128 + 32 + 16 = 176, the number the info output shows before it breaks the flags down.
  map->Flags = 0x80 | 0x20 | 16;
  map->AltBackdrop = 4;
  map->unknown2 = 513;
  map->Planes[kPlaneActors][5] = 139;
  // Actor number 0 counts like any other: with the 139 above it makes the expected count of 2. The
  // value on the solid plane adds nothing to it.
  map->Planes[kPlaneActors][777] = 0;
  map->Planes[kPlaneSolid][9] = 44;
  ASSERT_EQ(map->SaveMap(dir + "L1.MNI", 0), kSaveOk);

  TCommandResult info = Cli("level info L1.MNI");
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(info.output,
            "czone: CZONE2.MNI\nczone length: 10\n"
            "backdrop: DROP5.MNI\nbackdrop length: 9\n"
            "music: NKSONG3.IMF\nmusic length: 11\n"
            "attr name: \nattr name length: 0\n"
            "tile name: \ntile name length: 0\n"
            "mask name: MASK\nmask name length: 4\n"
            "flags: 176\n"
            "scrolling type: 16\n"
            "earthquake: yes\n"
            "backdrop switching: 2\n"
            "alternative backdrop: 4\n"
            "unknown2: 513\n"
            "width: 100\n"
            "height: 327\n"
            "actor count: 2\n");

  TCommandResult resave = Cli("level resave L1.MNI L2.MNI");
  EXPECT_EQ(resave.status, 0) << resave.output;
  EXPECT_EQ(ReadFile(dir + "L2.MNI"), ReadFile(dir + "L1.MNI"));

  WriteFile(dir + "JUNK.MNI", std::vector<uint8_t>(100, 1));
  TCommandResult junk = Cli("level info JUNK.MNI");
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.output.find("JUNK.MNI is not a valid Duke Nukem II level file"), std::string::npos);
  EXPECT_EQ(Cli("level resave JUNK.MNI L3.MNI").status, 1);
  // A level that fails to load must not leave an output file behind.
  EXPECT_EQ(FileType(dir + "L3.MNI"), TFileType::None);
  EXPECT_EQ(Cli("level resave L1.MNI no/such/dir/L.MNI").status, 1);
  EXPECT_EQ(Cli("level info").status, 2);
}

}  // namespace
