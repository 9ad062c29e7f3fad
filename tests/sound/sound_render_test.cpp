/*
 * Checks the two ways an entry becomes playable: PC and digitized sounds as sample frames, AdLib
 * sounds as a list of timed register writes. PC and AdLib sounds run at 140 values a second, so
 * one value lasts rate / 140 frames or ticks, rounded down, which is zero below a rate of 140. For
 * the AdLib tests the song bytes are decoded into commands and compared with a fixed set-up
 * followed by a body for the notes.
 */
#include <gtest/gtest.h>

#include "sound/audio_entry.h"

namespace {

struct TCommand {
  int reg, value, delay;
  bool operator==(const TCommand&) const = default;
};

// Decodes 4-byte commands: register, value, then the delay with its low byte first, so A0 80 14 00
// writes 80 to A0 with delay 20. It also checks that the length field matches the data and that no
// partial command is left over.
std::vector<TCommand> Commands(const TAudioMusic& song) {
  std::vector<TCommand> out;
  EXPECT_EQ(song.length, static_cast<int32_t>(song.data.size()));
  EXPECT_EQ(song.data.size() % 4, 0u);
  for (size_t i = 0; i + 3 < song.data.size(); i += 4)
    out.push_back({song.data[i], song.data[i + 1], song.data[i + 2] | (song.data[i + 3] << 8)});
  return out;
}

TAudioPCSpeaker PcSound(std::vector<uint8_t> tones) {
  TAudioPCSpeaker pc;
  pc.length = static_cast<int32_t>(tones.size());
  pc.data = std::move(tones);
  return pc;
}

// Gives a few instrument fields distinct values, so that a mixed-up register shows in the set-up
// commands.
TAudioAdlib AdlibSound(std::vector<uint8_t> notes, uint8_t block = 5) {
  TAudioAdlib ad;
  ad.length = static_cast<int32_t>(notes.size());
  ad.data = std::move(notes);
  ad.block = block;
  ad.Instrument.mChar = 0x11;
  ad.Instrument.cWave = 0x03;
  ad.Instrument.nConn = 0x0E;
  return ad;
}

TEST(PCSpeakerSynthesis, LengthIs315FramesPerToneAt44100) {
  // 44100 / 140 = 315 frames a tone, so three tones give 945; the middle one is silence, frames
  // 315 to 629 at level 128.
  auto sample = PcSound({10, 0, 200}).ToAudioSample(44100);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->length, 945);
  EXPECT_EQ(sample->samples.size(), 945u);
  EXPECT_EQ(sample->hertz, 44100);
  EXPECT_EQ(sample->format, SF_MONO8);
  for (int i = 315; i < 630; ++i) ASSERT_EQ(sample->samples[i], 128) << i;
  // Below 140 Hz there is no frame per tone.
  auto slow = PcSound({10, 20}).ToAudioSample(139);
  // The result is an empty sample, not a null one.
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->length, 0);
}

TEST(PCSpeakerSynthesis, SquareWaveLevelsAndPhase) {
  // Tone 40 at 44100 Hz: half period 44 frames (40*60*44100/2386362 = 44.35).
  auto sample = PcSound({40}).ToAudioSample(44100);
  ASSERT_TRUE(sample);
  for (int i = 0; i < 44; ++i) ASSERT_EQ(sample->samples[i], 108) << i;  // starts low
  for (int i = 44; i < 88; ++i) ASSERT_EQ(sample->samples[i], 148) << i;
  EXPECT_EQ(sample->samples[88], 108);
  for (uint8_t v : sample->samples) ASSERT_TRUE(v == 108 || v == 148);

  // Phase runs on across tones: 315 = 7 * 44 + 7, so the second tone starts
  // in the middle of a half period, on the high level.
  auto two = PcSound({40, 40}).ToAudioSample(44100);
  EXPECT_EQ(two->samples[315], 148);
  EXPECT_EQ(two->samples[315 + 36], 148);
  EXPECT_EQ(two->samples[315 + 37], 108);  // 7 + 37 = 44 frames since the flip
}

TEST(PCSpeakerSynthesis, SilenceRestartsTheHalfPeriodButKeepsTheSign) {
  auto sample = PcSound({40, 0, 40}).ToAudioSample(44100);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->samples[314], 148);
  for (int i = 315; i < 630; ++i) ASSERT_EQ(sample->samples[i], 128) << i;
  // After 315 frames of tone 40 the sign is +1 with 7 frames counted; the
  // silence drops the count, so the third tone holds 148 for a full 44.
  for (int i = 630; i < 630 + 44; ++i) ASSERT_EQ(sample->samples[i], 148) << i;
  // Were the 7 counted frames kept across the silence, this flip would come at frame 667 instead
  // of 674.
  EXPECT_EQ(sample->samples[630 + 44], 108);
}

TEST(DigitizedEntry, CopiesDataAtItsOwnRate) {
  TAudioSampled dg;
  dg.length = 3;
  dg.hertz = 6000;
  dg.data = {1, 128, 255};
  auto sample = dg.ToAudioSample(44100);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->hertz, 6000);
  EXPECT_EQ(sample->length, 3);
  EXPECT_EQ(sample->samples, dg.data);
  // AdLib sounds and songs give null when asked for samples directly.
  EXPECT_FALSE(AdlibSound({1}).ToAudioSample(44100));
  TAudioMusic song;
  EXPECT_FALSE(song.ToAudioSample(44100));
}

