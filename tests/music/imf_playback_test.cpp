#include "music/imf_playback.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "platform/command_file.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/test_support.h"
#include "ui/song_playback.h"

namespace {
TAudioMusic TestSong() {
  // Voice 1 plays a note for half a second at 280 ticks a second.
  TAudioMusic s;
  // Twelve commands of four bytes. The operators are set up before the key-on (0xB1 = 0x31), whose
  // delay of 140 ticks at 280 per second makes the half second; 0x11 then clears the key bit.
  s.data = {0x01, 0x20, 0, 0, 0x21, 0x01, 0, 0, 0x41, 0x10, 0,   0, 0x61, 0xF0, 0, 0,
            0x81, 0x77, 0, 0, 0x24, 0x01, 0, 0, 0x44, 0x00, 0,   0, 0x64, 0xF0, 0, 0,
            0x84, 0x77, 0, 0, 0xA1, 0x57, 0, 0, 0xB1, 0x31, 140, 0, 0xB1, 0x11, 0, 0};
  s.length = static_cast<int32_t>(s.data.size());
  return s;
}

// A game archive: a 200-entry directory (name, offset, size) and the files.
std::vector<uint8_t> Archive(const std::string& name, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(200 * 20, 0);
  auto put = [&](size_t at, const std::string& n, uint32_t offset, uint32_t size) {
    // Names take at most 12 bytes and are padded with zeros, as the directory starts out zeroed.
    // Offset and size follow at 12 and 16, low byte first.
    for (size_t i = 0; i < n.size() && i < 12; ++i) out[at + i] = static_cast<uint8_t>(n[i]);
    for (int k = 0; k < 4; ++k) {
      out[at + 12 + k] = static_cast<uint8_t>(offset >> (8 * k));
      out[at + 16 + k] = static_cast<uint8_t>(size >> (8 * k));
    }
  };
  // The offset is the current size, 200 * 20 = 4000, so this must run before the data is appended.
  put(0, name, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(data.size()));
  put(20, "1", 0, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class ImfPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnv("SDL_AUDIODRIVER", "dummy");
    ResetSettings();
    ResetGameFileAccess();
    ResetMusicPlayback();
    ResetSongPlayback();
    ResetLog();
  }
  void TearDown() override {
    StopAudio();
    ResetSettings();
    ResetGameFileAccess();
    ResetMusicPlayback();
    ResetSongPlayback();
  }
  static bool Logged(const std::string& line) { return LoggedText().find(line + "\r\n") != std::string::npos; }
};

TEST_F(ImfPlaybackTest, RendersWithRenvox) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  TAudioSamplePtr sample = IMF_SongToSample(TestSong(), 280);
  ASSERT_TRUE(sample);
  // Length divided by sample rate is the duration in seconds; the tolerance leaves room for the
  // converter's own rounding or trailing sound.
  EXPECT_NEAR(static_cast<double>(sample->length) / sample->hertz, 0.5, 0.05);
  EXPECT_TRUE(Logged("Starting RENVOX Converter..."));
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + IMF_TempImfPath() + "\" \"" + IMF_TempWavPath() + "\" 280"))
      << LoggedText();
  EXPECT_TRUE(Logged("Wave file loaded successfully."));
  // Temporary files stay private and are cleaned up.
  EXPECT_EQ(IMF_TempImfPath().rfind(PrivateTempDir(), 0), 0u);
  EXPECT_EQ(FileType(IMF_TempWavPath()), TFileType::None);
  EXPECT_EQ(FileType(IMF_TempImfPath()), TFileType::None);
}

