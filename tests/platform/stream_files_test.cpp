#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files.h"
#include "platform/stream.h"
#include "support/test_support.h"

namespace {

TEST(Stream, ReadsAndWritesBothByteOrders) {
  TBytesStream s;
  s.WriteByte(0x12);
  s.WriteShort(0x3456);
  s.WriteInt(0x789ABCDE);
  s.WriteShortBE(0x3456);
  s.WriteIntBE(0x789ABCDE);
  s.WriteLine("line");
  s.WriteString("ab");
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0x34, 0x56, 0x78, 0x9A,
                                             0xBC, 0xDE, 'l',  'i',  'n',  'e',  '\r', '\n', 'a',  'b'}));
  s.Seek(0);
  EXPECT_EQ(s.ReadByte(), 0x12);
  EXPECT_EQ(s.ReadShort(), 0x3456);
  EXPECT_EQ(s.ReadInt(), 0x789ABCDEu);
  EXPECT_EQ(s.ReadShortBE(), 0x3456);
  EXPECT_EQ(s.ReadIntBE(), 0x789ABCDEu);
  EXPECT_EQ(s.ReadLine(), "line");
  EXPECT_EQ(s.ReadLine(), "ab");  // the end of the stream ends a line too
  EXPECT_TRUE(s.Eof());
  EXPECT_FALSE(s.ReadFailed());
}

TEST(Stream, ShortReadsGiveZerosAndFlagOnce) {
  TBytesStream s(std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(s.ReadInt(), 0u + 1 + (2 << 8) + (3 << 16));  // the missing byte reads as 0
  EXPECT_TRUE(s.ReadFailed());
  s.ClearReadFailed();
  s.Seek(1);
  // A count beyond what the stream holds is refused before anything is allocated.
  EXPECT_TRUE(s.ReadVector(int64_t{1} << 40).empty());
  EXPECT_TRUE(s.ReadFailed());
  EXPECT_EQ(s.Pos(), 1);
  EXPECT_EQ(s.Remaining(), 2);
  s.Seek(10);
  EXPECT_EQ(s.Remaining(), 0);
  TBytesStream text(std::vector<uint8_t>{'a', 'b', 0, 'c', 'd'});
  EXPECT_EQ(text.ReadString(5), "ab");  // cut at the zero, all five consumed
  EXPECT_EQ(text.Pos(), 5);
}

TEST(Files, PathHelpers) {
  struct TCase {
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* stripped;
  } cases[] = {
      {"a/b/c.ext", "a/b", "c.ext", "ext", "a/b/c"},
      {"c.tar.gz", "", "c.tar.gz", "gz", "c.tar"},
      {"/top", "/", "top", "", "/top"},
      {"a.b/c", "a.b", "c", "", "a.b/c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(StripDir(c.path), c.file) << c.path;
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
    EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
  }
  EXPECT_EQ(WithTrailingSeparator("x"), std::string("x") + kPathSeparator);
  EXPECT_EQ(WithTrailingSeparator("x/"), "x/");
  EXPECT_EQ(WithTrailingSeparator(""), "");
}

TEST(Files, TypesSizesAndListing) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "one.txt", "12345");
  ASSERT_TRUE(CreateFolder(dir + "sub/deeper"));
  EXPECT_EQ(FileType(dir + "one.txt"), TFileType::File);
  EXPECT_EQ(FileType(dir + "sub"), TFileType::Folder);
  EXPECT_EQ(FileType(dir + "none"), TFileType::None);
  EXPECT_EQ(FileSize(dir + "one.txt"), 5);
  EXPECT_EQ(FileSize(dir + "none"), -1);
  auto names = ListFolder(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "sub"}));
  EXPECT_TRUE(RenameFile(dir + "one.txt", dir + "two.txt"));
  EXPECT_TRUE(DeleteFile(dir + "two.txt"));
  EXPECT_FALSE(DeleteFile(dir + "two.txt"));
  std::string temp = PrivateTempDir();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(FileType(temp), TFileType::Folder);
  EXPECT_EQ(temp.back(), kPathSeparator);
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // private, not a guessable shared path
#endif
}

TEST(Files, SaveFileAtomicallyKeepsTheOldFileOnFailure) {
  std::string dir = MakeTempDir(), path = dir + "game.dat";
  WriteTextFile(path, "old");
  EXPECT_FALSE(SaveFileAtomically(path, [](TStream& out) {
    out.WriteString("half of the new");
    return false;
  }));
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(ListFolder(dir).size(), 1u);  // no temporary left behind
  ASSERT_TRUE(SaveFileAtomically(path, [](TStream& out) {
    out.WriteString("new");
    return true;
  }));
  EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0044, 0u);  // readable like any other file, not mkstemp's 0600
#endif
  EXPECT_FALSE(SaveFileAtomically(dir + "no/such/folder/x", [](TStream&) { return true; }));
}

TEST(Files, FindFileNoCasePrefersTheExactName) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "NUKEM2.CMP", "a");
  EXPECT_EQ(FindFileNoCase(dir, "nukem2.cmp"), "NUKEM2.CMP");
  EXPECT_EQ(FindFileNoCase(dir, "NUKEM2.CMP"), "NUKEM2.CMP");
  EXPECT_EQ(FindFileNoCase(dir, "missing"), "");
  EXPECT_EQ(FindFileNoCase(dir, ""), "");
#ifndef _WIN32  // names that differ only in case need a file system that tells them apart
  WriteTextFile(dir + "nukem2.cmp", "b");
  EXPECT_EQ(FindFileNoCase(dir, "nukem2.cmp"), "nukem2.cmp");
  EXPECT_EQ(FindFileNoCase(dir, "Nukem2.Cmp").size(), 10u);
#endif
}

}  // namespace
