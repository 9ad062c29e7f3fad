/*
 * Drives an AdLib player with MIDI-style calls and checks the chip register writes it queues,
 * along with its voice bookkeeping. Calls such as NoteOn or SetPitchBend end up as commands in the
 * buffer of the player's ImfCreator; the write log marks a position there and later returns what
 * was added as register/value pairs. The fixture starts its tests from a newly initialised player,
 * so voice numbers follow from the order in which notes start. The last two tests work directly on
 * the voice list and on the timbre bank, whose records supply the numbers behind the expected
 * levels and pitches.
 */
#include "music/adlib_player.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "platform/resources.h"

namespace {
using TWrite = std::pair<int, int>;
using TWrites = std::vector<TWrite>;

// Register writes since the mark (no time passes, so every delay is 0).
class TWriteLog {
 public:
  // Marking at once keeps earlier writes, such as those of Init(), out of the first Since().
  explicit TWriteLog(TAdLibPlayer& p) : fPlayer(p) { Mark(); }
  void Mark() { fFrom = fPlayer.ImfCreator->length; }
  TWrites Since() const {
    const TImfCreator& c = *fPlayer.ImfCreator;
    TWrites w;
    // The command before the mark may still wait for its delay word.
    int p = fFrom % 4 == 2 ? fFrom + 2 : fFrom;
    // Two bytes are enough for a command to count, because the newest write has no delay word yet.
    // With a mark at 14 (14 % 4 = 2) reading starts at 16, the first byte of the next command.
    for (; p + 2 <= c.length; p += 4) w.push_back({c.data[p], c.data[p + 1]});
    return w;
  }

 private:
  TAdLibPlayer& fPlayer;
  int fFrom = 0;
};

class AdLibPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLog();
    player.Init();
  }

  int SoundingVoices() const {
    int n = 0;
    // Any status other than 0 counts as sounding, whatever flag it holds.
    for (int v = 0; v < 9; ++v) n += player.Voices[v].status != 0;
    return n;
  }
  TAdLibPlayer player;
};

TEST_F(AdLibPlayerTest, SongStartsWithMarkerAndRegisterSetUp) {
  TAdLibPlayer fresh;
  // The reservation is made before Init() and must survive it, which leaves eight voices to set
  // up.
  fresh.ReserveVoice(0);
  fresh.Init();
  TWriteLog log(fresh);
  TImfCreator& c = *fresh.ImfCreator;
  // Marker 4 bytes, three global writes 12, eight voices with ten writes each 320, less the 2
  // bytes of the delay word still pending: at least 334. The indexing below relies on this.
  ASSERT_GE(c.length, 4 + 3 * 4 + 8 * 10 * 4 - 2);
  EXPECT_EQ(c.data[0], 0);  // register-0 marker
  EXPECT_EQ(c.data[1], 0);
  TWrites all;
  for (int p = 4; p + 2 <= c.length; p += 4) all.push_back({c.data[p], c.data[p + 1]});
  ASSERT_EQ(all.size(), 3u + 8 * 10);  // voice 0 reserved: not flushed
  // On this chip bit 0x20 of register 0x01 enables the waveform registers (0xE0 and up), and 0 in
  // 0xBD keeps rhythm mode off, so all nine channels can play melodic notes.
  EXPECT_EQ(all[0], TWrite(0x01, 0x20));
  EXPECT_EQ(all[1], TWrite(0x08, 0));
  EXPECT_EQ(all[2], TWrite(0xBD, 0));
  // Voice 1: slots 1 and 4, register offsets 1 and 4.
  TWrites voice1(all.begin() + 3, all.begin() + 13);
  // Frequency and key bit are cleared first; the 0xFF values then give both operators the fastest
  // envelope and the strongest attenuation, so nothing of an old note lingers.
  EXPECT_EQ(voice1, (TWrites{{0xA1, 0},
                             {0xB1, 0},
                             {0xE1, 0},
                             {0xE4, 0},
                             {0x61, 0xFF},
                             {0x64, 0xFF},
                             {0x81, 0xFF},
                             {0x84, 0xFF},
                             {0x41, 0xFF},
                             {0x44, 0xFF}}));
  // Voice 8: slots 14 and 17, offsets 0x12 and 0x15.
  TWrites voice8(all.end() - 10, all.end());
  EXPECT_EQ(voice8[0], TWrite(0xA8, 0));
  EXPECT_EQ(voice8[2], TWrite(0xF2, 0));
  EXPECT_EQ(voice8[3], TWrite(0xF5, 0));
}

