#include "gamedata/cmp_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "base/log.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "support/child_run.h"
#include "support/test_support.h"

namespace {

using TFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Writes one 20-byte entry at byte position at: 12 bytes of name, then offset and size as 32-bit
// little-endian numbers. The buffer must already reach 20 bytes beyond at, because the writes do
// not enlarge it.
void PutEntry(std::vector<uint8_t>& out, size_t at, const std::string& name, int32_t offset, int32_t size) {
  // Short names are filled with zero bytes and longer ones are cut. A name of exactly 12
  // characters, such as LONGNAME.MNI, has no zero behind it.
  for (size_t i = 0; i < 12; ++i) out[at + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
  for (int k = 0; k < 4; ++k) {
    // The lowest byte goes first, so 4000, or 0x0FA0, is stored as A0 0F 00 00. The cast to
    // unsigned gives -1 as four FF bytes.
    out[at + 12 + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * k));
    out[at + 16 + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * k));
  }
}

// A directory of `slots` entries, the files behind it, and (like the
// game's archive) an end entry holding the file count as its name.
std::vector<uint8_t> BuildArchive(const TFiles& files, int slots = 200, bool endMarker = true) {
  // The directory is reserved as zeros before any data, so with 200 slots the first file starts at
  // byte 4000. There must be no more files than slots, or entries would be written over the data.
  std::vector<uint8_t> out(static_cast<size_t>(slots) * 20, 0);
  size_t i = 0;
  for (const auto& [name, data] : files) {
    // Taken before the data is appended, while the end of the buffer is still the place where this
    // file will begin.
    int32_t offset = static_cast<int32_t>(out.size());
    out.insert(out.end(), data.begin(), data.end());
    PutEntry(out, i * 20, name, offset, static_cast<int32_t>(data.size()));
    ++i;
  }
  // The end entry has offset 0 and size 0. It is left out when the files fill all the slots.
  if (endMarker && i < static_cast<size_t>(slots)) PutEntry(out, i * 20, std::to_string(files.size()), 0, 0);
  return out;
}

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogPath("/dev/null");
    SetLogCapture(true);
    ResetLog();
    // Questions are then answered from the queue that QueueConfirmAnswer fills, and no box waits
    // for a user.
    SetScriptedRequesters(true);
    ResetGameFileAccess();
    // dir ends in a separator from here on, so the tests can append a file name directly.
    dir = WithTrailingSeparator(MakeTempDir());
  }
  void TearDown() override { ResetGameFileAccess(); }

  // Writes the archive first, because SetGameFolder accepts only one that passes the validity
  // test. A failed ASSERT leaves just this helper, and the test that called it goes on.
  void UseArchive(const TFiles& files) {
    WriteFile(dir + "NUKEM2.CMP", BuildArchive(files));
    SetGameFolder(dir, "NUKEM2.CMP");
    ASSERT_EQ(GameFileAccess().archivePath, dir + "NUKEM2.CMP");
  }

  // Takes over the stream and closes it on return, so a test may rewrite the file afterwards. The
  // text <null> keeps a file that did not open apart from an empty one.
  static std::string Contents(std::unique_ptr<TStream> s) {
    if (!s) return "<null>";
    std::vector<uint8_t> b = ReadAllBytes(*s);
    return std::string(b.begin(), b.end());
  }

  std::string dir;
};

TEST(CmpArchive, EntryNameIsTrimmedAtBothEndsOnly) {
  std::vector<uint8_t> raw(20, 0);
  // The length is given because of the zero byte inside the name. Control characters, blanks and
  // zeros go at both ends, which leaves the five bytes from A to C.
  PutEntry(raw, 0, std::string("\t A B\0C \x01", 9), 4000, 7);
  TBytesStream in(raw);
  auto e = ReadCmpEntry(&in);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Name, std::string("A B\0C", 5));
  EXPECT_EQ(e->Offset, 4000);
  EXPECT_EQ(e->Size, 7);
  EXPECT_FALSE(ReadCmpEntry(nullptr));
  // One byte short of an entry: a partial read must give nothing, not half an entry.
  TBytesStream shortStream(std::vector<uint8_t>(19, 'A'));
  EXPECT_FALSE(ReadCmpEntry(&shortStream));
}

