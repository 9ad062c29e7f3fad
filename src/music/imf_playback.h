// Making songs audible: rendering with the Renvox program (IMFCONVERTER/path)
// or starting an external player (IMFPLAYER/path). Temporary files live in
// the program's private temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/stream.h"
#include "sound/audio_entry.h"

// Optional overrides of what the helpers use by default: the shell's message
// strip and window switch, and the game files of gamedata/game_files.h.
struct TMusicPlaybackState {
  std::function<void(const std::string&)> showMessageStrip;
  std::function<void()> leaveFullscreen;
  // The path of a loose file of that name in the game folder, or "".
  std::function<std::string(const std::string&)> gameFilePath;
  // The file from the game folder or the game archive, or null.
  std::function<std::unique_ptr<TStream>(const std::string&)> openGameFile;
};
TMusicPlaybackState& MusicPlayback();
void ResetMusicPlayback();

std::string IMF_TempImfPath();       // PrivateTempDir() + "_temp.imf"
std::string IMF_TempWavPath();       // PrivateTempDir() + "_temp.wav"
std::string IMF_PlayerScriptPath();  // PrivateTempDir() + "play_imf.bat" (".sh" on POSIX)

// Renders the IMF file with Renvox at rate ticks per second; null when the
// path is empty, the rate negative, Renvox is not set or not found, or the
// WAV file cannot be loaded.
TAudioSamplePtr IMF_FileToSample(const std::string& path, int rate);
TAudioSamplePtr IMF_SongToSample(const TAudioMusic& song, int rate);
// Starts the external player through a script it runs on its own; true when
// it was started. Without a player and with fallback, renders the song and
// plays the sample while the screen waits (true when there was a sample).
bool IMF_PlayFile(const std::string& path, int rate, bool fallback);
bool IMF_PlaySong(const TAudioMusic& song, int rate, bool fallback);
// A game song at 280 ticks per second with fallback: the loose file if the
// game folder holds one, else the copy in the game archive.
void IMF_PlayGameSong(const std::string& name);
