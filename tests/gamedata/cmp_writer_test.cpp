/*
 * Checks the archive encoder by reading its output back with the directory reader and through the
 * game file access, and by giving it names it has to refuse. A refused list yields no bytes, while
 * an empty list still yields a valid archive, so the two can be told apart. The game folder is
 * shared state, so it is reset before and after its use.
 */
#include "gamedata/cmp_writer.h"

#include <gtest/gtest.h>

#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(CmpWriter, WritesWhatTheReaderAndTheGameFileAccessRead) {
  std::vector<TCmpFile> files = {{"LEVEL1.MNI", Bytes("level")}, {"EMPTY.DAT", {}}, {"ABCDEFGH.XYZ", Bytes("12")}};
  std::vector<uint8_t> archive = EncodeCmpArchive(files);
  TBytesStream s(archive);
  ASSERT_TRUE(IsValidCmpFile(s));
  auto dir = ReadCmpDirectory(s);
  ASSERT_EQ(dir.size(), 3u);
  // The directory takes 200 entries of 20 bytes even for three files, so data starts at 4000.
  // "level" adds 5 bytes and EMPTY.DAT none, hence 4005 for the third file.
  EXPECT_EQ(dir[0].Offset, 200 * kCmpEntrySize);
  EXPECT_EQ(dir[2].Name, "ABCDEFGH.XYZ");
  EXPECT_EQ(dir[2].Offset, 4005);
  EXPECT_EQ(dir[2].Size, 2);
  EXPECT_EQ(archive.size(), 4007u);
  // The end marker after the last file: offset and size 0, the count as its name.
  s.Seek(3 * kCmpEntrySize);
  auto marker = ReadCmpEntry(&s);
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->Name, "3");
  EXPECT_EQ(marker->Offset, 0);
  EXPECT_EQ(marker->Size, 0);

  std::string dirPath = MakeTempDir();
  ASSERT_TRUE(SaveCmpArchive(dirPath + "/NUKEM2.CMP", files));
  ResetGameFileAccess();
  SetGameFolder(WithTrailingSeparator(dirPath), "NUKEM2.CMP");
  auto level = OpenGameFile("level1.mni");
  ASSERT_TRUE(level);
  EXPECT_EQ(ReadAllBytes(*level), Bytes("level"));
  EXPECT_EQ(GameFileSize("EMPTY.DAT"), 0);
  ResetGameFileAccess();
}

TEST(CmpWriter, DirectoryGrowsBeyondTheTestedEntries) {
  std::vector<TCmpFile> files;
  for (int i = 0; i < 250; ++i) files.push_back({"F" + std::to_string(i) + ".BIN", {uint8_t(i)}});
  std::vector<uint8_t> archive = EncodeCmpArchive(files);
  TBytesStream s(archive);
  auto dir = ReadCmpDirectory(s);
  ASSERT_EQ(dir.size(), 250u);
  // 250 files and the end entry need 251 slots, so data starts at 5020. At one byte per file, the
  // last lies at 5020 + 249.
  EXPECT_EQ(dir[0].Offset, 251 * kCmpEntrySize);
  EXPECT_EQ(archive[size_t(dir[249].Offset)], 249);

  TBytesStream none(EncodeCmpArchive({}));
  EXPECT_TRUE(IsValidCmpFile(none));
  EXPECT_TRUE(ReadCmpDirectory(none).empty());
}

TEST(CmpWriter, RefusesNamesTheDirectoryCannotHold) {
  const std::vector<std::vector<TCmpFile>> bad = {
      {{"", {}}},
      {{"THIRTEEN.CHAR", {}}},
      {{" LEAD.MNI", {}}},
      {{"TRAIL.MNI ", {}}},
      {{"A/B.MNI", {}}},
      {{"..", {}}},
      {{"SAME.MNI", {}}, {"same.mni", {}}},
  };
  std::string dir = MakeTempDir();
  for (const auto& files : bad) {
    EXPECT_FALSE(CanStoreInCmp(files)) << files.back().Name;
    EXPECT_TRUE(EncodeCmpArchive(files).empty()) << files.back().Name;
    EXPECT_FALSE(SaveCmpArchive(dir + "/X.CMP", files));
  }
  // The lists share one path, so this single check covers each refused save.
  EXPECT_EQ(FileType(dir + "/X.CMP"), TFileType::None);
}

}  // namespace
