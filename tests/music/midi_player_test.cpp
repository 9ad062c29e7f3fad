/*
 * Builds MIDI files in memory, loads and converts them with TMidiPlayer, and checks the result
 * from three sides: the player's own counters, the notes and controllers that reach a recording
 * AdLib driver, and the IMF bytes parsed back into timed commands. The order is to load the song,
 * set the target rate, convert, and then read the bytes from the IMF creator. ImportMidiSong
 * covers the same path in one call, together with the clean-up passes and the error texts.
 * Expected times are worked out from the MIDI tick rate, often 192 a second, and the IMF rate.
 */
#include "music/midi_player.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/log.h"
#include "music/midi_import.h"
#include "music/music_test_support.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The player owns the recording driver after SetUp, and driver is only a borrowed pointer to it.
// It must not be used once the player has been given another driver.
class MidiPlayerTest : public ::testing::Test {
 protected:
  // The log is emptied first, so that Logged finds only lines of the running test. The raw pointer
  // is taken before the move, which leaves d empty.
  void SetUp() override {
    ResetLog();
    auto d = std::make_unique<TRecordingAdLib>();
    driver = d.get();
    player.AdlibPlayer = std::move(d);
  }

  // Loads and converts; the IMF bytes before the clean-up passes.
  Bytes Convert(const Bytes& midi, bool keepLeadingSilence = false, int rate = 560) {
    // The target rate has to be in place before Convert, which turns MIDI ticks into delays at
    // that rate.
    EXPECT_EQ(player.LoadSong(midi), 0);
    player.TargetImfRate = rate;
    EXPECT_EQ(player.Convert(keepLeadingSilence), 0);
    return player.ImfCreator().Bytes();
  }
  // Log lines end with CR LF.
  static bool Logged(const std::string& lines) {
    // Expected text is written with plain line ends and widened here. Several lines in one string
    // match only if they follow each other directly in the log.
    std::string crlf;
    for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return LoggedText().find(crlf) != std::string::npos;
  }

  TMidiPlayer player;
  TRecordingAdLib* driver = nullptr;
};

// Times are relative to the event before, so the note-off comes length ticks after the note-on.
TMidiTrackBuilder OneNote(int key = 60, uint32_t length = 96) {
  TMidiTrackBuilder t;
  t.Event(0, {0x90, static_cast<uint8_t>(key), 100}).Event(length, {0x80, static_cast<uint8_t>(key), 0}).End();
  return t;
}

// Code 2 means no usable header, 3 a format that is not supported, 4 no tracks, 5 damaged chunks,
// 6 an unusable tempo or division and 7 a song that is too long. Code 1 comes from Convert when no
// song is loaded.
TEST_F(MidiPlayerTest, LoadSongResultCodes) {
  Bytes good = MidiFile({OneNote()});
  // Overwrites bytes in a copy of the good file. The header fields are big-endian: the header
  // length is at 4, the format at 8, the track count at 10, the division at 12, and the first
  // track chunk starts at 14.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  Bytes cut = good;
  cut.resize(cut.size() - 1);  // the track's announced length runs past the end
  TMidiTrackBuilder zeroTempo, slowTempo, endless;
  zeroTempo.Tempo(0, 0).Event(0, {0x90, 60, 100}).End(10);
  // 60000000 / 16777215 gives 3 whole beats, and 3 x 1 / 60 is 0 ticks a second in whole numbers,
  // which would leave nothing to divide by.
  slowTempo.Tempo(0, 0xFFFFFF).End(10);  // 3 beats a minute at 1 tick a beat
  // 0x0FFFFFFF is the largest delay four bytes can hold. Here two of them add up, while lateStart
  // has just one, before its first note.
  endless.Event(0x0FFFFFFF, {0x90, 60, 100}).End(0x0FFFFFFF);
  TMidiTrackBuilder lateStart;
  lateStart.Event(0x0FFFFFFF, {0x90, 60, 100}).End();
  struct TCase {
    const char* name;
    Bytes file;
    int code;
  };
  const TCase cases[] = {
      {"good", good, 0},
      {"empty", {}, 2},
      {"no MThd", with(0, {'R', 'I', 'F', 'F'}), 2},
      {"header only", Bytes(good.begin(), good.begin() + 12), 2},
      {"format 2", with(8, {0, 2}), 3},
      {"format 1", with(8, {0, 1}), 0},
      {"no tracks", with(10, {0, 0}), 4},
      {"more tracks than chunks", with(10, {0, 2}), 5},
      {"no MTrk", with(14, {'M', 'T', 'r', 'x'}), 5},
      {"header length past the end", with(4, {0, 0, 1, 0}), 5},
      {"track length past the end", cut, 5},
      {"division 0", with(12, {0, 0}), 6},
      {"tempo 0", MidiFile({zeroTempo}), 6},
      {"no ticks per second", MidiFile({slowTempo}, 1), 6},
      {"absurd length", MidiFile({endless}), 7},
      {"absurd first delay", MidiFile({lateStart}), 7},
  };
  for (const auto& c : cases) {
    // A new player for each case, so that SongLoaded cannot be left over from the case before.
    TMidiPlayer p;
    EXPECT_EQ(p.LoadSong(c.file), c.code) << c.name;
    EXPECT_EQ(p.SongLoaded, c.code == 0) << c.name;
  }
  // After the failed load there is nothing to convert, hence code 1. The good file that follows
  // shows that a failure does not block later loads.
  EXPECT_EQ(player.LoadSong(MakeTempDir() + "/missing.mid"), 2);
  EXPECT_EQ(player.Convert(false), 1);
  EXPECT_EQ(player.LoadSong(good), 0);
  EXPECT_TRUE(Logged("MidiPlayer :: LoadSong() started\n"));
  EXPECT_TRUE(Logged("MidiPlayer :: LoadSong() finished\n"));
}