// Songs Renvox would take for a counted chunk when handed as they are: a
// plain song begins 00 00, which then reads as a count of 0 and renders
// silence. What the editor hands it is never misread.
TEST_F(ImfPlaybackTest, ARenderOfASongWithNotesIsNeverSilent) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  const TAudioMusic notes = TestSong();
  auto withLongDelays = [&](int delay) {
    // 42 harmless writes whose delays outweigh their words, then the notes.
    TAudioMusic s;
    s.data = {0, 0, 0, 0};
    for (int i = 0; i < 42; ++i)
      s.data.insert(s.data.end(), {0x01, 0x00, static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8)});
    s.data.insert(s.data.end(), notes.data.begin(), notes.data.end());
    s.length = static_cast<int32_t>(s.data.size());
    return s;
  };
  struct TCase {
    const char* what;
    TAudioMusic song;
    double seconds;
  } cases[] = {
      {"the notes alone", notes, 0.5},
      {"long delays first", withLongDelays(10), 0.5 + 420.0 / 280},
      {"converted to a slower rate", *withLongDelays(20).ConvertRate(280, 140), 0.25 + 420.0 / 280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAudioSamplePtr sample = IMF_SongToSample(c.song, 280);
    ASSERT_TRUE(sample);
    EXPECT_NEAR(static_cast<double>(sample->length) / sample->hertz, c.seconds, 0.05);
    auto pcm = sample->Convert(SF_MONO8);
    ASSERT_TRUE(pcm);
    // Unsigned 8-bit: silence is 128.
    const auto loud =
        std::count_if(pcm->samples.begin(), pcm->samples.end(), [](uint8_t v) { return v < 120 || v > 136; });
    EXPECT_GT(loud, 100);
  }
  // The lead-in changes nothing the chip hears: register 0 does not exist.
  const std::string path = MakeTempDir() + "lead.imf";
  ASSERT_TRUE(IMF_WriteRendererFile(notes, path));
  const std::vector<uint8_t> bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 4u * kImfRendererLeadIn + notes.data.size());
  for (int i = 0; i < kImfRendererLeadIn; ++i)
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 * i, bytes.begin() + 4 * i + 4),
              (std::vector<uint8_t>{0, 0xFF, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4 * kImfRendererLeadIn, bytes.end()), notes.data);
}

TEST_F(ImfPlaybackTest, MissingProgramsAreOnlyLogged) {
  EXPECT_FALSE(IMF_FileToSample("", 280));
  EXPECT_FALSE(IMF_FileToSample("song.imf", -1));
  EXPECT_EQ(LoggedText(), "");

  EXPECT_FALSE(IMF_PlaySong(TestSong(), 280, true));
  EXPECT_TRUE(Logged("IMF_PlayFile() :: ERROR: path to imfplayer not set!"));
  EXPECT_TRUE(Logged("IMF_FileToSample() :: ERROR: path to imfconverter not set!"));

  ResetLog();
  Settings().SetString("IMFPLAYER", "path", "/nowhere/player");
  Settings().SetString("IMFCONVERTER", "path", "/nowhere/renvox");
  EXPECT_FALSE(IMF_PlaySong(TestSong(), 280, true));
  EXPECT_TRUE(Logged("IMF_PlayFile() :: ERROR: path to imfplayer not found: \"/nowhere/player\""));
  EXPECT_TRUE(Logged("IMF_FileToSample() :: ERROR: path to imfconverter not found: \"/nowhere/renvox\""));

  // A renderer that writes nothing.
  ResetLog();
#ifdef _WIN32
  TEchoOn echo(MakeTempDir() + "args.txt");
  Settings().SetString("IMFCONVERTER", "path", EchoProgram());
#else
  Settings().SetString("IMFCONVERTER", "path", "/bin/true");
#endif
  EXPECT_FALSE(IMF_SongToSample(TestSong(), 280));
  EXPECT_TRUE(Logged("ERROR: Could not load wave file!"));
}

TEST_F(ImfPlaybackTest, FallsBackToRenderingWhenNoPlayerStarts) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  EXPECT_FALSE(IMF_PlaySong(TestSong(), 280, false));
  EXPECT_FALSE(Logged("Starting RENVOX Converter..."));
  EXPECT_TRUE(IMF_PlaySong(TestSong(), 280, true));
  EXPECT_TRUE(Logged("Wave file loaded successfully."));
}

