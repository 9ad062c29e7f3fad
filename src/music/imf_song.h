// IMF songs on disk: validity tests, the loading rule and the song summary.
// The song itself is TAudioMusic (sound/audio_entry.h); its IMF operations
// live in imf_song.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/stream.h"
#include "sound/audio_entry.h"

inline constexpr const char* kImfNotValidMessage = "ERROR: The selected file is not a valid IMF song!";

// Reads n commands from the stream's position and applies the register
// test to each; false when one fails or the stream ends first.
bool IMF_CheckCommands(TStream& stream, int64_t n);
// A type 0 song: size a multiple of 4 and every command passes the test.
bool IMF_IsValidFile(const std::string& path);
bool IMF_IsValidFile(TStream& stream);
// A type 1 song: a 16-bit count (a multiple of 4), then count / 4 commands.
bool IMF_IsValidChunkFile(const std::string& path);
bool IMF_IsValidChunkFile(TStream& stream);

// Type 0 if the file passes that test, else type 1, else null (the screen
// then shows kImfNotValidMessage).
std::shared_ptr<TAudioMusic> IMF_LoadSong(const std::string& path);
std::shared_ptr<TAudioMusic> IMF_LoadSong(TStream& stream);

// What the music screen says about a song of that many bytes: "" when the
// game plays it safely, else the warning as the screen lays it out (red
// above 65535 bytes, yellow above 36968).
inline constexpr int kImfMaxGameSongBytes = 65535;
inline constexpr int kImfSafeGameSongBytes = 36968;
std::string IMF_SizeWarning(int64_t length);
// The same on one line (for the console).
std::string IMF_SizeWarningLine(int64_t length);

// CheckChannels with its warning lines sent to out.
uint8_t IMF_CheckChannels(const TAudioMusic& song, std::ostream& out);

// "Song Length: m:ss (t samples)\nIMF Size: n Bytes" and the voice-0
// warning, as the music screen shows it.
std::string IMF_SongInfoText(const TAudioMusic& song, int rate, std::ostream& checkOutput);