TEST_F(MidiPlayerTest, TrackRunningOutOfItsChunkThrows) {
  TMidiTrackBuilder noEnd;
  // The chunk's length is correct, but no end-of-track event stops the reader, so it runs on past
  // the last note-off. That throws, unlike the announced length past the end of the file, which
  // returns code 5.
  noEnd.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0});
  // The faulty track is the second one. The message counts from 0 and calls it track 1.
  Bytes file = MidiFile({OneNote(), noEnd});
  try {
    player.LoadSong(file);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Track 1 out of bounds!");
  }
  EXPECT_EQ(player.SongLoaded, 0);
  // ImportMidiSong turns the exception into an error text and returns no song. A load that fails
  // with a code gets the other, fixed text.
  TMidiImportResult r = ImportMidiSong(file, 280);
  EXPECT_FALSE(r.song);
  EXPECT_EQ(r.error, "ERROR: Unhandled Exception: Track 1 out of bounds!");
  EXPECT_EQ(ImportMidiSong(Bytes{1, 2, 3}, 280).error, "ERROR: Could not load MIDI song.");
}

TEST_F(MidiPlayerTest, NegativeDivisionPlaysAt96TicksPerQuarter) {
  Bytes file = MidiFile({OneNote()}, -7936);  // 0xE100: 31 frames a second, 0 ticks a frame
  ASSERT_EQ(player.LoadSong(file), 0);
  EXPECT_EQ(player.Division, 96);
  EXPECT_EQ(player.CurrentImfRate, 192);
  // The time per tick is fixed point with 16 fraction bits, rounded down: 65536 / 192 = 341.
  EXPECT_EQ(player.FPSecondsPerTick, 65536 / 192);
}

TEST_F(MidiPlayerTest, Division96AtTempo120CarriesTheFraction) {
  TMidiTrackBuilder t;
  t.Tempo(0, 500000).Event(0, {0x90, 60, 100}).Event(192, {0x80, 60, 0}).End();
  auto commands = ParseImf(Convert(MidiFile({t})));
  EXPECT_EQ(player.CurrentImfRate, 192);
  // The key-off of voice 0 comes after 192 MIDI ticks of 560/192 IMF ticks:
  // 559 written, the carry a hair under 1.
  int64_t keyOff = -1;
  // 0x11 is the key-on value 0x31 with the key bit 0x20 cleared; the pitch bits stay as they were.
  // The loop keeps the last match, and -1 would mean that none was found.
  for (const auto& c : commands)
    if (c.reg == 0xB0 && c.value == 0x11) keyOff = c.time;
  EXPECT_EQ(keyOff, 559);
}

