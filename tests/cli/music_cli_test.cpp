#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/imf_song.h"
#include "music/midi_import.h"
#include "music/music_test_support.h"
#include "support/test_support.h"

namespace {
std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

// Two notes played one after the other. The first number of an event is the delay since the
// previous one, so key 60 sounds for ticks 0 to 96 and key 67 for ticks 96 to 192.
std::vector<uint8_t> TwoNoteSong() {
  TMidiTrackBuilder t;
  t.Event(0, {0x90, 60, 100}).Event(96, {0x80, 60, 0}).Event(0, {0x90, 67, 100}).Event(96, {0x80, 67, 0}).End();
  return MidiFile({t});
}

TEST(MusicCli, Midi2ImfDoesWhatTheScreenImportDoes) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "in.mid", TwoNoteSong());
  for (int rate : {280, 560}) {
    std::string out = dir + "out" + std::to_string(rate) + ".imf";
    // At 280 the option is left out, which also proves that 280 is the default rate.
    std::string rateArg = rate == 280 ? "" : " --rate 560";
    auto r = RunCommand(Cli("midi2imf " + ShellQuote(dir + "in.mid") + " " + ShellQuote(out) + rateArg));
    ASSERT_EQ(r.status, 0) << r.output;
    TMidiImportResult expected = ImportMidiSong(TwoNoteSong(), rate);
    ASSERT_TRUE(expected.song);
    EXPECT_EQ(ReadFile(out), expected.song->data) << rate;
    EXPECT_NE(r.output.find("IMF Size: " + std::to_string(expected.song->length) + " Bytes"), std::string::npos);
    EXPECT_NE(r.output.find("Notes Total: 2, Ignored: 0, Killed: 0, Loss: 0.00 %"), std::string::npos) << r.output;
    EXPECT_TRUE(IMF_IsValidFile(out));
  }
}

TEST(MusicCli, Midi2ImfErrors) {
  std::string dir = MakeTempDir();
  // The file stops after two of the four bytes of the header's length field, so it starts like a
  // MIDI file but cannot be loaded.
  WriteFile(dir + "bad.mid", {'M', 'T', 'h', 'd', 0, 0});
  // End() is left out on purpose: reading runs past the track's last event and gives the
  // out-of-bounds message expected below.
  TMidiTrackBuilder noEnd;
  noEnd.Event(0, {0x90, 60, 100});
  WriteFile(dir + "noend.mid", MidiFile({noEnd}));
  WriteFile(dir + "old.imf", {1, 2, 3, 4});
  struct TCase {
    std::string args;
    int status;
    std::string message;
  };
  // The two bad rates come with a MIDI file that is itself unusable. Status 2 and a message about
  // the rate show that arguments are checked before the song is loaded.
  const std::vector<TCase> cases = {
      {"midi2imf", 2, "usage: krantel-cli midi2imf IN.mid OUT.imf [--rate N]"},
      {"midi2imf a.mid", 2, "usage:"},
      {"midi2imf " + ShellQuote(dir + "bad.mid") + " x.imf --rate 0", 2, "rate"},
      {"midi2imf " + ShellQuote(dir + "bad.mid") + " x.imf --rate fast", 2, "rate"},
      {"midi2imf " + ShellQuote(dir + "none.mid") + " x.imf", 1, "cannot open"},
      {"midi2imf " + ShellQuote(dir + "bad.mid") + " " + ShellQuote(dir + "old.imf"), 1,
       "ERROR: Could not load MIDI song."},
      {"midi2imf " + ShellQuote(dir + "noend.mid") + " " + ShellQuote(dir + "old.imf"), 1,
       "ERROR: Unhandled Exception: Track 0 out of bounds!"},
  };
  for (const auto& c : cases) {
    auto r = RunCommand(Cli(c.args));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
  EXPECT_EQ(ReadFile(dir + "old.imf"), (std::vector<uint8_t>{1, 2, 3, 4}));  // a failed import leaves it alone
}

TEST(MusicCli, ImfInfoAndRate) {
  std::string dir = MakeTempDir();
  // 5600 ticks; voice 0 keyed on after the set-up.
  std::vector<uint8_t> song = {0x21, 1, 2, 0, 0xB0, 0x31, 0xDE, 0x15, 0x20, 1, 0, 0};
  WriteFile(dir + "s.imf", song);
  auto r = RunCommand(Cli("imf info " + ShellQuote(dir + "s.imf") + " --rate 560"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "Song Length: 0:10 (5600 ticks)\nIMF Size: 12 Bytes\n\nWarning: The song plays or stops notes\n on voice "
            "0!\nDuration: 10000 ms at 560 ticks per second\nIMF Warning: setting data for channel 0 at offset 4\n");
  r = RunCommand(Cli("imf info " + ShellQuote(dir + "s.imf")));
  EXPECT_NE(r.output.find("Song Length: 0:20 (5600 ticks)\nIMF Size: 12 Bytes"), std::string::npos) << r.output;

  // A type 1 chunk file with the game's size warning.
  std::vector<uint8_t> chunk = {0x00, 0x92};  // 37376 bytes of commands
  for (int i = 0; i < 37376 / 4; ++i) chunk.insert(chunk.end(), {0x41, static_cast<uint8_t>(i), 1, 0});
  WriteFile(dir + "c.imf", chunk);
  r = RunCommand(Cli("imf info " + ShellQuote(dir + "c.imf")));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("IMF Size: 37376 Bytes"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Warning: The song may cause crashes on maps with many enemies!"), std::string::npos);

  r = RunCommand(
      Cli("imf rate " + ShellQuote(dir + "s.imf") + " " + ShellQuote(dir + "r.imf") + " --from 560 --to 280"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir + "r.imf"), (std::vector<uint8_t>{0x21, 1, 1, 0, 0xB0, 0x31, 0xEF, 0x0A, 0x20, 1, 0, 0}));
  EXPECT_EQ(r.output, "5600 ticks at 560 -> 2800 ticks at 280 (12 bytes)\n");

  WriteFile(dir + "bad.imf", {0xFF, 0, 0, 0});
  // A type 0 song cut inside a command: it starts 00 00 like an empty chunk.
  WriteFile(dir + "cut.imf", {0, 0, 0, 0, 0x20, 1, 3, 0, 0xA0});
  WriteFile(dir + "kept.imf", {0x20, 1, 3, 0});
  const std::vector<std::pair<std::string, int>> errors = {
      {"imf info " + ShellQuote(dir + "cut.imf"), 1},
      {"imf rate " + ShellQuote(dir + "cut.imf") + " " + ShellQuote(dir + "kept.imf") + " --from 280 --to 560", 1},
      {"imf info " + ShellQuote(dir + "bad.imf"), 1},
      {"imf info " + ShellQuote(dir + "none.imf"), 1},
      {"imf info", 2},
      {"imf rate " + ShellQuote(dir + "s.imf") + " x.imf --from 280", 2},
      {"imf rate " + ShellQuote(dir + "s.imf") + " x.imf --from 0 --to 280", 2},
      {"imf rate " + ShellQuote(dir + "bad.imf") + " x.imf --from 280 --to 560", 1},
  };
  for (const auto& [args, status] : errors) EXPECT_EQ(RunCommand(Cli(args)).status, status) << args;
  EXPECT_NE(RunCommand(Cli("imf info " + ShellQuote(dir + "bad.imf"))).output.find(kImfNotValidMessage),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir + "kept.imf"), (std::vector<uint8_t>{0x20, 1, 3, 0}));
}
}  // namespace
