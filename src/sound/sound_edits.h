// Edits of PC-speaker and AdLib sounds as plain functions: the conversions
// between the two kinds, the length change, the tone steps of the graph
// keys, and the random instrument. The sound editors and the batch commands
// share them.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/audio_entry.h"

// The widest graph the editors draw, one pixel column per tone byte.
constexpr int kMaxSoundLength = 392;

// Length and priority are copied; each byte v becomes 160 - v x 58 / 102,
// except that silence stays silence.
std::shared_ptr<TAudioPCSpeaker> AdlibToPCSpeaker(const TAudioAdlib& adlib);
// Each byte v becomes max(1, (160 - v) x 102 / 58), silence staying 0; the
// result plays with a copy of the instrument in that block.
std::shared_ptr<TAudioAdlib> PCSpeakerToAdlib(const TAudioPCSpeaker& pc, const TInstrument& instrument, uint8_t block);

// Clamps the length to 1..kMaxSoundLength, cuts the tones or pads them with
// silence, and returns the length set.
int SetSoundLength(TAudioPCSpeaker& sound, int64_t length);
int SetSoundLength(TAudioAdlib& sound, int64_t length);

// A PC-speaker byte is a timer divisor: 1 is the highest tone, 255 the
// lowest, 0 silence. Up raises the bar (a higher tone) and wraps silence to
// the lowest tone; Down lowers it and wraps the lowest tone to silence.
uint8_t PCToneUp(uint8_t value);
uint8_t PCToneDown(uint8_t value);
// An AdLib byte is a frequency number: Up and Down stop at 255 and 0.
uint8_t AdlibNoteUp(uint8_t value);
uint8_t AdlibNoteDown(uint8_t value);

// The eight characteristic, level, attack and sustain bytes at random
// (0..255), the two wave bytes at random (0..3); the connection byte stays
// and the name becomes "Random". The generator is seeded with the clock.
void RandomizeInstrument(TInstrument& instrument);