TEST_F(MidiPlayerTest, LeadingSilenceIsDropped) {
  TMidiTrackBuilder t;
  t.Event(0, {0xC0, 0}).Event(48, {0x90, 60, 100}).Event(96, {0x80, 60, 0}).End();
  Bytes midi = MidiFile({t});
  auto commands = ParseImf(Convert(midi));
  // Looks for the first key-on of voice 0. Whatever precedes it is set-up and must take no time,
  // although the note starts only at MIDI tick 48.
  size_t keyOn = 0;
  while (keyOn < commands.size() && !(commands[keyOn].reg == 0xB0 && commands[keyOn].value == 0x31)) ++keyOn;
  ASSERT_LT(keyOn, commands.size());
  for (size_t i = 0; i < keyOn; ++i) EXPECT_EQ(commands[i].delay, 0) << i;
  // 96 MIDI ticks of 560 / 192: the carried sum stays a hair under 280.
  EXPECT_EQ(commands[keyOn].delay, 279);

  TMidiPlayer keep;
  ASSERT_EQ(keep.LoadSong(midi), 0);
  keep.TargetImfRate = 560;
  // With true the 48 ticks before the note are kept, and the key-on moves from time 0 to 139.
  keep.Convert(true);
  auto kept = ParseImf(keep.ImfCreator().Bytes());
  int64_t keyOnTime = -1;
  for (const auto& c : kept)
    if (c.reg == 0xB0 && c.value == 0x31) keyOnTime = c.time;
  EXPECT_EQ(keyOnTime, 139);  // 48 x 560 / 192 = 140, less the rounding
}

TEST_F(MidiPlayerTest, EmidiIncludeAndExcludeForTheAdLibCard) {
  // The controllers all come at tick 0, before the track's only note, so that they decide whether
  // it plays at all.
  auto track = [](std::initializer_list<std::pair<int, int>> controllers, int key) {
    TMidiTrackBuilder t;
    for (auto [c, v] : controllers) t.Event(0, {0xB0, static_cast<uint8_t>(c), static_cast<uint8_t>(v)});
    t.Event(0, {0x90, static_cast<uint8_t>(key), 100}).Event(10, {0x80, static_cast<uint8_t>(key), 0}).End();
    return t;
  };
  struct TCase {
    const char* name;
    std::initializer_list<std::pair<int, int>> controllers;
    bool plays;
  };
  // Controller 110 includes a track for a card and 111 excludes it; 7 is the card that counts here
  // and 127 means all cards. Naming only another card in 110 drops the track, but once card 7 is
  // included a later card 3 does not undo it.
  const TCase cases[] = {
      {"no EMIDI", {}, true},
      {"card 3 then card 7", {{110, 3}, {110, 7}}, true},
      {"card 3 only", {{110, 3}}, false},
      {"card 7 then card 3", {{110, 7}, {110, 3}}, true},
      {"all cards", {{110, 127}}, true},
      {"excluded for card 7", {{111, 7}}, false},
      {"excluded for card 3", {{111, 3}}, true},
      {"excluded for all after include", {{110, 7}, {111, 127}}, false},
  };
  for (const auto& c : cases) {
    TMidiPlayer p;
    auto d = std::make_unique<TRecordingAdLib>();
    TRecordingAdLib* rec = d.get();
    p.AdlibPlayer = std::move(d);
    ASSERT_EQ(p.LoadSong(MidiFile({track(c.controllers, 50), track({}, 70)})), 0) << c.name;
    // Read before Convert, so loading alone must already have settled the flag.
    EXPECT_EQ(p.Tracks[0].EMIDI_IncludeTrack, c.plays ? 1 : 0) << c.name;
    p.Convert(false);
    std::vector<int> keys;
    for (const auto& n : rec->notes) keys.push_back(n.key);
    // Key 70 belongs to a second track without controllers. It has to play in each case, which
    // shows that the choice is made per track.
    EXPECT_EQ(keys, c.plays ? std::vector<int>({50, 70}) : std::vector<int>({70})) << c.name;
  }
}