TEST(CmpArchive, ArchiveTest) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  std::vector<uint8_t> lastPastEnd = BuildArchive({{"A.MNI", Bytes("abc")}});
  // The last slot lies far behind the end entry in slot 1, so this case shows that the validity
  // test looks at all 200 slots and does not stop at the end of the list.
  PutEntry(lastPastEnd, 199 * 20, "LAST", 4000, 4);  // 4000 + 4 > 4003
  std::vector<uint8_t> lastAtEnd = lastPastEnd;
  // Here 4000 + 3 = 4003 is exactly the file's length, which is still allowed.
  PutEntry(lastAtEnd, 199 * 20, "LAST", 4000, 3);
  std::vector<uint8_t> negativeOffset = BuildArchive({{"A.MNI", Bytes("abc")}});
  PutEntry(negativeOffset, 5 * 20, "B", -1, 0);
  std::vector<uint8_t> negativeSize = BuildArchive({{"A.MNI", Bytes("abc")}});
  PutEntry(negativeSize, 5 * 20, "B", 10, -1);
  std::vector<uint8_t> beyond200 = BuildArchive({{"A.MNI", Bytes("abc")}}, 200);
  beyond200.resize(4100, 0);
  // 200 entries of 20 bytes need 4000 bytes, so 3999 is too short. 4000 zero bytes pass, since
  // offset 0 and size 0 lie inside the file. In the garbage case each offset and size reads as -1.
  const TCase cases[] = {
      {"3999 bytes", std::vector<uint8_t>(3999, 0), false},
      {"4000 zero bytes", std::vector<uint8_t>(4000, 0), true},
      {"one file", BuildArchive({{"A.MNI", Bytes("abc")}}), true},
      {"last entry one byte past the end", lastPastEnd, false},
      {"last entry up to the end", lastAtEnd, true},
      {"negative offset", negativeOffset, false},
      {"negative size", negativeSize, false},
      {"garbage", std::vector<uint8_t>(5000, 0xFF), false},
  };
  for (const auto& c : cases) {
    TBytesStream in(c.bytes);
    EXPECT_EQ(IsValidCmpFile(in), c.valid) << c.what;
  }
  std::string d = MakeTempDir();
  // The variant that takes a path reports a missing file or a folder as invalid, in the same way
  // as bad contents.
  EXPECT_FALSE(IsValidCmpFile(d + "/missing.cmp"));
  EXPECT_FALSE(IsValidCmpFile(d));  // a folder
  WriteFile(d + "/ok.cmp", BuildArchive({{"A.MNI", Bytes("abc")}}));
  EXPECT_TRUE(IsValidCmpFile(d + "/ok.cmp"));
}

TEST(CmpArchive, DirectorySizeFollowsTheFirstOffset) {
  struct TCase {
    const char* what;
    int slots;
    int files;
    bool endMarker;
    size_t listed;
  };
  // The first file begins right behind the directory, so its offset divided by 20 gives the number
  // of slots: 4000 gives 200, 40 gives 2. An offset of 20 leaves room for the first entry alone.
  const TCase cases[] = {
      {"200 slots, all used", 200, 200, false, 200},
      {"end entry stops the list", 200, 150, true, 150},
      {"first offset below 40: only the first entry", 1, 1, false, 1},
      {"two slots", 2, 2, false, 2},
  };
  for (const auto& c : cases) {
    TFiles files;
    for (int i = 0; i < c.files; ++i) files.push_back({"F" + std::to_string(i) + ".MNI", Bytes("x")});
    std::vector<uint8_t> bytes = BuildArchive(files, c.slots, c.endMarker);
    // Brings the short archives up to the 4000 bytes of a full directory. The first offset does
    // not change, so the data behind a small directory, which starts with an x, must not be read
    // as a further entry.
    bytes.resize(std::max<size_t>(bytes.size(), 4000), 0);
    TBytesStream in(bytes);
    auto entries = ReadCmpDirectory(in);
    ASSERT_EQ(entries.size(), c.listed) << c.what;
    EXPECT_EQ(entries.back().Name, "F" + std::to_string(c.listed - 1) + ".MNI") << c.what;
    // The end entry is named after the number of files; it must not turn up in the list.
    for (const auto& e : entries) EXPECT_NE(e.Name, std::to_string(c.files)) << c.what;
  }
}

