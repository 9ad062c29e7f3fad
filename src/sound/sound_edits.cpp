/*
 * Converts sounds between the PC-speaker and AdLib kinds, resizes them, steps single tone bytes
 * and fills an instrument with random values. The conversions and the resize keep one rule:
 * afterwards the length field equals the number of data bytes. The conversions read through
 * ToneCount, so a source whose length field disagrees with its data is read only as far as both
 * allow. The step functions are pure and leave storing the result to the caller.
 */
#include "sound/sound_edits.h"

#include <algorithm>
#include <ctime>

#include "platform/system.h"

namespace {

// One body for both sound kinds, which need only data and length members. The 64-bit request is
// clamped before it is narrowed, so a huge value ends at the maximum instead of wrapping.
template <class TSound>
int ResizeTones(TSound& sound, int64_t length) {
  const int n = static_cast<int>(std::clamp<int64_t>(length, 1, kMaxSoundLength));
  sound.data.resize(static_cast<size_t>(n), 0);
  sound.length = n;
  return n;
}

// The bytes a sound actually has, whatever its length field says.
size_t ToneCount(int32_t length, const std::vector<uint8_t>& data) {
  return std::min<size_t>(static_cast<size_t>(std::max(length, 0)), data.size());
}

}  // namespace

std::shared_ptr<TAudioPCSpeaker> AdlibToPCSpeaker(const TAudioAdlib& adlib) {
  auto pc = std::make_shared<TAudioPCSpeaker>();
  pc->priority = adlib.priority;
  const size_t n = ToneCount(adlib.length, adlib.data);
  pc->data.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int v = adlib.data[i];
    // Integer division keeps non-silent results within 15..160: v = 1 gives 160 - 0, v = 255 gives
    // 160 - 145 = 15. No audible note can therefore turn into the silence byte 0.
    pc->data[i] = v == 0 ? 0 : static_cast<uint8_t>(160 - v * 58 / 102);
  }
  pc->length = static_cast<int32_t>(n);
  return pc;
}

std::shared_ptr<TAudioAdlib> PCSpeakerToAdlib(const TAudioPCSpeaker& pc, const TInstrument& instrument, uint8_t block) {
  auto adlib = std::make_shared<TAudioAdlib>();
  adlib->priority = pc.priority;
  adlib->Instrument = *instrument.Clone();
  adlib->block = block;
  const size_t n = ToneCount(pc.length, pc.data);
  adlib->data.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int v = pc.data[i];
    // Low PC tones (large divisors) give frequency numbers below 0; the
    // quietest note the AdLib sound can keep is 1.
    adlib->data[i] = v == 0 ? 0 : static_cast<uint8_t>(std::clamp((160 - v) * 102 / 58, 1, 255));
  }
  adlib->length = static_cast<int32_t>(n);
  return adlib;
}

int SetSoundLength(TAudioPCSpeaker& sound, int64_t length) { return ResizeTones(sound, length); }
int SetSoundLength(TAudioAdlib& sound, int64_t length) { return ResizeTones(sound, length); }

uint8_t PCToneUp(uint8_t value) {
  // Silence goes to 255 and PCToneDown takes 255 back to silence, so the two steps undo each other
  // there. At 1 the value stays, since one less would be silence.
  if (value == 0) return 255;
  return value == 1 ? 1 : static_cast<uint8_t>(value - 1);
}

uint8_t PCToneDown(uint8_t value) {
  if (value == 0) return 0;
  return value == 255 ? 0 : static_cast<uint8_t>(value + 1);
}

uint8_t AdlibNoteUp(uint8_t value) { return value == 255 ? 255 : static_cast<uint8_t>(value + 1); }
uint8_t AdlibNoteDown(uint8_t value) { return value == 0 ? 0 : static_cast<uint8_t>(value - 1); }

void RandomizeInstrument(TInstrument& instrument) {
  // std::time usually counts whole seconds; the second clock lets calls within the same second get
  // different seeds.
  SeedRnd(static_cast<uint32_t>(std::time(nullptr)) ^ static_cast<uint32_t>(Millisecs()));
  auto byte = [] { return static_cast<uint8_t>(Rand(0, 255)); };
  // Modulator then carrier for each kind, the order the bytes are drawn in.
  instrument.mChar = byte();
  instrument.cChar = byte();
  instrument.mScale = byte();
  instrument.cScale = byte();
  instrument.mAttack = byte();
  instrument.cAttack = byte();
  instrument.mSus = byte();
  instrument.cSus = byte();
  instrument.mWave = static_cast<uint8_t>(Rand(0, 3));
  instrument.cWave = static_cast<uint8_t>(Rand(0, 3));
  instrument.Name = "Random";
}
