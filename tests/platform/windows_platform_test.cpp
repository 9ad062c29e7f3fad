// What the platform layer does on Windows: drive letters and either slash in
// paths, game files found whatever their case, programs started with their
// arguments intact, batch files run through the shell, and no window opened
// by a headless run. scripts/test-windows runs these under Wine.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "gamedata/cmp_writer.h"
#include "gamedata/game_files.h"
#include "platform/command_file.h"
#include "platform/files.h"
#include "platform/requesters.h"
#include "platform/system.h"
#include "platform/windows_api.h"
#include "support/test_support.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string WithSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Waits up to half a minute (a loaded machine) for what a program started
// without waiting does.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST(WindowsPaths, DrivesSharesAndEitherSlash) {
  struct TCase {
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
    const char* stripped;
  } cases[] = {
      {"C:\\GAMES\\DUKE2\\nukem2.exe", "C:\\GAMES\\DUKE2", "nukem2.exe", "exe", "C:\\GAMES\\DUKE2\\nukem2"},
      {"C:\\nukem2.exe", "C:\\", "nukem2.exe", "exe", "C:\\nukem2"},
      {"C:\\", "C:\\", "", "", "C:\\"},
      {"C:L1.MNI", "C:", "L1.MNI", "MNI", "C:L1"},  // relative to the drive's current folder
      {"C:/games/duke2/L1.MNI", "C:/games/duke2", "L1.MNI", "MNI", "C:/games/duke2/L1"},
      {"C:\\games/duke2\\L1.MNI", "C:\\games/duke2", "L1.MNI", "MNI", "C:\\games/duke2\\L1"},
      {"\\\\server\\share\\NUKEM2.CMP", "\\\\server\\share\\", "NUKEM2.CMP", "CMP", "\\\\server\\share\\NUKEM2"},
      {"\\top", "\\", "top", "", "\\top"},
      {"v1.2\\readme", "v1.2", "readme", "", "v1.2\\readme"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(StripDir(c.path), c.file) << c.path;
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
    EXPECT_EQ(StripExt(c.path), c.stripped) << c.path;
  }
  EXPECT_EQ(WithTrailingSeparator("C:\\GAMES"), "C:\\GAMES\\");
  EXPECT_EQ(WithTrailingSeparator("C:/GAMES/"), "C:/GAMES/");  // either slash ends a folder
  EXPECT_EQ(NativePath("C:/games/duke2/"), "C:\\games\\duke2\\");
}

TEST(WindowsFiles, GameFilesAreFoundWhateverTheCase) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(SaveCmpArchive(dir + "NUKEM2.CMP", {{"ARCHIVED.MNI", {'a'}}, {"CZONE1.MNI", {'o', 'l', 'd'}}}));
  WriteTextFile(dir + "CZONE1.MNI", "loose");
  EXPECT_EQ(FindFileNoCase(dir, "czone1.mni"), "CZONE1.MNI");  // as the folder spells it
  EXPECT_EQ(FindFileNoCase(WithSlashes(dir), "Czone1.Mni"), "CZONE1.MNI");
  EXPECT_EQ(FindFileNoCase(dir, "CZ*.MNI"), "");  // a name, never a pattern
  EXPECT_EQ(FindFileNoCase(dir, "missing.mni"), "");

  // The game folder with forward slashes and without its separator, and the
  // archive asked for in lower case.
  const std::string folder = WithSlashes(dir.substr(0, dir.size() - 1));
  SetGameFolder(folder, "nukem2.cmp");
  EXPECT_EQ(GameFileAccess().archivePath, folder + "\\NUKEM2.CMP");
  EXPECT_EQ(Text(ReadAllBytes(*OpenGameFile("czone1.mni"))), "loose");  // the loose file wins
  EXPECT_EQ(Text(ReadAllBytes(*OpenGameFile("archived.mni"))), "a");
  EXPECT_EQ(GameFileSize("Czone1.mni"), 5);
  EXPECT_EQ(ListGameFiles(nullptr, -1, {}), (std::vector<std::string>{"ARCHIVED.MNI", "CZONE1.MNI", "NUKEM2.CMP"}));
  ResetGameFileAccess();
}

