// The music screen's "Import MIDI Song": sequencer, driver with voice 0
// kept for the game's sound effects, both clean-up passes. Its two
// please-wait notices go through the reporter.
#pragma once

#include <memory>
#include <string>

#include "sound/audio_entry.h"

inline constexpr const char* kMidiLoadErrorMessage = "ERROR: Could not load MIDI song.";
inline constexpr int kDefaultImfRate = 280;

struct TMidiImportResult {
  std::shared_ptr<TAudioMusic> song;                      // null on failure
  std::string error;                                      // the message the screen shows
  int loadResult = 0;                                     // LoadSong's code
  int notesTotal = 0, notesIgnored = 0, notesKilled = 0;  // the driver's counters
};

TMidiImportResult ImportMidiSong(const std::string& path, int imfRate);
TMidiImportResult ImportMidiSong(std::vector<uint8_t> midiBytes, int imfRate);
