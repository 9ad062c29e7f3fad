// The IMF converter screen run headless: the song information and size
// warnings, loading, saving and the save question, the MIDI import against
// the batch command, playing through Renvox or an external player (adplay),
// and the rate dialog.
#include "editors/imf_converter.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "music/imf_playback.h"
#include "music/imf_song.h"
#include "music/music_test_support.h"
#include "platform/audio.h"
#include "ui/play_sample.h"
#include "ui/screen_fixture.h"

namespace {
// The screen's box at 640x480: 40 x 23 cells from (160, 148); the rate
// dialog's 20 x 7 cells from (240, 212).
constexpr int kLeft = 160, kTop = 148;
constexpr int kDialogLeft = 240, kDialogTop = 212;
enum { LOAD, SAVE, IMPORT, PLAY, RATE, CONVERT, BACK };

std::string Item(int entry) { return "click left 200 " + std::to_string(kTop + 12 + 8 * entry) + "\n"; }
// The rate dialog: rows 1, 2 and 4, the buttons on row 6 split at 88 pixels.
std::string DialogClick(int x, int row) {
  return "click left " + std::to_string(kDialogLeft + x) + " " + std::to_string(kDialogTop + 8 * row + 4) + "\n";
}
const std::string kFrom = DialogClick(40, 1), kTo = DialogClick(40, 2), kTest = DialogClick(40, 4);
const std::string kConvertButton = DialogClick(40, 6), kCancelButton = DialogClick(100, 6);

std::string TypeRate(const std::string& rate) {
  std::string s = "key Backspace\nkey Backspace\nkey Backspace\n";
  for (char c : rate) s += std::string("type ") + c + "\n";
  return s + "key Return\n";
}

const std::string kYes = "key Return\n", kNo = "key Right\nkey Return\n", kAbort = "key Escape\n";

std::shared_ptr<TAudioMusic> Song(const std::vector<uint8_t>& bytes) {
  auto song = std::make_shared<TAudioMusic>();
  song->data = bytes;
  song->length = static_cast<int32_t>(bytes.size());
  return song;
}

// Voice 1 holds a note for `ticks`; the first command is the (0, 0, 0)
// that game songs start with (and that adplay needs to take the file as one).
std::vector<uint8_t> NoteSong(int ticks) {
  return {0,
          0,
          0,
          0,
          0x01,
          0x20,
          0,
          0,
          0x21,
          0x01,
          0,
          0,
          0x41,
          0x10,
          0,
          0,
          0x61,
          0xF0,
          0,
          0,
          0x81,
          0x77,
          0,
          0,
          0x24,
          0x01,
          0,
          0,
          0x44,
          0x00,
          0,
          0,
          0x64,
          0xF0,
          0,
          0,
          0x84,
          0x77,
          0,
          0,
          0xA1,
          0x57,
          0,
          0,
          0xB1,
          0x31,
          static_cast<uint8_t>(ticks),
          static_cast<uint8_t>(ticks >> 8),
          0xB1,
          0x11,
          0,
          0};
}

// n bytes of harmless commands (the last one short when n is not a multiple of 4).
std::vector<uint8_t> SongBytes(size_t n) {
  std::vector<uint8_t> b(n, 0);
  for (size_t i = 0; i < n; i += 4) b[i] = 0x41;
  return b;
}

std::vector<uint8_t> TwoNoteMidi() {
  TMidiTrackBuilder t;
  t.Event(0, {0xC0, 5}).Event(0, {0x90, 60, 100}).Event(96, {0x80, 60, 0});
  t.Event(0, {0x90, 67, 100}).Event(96, {0x80, 67, 0}).End();
  return MidiFile({t});
}

bool SamePicture(const std::string& a, const std::string& b) {
  auto p = LoadPixmap(a), q = LoadPixmap(b);
  if (!p || !q || p->Width() != q->Width() || p->Height() != q->Height()) return false;
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x)
      if ((p->ReadPixel(x, y) & 0xFFFFFF) != (q->ReadPixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

// Pixels of exactly this colour inside a rectangle of a screenshot.
int CountColour(const std::string& png, uint32_t rgb, int x0, int y0, int w, int h) {
  auto p = LoadPixmap(png);
  if (!p) return -1;
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += (p->ReadPixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

// The entry the screen's cursor points at; -1 none, -3 more than one.
int CursorEntry(const std::string& png) {
  int found = -1;
  for (int entry = 0; entry < 7; ++entry)
    if (CountColour(png, 0xFFFFFF, kLeft + 8, kTop + 8 + 8 * entry, 8, 8) > 10) found = found == -1 ? entry : -3;
  return found;
}

class ImfConverterTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetImfConverter();
    ResetMusicPlayback();
  }
  void TearDown() override {
    StopAudio();
    ResetImfConverter();
    ResetMusicPlayback();
    ShellScreenTest::TearDown();
  }
  TScriptResult RunScreen(const std::string& steps) {
    return Run(
        steps,
        [&] {
          OpenScreen();
          RunImfConverter();
          returned = true;
        },
        dir + "shots");
  }
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
  // Reference pictures, as the screen shows them over the backdrop: a box
  // alone, and the please-wait strip.
  std::string BoxPicture(const std::string& name, const std::string& text, bool error) {
    Run(
        "wait 1\nshot " + name + "\nkey Return\n",
        [&] {
          OpenScreen();
          OkBox(text, error);
        },
        dir + "shots");
    return Shot(name);
  }
  std::string StripPicture(const std::string& name, const std::string& text) {
    Run(
        "shot " + name + "\n",
        [&] {
          OpenScreen();
          MessageStrip(text);
          PollSystem();
        },
        dir + "shots");
    return Shot(name);
  }
  static bool Logged(const std::string& line) { return LoggedText().find(line + "\r\n") != std::string::npos; }
  static int CountLogged(const std::string& line) {
    int n = 0;
    for (size_t at = LoggedText().find(line); at != std::string::npos; at = LoggedText().find(line, at + 1)) ++n;
    return n;
  }
  TImfConverterState& S() { return ImfConverter(); }
  bool returned = false;
};

TEST_F(ImfConverterTest, SongInformationFollowsThePlaybackRate) {
  SetImfConverterSong(Song(NoteSong(5600)), false);
  EXPECT_EQ(S().info, "Song Length: 0:20 (5600 ticks)\nIMF Size: 52 Bytes");
  S().playbackRate = 560;
  SetImfConverterSong(S().song, false);
  EXPECT_EQ(S().info, "Song Length: 0:10 (5600 ticks)\nIMF Size: 52 Bytes");

  // Typed at the rate's place: 280 shows twice the length of 560, at the same size.
  auto bytes = S().song->data;
  RunScreen(Item(RATE) + TypeRate("280") + "key Escape\n");
  EXPECT_TRUE(returned);
  EXPECT_EQ(S().playbackRate, 280);
  EXPECT_EQ(S().info, "Song Length: 0:20 (5600 ticks)\nIMF Size: 52 Bytes");
  RunScreen(Item(RATE) + TypeRate("560") + "key Escape\n");
  EXPECT_EQ(S().playbackRate, 560);
  EXPECT_EQ(S().info, "Song Length: 0:10 (5600 ticks)\nIMF Size: 52 Bytes");
  EXPECT_EQ(S().song->data, bytes);  // the song itself is not changed
  EXPECT_FALSE(S().changed);

  // What is not a positive rate is ignored; Escape keeps the rate.
  for (const std::string typed : {"0", "abc", "-5"}) {
    RunScreen(Item(RATE) + TypeRate(typed) + "key Escape\n");
    EXPECT_EQ(S().playbackRate, 560) << typed;
  }
  RunScreen(Item(RATE) + "key Backspace\ntype 1\nkey Escape\nkey Escape\n");
  EXPECT_EQ(S().playbackRate, 560);

  // The rate is kept across visits; the menu starts on its first entry each time.
  RunScreen(Item(BACK) + "key Escape\n");
  RunScreen("wait 1\nshot again\nkey Escape\n");
  EXPECT_EQ(CursorEntry(Shot("again")), LOAD);
  EXPECT_EQ(S().playbackRate, 560);
}

TEST_F(ImfConverterTest, SizeWarningsUnderTheInformation) {
  struct TCase {
    size_t bytes;
    int yellow, red;  // whether the warning rows show that colour
  };
  const TCase cases[] = {{36968, 0, 0}, {36969, 1, 0}, {65535, 1, 0}, {65536, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    SetImfConverterSong(Song(SongBytes(c.bytes)), false);
    RunScreen("wait 1\nshot warning\nkey Escape\n");
    // The two warning rows inside the frame.
    int yellow = CountColour(Shot("warning"), 0xFFFF00, kLeft, kTop + 8 * 19, 320, 16);
    int red = CountColour(Shot("warning"), 0xFF0000, kLeft, kTop + 8 * 19, 320, 16);
    EXPECT_EQ(yellow > 100, c.yellow == 1) << yellow;
    EXPECT_EQ(red > 100, c.red == 1) << red;
    EXPECT_NE(S().info.find("IMF Size: " + std::to_string(c.bytes) + " Bytes"), std::string::npos);
  }
}

TEST_F(ImfConverterTest, LoadsTypeZeroThenTypeOneElseRefuses) {
  auto commands = SongBytes(100);
  WriteFile(dir + "zero.imf", commands);
  // The count, the commands, then bytes that are ignored.
  std::vector<uint8_t> chunk(2 + commands.size() + 3, 0xFF);
  chunk[0] = 100, chunk[1] = 0;
  std::copy(commands.begin(), commands.end(), chunk.begin() + 2);
  WriteFile(dir + "one.wlf", chunk);
  WriteFile(dir + "short.imf", SongBytes(102));
  WriteFile(dir + "register.imf", {0x41, 0, 0, 0, 0x07, 0, 0, 0});
  // A type 0 song cut short: it begins 00 00 like an empty chunk.
  std::vector<uint8_t> cut(4 + commands.size() - 1, 0);
  std::copy(commands.begin(), commands.end() - 1, cut.begin() + 4);
  WriteFile(dir + "cut.imf", cut);
  const std::string notValid = BoxPicture("not_valid", kImfNotValidMessage, true);

  struct TCase {
    const char* file;
    int length;  // -1: refused
  };
  const TCase cases[] = {{"zero.imf", 100},    {"one.wlf", 100}, {"short.imf", -1},
                         {"register.imf", -1}, {"none.imf", -1}, {"cut.imf", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ResetImfConverter();
    S().playbackRate = 560;
    auto before = Song(NoteSong(10));
    SetImfConverterSong(before, false);
    std::string steps = std::string("answer-file ") + c.file + "\n" + Item(LOAD);
    steps += c.length < 0 ? "wait 1\nshot refused\nkey Return\nkey Escape\n" : "key Escape\n";
    RunScreen(steps);
    EXPECT_TRUE(returned);
    EXPECT_EQ(S().playbackRate, 560);  // loading keeps the rate
    EXPECT_FALSE(S().changed);
    if (c.length < 0) {
      EXPECT_EQ(S().song, before);
      EXPECT_TRUE(SamePicture(Shot("refused"), notValid));
    } else {
      ASSERT_NE(S().song, before);
      EXPECT_EQ(S().song->length, c.length);
      EXPECT_EQ(S().song->data, commands);
    }
  }
}

TEST_F(ImfConverterTest, SavesThroughTheRequesterAndKeepsAFailedSaveUnsaved) {
  // Without a song nothing asks for a file.
  RunScreen("answer-file nosong.imf\n" + Item(SAVE) + "key Escape\n");
  EXPECT_EQ(FileType(dir + "nosong.imf"), TFileType::None);

  SetImfConverterSong(Song(NoteSong(70)), true);
  RunScreen("answer-file saved.imf\n" + Item(SAVE) + "key Escape\n");
  EXPECT_TRUE(returned);  // saved: no question on leaving
  EXPECT_EQ(ReadFile(dir + "saved.imf"), NoteSong(70));
  EXPECT_FALSE(S().changed);

  // A file that cannot be written says so and leaves the song unsaved.
  const std::string failed =
      BoxPicture("not_saved", "An error occured while writing x.imf\n\nThe song was NOT saved!", true);
  S().changed = true;
  RunScreen("answer-file nofolder/x.imf\n" + Item(SAVE) + "wait 1\nshot failed\nkey Return\nkey Escape\n" + kNo);
  EXPECT_TRUE(SamePicture(Shot("failed"), failed));
  EXPECT_TRUE(S().changed);
}

// An empty song never replaces a file that holds one without asking.
TEST_F(ImfConverterTest, AnEmptySongAsksBeforeItReplacesAFile) {
  WriteFile(dir + "full.imf", NoteSong(70));
  // "No" starts selected in this question.
  const std::string replace = "key Left\nkey Return\n", keep = "key Return\n";
  SetImfConverterSong(Song({}), true);
  RunScreen("answer-file full.imf\n" + Item(SAVE) + keep + "key Escape\n" + kNo);
  EXPECT_EQ(ReadFile(dir + "full.imf"), NoteSong(70));
  EXPECT_TRUE(S().changed);
  RunScreen("answer-file full.imf\n" + Item(SAVE) + replace + "key Escape\n");
  EXPECT_EQ(ReadFile(dir + "full.imf").size(), 0u);
  EXPECT_FALSE(S().changed);
  // A new file takes it without a question.
  SetImfConverterSong(Song({}), true);
  RunScreen("answer-file new.imf\n" + Item(SAVE) + "key Escape\n");
  EXPECT_EQ(FileType(dir + "new.imf"), TFileType::File);
  EXPECT_FALSE(S().changed);
}

TEST_F(ImfConverterTest, SaveQuestionBeforeTheSongGoes) {
  struct TCase {
    const char* name;
    std::string steps;
    bool leaves;        // the screen returned
    bool written;       // saved.imf holds the song
    bool stillChanged;  // the song is still unsaved
  };
  // Yes with a cancelled requester stays on the screen (the shot), then No leaves.
  const std::vector<TCase> cases = {
      {"yes", "key Escape\nanswer-file saved.imf\n" + kYes, true, true, false},
      {"yes-cancelled", "key Escape\nanswer-file cancel\n" + kYes + "wait 1\nshot stayed\nkey Escape\n" + kNo, true,
       false, true},
      {"no", "key Escape\n" + kNo, true, false, true},
      {"abort", "key Escape\n" + kAbort + "wait 1\nshot stayed\n" + Item(BACK) + kNo, true, false, true},
      {"back-abort", Item(BACK) + "key Right\nkey Right\nkey Return\nwait 1\nshot stayed\nkey Escape\n" + kNo, true,
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFile(dir + "saved.imf");
    DeleteFile(Shot("stayed"));
    SetImfConverterSong(Song(NoteSong(70)), true);
    returned = false;
    RunScreen(c.steps);
    EXPECT_EQ(returned, c.leaves);
    EXPECT_EQ(FileType(dir + "saved.imf") == TFileType::File, c.written);
    EXPECT_EQ(S().changed, c.stillChanged);
    EXPECT_EQ(S().song->data, NoteSong(70));
    if (FileType(Shot("stayed")) == TFileType::File) {
      EXPECT_GE(CursorEntry(Shot("stayed")), 0);
    }
  }
  // The question also comes before another song replaces this one.
  SetImfConverterSong(Song(NoteSong(70)), true);
  WriteFile(dir + "other.imf", SongBytes(8));
  RunScreen("answer-file other.imf\n" + Item(LOAD) + kAbort + "key Escape\n" + kNo);
  EXPECT_EQ(S().song->data, NoteSong(70));
  RunScreen("answer-file other.imf\n" + Item(LOAD) + kNo + "key Escape\n");
  EXPECT_EQ(S().song->data, SongBytes(8));
}

TEST_F(ImfConverterTest, CloseRequestAsksFirstAndEndsTheProgram) {
  SetImfConverterSong(Song(NoteSong(70)), true);
  // Yes, then a cancelled requester: the user stays; the next close with No ends it.
  RunScreen("wait 1\nclose\nanswer-file cancel\n" + kYes + "wait 1\nshot stayed\nclose\n" + kNo);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(returned);
  EXPECT_GE(CursorEntry(Shot("stayed")), 0);
  EXPECT_TRUE(S().changed);
  // Inside the rate dialog and the rate input the close request comes back to the question.
  for (const std::string& inside : {Item(CONVERT), Item(RATE)}) {
    RunScreen(inside + "close\nanswer-file closed.imf\n" + kYes);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ReadFile(dir + "closed.imf"), NoteSong(70));
    S().changed = true;
  }
  // A saved song ends at once.
  S().changed = false;
  RunScreen("close\n");
  EXPECT_TRUE(ended);
}

TEST_F(ImfConverterTest, ImportedMidiSongIsWhatTheBatchCommandWrites) {
  WriteFile(dir + "in.mid", TwoNoteMidi());
  RunScreen(Item(RATE) + TypeRate("560") + "answer-file in.mid\n" + Item(IMPORT) + "answer-file screen.imf\n" +
            Item(SAVE) + "key Escape\n");
  ASSERT_TRUE(S().song);
  EXPECT_FALSE(S().changed);
  auto r = RunCommand(std::string(KRANTEL_CLI_PATH) + " midi2imf " + ShellQuote(dir + "in.mid") + " " +
                      ShellQuote(dir + "cli.imf") + " --rate 560");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir + "screen.imf"), ReadFile(dir + "cli.imf"));
  EXPECT_GT(S().song->length, 0);
  EXPECT_TRUE(Logged("MidiPlayer :: LoadSong() finished"));
  // Voice 0 stays free for the game's sound effects: no note is keyed on it.
  for (const auto& c : ParseImf(S().song->data)) EXPECT_FALSE(c.reg == 0xB0 && (c.value & 0x20)) << c.time;
  EXPECT_EQ(S().info.find("voice 0"), std::string::npos);

  // A fresh import is unsaved: leaving asks.
  RunScreen("answer-file in.mid\n" + Item(IMPORT) + "key Escape\n" + kAbort + "key Escape\n" + kNo);
  EXPECT_TRUE(S().changed);
}

TEST_F(ImfConverterTest, MidiFilesTheSequencerRefusesLeaveTheSong) {
  WriteFile(dir + "bad.mid", {'M', 'T', 'h', 'd', 0, 0});
  TMidiTrackBuilder noEnd;
  noEnd.Event(0, {0x90, 60, 100});
  WriteFile(dir + "noend.mid", MidiFile({noEnd}));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bad.mid", "ERROR: Could not load MIDI song."},
      {"none.mid", "ERROR: Could not load MIDI song."},
      {"noend.mid", "ERROR: Unhandled Exception: Track 0 out of bounds!"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    const std::string expected = BoxPicture("expected", message, true);
    auto before = Song(NoteSong(70));
    SetImfConverterSong(before, false);
    RunScreen("answer-file " + file + "\n" + Item(IMPORT) + "wait 1\nshot error\nkey Return\nkey Escape\n");
    EXPECT_TRUE(returned);
    EXPECT_TRUE(SamePicture(Shot("error"), expected));
    EXPECT_EQ(S().song, before);
    EXPECT_FALSE(S().changed);
  }
}

TEST_F(ImfConverterTest, NoSongToPlayOrConvert) {
  const std::string expected = BoxPicture("expected", "No IMF song loaded!", true);
  for (int entry : {PLAY, CONVERT}) {
    RunScreen(Item(entry) + "wait 1\nshot nosong\nkey Return\nkey Escape\n");
    EXPECT_TRUE(returned);
    EXPECT_TRUE(SamePicture(Shot("nosong"), expected)) << entry;
  }
  EXPECT_EQ(LoggedText().find("IMF_PlayFile()"), std::string::npos);
}

TEST_F(ImfConverterTest, WithNeitherProgramSetPlayingSaysSo) {
  SetImfConverterSong(Song(NoteSong(140)), false);
  const std::string told = BoxPicture("told", kNoPlaybackMessage, true);
  RunScreen(Item(PLAY) + "wait 1\nshot told\nkey Return\nwait 1\nshot after\nkey Escape\n");
  EXPECT_TRUE(SamePicture(Shot("told"), told));
  EXPECT_TRUE(returned);
  EXPECT_TRUE(Logged("IMF_PlayFile() :: ERROR: path to imfplayer not set!"));
  EXPECT_TRUE(Logged("IMF_FileToSample() :: ERROR: path to imfconverter not set!"));
  EXPECT_FALSE(S().sample);
  EXPECT_FALSE(AudioIsPlaying());
  EXPECT_GE(CursorEntry(Shot("after")), 0);  // back on the screen, no "Playing Sound..."
}

TEST_F(ImfConverterTest, RenvoxRendersOnceAndTheSamplePlaysThroughSdl) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  SetImfConverterSong(Song(NoteSong(140)), false);
  const std::string playing = StripPicture("strip", kPlayingSoundText);
  // Played twice (a key stops it), then at another rate.
  RunScreen(Item(PLAY) + "wait 1\nshot playing\nkey Space\n" + Item(PLAY) + "key Space\n" + Item(RATE) +
            TypeRate("560") + Item(PLAY) + "key Space\nkey Escape\n");
  EXPECT_TRUE(returned);
  EXPECT_TRUE(SamePicture(Shot("playing"), playing));
  EXPECT_EQ(CountLogged("Starting RENVOX Converter..."), 2);  // the second play used the cached sample
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + IMF_TempImfPath() + "\" \"" + IMF_TempWavPath() + "\" 280"));
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + IMF_TempImfPath() + "\" \"" + IMF_TempWavPath() + "\" 560"));
  EXPECT_EQ(FileType(IMF_TempWavPath()), TFileType::None);
  // The cached sample is the song at 560 ticks a second: a quarter second, not silent.
  ASSERT_TRUE(S().sample);
  const TAudioSample& sample = *S().sample;
  EXPECT_NEAR(static_cast<double>(sample.length) / sample.hertz, 0.25, 0.01);
  ASSERT_EQ(sample.format, SF_MONO16LE);
  int loudest = 0;
  for (int i = 0; i < sample.length; ++i)
    loudest =
        std::max(loudest, std::abs(static_cast<int16_t>(sample.samples[2 * i] | (sample.samples[2 * i + 1] << 8))));
  EXPECT_GT(loudest, 1000);
  // Through SDL's audio output (the dummy driver here) rather than the scripted stand-in.
  SetHeadlessRun(false);
  EXPECT_TRUE(PlayAudioSample(sample));
  EXPECT_TRUE(AudioIsPlaying());
  StopAudio();
  SetHeadlessRun(true);
}

