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

// Optional overrides of what the helpers use by default: the reporter's
// please-wait notice, and the Renvox program as the renderer of songs.
struct TMusicPlaybackState {
  std::function<void(const std::string&)> showMessageStrip;
  // A renderer in this process instead of the Renvox program: the batch
  // program has one built in and needs no settings.
  std::function<TAudioSamplePtr(const TAudioMusic& song, int rate)> renderSong;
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
// The song as the file handed to Renvox: led in by kImfRendererLeadIn
// harmless commands so it is never taken for a counted chunk (whose count
// would be the song's first word) whatever its delays.
inline constexpr int kImfRendererLeadIn = 42;
bool IMF_WriteRendererFile(const TAudioMusic& song, const std::string& path);
// Writes a script that starts the external player (IMFPLAYER/path) on the
// file and removes itself, and has the system run it; beforeStart runs once
// the player and the script are known to be there. False when no player is
// set or found, or the script cannot be written.
bool IMF_StartPlayer(const std::string& path, int rate, const std::function<void()>& beforeStart);