// The 14 set-up commands in their expected order, none with a delay: three general writes, five
// for the modulator, the same five at offset 3 for the carrier, then the connection. With
// useConnection false, 0 is written in place of nConn.
std::vector<TCommand> SetupCommands(const TAudioAdlib& ad, bool useConnection) {
  const TInstrument& i = ad.Instrument;
  return {{0x00, 0, 0},         {0xBD, 0, 0},
          {0x08, 0, 0},         {0x20, i.mChar, 0},
          {0x40, i.mScale, 0},  {0x60, i.mAttack, 0},
          {0x80, i.mSus, 0},    {0xE0, i.mWave, 0},
          {0x23, i.cChar, 0},   {0x43, i.cScale, 0},
          {0x63, i.cAttack, 0}, {0x83, i.cSus, 0},
          {0xE3, i.cWave, 0},   {0xC0, useConnection ? i.nConn : 0, 0}};
}

std::vector<TCommand> Join(std::vector<TCommand> a, const std::vector<TCommand>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AdlibToMusic, CommandSequences) {
  const int keyOn = 0x20 | (5 << 2);
  struct TCase {
    const char* what;
    std::vector<uint8_t> notes;
    int rate;
    std::vector<TCommand> body;  // after the set-up
  };
  // A note lasts 4 ticks at 560, 1 at 140 and 0 at 100. Equal neighbours merge into one write, so
  // five notes at 560 wait 5 x 4 = 20. Key-on is written when sound starts after silence, not
  // between notes, and each body ends with two key-off writes.
  const TCase cases[] = {
      {"all equal at 560",
       {0x80, 0x80, 0x80, 0x80, 0x80},
       560,
       {{0xB0, keyOn, 0}, {0xA0, 0x80, 20}, {0xB0, 0, 0}, {0xB0, 0, 0}}},
      {"all equal at 140", {0x80, 0x80, 0x80}, 140, {{0xB0, keyOn, 0}, {0xA0, 0x80, 3}, {0xB0, 0, 0}, {0xB0, 0, 0}}},
      {"leading silence",
       {0, 0, 0x40, 0x40},
       140,
       {{0xA0, 0, 2}, {0xB0, keyOn, 0}, {0xA0, 0x40, 2}, {0xB0, 0, 0}, {0xB0, 0, 0}}},
      {"note to note, then off",
       {0x40, 0x50, 0},
       560,
       {{0xB0, keyOn, 0}, {0xA0, 0x40, 4}, {0xA0, 0x50, 4}, {0xB0, 0, 0}, {0xA0, 0, 4}, {0xB0, 0, 0}, {0xB0, 0, 0}}},
      {"empty sound", {}, 140, {{0xB0, 0, 0}, {0xB0, 0, 0}}},
      {"below 140 Hz", {0x40, 0x40}, 100, {{0xB0, keyOn, 0}, {0xA0, 0x40, 0}, {0xB0, 0, 0}, {0xB0, 0, 0}}},
  };
  for (const auto& c : cases) {
    TAudioAdlib ad = AdlibSound(c.notes);
    auto song = ad.ToAudioMusic(c.rate, false);
    ASSERT_TRUE(song);
    EXPECT_EQ(Commands(*song), Join(SetupCommands(ad, false), c.body)) << c.what;
    // The bound holds for every sound with notes; an empty one is 16 commands.
    if (ad.length > 0)
      EXPECT_LE(song->length, 8 * ad.length + 60) << c.what;
    else
      EXPECT_EQ(song->length, 64);
  }
}

TEST(AdlibToMusic, AllEqualNotesGive18CommandsAnd72Bytes) {
  TAudioAdlib ad = AdlibSound(std::vector<uint8_t>(30, 0x99), 9);  // block 9 keeps its low three bits
  // 30 notes x 4 ticks = 120, held by one command; 9 & 7 = 1 makes the key-on value 0x20 | 4 =
  // 0x24.
  auto song = ad.ToAudioMusic(560, true);
  EXPECT_EQ(song->length, 72);
  auto cmds = Commands(*song);
  ASSERT_EQ(cmds.size(), 18u);
  EXPECT_EQ(cmds[13], (TCommand{0xC0, 0x0E, 0}));
  EXPECT_EQ(cmds[14], (TCommand{0xB0, 0x20 | (1 << 2), 0}));
  EXPECT_EQ(cmds[15], (TCommand{0xA0, 0x99, 120}));
}

TEST(AdlibToMusic, LongRunsSplitIntoRepeatedCommands) {
  // 20000 notes at 560 Hz: 80000 ticks, more than one delay can hold.
  TAudioAdlib ad = AdlibSound(std::vector<uint8_t>(20000, 0x33));
  auto cmds = Commands(*ad.ToAudioMusic(560, false));
  ASSERT_EQ(cmds.size(), 19u);
  // A delay field has 16 bits, so the run is written as 65535 and then 14465 ticks of the same
  // note; the sum below shows that no tick is lost.
  EXPECT_EQ(cmds[15], (TCommand{0xA0, 0x33, 65535}));
  EXPECT_EQ(cmds[16], (TCommand{0xA0, 0x33, 80000 - 65535}));
  int total = 0;
  for (const auto& c : cmds) total += c.delay;
  EXPECT_EQ(total, 80000);
}

}  // namespace