// Saves replace a file by its new version with ReplaceFile, which keeps the
// old one's attributes and access rules; what may not be written is refused.
TEST(WindowsFiles, SavesKeepAttributesAndRefuseWhatMayNotBeWritten) {
  const std::string dir = MakeTempDir();
  auto writes = [](const char* text) {
    return [text](TStream& out) {
      out.WriteString(text);
      return true;
    };
  };
  WriteTextFile(dir + "hidden.ini", "old");
  ASSERT_TRUE(SetFileAttributesA((dir + "hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SaveFileAtomically(dir + "hidden.ini", writes("new")));
  EXPECT_EQ(Text(ReadFile(dir + "hidden.ini")), "new");
  EXPECT_TRUE(GetFileAttributesA((dir + "hidden.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN);

  WriteTextFile(dir + "L1.MNI", "old level");
  ASSERT_TRUE(SetFileAttributesA((dir + "L1.MNI").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateFolder(dir + "folder"));
  struct TCase {
    std::string name, why;
  } cases[] = {
      {"L1.MNI", dir + "L1.MNI is write-protected"},
      {"folder", dir + "folder is a folder"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(SaveFileAtomically(dir + c.name, writes("x"), &why)) << c.name;
    EXPECT_EQ(why, c.why);
  }
  EXPECT_EQ(Text(ReadFile(dir + "L1.MNI")), "old level");
  SetFileAttributesA((dir + "L1.MNI").c_str(), FILE_ATTRIBUTE_NORMAL);

  ASSERT_TRUE(SaveFilesAtomically({{dir + "AUDIOT.MNI", writes("data")}, {dir + "hidden.ini", writes("newer")}}));
  EXPECT_EQ(Text(ReadFile(dir + "AUDIOT.MNI")), "data");
  EXPECT_EQ(Text(ReadFile(dir + "hidden.ini")), "newer");
  EXPECT_EQ(ListFolder(dir).size(), 4u);  // no temporary file or old copy left

  EXPECT_TRUE(IsSameFile(dir + "l1.mni", WithSlashes(dir) + "L1.MNI"));
  EXPECT_FALSE(IsSameFile(dir + "L1.MNI", dir + "AUDIOT.MNI"));
  EXPECT_TRUE(FolderWritable(dir));
  EXPECT_FALSE(FolderWritable(dir + "missing"));
  EXPECT_EQ(ListFolder(dir).size(), 4u);
}

TEST(WindowsFiles, TemporaryFilesGoUnderTemp) {
  const std::string temp = WithTrailingSeparator(GetEnv("TEMP"));
  ASSERT_NE(temp, "");
  EXPECT_EQ(PrivateTempDir().rfind(temp, 0), 0u) << PrivateTempDir();
  EXPECT_NE(PrivateTempDir(), temp);  // a folder of its own, not TEMP itself
}

TEST(WindowsProcesses, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"my song.imf", "say \"hi\"", "C:\\a b\\", "", "%PATH%", "&|<>^", "280"};
  std::vector<std::string> argv = {EchoProgram()};
  std::string expected = CurrentDir() + "\n";
  for (const auto& a : args) {
    argv.push_back(a);
    expected += a + "\n";
  }
  {
    TEchoOn echo("-");
    std::string out;
    EXPECT_EQ(RunProcessOutput(argv, out), kEchoStatus);
    EXPECT_EQ(out, expected);
  }
  const std::string file = MakeTempDir() + "args.txt";
  {
    TEchoOn echo(file);
    EXPECT_EQ(RunProcess(argv), kEchoStatus);
  }
  EXPECT_EQ(Text(ReadFile(file)), expected);
  const std::string started = MakeTempDir() + "args.txt";
  {
    TEchoOn echo(started);
    ASSERT_TRUE(StartProcess(argv));  // does not wait
    EXPECT_TRUE(Eventually([&] { return FileType(started) == TFileType::File; }));
  }
  EXPECT_EQ(Text(ReadFile(started)), expected);
  EXPECT_EQ(RunProcess({"no-such-program-krantel"}), -1);
  std::string out;
  EXPECT_EQ(RunProcessOutput({"no-such-program-krantel"}, out), -1);
  EXPECT_EQ(RunProcess({}), -1);
  EXPECT_EQ(FindProgram(StripExt(EchoProgram())), EchoProgram());  // PATHEXT supplies .exe
  EXPECT_EQ(FindProgram("no-such-program-krantel"), "");
}

// The lines the playtest launcher writes: the drive, cd into the quoted game
// folder, the program, and del %0, which must find the batch file although
// the folder has changed. The folder's name holds what cmd.exe would act on.
TEST(WindowsProcesses, BatchFilesRunThroughTheShellWithQuotedPaths) {
  const std::string root = MakeTempDir();
  const std::string game = root + "100% (x) & ^y! %TEMP%";
  ASSERT_TRUE(CreateFolder(game));
  const std::string batch = root + CommandFileName("playtest");
  const std::string song = game + "\\my song.imf";
  const std::string eol = CommandFileLineEnd();
  ASSERT_TRUE(BatchQuoted(game.substr(2)));
  WriteTextFile(batch, game.substr(0, 2) + eol + "cd " + *BatchQuoted(game.substr(2)) + eol +
                           *BatchWord(EchoProgram()) + " " + *BatchQuoted(song) + " 560" + eol +
                           CommandFileSelfDelete() + eol);
  const std::string file = root + "args.txt";
  {
    TEchoOn echo(file);
    ASSERT_TRUE(OpenWithSystem(batch));
    EXPECT_TRUE(Eventually([&] { return FileType(file) == TFileType::File; }));
  }
  EXPECT_EQ(Text(ReadFile(file)), WithTrailingSeparator(game) + "\n" + song + "\n560\n");
  EXPECT_TRUE(Eventually([&] { return FileType(batch) == TFileType::None; }));  // it deleted itself
  EXPECT_FALSE(OpenWithSystem(root + "missing.bat"));
}

// Tests run headless: a requester that opened a window would wait forever.
TEST(WindowsRequesters, HeadlessRunsUseTheDrawnRequesters) {
  ASSERT_TRUE(HeadlessRun());
  std::vector<std::string> calls;
  TFallbackRequesters drawn;
  drawn.file = [&](const std::string& title, const std::string&, bool, const std::string&) {
    calls.push_back("file " + title);
    return std::string("C:\\x.mni");
  };
  drawn.dir = [&](const std::string& title, const std::string&) {
    calls.push_back("dir " + title);
    return std::string("C:\\");
  };
  drawn.confirm = [&](const std::string& text, bool) {
    calls.push_back("confirm " + text);
    return true;
  };
  drawn.notify = [&](const std::string& text, bool) { calls.push_back("notify " + text); };
  SetFallbackRequesters(drawn);
  SetScriptedRequesters(false);
  std::string file = RequestFile("F", "All:*", false, "");
  std::string dir = RequestDir("D", "");
  bool yes = Confirm("Q");
  Notify("N");
  SetScriptedRequesters(true);
  SetFallbackRequesters({});
  EXPECT_EQ(file, "C:\\x.mni");
  EXPECT_EQ(dir, "C:\\");
  EXPECT_TRUE(yes);
  EXPECT_EQ(calls, (std::vector<std::string>{"file F", "dir D", "confirm Q", "notify N"}));
}

}  // namespace
#endif
