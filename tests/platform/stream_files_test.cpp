#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/system.h"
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

  // Words at once, as WriteShort and ReadShort take them one by one.
  const uint16_t words[] = {0x0102, 0xFFFE, 0x8000};
  TBytesStream w;
  w.WriteShorts(words, 3);
  EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0x00, 0x80}));
  w.Seek(0);
  uint16_t back[3] = {};
  w.ReadShorts(back, 3);
  EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(words, words + 3));
  EXPECT_FALSE(w.ReadFailed());
}

TEST(Stream, ShortReadsGiveZerosAndFlagOnce) {
  TBytesStream s(std::vector<uint8_t>{1, 2, 3});
  EXPECT_EQ(s.ReadInt(), 0u + 1 + (2 << 8) + (3 << 16));  // the missing byte reads as 0
  EXPECT_TRUE(s.ReadFailed());
  s.ClearReadFailed();
  s.Seek(0);
  uint16_t words[3] = {9, 9, 9};
  s.ReadShorts(words, 3);  // the half word and the missing one read as 0
  EXPECT_EQ(std::vector<uint16_t>(words, words + 3), (std::vector<uint16_t>{0x0201, 0x0003, 0}));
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

// Positions past 2 and 4 GiB (long has 32 bits on Windows). The file is
// sparse, so it takes no space.
TEST(Stream, FilesPastFourGigabytes) {
  const std::string path = MakeTempDir() + "big.bin";
  const int64_t size = (int64_t{5} << 30) + 8;
  {
    auto out = TFileStream::Open(path, TFileMode::Write);
    ASSERT_TRUE(out);
  }
  std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  {
    auto rw = TFileStream::Open(path, TFileMode::ReadWrite);
    ASSERT_TRUE(rw);
    EXPECT_EQ(rw->Size(), size);
    EXPECT_EQ(rw->Seek(size - 4), size - 4);
    rw->WriteInt(0x12345678);
    EXPECT_EQ(rw->Pos(), size);
    EXPECT_FALSE(rw->WriteFailed());
  }
  EXPECT_EQ(FileSize(path), size);
  auto in = TFileStream::Open(path, TFileMode::Read);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), size);
  in->Seek(size - 4);
  EXPECT_EQ(in->Remaining(), 4);
  EXPECT_EQ(in->ReadInt(), 0x12345678u);
  EXPECT_TRUE(in->Eof());
  in.reset();
  EXPECT_TRUE(DeleteFile(path));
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

// Pipes and symbolic links of POSIX file systems (Windows: windows_platform_test.cpp).
#ifndef _WIN32
TEST(Files, SaveFileAtomicallyRefusesWhatIsNotAPlainFile) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(CreateFolder(dir + "folder"));
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop", (dir + "loop").c_str()), 0);
  struct TCase {
    const char* name;
    std::string why;
  } cases[] = {
      {"folder", dir + "folder is a folder"},
      {"fifo", dir + "fifo is not a plain file"},  // a device or pipe is never replaced by a file
      {"loop", dir + "loop is a loop of symbolic links"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(SaveFileAtomically(
        dir + c.name, [](TStream&) { return true; }, &why))
        << c.name;
    EXPECT_EQ(why, c.why);
  }
  EXPECT_EQ(FileType(dir + "folder"), TFileType::Folder);
  EXPECT_EQ(ListFolder(dir).size(), 3u);  // nothing left behind
}