TEST_F(ImfConverterTest, ExternalPlayerAdplayWritesTheSongToDisk) {
  // adplay takes the song and writes what it plays to a WAV file; the
  // wrapper is there because the player is started with the song and the
  // rate, and adplay needs its output options instead of the rate.
  ASSERT_NE(FindProgram("adplay"), "") << "scripts/setup installs adplay";
  const std::string wrapper = dir + "adplay-to-disk";
  WriteTextFile(wrapper,
                "#!/bin/sh\n"
                "out=\"$(dirname \"$0\")\"\n"
                "printf '%s\\n' \"$2\" > \"$out/rate.txt\"\n"
                "adplay -O disk -d \"$out/adplay.tmp\" -o \"$1\" > /dev/null 2>&1\n"
                "mv \"$out/adplay.tmp\" \"$out/adplay.wav\"\n");
  ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
  Settings().SetString("IMFPLAYER", "path", wrapper);
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  SetImfConverterSong(Song(NoteSong(140)), false);
  RunScreen(Item(PLAY) + "key Escape\n");
  EXPECT_TRUE(returned);
  EXPECT_TRUE(Logged("Starting IMFPlayer:"));
  EXPECT_FALSE(Logged("Starting RENVOX Converter..."));  // the player plays it: nothing rendered or cached
  EXPECT_FALSE(S().sample);
  for (int i = 0; i < 1000 && FileType(dir + "adplay.wav") != TFileType::File; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto wav = LoadAudioSample(dir + "adplay.wav");
  ASSERT_TRUE(wav) << "adplay wrote no WAV file";
  EXPECT_GT(wav->length, wav->hertz / 10);
  int loudest = 0;
  for (size_t i = 0; i + 1 < wav->samples.size(); i += 2)
    loudest = std::max(loudest, std::abs(static_cast<int16_t>(wav->samples[i] | (wav->samples[i + 1] << 8))));
  EXPECT_GT(loudest, 1000);
  auto rate = ReadFile(dir + "rate.txt");
  EXPECT_EQ(std::string(rate.begin(), rate.end()), "280\n");
}

TEST_F(ImfConverterTest, RateDialogConvertsTestsAndCancels) {
  // Delays 1, 1, 1 from 280 to 700 carry to 2, 3, 2.
  const std::vector<uint8_t> song = {0x41, 1, 1, 0, 0x41, 2, 1, 0, 0x41, 3, 1, 0};
  struct TCase {
    const char* name;
    std::string steps;
    int from, to;  // the conversion made; 0: none
    int rate;      // the playback rate afterwards
  };
  const std::vector<TCase> cases = {
      {"keys", Item(CONVERT) + "key Down\nkey Return\n" + TypeRate("700") + "key Right\nkey Right\nkey Return\n", 280,
       700, 700},
      {"mouse", Item(CONVERT) + kFrom + TypeRate("700") + kTo + TypeRate("280") + kConvertButton, 700, 280, 280},
      {"up-wraps-to-cancel", Item(CONVERT) + "key Up\nkey Return\n", 0, 0, 280},
      {"cancel-button", Item(CONVERT) + kTo + TypeRate("560") + kCancelButton, 0, 0, 280},
      {"escape", Item(CONVERT) + "key Escape\n", 0, 0, 280},
      // A rate out of range is told and leaves the field as it was.
      {"bad-rate", Item(CONVERT) + kTo + TypeRate("0") + "key Return\n" + kConvertButton, 280, 280, 280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetImfConverter();
    SetImfConverterSong(Song(song), false);
    RunScreen(c.steps + "key Escape\n" + (c.from ? kNo : ""));
    EXPECT_TRUE(returned);
    EXPECT_EQ(S().playbackRate, c.rate);
    if (c.from) {
      EXPECT_EQ(S().song->data, Song(song)->ConvertRate(c.from, c.to)->data);
      EXPECT_TRUE(S().changed);
    } else {
      EXPECT_EQ(S().song->data, song);
      EXPECT_FALSE(S().changed);
    }
  }
  // The first case's numbers, as the rate conversion carries them.
  EXPECT_EQ(Song(song)->ConvertRate(280, 700)->data,
            (std::vector<uint8_t>{0x41, 1, 2, 0, 0x41, 2, 3, 0, 0x41, 3, 2, 0}));

  // To Rate keeps the last value used; From Rate starts as the playback rate.
  ResetImfConverter();
  SetImfConverterSong(Song(song), false);
  RunScreen(Item(CONVERT) + kTo + TypeRate("560") + "key Escape\n" + Item(CONVERT) + kConvertButton + "key Escape\n" +
            kNo);
  EXPECT_EQ(S().song->data, Song(song)->ConvertRate(280, 560)->data);
  EXPECT_EQ(S().targetRate, 560);
}

TEST_F(ImfConverterTest, TestPlaysTheConvertedSongAndKeepsTheCurrentOne) {
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
  SetImfConverterSong(Song(NoteSong(140)), false);
  RunScreen(Item(CONVERT) + kTo + TypeRate("560") + kTest + "key Space\nkey Escape\nkey Escape\n");
  EXPECT_TRUE(returned);
  EXPECT_TRUE(Logged("IMF_PlayFile() :: ERROR: path to imfplayer not set!"));
  EXPECT_TRUE(
      Logged("  \"" + std::string(RENVOX_PATH) + "\" \"" + IMF_TempImfPath() + "\" \"" + IMF_TempWavPath() + "\" 560"));
  EXPECT_EQ(S().song->data, NoteSong(140));
  EXPECT_FALSE(S().changed);
  EXPECT_EQ(S().playbackRate, 280);
  EXPECT_FALSE(S().sample);  // a test is not the song's cached sample
}

TEST_F(ImfConverterTest, MainMenuEntryOpensTheScreen) {
  const std::string game = dir + "game/";
  mkdir(game.c_str(), 0700);
  std::string down;
  for (int i = 0; i < 8; ++i) down += "key Down\n";
  int status =
      RunProgram("[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*NONE*\n",
                 down + "key Return\nwait 1\nshot converter\nkey Escape\nwait 1\nshot menu\n", {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CursorEntry(Shot("converter")), LOAD);
  EXPECT_EQ(MainMenuCursorRow(Shot("menu")), 8);  // back on "IMF Converter"
}
}  // namespace
