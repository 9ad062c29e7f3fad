// krantel-cli cmp pack and cmp replace: archives in the game's layout, read
// back by our reader, by the batch commands and by a reader of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/cmp_archive.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

class CmpPackCli : public ::testing::Test {
 protected:
  void SetUp() override { dir = WithTrailingSeparator(MakeTempDir()); }
  TCommandResult Cli(const std::string& args) {
    return RunCommand("cd " + ShellQuote(dir) + " && " + ShellQuote(KRANTEL_CLI_PATH) + " " + args + " 2>&1");
  }
  // The directory as a reader written for the test sees it: every entry up
  // to the end entry (offset and size 0), as "NAME SIZE", and the end entry's name.
  std::string Directory(const std::string& archive) {
    // The temporary folders hold no quotes, so they stand in the script as they are.
    TCommandResult r = RunPython(
        "import struct\n"
        "d=open('" +
        archive +
        "','rb').read()\n"
        "first=struct.unpack_from('<I',d,12)[0]\n"
        "for i in range(first//20):\n"
        "  n,o,s=struct.unpack_from('<12sII',d,20*i)\n"
        "  n=n.rstrip(b'\\0').decode()\n"
        "  if o==0 and s==0:\n"
        "    print('end',n,first//20); break\n"
        "  assert d[o:o+s]==open('" +
        dir +
        "files/'+n,'rb').read(), n\n"
        "  print(n,s)\n");
    return r.output;
  }
  std::string dir;
};

TEST_F(CmpPackCli, ExtractThenPackGivesTheSameFiles) {
  ASSERT_EQ(Cli("demo game").status, 0);
  ASSERT_EQ(Cli("cmp extract game/NUKEM2.CMP files").status, 0);
  TCommandResult packed = Cli("cmp pack files new.cmp");
  ASSERT_EQ(packed.status, 0) << packed.output;
  // The same entries, read back through the batch commands...
  TCommandResult before = Cli("cmp list game/NUKEM2.CMP"), after = Cli("cmp list new.cmp");
  ASSERT_EQ(after.status, 0) << after.output;
  auto names = [](const std::string& listing) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < listing.size()) {
      size_t end = listing.find('\n', start);
      std::string line = listing.substr(start, end - start);
      lines.push_back(line.substr(0, line.rfind(' ')));  // NAME SIZE, without the offset
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(names(after.output), names(before.output));
  // ...extracted again byte for byte...
  ASSERT_EQ(Cli("cmp extract new.cmp again").status, 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir + "files"))
    EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(dir + "again/" + entry.path().filename().string()))
        << entry.path();
  // ...and by the test's own reader: 200 directory entries, the end entry
  // named with the file count, every file's bytes where the entry says.
  const std::string listed = Directory(dir + "new.cmp");
  const size_t count = names(before.output).size();
  EXPECT_NE(listed.find("end " + std::to_string(count) + " 200"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Error"), std::string::npos) << listed;
  EXPECT_TRUE(IsValidCmpFile(dir + "new.cmp"));
}

TEST_F(CmpPackCli, NamesThatCannotStandInTheArchiveAreRefused) {
  struct TCase {
    const char* name;
    const char* reason;
  } cases[] = {
      {"ABCDEFGHI.MNI", "longer than 12 characters"},  // 13 characters
      {"level.mni", "another file has this name in capitals"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir + "files");
    std::filesystem::create_directory(dir + "files");
    WriteTextFile(dir + "files/LEVEL.MNI", "x");
    WriteTextFile(dir + "files/" + c.name, "y");
    TCommandResult r = Cli("cmp pack files out.cmp");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.output.find(std::string(c.name) + ": " + c.reason), std::string::npos) << r.output;
    EXPECT_EQ(FileType(dir + "out.cmp"), TFileType::None) << c.name;
  }
}

TEST_F(CmpPackCli, MoreFilesThanTheDirectoryHoldsAreNamed) {
  std::filesystem::create_directory(dir + "files");
  for (int i = 0; i < 201; ++i) WriteTextFile(dir + "files/F" + std::to_string(1000 + i) + ".MNI", "z");
  TCommandResult r = Cli("cmp pack files out.cmp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("holds 199 files"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  F1199.MNI\n  F1200.MNI"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("F1198.MNI"), std::string::npos);
  EXPECT_EQ(FileType(dir + "out.cmp"), TFileType::None);
}

TEST_F(CmpPackCli, ReplaceTakesTheEntrysPlaceOrAddsAtTheEnd) {
  std::filesystem::create_directory(dir + "files");
  WriteTextFile(dir + "files/A.MNI", "first");
  WriteTextFile(dir + "files/B.MNI", "second");
  ASSERT_EQ(Cli("cmp pack files game.cmp").status, 0);
  WriteTextFile(dir + "b.mni", "new second");
  WriteTextFile(dir + "c.mni", "third");
  TCommandResult r = Cli("cmp replace game.cmp b.mni c.mni");
  ASSERT_EQ(r.status, 0) << r.output;
  TCommandResult listing = Cli("cmp list game.cmp");
  EXPECT_EQ(listing.output.substr(0, listing.output.find(' ')), "A.MNI");
  ASSERT_EQ(Cli("cmp extract game.cmp out").status, 0);
  EXPECT_EQ(ReadFile(dir + "out/A.MNI"), ReadFile(dir + "files/A.MNI"));
  EXPECT_EQ(ReadFile(dir + "out/B.MNI"), ReadFile(dir + "b.mni"));
  EXPECT_EQ(ReadFile(dir + "out/C.MNI"), ReadFile(dir + "c.mni"));
  EXPECT_NE(listing.output.find("B.MNI 10 "), std::string::npos) << listing.output;
  EXPECT_LT(listing.output.find("B.MNI"), listing.output.find("C.MNI"));  // added at the end
  // A name the archive cannot hold leaves it as it was.
  const auto before = ReadFile(dir + "game.cmp");
  WriteTextFile(dir + "much_too_long.mni", "x");
  EXPECT_EQ(Cli("cmp replace game.cmp much_too_long.mni").status, 1);
  EXPECT_EQ(ReadFile(dir + "game.cmp"), before);
}

}  // namespace