#ifndef _WIN32
TEST_F(ImfPlaybackTest, ExternalPlayerRunsFromAScriptWithQuotedPaths) {
  // Names a shell would otherwise act on.
  std::string dir = MakeTempDir() + "it's $HOME `id`; x/";
  ASSERT_TRUE(CreateFolder(dir));
  std::string record = dir + "args.txt";
  std::string player = dir + "play er";
  WriteTextFile(player,
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  chmod(player.c_str(), 0755);
  std::string song = dir + "my \"song\".imf";
  TestSong().WriteIMF(song);
  Settings().SetString("IMFPLAYER", "path", player);
  bool windowed = false;
  std::vector<std::string> strips;
  SongPlayback().leaveFullscreen = [&] { windowed = true; };
  MusicPlayback().showMessageStrip = [&](const std::string& s) { strips.push_back(s); };
  ASSERT_TRUE(IMF_PlayFile(song, 560, false));
  EXPECT_TRUE(windowed);
  EXPECT_EQ(strips, std::vector<std::string>{"Starting IMFPlayer..."});
  EXPECT_TRUE(Logged("Starting IMFPlayer:"));
  EXPECT_TRUE(Logged("\t" + ShellQuoted(player) + " " + ShellQuoted(song) + " 560"));
  for (int i = 0; i < 500 && FileType(record) != TFileType::File; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<uint8_t> args = ReadFile(record);
  EXPECT_EQ(std::string(args.begin(), args.end()), song + "\n560\n");
  for (int i = 0; i < 500 && FileType(IMF_PlayerScriptPath()) == TFileType::File; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FileType(IMF_PlayerScriptPath()), TFileType::None);  // the script removes itself
}
#else
TEST_F(ImfPlaybackTest, ExternalPlayerRunsFromABatchFileWithQuotedPaths) {
  // Names cmd.exe would otherwise act on.
  std::string dir = MakeTempDir() + "100% & (x) ^! %TEMP%\\";
  ASSERT_TRUE(CreateFolder(dir));
  std::string record = dir + "args.txt";
  std::string song = dir + "my song.imf";
  TestSong().WriteIMF(song);
  Settings().SetString("IMFPLAYER", "path", EchoProgram());
  bool windowed = false;
  std::vector<std::string> strips;
  SongPlayback().leaveFullscreen = [&] { windowed = true; };
  MusicPlayback().showMessageStrip = [&](const std::string& s) { strips.push_back(s); };
  {
    TEchoOn echo(record);
    ASSERT_TRUE(IMF_PlayFile(song, 560, false));
    for (int i = 0; i < 1500 && FileType(record) != TFileType::File; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(windowed);
  EXPECT_EQ(strips, std::vector<std::string>{"Starting IMFPlayer..."});
  EXPECT_TRUE(Logged("\t" + *BatchQuoted(EchoProgram()) + " " + *BatchQuoted(song) + " 560"));
  std::vector<uint8_t> args = ReadFile(record);
  std::string text(args.begin(), args.end());
  EXPECT_TRUE(text.ends_with("\n" + song + "\n560\n")) << text;  // after the player's working folder
  EXPECT_EQ(ExtractExt(IMF_PlayerScriptPath()), "bat");
  for (int i = 0; i < 1500 && FileType(IMF_PlayerScriptPath()) == TFileType::File; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(FileType(IMF_PlayerScriptPath()), TFileType::None);  // the batch file removes itself
}
#endif

TEST_F(ImfPlaybackTest, GameSongsPlayFromTheGameFolder) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  std::string dir = MakeTempDir();
  TestSong().WriteIMF(dir + "SONG.IMF");
  WriteFile(dir + "NUKEM2.CMP", Archive("ARCH.IMF", TestSong().data));
  SetGameFolder(dir, "NUKEM2.CMP");
  // Without an accepted archive the second song below could not be found, so the test stops here.
  ASSERT_NE(GameFileAccess().archivePath, "");
  // A song lying in the game folder goes to the converter directly, under its spelling on disk and
  // without a temporary copy.
  IMF_PlayGameSong("song.imf");  // names match without regard to case
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + dir + "SONG.IMF\" \"" + IMF_TempWavPath() + "\" 280"))
      << LoggedText();
  EXPECT_TRUE(Logged("Wave file loaded successfully."));
  ResetLog();
  IMF_PlayGameSong("arch.imf");  // from the archive, through a temporary copy
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + IMF_TempImfPath() + "\" \"" + IMF_TempWavPath() + "\" 280"))
      << LoggedText();
  ResetLog();
  IMF_PlayGameSong("other.imf");
  // A song found in neither place is skipped silently: no error and no converter start.
  EXPECT_EQ(LoggedText(), "");
}
}  // namespace