TEST_F(MidiPlayerTest, EmidiProgramAndVolumeControllers) {
  TMidiTrackBuilder emidi, plain;
  emidi.Event(0, {0xB0, 112, 1})
      .Event(0, {0xB0, 113, 1})
      .Event(0, {0xC0, 10})     // ignored: programs come from controller 112
      .Event(0, {0xB0, 7, 20})  // ignored: volumes come from controller 113
      .Event(1, {0xB0, 112, 40})
      .Event(0, {0xB0, 113, 99})
      .End(5);
  // This track has neither controller 112 nor 113, so its ordinary program and volume events on
  // channel 1 take effect.
  plain.Event(0, {0xC1, 10}).Event(0, {0xB1, 7, 20}).End(5);
  Convert(MidiFile({emidi, plain}));
  EXPECT_EQ(player.Tracks[0].EMIDI_ProgramChange, 1);
  EXPECT_EQ(player.Tracks[0].EMIDI_VolumeChange, 1);
  // The driver's state is read after the whole song and shows the last values set: 40 and 99 come
  // from the events at tick 1.
  EXPECT_EQ(driver->Channels[0].Timbre, 40);
  EXPECT_EQ(driver->Channels[0].Volume, 99);
  EXPECT_EQ(driver->Channels[1].Timbre, 10);
  EXPECT_EQ(driver->Channels[1].Volume, 20);
}

TEST_F(MidiPlayerTest, RunningStatusMetaAndTextEvents) {
  std::vector<uint8_t> text(200, 'x');
  text[0] = 0xFF;  // looks like a status byte: must be skipped as data
  TMidiTrackBuilder t;
  // Events without a status byte reuse the last channel status, here 0x91, so {62, 101} is another
  // note-on. After 0xB1 the pair {65, 103} is a controller and not a fourth note.
  t.Event(0, {0x91, 60, 100})
      .Meta(0, 0x03, {'L', 'e', 'a', 'd'})
      .Event(0, {62, 101})  // running status across a meta event
      .Meta(0, 0x01, text)  // length written as 0x81 0x48
      .Event(0, {64, 102})
      .Event(0, {0xB1, 126, 1})  // mono mode on: an ordinary two-byte controller
      .Event(0, {65, 103})
      .End(10);
  Bytes file = MidiFile({t});
  // Makes sure the file really has the two-byte length: 1 x 128 + 0x48 = 200.
  const Bytes lengthBytes = {0xFF, 0x01, 0x81, 0x48};
  ASSERT_NE(std::search(file.begin(), file.end(), lengthBytes.begin(), lengthBytes.end()), file.end());
  Convert(file);
  ASSERT_EQ(driver->notes.size(), 3u);
  EXPECT_EQ(driver->notes[0].key, 60);
  EXPECT_EQ(driver->notes[1].key, 62);
  EXPECT_EQ(driver->notes[1].channel, 1);
  EXPECT_EQ(driver->notes[1].velocity, 101);
  EXPECT_EQ(driver->notes[2].key, 64);
  EXPECT_EQ(player.Tracks[0].TrackName, "Lead");
  // Mono mode takes its two bytes like any controller; the next two are a
  // controller of the running status, not swallowed.
  bool sawMono = false, sawNext = false;
  // Each record holds channel, controller and value.
  for (const auto& c : driver->controls) {
    sawMono |= c == std::vector<int>{1, 126, 1};
    sawNext |= c == std::vector<int>{1, 65, 103};
  }
  EXPECT_TRUE(sawMono);
  EXPECT_TRUE(sawNext);
  // Three notes, two meta events, two controllers and the end of the track.
  EXPECT_EQ(player.Tracks[0].EventCount, 8);
}

TEST_F(MidiPlayerTest, VariableLengthNumbers) {
  struct TCase {
    Bytes bytes;
    int32_t value;
    int64_t end;  // position after the number
  };
  // Each byte adds 7 bits, and its top bit says that another follows. In the five-byte case 0x10
  // would end up at bit 32 and be lost from a 32-bit number. The position still moves past all the
  // bytes, so that the next event is read from the right place.
  const TCase cases[] = {
      {{0x00}, 0, 1},
      {{0x81, 0x48}, 200, 2},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
      // Longer than four groups: held at the largest value, never wrapped.
      {{0x90, 0x80, 0x80, 0x80, 0x00}, 0x0FFFFFFF, 5},
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 0x0FFFFFFF, 6},
      {{0x83}, 3 << 7, 2},  // the end of the song reads as 0
  };
  for (const auto& c : cases) {
    // The buffer is set directly, without a load; ReadDelta needs no more than the bytes and the
    // track's position.
    player.SongBuffer = c.bytes;
    TTrack t;
    EXPECT_EQ(player.ReadDelta(t), c.value);
    EXPECT_EQ(t.pos, c.end);
  }
}