TEST_F(AdLibPlayerTest, MiddleCWritesInstrumentVolumeAndPitchInOrder) {
  TWriteLog log(player);
  // The pitch is cleared before the instrument changes, and the carrier stays at level 63 (silent)
  // until its real level of 28 is known. The key-on in 0xB0 must come last, or the note would
  // start with a half-written instrument. In the level formula 228 is velocity 100 + 128, and 90
  // is the channel's initial volume.
  player.NoteOn(1, 60, 100);
  // Timbre 0: 21 21 8F 06 F2 F2 45 76 00 00 08 00 00. Voice 0: slots 0 and 3.
  // Carrier level: 63 - 6 = 57; (57 * 228 * 90) >> 15 = 35; 35 ^ 63 = 28.
  EXPECT_EQ(log.Since(), (TWrites{{0xA0, 0},
                                  {0xB0, 0},
                                  {0x80, 0xFF},
                                  {0x60, 0xF2},
                                  {0x80, 0x45},
                                  {0x20, 0x21},
                                  {0xE0, 0},
                                  {0x40, 0x8F},
                                  {0xC0, 0x08},
                                  {0x43, 63},
                                  {0x83, 0xFF},
                                  {0x63, 0xF2},
                                  {0x83, 0x76},
                                  {0x23, 0x21},
                                  {0xE3, 0},
                                  {0x43, 28},
                                  {0xA0, 0x57},
                                  {0xB0, 0x31}}));
  // Block 4 and frequency 0x157 without the key bit: (4 << 10) | 0x157 = 0x1157. The high byte
  // 0x11 is what a note off writes to 0xB0, and 0x11 | 0x20 = 0x31 is the key-on.
  EXPECT_EQ(player.Voices[0].pitchleft, 0x1157);

  // Off: key bit cleared, block and frequency kept.
  log.Mark();
  player.NoteOff(1, 60, 0);
  EXPECT_EQ(log.Since(), (TWrites{{0xB0, 0x11}}));

  // The freed voice still holds timbre 0: no instrument writes this time.
  log.Mark();
  // One octave up changes only the block: 0x20 | (5 << 2) | 1 = 0x35, with the low frequency byte
  // still 0x57.
  player.NoteOn(1, 72, 100);
  EXPECT_EQ(log.Since(), (TWrites{{0x43, 28}, {0xA0, 0x57}, {0xB0, 0x35}}));
}

TEST_F(AdLibPlayerTest, AdditiveTimbreSetsBothOperatorLevels) {
  // Timbre 127 has feedback 0x0E (bit 0 clear); make one additive.
  player.TimbreBank[5].Feedback = 0x01;
  // The top two bits are key scaling and must pass through unchanged; only the low six bits (10
  // and 20) are attenuation and enter the volume formula as 63 - 10 = 53 and 63 - 20 = 43.
  player.TimbreBank[5].Level = {0x40 | 10, 0x80 | 20};
  player.TimbreBank[5].Velocity = -28;
  player.ProgramChange(2, 5);
  player.ControlChange(2, 7, 127);
  TWriteLog log(player);
  player.NoteOn(2, 60, 100);
  TWrites w = log.Since();
  ASSERT_GE(w.size(), 4u);
  // vel = 72; carrier: (43 * 200 * 127) >> 15 = 33 -> 33 ^ 63 | 0x80; modulator: (53 * 200 * 127) >> 15 = 41.
  EXPECT_EQ(w[w.size() - 4], TWrite(0x43, (33 ^ 63) | 0x80));
  // Both operators are heard directly in an additive timbre, so the modulator has to follow the
  // volume as well. The two pitch writes come after these levels, hence the indexes counted from
  // the end.
  EXPECT_EQ(w[w.size() - 3], TWrite(0x40, (41 ^ 63) | 0x40));
}

