// The instrument bank browser: picks one of the 128 instruments of an IBK
// bank for an AdLib sound, with a preview of the sound in each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sound/audio_entry.h"

// The ten operator bytes as the sound editors show them, in this order.
struct TInstrumentLine {
  const char* label;  // ends in "0x"; two hex digits follow
  uint8_t TInstrument::*field;
};
constexpr int kInstrumentLines = 10;
extern const TInstrumentLine kInstrumentLine[kInstrumentLines];
std::string InstrumentLineText(const TInstrument& instrument, int line);

// The instrument chosen (with its name from the bank); nothing on Escape, a
// close request (passed on), or a file that is not a bank (after the box).
std::optional<TInstrument> BrowseInstrumentBank(const std::string& path, const TAudioAdlib& sound);
