// Playing a sample while the screen waits: used by the sound screens.
#pragma once

#include "platform/audio.h"

enum class TPlayResult {
  Finished,      // played to its end (or had nothing to play)
  Stopped,       // a key or a mouse button stopped it
  CloseRequest,  // the window's close request stopped it
  Failed,        // the audio output refused it; the user was told
};

// The strip shown while a sample plays.
inline constexpr const char* kPlayingSoundText = "Playing Sound... (any key or click stops)";

// Shows kPlayingSoundText and waits, 16 ms a pass, until the sample ends or
// a key, either mouse button or a close request stops it. Input is flushed
// before and after. A close request is handed back to the calling screen,
// which then ends as it would have.
TPlayResult PlaySample(const TAudioSample& sample);