TEST_F(MidiPlayerTest, TimeSignature) {
  struct TCase {
    int numerator, power;
    int ticksPerBeat, timeBase;
    int measures, beats, ticks;  // after 288 ticks
  };
  // A beat has Division x 4 / 2^power ticks: for 6/8 that is 96 x 4 / 8 = 48. Measures, beats and
  // ticks give the place of the 288th tick, counted from 1, so in 2/4 it is the last tick of
  // measure 2, beat 1.
  const TCase cases[] = {
      {6, 3, 48, 8, 1, 6, 48}, {4, 2, 96, 4, 1, 3, 96},  {3, 2, 96, 4, 1, 3, 96},
      {2, 2, 96, 4, 2, 1, 96}, {0, 40, 96, 4, 1, 3, 96},  // nonsense: no wrap, no change of beat length
  };
  for (const auto& c : cases) {
    TMidiPlayer p;
    p.Division = 96;
    p.ResetTracks();
    // The bytes after the 0xFF of a meta event: type, length and four data bytes. All 6 must be
    // consumed, even though only the first two are checked against the player.
    p.SongBuffer = {0x58, 0x04, static_cast<uint8_t>(c.numerator), static_cast<uint8_t>(c.power), 24, 8};
    TTrack t;
    t.length = 6;
    p.MetaEvent(t);
    EXPECT_EQ(t.pos, 6);
    EXPECT_EQ(p.BeatsPerMeasure, c.numerator);
    EXPECT_EQ(p.TicksPerBeat, c.ticksPerBeat);
    EXPECT_EQ(p.TimeBase, c.timeBase);

    TMidiTrackBuilder song;
    // The same signature once more, this time through a whole file, where loading fills in the
    // totals.
    song.Meta(0, 0x58, {static_cast<uint8_t>(c.numerator), static_cast<uint8_t>(c.power), 24, 8}).End(288);
    ASSERT_EQ(p.LoadSong(MidiFile({song})), 0);
    EXPECT_EQ(p.TotalMeasures, c.measures) << c.numerator << "/" << c.power;
    EXPECT_EQ(p.TotalBeats, c.beats) << c.numerator << "/" << c.power;
    EXPECT_EQ(p.TotalTicks, c.ticks) << c.numerator << "/" << c.power;
  }
}

TEST_F(MidiPlayerTest, PrescanPositionEqualsATickByTickWalk) {
  // In 3/8 a beat has 48 ticks and a measure 144. The lengths lie just before, on and just after
  // both borders, where a jump over many ticks could differ from single steps.
  for (int n : {1, 47, 48, 49, 143, 144, 145, 1000, 12345}) {
    TMidiTrackBuilder song;
    song.Meta(0, 0x58, {3, 3, 24, 8}).End(static_cast<uint32_t>(n));
    TMidiPlayer scan;
    ASSERT_EQ(scan.LoadSong(MidiFile({song})), 0);
    TMidiPlayer walk;
    walk.Division = 96;
    // The reset comes before the signature is set by hand, so that AdvanceTick works with 3 beats
    // of 48 ticks.
    walk.ResetTracks();
    walk.BeatsPerMeasure = 3;
    walk.TicksPerBeat = 48;
    for (int i = 0; i < n; ++i) walk.AdvanceTick();
    EXPECT_EQ(scan.TotalMeasures, walk.Measure) << n;
    EXPECT_EQ(scan.TotalBeats, walk.Beat) << n;
    EXPECT_EQ(scan.TotalTicks, walk.Tick) << n;
  }
}