TEST(CmpArchive, DirectoryKeepsEmptyEntriesAndSurvivesBadOffsets) {
  std::vector<uint8_t> bytes = BuildArchive({{"A", Bytes("a")}, {"B", Bytes("b")}, {"C", Bytes("c")}}, 200, false);
  // Replaces B in slot 1. Its name is empty, but offset and size are not 0, so reading has to go
  // on to C, and the entry keeps its place in the list.
  PutEntry(bytes, 20, "", 4001, 1);  // not in use, but not the end either
  TBytesStream in(bytes);
  auto entries = ReadCmpDirectory(in);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].Name, "");
  EXPECT_EQ(entries[2].Name, "C");

  // A first offset that promises 100 million entries in a 4000-byte file.
  std::vector<uint8_t> huge(4000, 0);
  PutEntry(huge, 0, "A", 2000000000, 0);
  PutEntry(huge, 20, "B", 1, 1);
  TBytesStream h(huge);
  EXPECT_EQ(ReadCmpDirectory(h).size(), 2u);  // the zero entries behind end it
  // Filled with ones, so no zero entry stops the reading. The 4000 bytes hold 200 whole entries,
  // and the list must end there whatever the first offset promises.
  std::vector<uint8_t> full(4000, 1);
  PutEntry(full, 0, "A", 2000000000, 0);
  TBytesStream f(full);
  EXPECT_EQ(ReadCmpDirectory(f).size(), 200u);  // the file's end ends it
}

TEST_F(GameFilesTest, LooseFileWins) {
  UseArchive({{"ABC.MNI", Bytes("archived")}, {"ONLY.MNI", Bytes("only in archive")}});
  WriteFile(dir + "abc.mni", Bytes("loose!"));
  EXPECT_EQ(Contents(OpenGameFile("ABC.MNI")), "loose!");
  EXPECT_EQ(Contents(OpenGameFile("abc.mni")), "loose!");
  // The size comes from the loose file too: 6 bytes for "loose!", where the archived one has 8.
  EXPECT_EQ(GameFileSize("ABC.MNI"), 6);
  EXPECT_EQ(Contents(OpenGameFile("only.mni")), "only in archive");
  EXPECT_EQ(GameFileSize("Only.Mni"), 15);
  // Both sources are merged and sorted by character code, capitals before small letters. The
  // shadowed name appears once, as the loose file spells it, and the archive is listed like other
  // files.
  EXPECT_EQ(ListGameFiles(nullptr, -1, {}), (std::vector<std::string>{"NUKEM2.CMP", "ONLY.MNI", "abc.mni"}));
}

#ifndef _WIN32  // names that differ only in case need a file system that tells them apart
TEST_F(GameFilesTest, ExactCaseMatchFirst) {
  WriteFile(dir + "Czone1.mni", Bytes("mixed"));
  WriteFile(dir + "CZONE1.MNI", Bytes("upper"));
  SetGameFolder(dir, "NUKEM2.CMP");
  EXPECT_EQ(Contents(OpenGameFile("CZONE1.MNI")), "upper");
  EXPECT_EQ(Contents(OpenGameFile("Czone1.mni")), "mixed");
  // Neither file has this exact spelling, so the result depends on the order in which the folder
  // is read, and both are accepted.
  std::string any = Contents(OpenGameFile("czone1.mni"));
  EXPECT_TRUE(any == "upper" || any == "mixed");
  EXPECT_EQ(GameFileSize("CZONE1.MNI"), 5);
  EXPECT_EQ(Contents(OpenGameFile("missing.mni")), "<null>");
  // -1 means there is no such file, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(GameFileSize("missing.mni"), -1);
}
#endif