TEST_F(AdLibPlayerTest, NineNotesWithVoiceZeroReserved) {
  // Results are 0 for success, -2 when the voice is already in the requested state, and -1 for a
  // number outside 0..8.
  EXPECT_EQ(player.ReserveVoice(0), 0);
  EXPECT_EQ(player.ReserveVoice(0), -2);
  EXPECT_EQ(player.ReserveVoice(9), -1);
  player.ResetVoices();
  for (int k = 0; k < 9; ++k) player.NoteOn(1, 50 + k, 100);
  EXPECT_EQ(SoundingVoices(), 8);
  EXPECT_EQ(player.Voices[0].status, 0);
  EXPECT_EQ(player.IgnoredNotes, 1);
  // The ninth note counts in the total although it found no voice, so NotesTotal includes the
  // ignored ones.
  EXPECT_EQ(player.NotesTotal, 9);
  EXPECT_NE(LoggedText().find("AdlibPlayer :: NoteOn(channel=1, key=58, velocity=100) is ignored (no voice available)"),
            std::string::npos);
  EXPECT_EQ(player.ReleaseVoice(0), 0);
  EXPECT_EQ(player.ReleaseVoice(0), -2);
  // Voice 0 is the only free one, as the other eight still sound, so the note must land there.
  player.NoteOn(1, 70, 100);
  EXPECT_EQ(player.Voices[0].status, 0x2000);
}

TEST_F(AdLibPlayerTest, ReservingASoundingVoiceStopsItsNote) {
  player.NoteOn(3, 60, 100);
  ASSERT_EQ(player.Voices[0].status, 0x2000);
  TWriteLog log(player);
  EXPECT_EQ(player.ReserveVoice(0), 0);
  // The note is keyed off before the voice leaves both the channel's list and the pool; otherwise
  // it would hang, with no note off able to find it.
  EXPECT_EQ(log.Since(), (TWrites{{0xB0, 0x11}}));
  EXPECT_TRUE(player.Channels[3].Voices.Empty());
  EXPECT_FALSE(player.Voice_Pool.Contains(&player.Voices[0]));

  // Two notes on one channel: the reserved voice stops, the other one plays
  // on, and neither note off brings the reserved voice back.
  player.ResetVoices();
  player.NoteOn(3, 60, 100);  // voice 1 (voice 0 is reserved)
  player.NoteOn(3, 64, 100);  // voice 2
  log.Mark();
  EXPECT_EQ(player.ReserveVoice(2), 0);
  EXPECT_EQ(log.Since(), (TWrites{{0xB2, 0x11}}));
  EXPECT_EQ(player.Voices[1].status, 0x2000);
  // This note lost its voice to the reservation, so its late note off must not put voice 2 back
  // into the pool.
  player.NoteOff(3, 64, 0);
  player.NoteOff(3, 60, 0);
  EXPECT_EQ(player.Voices[1].status, 0);
  EXPECT_FALSE(player.Voice_Pool.Contains(&player.Voices[2]));
  EXPECT_TRUE(player.Channels[3].Voices.Empty());
}

TEST_F(AdLibPlayerTest, RepeatedKeyReleasesItsVoiceFirst) {
  player.NoteOn(2, 60, 100);  // voice 0
  TWriteLog log(player);
  player.NoteOn(2, 60, 90);
  // Key off, then the same voice again (it holds the timbre): volume, pitch.
  const int level = ((57 * 218 * 90) >> 15) ^ 63;
  // Velocity 90 gives (57 * 218 * 90) >> 15 = 34 and a level of 34 ^ 63 = 29. Without the key-off
  // first, one key would hold two voices and a single note off would leave one of them sounding.
  EXPECT_EQ(log.Since(), (TWrites{{0xB0, 0x11}, {0x43, level}, {0xA0, 0x57}, {0xB0, 0x31}}));
  EXPECT_EQ(SoundingVoices(), 1);
  EXPECT_EQ(player.Voices[0].velocity, 90);
  player.NoteOff(2, 60, 0);
  EXPECT_EQ(SoundingVoices(), 0);
  EXPECT_TRUE(player.Channels[2].Voices.Empty());
  for (int v = 0; v < 9; ++v) EXPECT_TRUE(player.Voice_Pool.Contains(&player.Voices[v]));
}

TEST_F(AdLibPlayerTest, MelodicNoteKillsTheOldestPercussionVoice) {
  player.NoteOn(9, 38, 100);  // drums take voice 0
  player.NoteOn(9, 42, 100);
  for (int k = 0; k < 7; ++k) player.NoteOn(1, 60 + k, 100);
  ASSERT_EQ(SoundingVoices(), 9);
  // Two drums and seven melodic notes fill the nine voices, so this note can only start by taking
  // one from channel 9. Key 38 started first and loses voice 0, while key 42 keeps voice 1.
  player.NoteOn(2, 40, 90);
  EXPECT_EQ(player.KilledNotes, 1);
  EXPECT_EQ(player.IgnoredNotes, 0);
  EXPECT_NE(LoggedText().find("AdlibPlayer :: NoteOn(channel=2, key=40, velocity=90) killed the percussive track"),
            std::string::npos);
  EXPECT_EQ(player.GetVoice(9, 38), -1);
  EXPECT_EQ(player.GetVoice(9, 42), 1);
  EXPECT_EQ(player.GetVoice(2, 40), 0);
  // Melodic notes are never stolen.
  player.NoteOn(3, 50, 100);  // takes the last drum
  player.NoteOn(4, 50, 100);
  EXPECT_EQ(player.KilledNotes, 2);
  EXPECT_EQ(player.IgnoredNotes, 1);
}