TEST_F(MidiPlayerTest, StatisticsAndLossLines) {
  TMidiTrackBuilder chord;
  for (int k = 0; k < 10; ++k) chord.Event(0, {0x90, static_cast<uint8_t>(50 + k), 100});
  chord.End(10);
  player.LoadSong(MidiFile({chord}));
  // The chip has nine voices in melodic mode. With one reserved, 8 of the 10 notes find a voice,
  // so 2 are ignored and the loss is 20 %.
  player.AdlibPlayer->ReserveVoice(0);
  player.Convert(false);
  EXPECT_TRUE(Logged("MidiPlayer :: Convert() started\n"));
  EXPECT_TRUE(
      Logged("MidiPlayer :: Convert() finished\nMidiPlayer :: Notes Total: 10, Ignored: 2, Killed: 0\n"
             "MidiPlayer :: Loss: 20.00 %\n"))
      << LoggedText();

  // Emptied again, so that lines of the first conversion cannot satisfy the checks below.
  ResetLog();
  TMidiPlayer silent;
  TMidiTrackBuilder none;
  none.Event(0, {0xB0, 7, 100}).End(50);
  silent.LoadSong(MidiFile({none}));
  silent.Convert(false);
  // With no notes the loss must come out as 0.00 and not as a division by zero.
  EXPECT_TRUE(Logged("MidiPlayer :: Notes Total: 0, Ignored: 0, Killed: 0\nMidiPlayer :: Loss: 0.00 %\n"));
  // Nothing but the set-up: no note, so no time passes at all.
  EXPECT_EQ(silent.ImfCreator().Bytes().size() % 4, 0u);
  for (const auto& c : ParseImf(silent.ImfCreator().Bytes())) EXPECT_EQ(c.delay, 0);
}

TEST_F(MidiPlayerTest, LongSilenceKeepsItsLengthOverRepeatedWrites) {
  TMidiTrackBuilder t;
  t.Event(0, {0x90, 60, 100}).Event(10000000, {0x80, 60, 0}).End();
  TMidiImportResult r = ImportMidiSong(MidiFile({t}), 560);
  ASSERT_TRUE(r.song) << r.error;
  // 10000001 ticks of 560 / 192: far more than one delay word holds.
  EXPECT_NEAR(r.song->GetSampleCount(), 10000001.0 * 560 / 192, 1.0);
  auto commands = ParseImf(r.song->data);
  int64_t keyOff = -1;
  // Voice 1 and not 0, because the import keeps voice 0 free.
  for (const auto& c : commands)
    if (c.reg == 0xB1 && c.value == 0x11) keyOff = c.time;
  EXPECT_NEAR(static_cast<double>(keyOff), 10000000.0 * 560 / 192, 1.0);
}

TEST_F(MidiPlayerTest, ImportReservesVoiceZeroAndCleansUp) {
  TMidiTrackBuilder t;
  t.Event(0, {0x90, 60, 100}).Event(0, {0x90, 64, 100}).Event(96, {0x80, 60, 0}).Event(0, {0x80, 64, 0}).End(96);
  TMidiImportResult r = ImportMidiSong(MidiFile({t}), 280);
  ASSERT_TRUE(r.song) << r.error;
  EXPECT_EQ(r.song->length % 4, 0);
  EXPECT_EQ(r.notesTotal, 2);
  auto commands = ParseImf(r.song->data);
  // The register-0 command must still come first after both clean-up passes.
  EXPECT_EQ(commands[0].reg, 0);
  for (const auto& c : commands) {
    EXPECT_NE(c.reg, 0xB0);  // voice 0 stays silent
    EXPECT_NE(c.reg, 0xA0);
  }
  EXPECT_EQ(KeyOnTimes(r.song->data), (std::vector<int64_t>{0, 0}));
  // 193 x 280 / 192 = 281.46, and the fraction is dropped.
  EXPECT_EQ(r.song->GetSampleCount(), 281);  // 193 ticks (the last one counts) of 280 / 192
  EXPECT_TRUE(Logged("ImfCreator :: RemoveDummyCommands() reduced IMF size from "));
  EXPECT_TRUE(Logged("ImfCreator :: RemoveRedundantCommands() reduced IMF size from "));
}
TEST_F(MidiPlayerTest, RepeatedKeyEndsWithItsNoteOff) {
  // Note on, note on again, one note off: nothing sounds after the note off.
  TMidiTrackBuilder t;
  t.Event(0, {0x90, 60, 100}).Event(48, {0x90, 60, 90}).Event(48, {0x80, 60, 0}).End(96);
  TMidiImportResult r = ImportMidiSong(MidiFile({t}), 280);
  ASSERT_TRUE(r.song) << r.error;
  // If the second note-on left the first voice sounding, the single note-off could release only
  // one of the two and the count would be 1.
  EXPECT_EQ(VoicesLeftKeyedOn(r.song->data), 0);
  EXPECT_EQ(KeyOnTimes(r.song->data).size(), 2u);
}
}  // namespace