// fopen on a FIFO waits for the other end; a reader must refuse it at once.
TEST(Files, OpenRefusesWhatIsNotARegularFileWithoutBlocking) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);
  ASSERT_TRUE(CreateFolder(dir + "folder"));
  struct TCase {
    std::string path;
    TFileMode mode;
  } cases[] = {
      {dir + "fifo", TFileMode::Read},   {dir + "fifo", TFileMode::Write}, {dir + "fifo", TFileMode::ReadWrite},
      {dir + "folder", TFileMode::Read}, {"/dev/null", TFileMode::Read},   {"/dev/null", TFileMode::Write},
  };
  for (const auto& c : cases) EXPECT_FALSE(TFileStream::Open(c.path, c.mode)) << c.path << int(c.mode);
  EXPECT_TRUE(IsSpecialFile(dir + "fifo"));
  EXPECT_TRUE(IsSpecialFile("/dev/null"));
  for (const std::string& plain : {dir + "folder", dir + "missing", std::string()}) EXPECT_FALSE(IsSpecialFile(plain));
  // The log may still be a device.
  EXPECT_TRUE(TFileStream::OpenAnyKind("/dev/null", TFileMode::Write));
  // A regular file is cut only when opened for writing.
  WriteTextFile(dir + "kept", "abc");
  EXPECT_EQ(TFileStream::Open(dir + "kept", TFileMode::ReadWrite)->Size(), 3);
  EXPECT_EQ(TFileStream::Open(dir + "kept", TFileMode::Write)->Size(), 0);
}

// Programs the editor starts (DOSBox, the player) must not inherit its files.
TEST(Files, OpenFilesAreNotInheritedByStartedPrograms) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "kept-open.txt", "x");
  auto read = TFileStream::Open(dir + "kept-open.txt", TFileMode::Read);
  auto written = TFileStream::Open(dir + "written.txt", TFileMode::Write);
  auto log = TFileStream::OpenAnyKind(dir + "log.txt", TFileMode::Write);  // the log's way
  ASSERT_TRUE(read && written && log);
  std::string fds;
  ASSERT_EQ(RunProcessOutput({"/bin/sh", "-c", "for f in /proc/self/fd/*; do readlink \"$f\"; done; true"}, fds), 0);
  EXPECT_EQ(fds.find("kept-open.txt"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("written.txt"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("log.txt"), std::string::npos) << fds;
}

TEST(Files, LinkLeavesFolderFollowsTheWholeChain) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(CreateFolder(dir + "in/sub"));
  WriteTextFile(dir + "in/sub/a", "a");
  WriteTextFile(dir + "out", "o");
  struct TCase {
    const char* link;
    const char* target;
    bool leaves;
  } cases[] = {
      {"in/inside", "sub/a", false}, {"in/abs", "", true},  // filled with an absolute path below
      {"in/up", "../out", true},     {"in/updown", "../in/sub/a", false},
      {"in/chain", "up", true},      {"in/dangling", "../nowhere", true},
      {"in/self", "../in", true},
  };
  for (const auto& c : cases) {
    const std::string target = *c.target ? std::string(c.target) : dir + "out";
    ASSERT_EQ(symlink(target.c_str(), (dir + c.link).c_str()), 0) << c.link;
  }
  for (const auto& c : cases) EXPECT_EQ(LinkLeavesFolder(dir + c.link, dir + "in/"), c.leaves) << c.link;
  EXPECT_FALSE(LinkLeavesFolder(dir + "in/sub/a", dir + "in"));  // not a link
}