TEST_F(AdLibPlayerTest, PercussionPlaysItsFixedNoteAndBadKeysAreIgnored) {
  TWriteLog log(player);
  // On channel 9 the key selects the timbre, 128 + 36 = 164, and the pitch comes from that record:
  // 52 - 12 = 40 = 3 * 12 + 4.
  player.NoteOn(9, 36, 127);  // timbre 164: transpose 0x34 = 52 -> n = 40: block 3, column 4
  TWrites w = log.Since();
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[w.size() - 2], TWrite(0xA0, 432 & 0xFF));
  EXPECT_EQ(w[w.size() - 1], TWrite(0xB0, 0x20 | (3 << 2) | (432 >> 8)));
  EXPECT_EQ(w[3], TWrite(0x60, 0xFC));  // the drum's own envelope

  log.Mark();
  // Keys outside the MIDI range must be turned away before they can index the timbre bank; each
  // still counts as an ignored note.
  player.NoteOn(9, 200, 100);
  player.NoteOn(9, -1, 100);
  EXPECT_TRUE(log.Since().empty());
  EXPECT_EQ(player.IgnoredNotes, 2);
}

TEST_F(AdLibPlayerTest, NotesOffThatDoNotSoundWriteNothing) {
  TWriteLog log(player);
  player.NoteOff(1, 60, 64);
  player.NoteOn(1, 60, 0);  // velocity 0 is a note off
  EXPECT_TRUE(log.Since().empty());
  // The NoteOn with velocity 0 is counted, the plain NoteOff is not.
  EXPECT_EQ(player.NotesTotal, 1);
  EXPECT_NE(LoggedText().find("AdlibPlayer :: NoteOff(channel=1, key=60, velocity=64) is ignored (no voice plays that "
                              "note)"),
            std::string::npos);
}

TEST_F(AdLibPlayerTest, ChannelsAboveTheMaximumAreIgnored) {
  // The argument is a number of channels, while the stored value is the highest index allowed,
  // hence 3.
  player.SetMaxMidiChannel(4);  // channels 0..3
  EXPECT_EQ(player.AL_MaxMidiChannel, 3);
  TWriteLog log(player);
  player.NoteOn(4, 60, 100);
  player.ControlChange(5, 7, 100);
  player.ProgramChange(6, 3);
  player.SetPitchBend(7, 0, 64);
  player.NoteOff(8, 60, 0);
  EXPECT_TRUE(log.Since().empty());
  // Five calls are refused, but only the NoteOn adds to the ignored notes.
  EXPECT_EQ(player.IgnoredNotes, 1);
  for (const char* line :
       {"AdlibPlayer :: NoteOn(channel=4, key=60, velocity=100) is ignored (channel number too large)",
        "AdlibPlayer :: ControlChange(5, 7, 100) is ignored (channel number too large)",
        "AdlibPlayer :: ProgramChange(6, 3) is ignored (channel number too large)",
        "AdlibPlayer :: SetPitchBend(7, 0, 64) is ignored (channel number too large)",
        "AdlibPlayer :: NoteOff(channel=8, key=60, velocity=0) is ignored (channel number too large)"})
    EXPECT_NE(LoggedText().find(line), std::string::npos) << line;
}

