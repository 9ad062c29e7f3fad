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

// What pack leaves out is named on stderr, and the rest is still packed.
TEST_F(CmpPackCli, PackSkipsWhatIsNotAFileOfTheFolder) {
  struct TCase {
    const char* what;
    const char* setup;  // shell commands run in the test folder
    const char* skipped;
  } cases[] = {
      {"a FIFO", "mkfifo files/PIPE.MNI", "skipped PIPE.MNI: not a regular file"},
      {"a subfolder", "mkdir files/SUB", "skipped SUB: a folder"},
      {"a link out of the folder", "echo secret > outside.txt && ln -s ../outside.txt files/LINK.TXT",
       "skipped LINK.TXT: a symbolic link out of the folder"},
      {"a link through a parent", "echo x > outside.txt && ln -s ../files/../outside.txt files/UP.TXT",
       "skipped UP.TXT: a symbolic link out of the folder"},
      {"an old archive of the same name", "cp files/A.MNI files/out.CMP", "skipped out.CMP: the archive itself"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir + "files");
    std::filesystem::remove(dir + "out.cmp");
    std::filesystem::create_directory(dir + "files");
    WriteTextFile(dir + "files/A.MNI", "first");
    ASSERT_EQ(RunCommand("cd " + ShellQuote(dir) + " && " + c.setup).status, 0) << c.what;
    TCommandResult r = RunCommand("cd " + ShellQuote(dir) + " && timeout 20 " + ShellQuote(KRANTEL_CLI_PATH) +
                                  " cmp pack files out.cmp 2>&1");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.skipped), std::string::npos) << c.what << ": " << r.output;
    EXPECT_EQ(Cli("cmp list out.cmp").output, "A.MNI 5 4000\n") << c.what;
  }
  // A link to a file inside the folder is packed under its own name.
  WriteTextFile(dir + "files/A.MNI", "first");
  std::filesystem::remove(dir + "files/out.CMP");
  std::filesystem::create_symlink("A.MNI", dir + "files/B.MNI");
  ASSERT_EQ(Cli("cmp pack files out.cmp").status, 0);
  EXPECT_EQ(Cli("cmp list out.cmp").output, "A.MNI 5 4000\nB.MNI 5 4005\n");
}

TEST_F(CmpPackCli, RepackingIntoTheFolderNeverNestsTheArchive) {
  ASSERT_EQ(Cli("demo game").status, 0);
  WriteTextFile(dir + "game/LOOSE.MNI", "a loose file");
  // The first pack gives the folder's files; every later one the same.
  ASSERT_EQ(Cli("cmp pack game game/NUKEM2.CMP").status, 0);
  for (int round = 0; round < 2; ++round) {
    const auto size = ReadFile(dir + "game/NUKEM2.CMP").size();
    TCommandResult r = Cli("cmp pack game game/NUKEM2.CMP");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("skipped NUKEM2.CMP: the archive itself"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir + "game/NUKEM2.CMP").size(), size) << "round " << round;
  }
  // The loose files, and no entry of the archive's name.
  const std::string listing = Cli("cmp list game/NUKEM2.CMP").output;
  EXPECT_NE(listing.find("LOOSE.MNI 12 "), std::string::npos) << listing;
  EXPECT_EQ(listing.find("NUKEM2.CMP"), std::string::npos) << listing;
  // replace with the archive itself, by its own name or by a link, changes nothing.
  std::filesystem::create_symlink("game/NUKEM2.CMP", dir + "other.cmp");
  for (const char* file : {"game/NUKEM2.CMP", "other.cmp"}) {
    const auto bytes = ReadFile(dir + "game/NUKEM2.CMP");
    TCommandResult r = Cli(std::string("cmp replace game/NUKEM2.CMP ") + file);
    EXPECT_EQ(r.status, 1) << file << ": " << r.output;
    EXPECT_NE(r.output.find("the archive itself"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir + "game/NUKEM2.CMP"), bytes) << file;
  }
}

TEST_F(CmpPackCli, EntriesAreSortedByTheirNamesInCapitals) {
  std::filesystem::create_directory(dir + "files");
  for (const char* name : {"C.TXT", "a.txt", "b.txt", "_Z.TXT"}) WriteTextFile(dir + "files/" + name, "x");
  ASSERT_EQ(Cli("cmp pack files out.cmp").status, 0);
  EXPECT_EQ(Cli("cmp list out.cmp").output, "A.TXT 1 4000\nB.TXT 1 4001\nC.TXT 1 4002\n_Z.TXT 1 4003\n");
}

}  // namespace
