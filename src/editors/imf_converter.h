// The IMF converter: loads and saves IMF songs, imports MIDI songs, plays a
// song, and changes the rate it is heard at or converts it to another rate.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "sound/audio_entry.h"

inline constexpr int kImfConverterStartRate = 280;  // ticks per second
// Play found neither an IMF player nor a renderer that made the sound.
inline constexpr const char* kNoPlaybackMessage =
    "ERROR: Could not play the song!\n\nAn IMF player ([IMFPLAYER] path) or the IMF\nconverter (Renvox, "
    "[IMFCONVERTER] path) is set in Krantel.ini.";

// The screen's document, kept across visits.
struct TImfConverterState {
  std::shared_ptr<TAudioMusic> song;  // null while none is loaded
  bool changed = false;
  int playbackRate = kImfConverterStartRate;  // what the song is heard and measured at
  int targetRate = kImfConverterStartRate;    // the rate dialog's "To Rate"
  TAudioSamplePtr sample;                     // the song rendered at the playback rate
  std::string info;                           // the song information as shown
};
TImfConverterState& ImfConverter();
// Tests: no song, both rates back to their start.
void ResetImfConverter();

void RunImfConverter();

// Makes the song current (null: none) and rebuilds what is shown of it; the
// rendered sample is dropped.
void SetImfConverterSong(std::shared_ptr<TAudioMusic> song, bool changed);
// Before the song may go: true to proceed. Asks about an unsaved song
// (Yes saves, and a cancelled or failed save stays; No proceeds; Abort stays).
bool ImfConverterSavePrompt();