TEST_F(AdLibPlayerTest, PitchBend) {
  struct TCase {
    int lsb, msb, semitones, hundreds;
    int keyOffset, keyDetune;
  };
  const TCase cases[] = {
      {0, 64, 2, 0, 0, 0},      // centre
      {127, 127, 2, 0, 1, 31},  // maximum
      {0, 0, 2, 0, -2, 0},      // minimum
      {0, 96, 2, 0, 1, 0},      // half way up: one semitone
      {127, 127, 12, 0, 11, 28}, {0, 0, 12, 50, -12, 0},
  };
  for (const auto& c : cases) {
    player.ResetVoices();
    // Controllers 101 and 100 at 0 select RPN 0, the bend range. Only then do 6 (semitones) and 38
    // (hundredths) change it: 12 and 50 give 1250.
    player.ControlChange(0, 101, 0);
    player.ControlChange(0, 100, 0);
    player.ControlChange(0, 6, c.semitones);
    player.ControlChange(0, 38, c.hundreds);
    EXPECT_EQ(player.Channels[0].PitchBendRange, c.semitones * 100 + c.hundreds);
    player.SetPitchBend(0, c.lsb, c.msb);
    // KeyOffset holds whole semitones and KeyDetune the remainder above them, so a full bend over
    // 2 semitones gives 1 and 31, just short of 2.
    EXPECT_EQ(player.Channels[0].KeyOffset, c.keyOffset) << c.lsb << " " << c.msb << " " << c.semitones;
    EXPECT_EQ(player.Channels[0].KeyDetune, c.keyDetune) << c.lsb << " " << c.msb << " " << c.semitones;
  }
  // Data entry changes the range only while RPN 0 is selected.
  player.ResetVoices();
  player.ControlChange(0, 100, 1);
  player.ControlChange(0, 6, 12);
  EXPECT_EQ(player.Channels[0].RPN, 0x100);
  // The reset brought back the default of 200, and the 12 sent above must not turn it into 1200.
  EXPECT_EQ(player.Channels[0].PitchBendRange, 200);
}

TEST_F(AdLibPlayerTest, BendRetunesSoundingNotes) {
  player.NoteOn(0, 60, 100);
  TWriteLog log(player);
  player.SetPitchBend(0, 127, 127);  // +1 semitone, detune 31: row 31, column 1 = 383
  // Only the two pitch registers are written, with the key bit left set, so the note glides
  // instead of starting again.
  EXPECT_EQ(log.Since(), (TWrites{{0xA0, 383 & 0xFF}, {0xB0, 0x20 | (4 << 2) | (383 >> 8)}}));
}

TEST_F(AdLibPlayerTest, VolumeControllerRescalesSoundingVoices) {
  player.NoteOn(0, 60, 100);
  player.NoteOn(0, 64, 100);
  TWriteLog log(player);
  player.ControlChange(0, 7, 200);  // clamped to 127
  EXPECT_EQ(player.Channels[0].Volume, 127);
  int level = ((57 * 228 * 127) >> 15) ^ 63;
  // The level is (57 * 228 * 127) >> 15 = 50, then 50 ^ 63 = 13, for the carriers of voices 0 and
  // 1 in the order the notes started.
  EXPECT_EQ(log.Since(), (TWrites{{0x43, level}, {0x44, level}}));
}

TEST_F(AdLibPlayerTest, ResetControllerForgetsEverySoundingNote) {
  player.NoteOn(0, 60, 100);
  player.NoteOn(5, 62, 100);
  player.ProgramChange(5, 40);
  TWriteLog log(player);
  // Sent on channel 2, yet it clears the notes and programs of the other channels too.
  player.ControlChange(2, 121, 0);
  EXPECT_TRUE(log.Since().empty());  // no key-off writes
  EXPECT_TRUE(player.Channels[0].Voices.Empty());
  EXPECT_TRUE(player.Channels[5].Voices.Empty());
  EXPECT_EQ(player.Channels[5].Timbre, 0);
  EXPECT_EQ(player.GetVoice(0, 60), -1);
  for (int v = 0; v < 9; ++v) EXPECT_TRUE(player.Voice_Pool.Contains(&player.Voices[v]));
}

TEST_F(AdLibPlayerTest, AllNotesOffReleasesTheChannelOldestFirst) {
  player.NoteOn(4, 60, 100);
  player.NoteOn(4, 64, 100);
  player.NoteOn(4, 67, 100);
  player.NoteOn(5, 70, 100);
  TWriteLog log(player);
  player.ControlChange(4, 123, 0);
  // Key 67 has a frequency above 511, so its high bits are 2 and the byte is 0x12; the other two
  // keys give 0x11. Channel 5 is left alone.
  EXPECT_EQ(log.Since(), (TWrites{{0xB0, 0x11}, {0xB1, 0x11}, {0xB2, 0x12}}));
  EXPECT_EQ(player.GetVoice(5, 70), 3);
}

