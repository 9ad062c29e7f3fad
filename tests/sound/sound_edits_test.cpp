/*
 * Checks the arithmetic of sound edits: converting between PC tones and AdLib notes, setting a
 * length, stepping a value up or down, and filling an instrument at random. Much of it turns on
 * two opposite scales. A PC tone is a divisor, so a smaller value sounds higher, while a larger
 * AdLib note sounds higher; on both, 0 means silence.
 */
#include "sound/sound_edits.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundEdits, ConversionsBetweenTheKinds) {
  struct TCase {
    uint8_t from, to;
  };
  // AdLib to PC: 160 - v x 58 / 102; silence stays silence.
  const TCase toPc[] = {{0, 0}, {102, 102}, {1, 160}, {255, 15}, {51, 131}};
  // The division truncates before the subtraction: 51 x 58 / 102 = 29 gives 131, and 1 x 58 / 102
  // = 0 gives 160.
  for (const auto& c : toPc) {
    TAudioAdlib adlib;
    adlib.length = 2;
    adlib.priority = 7;
    adlib.data = {c.from, c.from};
    auto pc = AdlibToPCSpeaker(adlib);
    EXPECT_EQ(pc->data, (std::vector<uint8_t>{c.to, c.to})) << int(c.from);
    EXPECT_EQ(pc->length, 2);
    EXPECT_EQ(pc->priority, 7);
  }
  // PC to AdLib: max(1, (160 - v) x 102 / 58); tones above 160 give the
  // quietest note, tones above the AdLib range its highest.
  const TCase toAdlib[] = {{0, 0}, {160, 1}, {200, 1}, {102, 102}, {15, 255}, {14, 255}, {1, 255}};
  TInstrument ins;
  ins.mChar = 0x21;
  ins.Name = "BANK";
  // Tone 14 works out at 146 x 102 / 58 = 256, one more than a byte holds; without the cap it
  // would wrap to 0 and turn into silence. Instrument and block come from the caller, since a PC
  // sound has neither.
  for (const auto& c : toAdlib) {
    TAudioPCSpeaker pc;
    pc.length = 1;
    pc.priority = 3;
    pc.data = {c.from};
    auto adlib = PCSpeakerToAdlib(pc, ins, 5);
    EXPECT_EQ(adlib->data, std::vector<uint8_t>{c.to}) << int(c.from);
    EXPECT_EQ(adlib->priority, 3);
    EXPECT_EQ(adlib->block, 5);
    EXPECT_EQ(adlib->Instrument, ins);
  }
}

TEST(SoundEdits, ConversionTakesOnlyTheBytesTheSoundHas) {
  TAudioPCSpeaker pc;
  pc.length = 5;  // the field claims more than the data holds
  pc.data = {100, 120};
  auto adlib = PCSpeakerToAdlib(pc, TInstrument(), 0);
  EXPECT_EQ(adlib->length, 2);
  EXPECT_EQ(adlib->data.size(), 2u);
}

TEST(SoundEdits, LengthIsClampedAndTheTonesFollow) {
  struct TCase {
    int64_t asked;
    int length;
    std::vector<uint8_t> data;
  };
  // Lengths are held to 1 through 392, and added tones are 0, silence. An empty data list means
  // that just the size is checked.
  const TCase cases[] = {
      {500, 392, {}}, {0, 1, {9}}, {-4, 1, {9}}, {2, 2, {9, 8}}, {5, 5, {9, 8, 7, 0, 0}}, {392, 392, {}},
  };
  for (const auto& c : cases) {
    TAudioPCSpeaker pc;
    pc.length = 3;
    pc.data = {9, 8, 7};
    EXPECT_EQ(SetSoundLength(pc, c.asked), c.length) << c.asked;
    EXPECT_EQ(pc.length, c.length);
    ASSERT_EQ(pc.data.size(), static_cast<size_t>(c.length));
    if (!c.data.empty()) {
      EXPECT_EQ(pc.data, c.data) << c.asked;
    }
    TAudioAdlib adlib;
    adlib.length = 3;
    adlib.data = {9, 8, 7};
    EXPECT_EQ(SetSoundLength(adlib, c.asked), c.length);
    EXPECT_EQ(adlib.data.size(), static_cast<size_t>(c.length));
  }
}

TEST(SoundEdits, GraphSteps) {
  struct TCase {
    uint8_t (*step)(uint8_t);
    uint8_t from, to;
    const char* what;
  };
  // Silence sits just below the lowest pitch on both scales. For PC tones the lowest is 255, so a
  // step up from 0 jumps to 255 and a step down from 255 lands on 0.
  const TCase cases[] = {
      {PCToneUp, 0, 255, "silence up is the lowest tone"},
      {PCToneUp, 1, 1, "the highest tone stays"},
      {PCToneUp, 40, 39, "up is a smaller divisor"},
      {PCToneDown, 0, 0, "silence stays"},
      {PCToneDown, 255, 0, "the lowest tone down is silence"},
      {PCToneDown, 40, 41, "down is a larger divisor"},
      {AdlibNoteUp, 255, 255, "the top stays"},
      {AdlibNoteUp, 0, 1, "silence up is the lowest note"},
      {AdlibNoteDown, 0, 0, "silence stays"},
      {AdlibNoteDown, 1, 0, "the lowest note down is silence"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.step(c.from), c.to) << c.what;
}

TEST(SoundEdits, RandomInstrumentKeepsTheConnectionAndWavesStayInRange) {
  TInstrument ins;
  ins.nConn = 0x0E;
  ins.voice = 4;
  ins.mode = 2;
  ins.Name = "BELL";
  // Repeats because the values are random: a single unlimited byte would still be 3 or less once
  // in 64 draws.
  for (int round = 0; round < 50; ++round) {
    RandomizeInstrument(ins);
    EXPECT_LE(ins.mWave, 3);
    EXPECT_LE(ins.cWave, 3);
  }
  EXPECT_EQ(ins.nConn, 0x0E);
  EXPECT_EQ(ins.voice, 4);
  EXPECT_EQ(ins.mode, 2);
  EXPECT_EQ(ins.Name, "Random");
}

}  // namespace