TEST(Files, SaveFileAtomicallyCreatesTheFileADanglingLinkNames) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(CreateFolder(dir + "kept"));
  ASSERT_EQ(symlink("kept/real.ini", (dir + "Krantel.ini").c_str()), 0);
  ASSERT_TRUE(SaveFileAtomically(dir + "Krantel.ini", [](TStream& out) {
    out.WriteString("new");
    return true;
  }));
  EXPECT_EQ(ReadFile(dir + "kept/real.ini"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  struct stat st;
  ASSERT_EQ(lstat((dir + "Krantel.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}
#endif

// The second file is swapped for a full folder while it is written, after
// every check: it cannot be put in place, and the first must be taken back.
TEST(Files, SaveFilesAtomicallyTakesBackWhatWasInPlace) {
  struct TCase {
    const char* what;
    bool firstExists, firstLinked;
  } cases[] = {
      {"an existing first file", true, false},
      {"a first file that was not there", false, false},
#ifndef _WIN32
      {"a hard-linked first file, written in place", true, true},
#endif
  };
  for (const auto& c : cases) {
    std::string dir = MakeTempDir();
    const std::string first = dir + "AUDIOT.MNI", second = dir + "AUDIOHED.MNI";
    if (c.firstExists) WriteTextFile(first, "old data");
#ifndef _WIN32
    if (c.firstLinked) {
      ASSERT_EQ(link(first.c_str(), (dir + "OTHER.MNI").c_str()), 0);
    }
#endif
    WriteTextFile(second, "old header");
    auto writeNew = [](TStream& out) {
      out.WriteString("new, longer than before");
      return true;
    };
    auto sabotage = [&](TStream& out) {
      DeleteFile(second);
      CreateFolder(second);
      WriteTextFile(second + "/inside", "x");
      out.WriteString("new header");
      return true;
    };
    std::string why;
    int failed = -1;
    EXPECT_FALSE(SaveFilesAtomically({{first, writeNew}, {second, sabotage}}, &why, &failed)) << c.what;
    EXPECT_EQ(failed, 1) << c.what;
    EXPECT_EQ(why.rfind("could not replace " + second + " (", 0), 0u) << why;
    if (c.firstExists)
      EXPECT_EQ(ReadFile(first), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'})) << c.what;
    else
      EXPECT_EQ(FileType(first), TFileType::None) << c.what;
#ifndef _WIN32
    if (c.firstLinked) {
      EXPECT_EQ(ReadFile(dir + "OTHER.MNI"), ReadFile(first)) << c.what;
      struct stat st;
      ASSERT_EQ(stat(first.c_str(), &st), 0);
      EXPECT_EQ(st.st_nlink, 2u) << c.what;
    }
#endif
    // No temporary file or second name of the old one is left.
    EXPECT_EQ(ListFolder(dir).size(), size_t{1} + c.firstExists + c.firstLinked) << c.what;
  }
}

// A file that cannot even be prepared stops the save before any file is
// touched; the index names it, whichever of three it is.
TEST(Files, SaveFilesAtomicallyStopsAtTheFileThatCannotBePrepared) {
  for (int bad = 0; bad < 3; ++bad) {
    std::string dir = MakeTempDir();
    std::vector<TSaveFile> files;
    for (int i = 0; i < 3; ++i) {
      const std::string path = dir + "F" + std::to_string(i);
      if (i == bad)
        CreateFolder(path);
      else
        WriteTextFile(path, "old");
      files.push_back({path, [](TStream& out) {
                         out.WriteString("new");
                         return true;
                       }});
    }
    std::string why;
    int failed = -1;
    EXPECT_FALSE(SaveFilesAtomically(files, &why, &failed));
    EXPECT_EQ(failed, bad);
    EXPECT_EQ(why, files[static_cast<size_t>(bad)].path + " is a folder");
    for (int i = 0; i < 3; ++i) {
      if (i != bad) {
        EXPECT_EQ(ReadFile(files[static_cast<size_t>(i)].path), (std::vector<uint8_t>{'o', 'l', 'd'}));
      }
    }
    EXPECT_EQ(ListFolder(dir).size(), 3u) << "temporary files left after file " << bad;
  }
}

#ifndef _WIN32
TEST(Files, FlushReportsAWriteThatFails) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this system";
  auto full = TFileStream::OpenAnyKind("/dev/full", TFileMode::Write);
  ASSERT_TRUE(full);
  full->WriteString("buffered, so the write itself still succeeds");
  EXPECT_FALSE(full->WriteFailed());
  full->Flush();
  EXPECT_TRUE(full->WriteFailed());
  EXPECT_EQ(full->ErrorNumber(), ENOSPC);
}
#endif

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
