#include "ui/song_playback.h"

#include "gamedata/game_files.h"
#include "music/imf_playback.h"
#include "platform/files.h"
#include "ui/frame_loop.h"
#include "ui/play_sample.h"

namespace {
constexpr int kGameSongRate = 280;

void LeaveFullscreen() {
  if (SongPlayback().leaveFullscreen)
    SongPlayback().leaveFullscreen();
  else if (InFullscreen())
    ToggleFullscreen();
}
}  // namespace

TSongPlaybackState& SongPlayback() {
  static TSongPlaybackState state;
  return state;
}

void ResetSongPlayback() { SongPlayback() = TSongPlaybackState(); }

bool IMF_PlayFile(const std::string& path, int rate, bool fallback) {
  if (IMF_StartPlayer(path, rate, LeaveFullscreen)) return true;
  if (!fallback) return false;
  TAudioSamplePtr sample = IMF_FileToSample(path, rate);
  if (!sample) return false;
  PlaySample(*sample);
  return true;
}

bool IMF_PlaySong(const TAudioMusic& song, int rate, bool fallback) {
  std::string imf = IMF_TempImfPath();
  if (imf.empty()) return false;
  song.WriteIMF(imf);  // stays: the player reads it later
  return IMF_PlayFile(imf, rate, fallback);
}

void IMF_PlayGameSong(const std::string& name) {
  const std::string& folder = GameFileAccess().gameFolder;
  const std::string found = folder.empty() ? "" : FindFileNoCase(folder, name);
  if (!found.empty() && FileType(folder + found) == TFileType::File) {
    IMF_PlayFile(folder + found, kGameSongRate, true);
    return;
  }
  auto stream = OpenGameFile(name);
  if (!stream) return;
  auto song = TAudioMusic::ReadIMF(*stream);
  stream->Close();
  if (song) IMF_PlaySong(*song, kGameSongRate, true);
}