TEST_F(GameFilesTest, ArchiveNamesAreTrimmedAndLimitedToTwelveCharacters) {
  UseArchive({{"ABC.MNI", Bytes("abc")}, {"LONGNAME.MNI", Bytes("long")}});
  struct TCase {
    const char* name;
    const char* contents;
  };
  // When a file is opened, the length of the name is checked before the blanks are trimmed, so one
  // leading blank is enough to push a name of 12 characters over the limit.
  const TCase cases[] = {
      {" abc.mni", "abc"},
      {"abc.mni ", "abc"},
      {"longname.mni", "long"},     // 12 characters
      {" longname.mni", "<null>"},  // 13 with the blank
      {"", "<null>"},
      {"   ", "<null>"},
      {"2", "<null>"},  // the end entry's name is not a file
  };
  for (const auto& c : cases) EXPECT_EQ(Contents(OpenGameFile(c.name)), c.contents) << '"' << c.name << '"';
  // The size lookup has no length limit.
  EXPECT_EQ(GameFileSize(" longname.mni"), 4);
  // The archive holds two files, so its end entry is named 2. The size lookup has to pass over it
  // as opening does.
  EXPECT_EQ(GameFileSize("2"), -1);
}

TEST_F(GameFilesTest, ZeroSizeEntryIsListedButCannotBeOpened) {
  UseArchive({{"EMPTY.MNI", {}}, {"FULL.MNI", Bytes("x")}});
  // An entry without data gives no stream, though its size and its name are still reported.
  // Callers cannot take a null stream as proof that the name is missing.
  EXPECT_EQ(Contents(OpenGameFile("EMPTY.MNI")), "<null>");
  EXPECT_EQ(GameFileSize("EMPTY.MNI"), 0);
  std::vector<std::string> names = ListGameFiles(nullptr, -1, {});
  EXPECT_NE(std::find(names.begin(), names.end(), "EMPTY.MNI"), names.end());
}

TEST_F(GameFilesTest, ArchiveIsTestedAgainOnEveryOpen) {
  UseArchive({{"ABC.MNI", Bytes("abc")}});
  EXPECT_EQ(Contents(OpenGameFile("ABC.MNI")), "abc");
  std::vector<uint8_t> broken = BuildArchive({{"ABC.MNI", Bytes("abc")}});
  // 0 + 1000000 reaches past the end of the file. One bad slot makes the whole archive invalid,
  // even though the entry for ABC.MNI is intact.
  PutEntry(broken, 100 * 20, "BAD", 0, 1000000);
  WriteFile(dir + "NUKEM2.CMP", broken);
  // SetGameFolder is not called again, so the changed file has to be noticed by the open itself.
  EXPECT_EQ(Contents(OpenGameFile("ABC.MNI")), "<null>");
}

TEST_F(GameFilesTest, SetGameFolderChecksTheArchive) {
  // 100 bytes are too few for a directory. The folder is still accepted, with an empty archive
  // path, so loose files stay within reach.
  WriteFile(dir + "NUKEM2.CMP", std::vector<uint8_t>(100, 0));
  SetGameFolder(dir, "NUKEM2.CMP");
  EXPECT_EQ(GameFileAccess().gameFolder, dir);
  EXPECT_EQ(GameFileAccess().archivePath, "");
  EXPECT_TRUE(GameArchiveDirectory().empty());

  // The file in capitals must go first: it matches the name exactly and would be found before the
  // new one.
  DeleteFile(dir + "NUKEM2.CMP");
  WriteFile(dir + "nukem2.cmp", BuildArchive({{"ABC.MNI", Bytes("abc")}}));
  SetGameFolder(dir.substr(0, dir.size() - 1), "NUKEM2.CMP");  // no trailing separator given
  EXPECT_EQ(GameFileAccess().gameFolder, dir);
  // The path takes the spelling found on disk, not the one passed in.
  EXPECT_EQ(GameFileAccess().archivePath, dir + "nukem2.cmp");
  EXPECT_EQ(Contents(OpenGameFile("abc.mni")), "abc");
}