TEST_F(AdLibPlayerTest, AllocationPrefersAVoiceWithTheTimbre) {
  player.ProgramChange(1, 7);
  player.NoteOn(1, 60, 100);  // voice 0 gets timbre 7
  player.NoteOn(2, 60, 100);  // voice 1 gets timbre 0
  player.NoteOff(1, 60, 0);
  player.NoteOff(2, 60, 0);  // pool: 2..8, 0, 1
  // Voice 0 is near the end of the pool but needs no instrument writes for timbre 7. Timbre 99 is
  // held by no voice, so the search falls back to the head of the pool, voice 2.
  EXPECT_EQ(player.AllocVoice(7), 0);
  EXPECT_EQ(player.AllocVoice(0), 1);
  EXPECT_EQ(player.AllocVoice(99), 2);
}

TEST(VoiceList, AddAndRemove) {
  TVoice a, b, c;
  TVoiceList list;
  list.AddToTail(&a);
  list.AddToTail(&b);
  list.AddToTail(&c);
  list.Remove(&b);
  EXPECT_EQ(list._start, &a);
  EXPECT_EQ(a._next, &c);
  EXPECT_EQ(c._prev, &a);
  // A removed voice must not keep its old link, since the same node is later put into another
  // list.
  EXPECT_EQ(b._next, nullptr);
  TVoiceList other;
  other.Remove(&a);  // not in that list: nothing changes
  EXPECT_EQ(list._start, &a);
  list.Remove(&a);
  list.Remove(&c);
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list._end, nullptr);
}

TEST(TimbreBank, EmbeddedBankHoldsTheFixedRecords) {
  auto stream = OpenResource("timbre.dat");
  ASSERT_TRUE(stream);
  std::vector<uint8_t> bank = ReadAllBytes(*stream);
  // 256 records of 13 bytes: 0..127 for melodic programs, 128..255 for percussion keys.
  ASSERT_EQ(bank.size(), 3328u);
  auto record = [&](int t) { return std::vector<uint8_t>(bank.begin() + t * 13, bank.begin() + t * 13 + 13); };
  using R = std::vector<uint8_t>;
  EXPECT_EQ(record(0), (R{0x21, 0x21, 0x8F, 0x06, 0xF2, 0xF2, 0x45, 0x76, 0x00, 0x00, 0x08, 0x00, 0x00}));
  EXPECT_EQ(record(1), (R{0x31, 0x21, 0x4B, 0x00, 0xF2, 0xF2, 0x54, 0x56, 0x00, 0x00, 0x08, 0x00, 0x00}));
  EXPECT_EQ(record(127), (R{0x00, 0x00, 0x00, 0x00, 0xF3, 0xF6, 0xF0, 0xC9, 0x00, 0x02, 0x0E, 0x00, 0x00}));
  EXPECT_EQ(record(164), (R{0x00, 0x00, 0x00, 0x00, 0xFC, 0xFA, 0x05, 0x17, 0x02, 0x00, 0x0E, 0x34, 0x00}));
  R drum{0x10, 0x11, 0x44, 0x00, 0xF8, 0xF3, 0x77, 0x06, 0x02, 0x00, 0x08, 0x23, 0x00};
  // The keys around the real drums share one filler record, whose transpose byte 0x23 is the 35
  // checked below.
  for (int t = 128; t <= 163; ++t) EXPECT_EQ(record(t), drum) << t;
  for (int t = 215; t <= 255; ++t) EXPECT_EQ(record(t), drum) << t;
  // The derived records are real instruments: a carrier that sounds.
  for (int t = 2; t < 127; ++t) EXPECT_NE(record(t)[5], 0) << t;

  TAdLibPlayer player;
  EXPECT_EQ(player.TimbreBank[164].Transpose, 0x34);
  EXPECT_EQ(player.TimbreBank[128].Transpose, 35);
  player.TimbreBank[3].Transpose = 0;
  std::vector<uint8_t> negative(3328, 0);
  // Bytes 11 and 12 of a record are signed: 0xF4 is 244 - 256 = -12 and 0x80 is -128.
  negative[3 * 13 + 11] = 0xF4;
  negative[3 * 13 + 12] = 0x80;
  EXPECT_TRUE(player.RegisterTimbreBank(negative));
  EXPECT_EQ(player.TimbreBank[3].Transpose, -12);
  EXPECT_EQ(player.TimbreBank[3].Velocity, -128);
  // One byte short of the full bank is refused.
  EXPECT_FALSE(player.RegisterTimbreBank(std::vector<uint8_t>(3327)));
}
}  // namespace
