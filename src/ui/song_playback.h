// Playing a song while a screen waits: through the external player, or
// rendered with Renvox and played as a sample.
#pragma once

#include <string>

#include "sound/audio_entry.h"

// Starts the external player; true when it was started. Without a player
// and with fallback, renders the song and plays the sample while the screen
// waits (true when there was a sample).
bool IMF_PlayFile(const std::string& path, int rate, bool fallback);
bool IMF_PlaySong(const TAudioMusic& song, int rate, bool fallback);
// A game song at 280 ticks per second with fallback: the loose file if the
// game folder holds one, else the copy in the game archive.
void IMF_PlayGameSong(const std::string& name);