// Requesters asked with no path of their own open in the game folder; one
// that names a path keeps it, and a reset forgets the folder.
TEST_F(GameFilesTest, RequestersStartInTheGameFolder) {
  ResetGameFileAccess();
  EXPECT_EQ(RequesterStartPath(""), "");
  SetGameFolder(dir.substr(0, dir.size() - 1), "NUKEM2.CMP");
  EXPECT_EQ(RequesterStartPath(""), dir);
  EXPECT_EQ(RequesterStartPath(dir + "L1.MNI"), dir + "L1.MNI");
  // A folder named relative to the working folder, as the Windows package's
  // settings name its demo, opens as the folder it is.
  SetGameFolder("demo", "NUKEM2.CMP");
  EXPECT_EQ(RequesterStartPath(""), CurrentDir() + "demo" + kPathSeparator);
  ResetGameFileAccess();
  EXPECT_EQ(RequesterStartPath(""), "");
}

TEST_F(GameFilesTest, ListingFollowsTheNameRules) {
  UseArchive(
      {{"MY LEV.MNI", Bytes("1")}, {"ZED.MNI", Bytes("22")}, {"A.MNIX", Bytes("333")}, {"abc.MNI", Bytes("4444")}});
  // Three of these names break the 8.3 rule: a blank in MY LEV.MNI, nine characters before the dot
  // in LONGNAME9.MNI and four after it in A.MNIX. The others keep to it.
  for (const char* name : {"MY LEV.MNI", "LONGNAME9.MNI", "A.MNIX", "ok.mni", "EIGHTCHR.ABC", "NOEXT", "B.MN"})
    WriteFile(dir + name, Bytes("55555"));
  CreateFolder(dir + "SUB");
  // The folder's names go through the 8.3 rule; the archive's are listed
  // when not empty. The archive's MY LEV.MNI and A.MNIX are shadowed by the
  // loose files of the same names, which the rule then leaves out.
  std::vector<std::string> expected = {"B.MN", "EIGHTCHR.ABC", "NOEXT", "NUKEM2.CMP", "ZED.MNI", "abc.MNI", "ok.mni"};
  EXPECT_EQ(ListGameFiles(nullptr, -1, {}), expected);

  // With the loose files gone, the archive's entries of the same names appear, as the 8.3 rule is
  // applied to the folder alone.
  DeleteFile(dir + "MY LEV.MNI");
  DeleteFile(dir + "A.MNIX");
  expected = {"A.MNIX", "B.MN", "EIGHTCHR.ABC", "MY LEV.MNI", "NOEXT", "NUKEM2.CMP", "ZED.MNI", "abc.MNI", "ok.mni"};
  EXPECT_EQ(ListGameFiles(nullptr, -1, {}), expected);

  // The second argument picks files by exact size, and -1 takes all sizes. The loose files have 5
  // bytes each; in the archive ZED.MNI has 2.
  EXPECT_EQ(ListGameFiles(nullptr, 5, {}), (std::vector<std::string>{"B.MN", "EIGHTCHR.ABC", "NOEXT", "ok.mni"}));
  EXPECT_EQ(ListGameFiles(nullptr, 2, {}), (std::vector<std::string>{"ZED.MNI"}));
  // Names in the exclusion list are trimmed and compared without regard to case, and they remove
  // loose files and archive entries alike.
  EXPECT_EQ(ListGameFiles(nullptr, -1, {" zed.mni", "NUKEM2.CMP", "OK.MNI", "noext", "b.mn", "eightchr.abc"}),
            (std::vector<std::string>{"A.MNIX", "MY LEV.MNI", "abc.MNI"}));

  // The filter sees archive entries and loose files alike, at their start.
  auto startsWith4 = [](TStream& s) { return s.ReadByte() == '4'; };
  EXPECT_EQ(ListGameFiles(startsWith4, -1, {}), (std::vector<std::string>{"abc.MNI"}));
  auto startsWith5 = [](TStream& s) { return s.ReadByte() == '5'; };
  // The archive itself begins with its first entry's name, MY LEV.MNI, so neither filter picks it.
  EXPECT_EQ(ListGameFiles(startsWith5, -1, {}), (std::vector<std::string>{"B.MN", "EIGHTCHR.ABC", "NOEXT", "ok.mni"}));
}

