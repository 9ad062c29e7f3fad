// Playing a song while a screen waits: through the external player, or
// rendered with Renvox and played as a sample.
#pragma once

#include <functional>
#include <string>

#include "sound/audio_entry.h"

// The window switch before an external player starts: the player needs the
// desktop. By default fullscreen is left; tests watch it instead.
struct TSongPlaybackState {
  std::function<void()> leaveFullscreen;
};
TSongPlaybackState& SongPlayback();
void ResetSongPlayback();

// Starts the external player; true when it was started. Without a player
// and with fallback, renders the song and plays the sample while the screen
// waits (true when there was a sample).
bool IMF_PlayFile(const std::string& path, int rate, bool fallback);
bool IMF_PlaySong(const TAudioMusic& song, int rate, bool fallback);
// A game song at 280 ticks per second with fallback: the loose file if the
// game folder holds one, else the copy in the game archive.
void IMF_PlayGameSong(const std::string& name);