TEST(GameFileNames, DosNameRule) {
  struct TCase {
    const char* name;
    bool dos;
  };
  // At most eight characters before the dot and three after it, with no blank. Either part may be
  // empty, and so may the whole name. A.B.C passes whichever dot is taken as the separator.
  const TCase cases[] = {
      {"NUKEM2.CMP", true}, {"EIGHTCHR.ABC", true},   {"NOEXT", true},          {"A.B.C", true},
      {"", true},           {"LONGNAME9.MNI", false}, {"A.MNIX", false},        {"MY LEV.MNI", false},
      {"NINECHARS", false}, {"ABCDEFGH.", true},      {"ABCDEFGHIJKLM", false}, {".ABC", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDosFileName(c.name), c.dos) << c.name;
}

TEST(GameFileNames, NameInListTrimsAndIgnoresCase) {
  EXPECT_TRUE(NameInList(" czone1.mni", {"x", "CZONE1.MNI  "}));
  // The whole name must match: czone1.mn is just the beginning of the name asked for.
  EXPECT_FALSE(NameInList("czone1.mni", {"czone1.mn", "czone2.mni"}));
  EXPECT_FALSE(NameInList("a", {}));
}

class CmpExtractTest : public GameFilesTest {};

TEST_F(CmpExtractTest, WritesEveryFileAfterAsking) {
  std::vector<uint8_t> big(100000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
  std::string archive = dir + "GAME.CMP";
  WriteFile(archive, BuildArchive({{"ONE.MNI", Bytes("one")}, {"BIG.DAT", big}}));
  std::string out = MakeTempDir();
  // Longer than the new contents, so a file that was overwritten without being shortened first
  // would show the rest of the old text.
  WriteFile(out + "/ONE.MNI", Bytes("old contents, longer"));

  // The answer has to be queued before the call that asks. Refusing gives -1 and leaves the
  // existing file as it was.
  QueueConfirmAnswer(false);
  EXPECT_EQ(ExtractCmpFile(archive, out), -1);
  EXPECT_EQ(ReadFile(out + "/ONE.MNI"), Bytes("old contents, longer"));

  QueueConfirmAnswer(true);
  // The result is the number of files written.
  EXPECT_EQ(ExtractCmpFile(archive, out), 2);
  EXPECT_EQ(ReadFile(out + "/ONE.MNI"), Bytes("one"));
  EXPECT_EQ(ReadFile(out + "/BIG.DAT"), big);
  // The end entry ("2") is not a file.
  EXPECT_EQ(ListFolder(out).size(), 2u);
  // The last argument switches the question off, which is why no answer is queued here. A missing
  // archive gives -1, like a refusal.
  EXPECT_EQ(ExtractCmpFile(dir + "missing.cmp", out, false), -1);
}

TEST_F(CmpExtractTest, RefusesNamesThatLeaveTheFolder) {
  std::string root = MakeTempDir();
  // The target is a folder inside root, so a file that climbed out with ../ would land in root,
  // where the checks below look for it.
  std::string out = root + "/out";
  ASSERT_TRUE(CreateFolder(out));
  std::string archive = root + "/EVIL.CMP";
  // Separators of both kinds, a drive letter and the two dot names are refused on all platforms.
  // The names fit the 12 bytes of an entry, hence ESCAPE.MN. The last one has a zero byte inside,
  // where a C string would end and leave just the two dots.
  const std::vector<std::string> evil = {
      "../ESCAPE.MN", "/tmp/ABS.MNI", "SUB/X.MNI", "..\\WIN.MNI", "C:X.MNI", ".", "..", std::string("..\0X", 4)};
  TFiles files;
  for (const std::string& name : evil) files.push_back({name, Bytes("evil")});
  files.push_back({"GOOD.MNI", Bytes("good")});
  std::vector<uint8_t> bytes = BuildArchive(files, 200, false);
  // Both extra entries point at offset 4000, the data of the first file, so LAST.MNI is expected
  // to hold "evil". It also shows that extraction goes on behind the unused entry.
  PutEntry(bytes, files.size() * 20, "", 4000, 4);  // empty name, not the end
  PutEntry(bytes, (files.size() + 1) * 20, "LAST.MNI", 4000, 4);
  WriteFile(archive, bytes);

  TExtractReport report;
  EXPECT_EQ(ExtractCmpFile(archive, out, false, &report), 2);
  EXPECT_EQ(ReadFile(out + "/GOOD.MNI"), Bytes("good"));
  EXPECT_EQ(ReadFile(out + "/LAST.MNI"), Bytes("evil"));
  std::vector<std::string> outNames = ListFolder(out);
  std::sort(outNames.begin(), outNames.end());
  EXPECT_EQ(outNames, (std::vector<std::string>{"GOOD.MNI", "LAST.MNI"}));
  EXPECT_EQ(FileType(root + "/ESCAPE.MN"), TFileType::None);
  EXPECT_EQ(FileType("/tmp/ABS.MNI"), TFileType::None);
  // The entry not in use is passed over silently: it names no file.
  std::vector<std::string> expected;
  // The report follows the order of the archive and quotes each name in full, including the one
  // with a zero byte.
  for (const std::string& name : evil) expected.push_back("skipped unsafe entry name \"" + name + "\"");
  EXPECT_EQ(report.skipped, expected);
  EXPECT_TRUE(report.failed.empty());
  EXPECT_NE(LoggedText().find("  skipping archive entry with unsafe name \"../ESCAPE.MN\"\r\n"), std::string::npos);
  EXPECT_EQ(LoggedText().find("unsafe name \"\""), std::string::npos);
}

#ifndef _WIN32  // symbolic links
TEST_F(CmpExtractTest, NeverWritesOverTheArchiveOrThroughALink) {
  // Extracted into the archive's own folder, where the editor's destination
  // requester starts; one target is a link out of the folder.
  const std::string outside = MakeTempDir() + "victim.txt";
  WriteFile(outside, Bytes("keep me"));
  ASSERT_EQ(symlink(outside.c_str(), (dir + "LINKED.MNI").c_str()), 0);
  const std::string archive = dir + "GAME.CMP";
  WriteFile(archive, BuildArchive({{"FIRST.MNI", Bytes("first")},
                                   {"GAME.CMP", Bytes("tiny")},
                                   {"LINKED.MNI", Bytes("linked")},
                                   {"A.MNI", Bytes("upper")},
                                   {"a.mni", Bytes("lower")},
                                   {"LAST.MNI", Bytes("last entry, whole")}}));
  // Kept from before the extraction, to prove afterwards that the archive is unchanged byte for
  // byte.
  const std::vector<uint8_t> archiveBytes = ReadFile(archive);
  TExtractReport report;
  // Six entries less the two skipped ones, GAME.CMP and a.mni.
  EXPECT_EQ(ExtractCmpFile(archive, dir, false, &report), 4);
  EXPECT_EQ(report.skipped, (std::vector<std::string>{
                                "skipped \"GAME.CMP\": it would replace the archive being extracted",
                                "skipped \"a.mni\": an earlier entry has the same name but for letter case",
                            }));
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(ReadFile(archive), archiveBytes);
  // This entry comes after the one named like the archive. Had the archive been replaced halfway,
  // its data could no longer be read.
  EXPECT_EQ(ReadFile(dir + "LAST.MNI"), Bytes("last entry, whole"));
  // The link is replaced by the entry's file; what it pointed at stays.
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat((dir + "LINKED.MNI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(dir + "LINKED.MNI"), Bytes("linked"));
  EXPECT_EQ(ReadFile(outside), Bytes("keep me"));
  // The loose file holds what the archive lookup finds first.
  EXPECT_EQ(ReadFile(dir + "A.MNI"), Bytes("upper"));
  EXPECT_EQ(FileType(dir + "a.mni"), TFileType::None);
  EXPECT_NE(LoggedText().find("  skipped \"a.mni\""), std::string::npos);
  std::vector<std::string> names = ListFolder(dir);
  std::sort(names.begin(), names.end());
  // The exact list also shows that no temporary file was left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"A.MNI", "FIRST.MNI", "GAME.CMP", "LAST.MNI", "LINKED.MNI"}));
}
#endif

#ifndef _WIN32  // a child process without root rights
TEST_F(CmpExtractTest, WhatCannotBeWrittenIsAFailureAndKeepsTheOldFile) {
  struct TCase {
    const char* what;
    mode_t folderMode;
    bool protectedFile;
    int written;
    // A function, because the message contains the output folder, and each case gets a new one
    // inside the loop.
    std::function<std::string(const std::string& out)> failure;
  } cases[] = {
      {"a folder without write permission", 0555, false, 0,
       [](const std::string& out) { return "cannot write into the folder " + out; }},
      {"a write-protected file", 0755, true, 1,
       [](const std::string& out) { return out + "/ONE.MNI is write-protected"; }},
  };
  for (const auto& c : cases) {
    // Root may write anything: the extraction runs as a user who is not.
    TChildFolder folder;
    const std::string archive = folder.Path() + "GAME.CMP", out = folder.Path() + "out";
    WriteFile(archive, BuildArchive({{"ONE.MNI", Bytes("new one")}, {"TWO.MNI", Bytes("two")}}));
    ASSERT_TRUE(CreateFolder(out));
    WriteFile(out + "/ONE.MNI", Bytes("old one"));
    if (c.protectedFile) chmod((out + "/ONE.MNI").c_str(), 0444);
    folder.HandOver();
    // The folder's mode is set last, after the old file has been placed in it; 0555 allows reading
    // and entering but no new files.
    chmod(out.c_str(), c.folderMode);
    // The child is a process of its own, so changes it makes to variables do not come back. The
    // count and the failures are therefore returned as one text.
    TChildResult r = RunInChild({true, -1}, [&] {
      TExtractReport report;
      std::string text = std::to_string(ExtractCmpFile(archive, out, false, &report));
      for (const std::string& line : report.failed) text += "; " + line;
      return text;
    });
    // Has to come before the checks: a child that could not run has no report to compare. Skipping
    // ends the whole test, including the remaining cases.
    if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
    // The count comes first, then the failures. In a folder without write permission one line
    // stands for the whole extraction, not one for each file.
    EXPECT_EQ(r.report, std::to_string(c.written) + "; " + c.failure(out)) << c.what;
    EXPECT_EQ(ReadFile(out + "/ONE.MNI"), Bytes("old one")) << c.what;
    // The old ONE.MNI plus what was written: 1 file in the first case, 2 in the second, where
    // TWO.MNI still gets out. A leftover temporary file would raise the number.
    EXPECT_EQ(ListFolder(out).size(), static_cast<size_t>(1 + c.written)) << c.what;
  }
}
#endif

}  // namespace
