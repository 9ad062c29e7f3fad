#include "music/imf_playback.h"

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/program.h"
#include "ui/dialogs.h"
#include "ui/play_sample.h"

namespace {
constexpr int kGameSongRate = 280;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

void ShowStrip(const std::string& text) {
  if (MusicPlayback().showMessageStrip)
    MusicPlayback().showMessageStrip(text);
  else
    MessageStrip(text);
}

void LeaveFullscreen() {
  if (MusicPlayback().leaveFullscreen)
    MusicPlayback().leaveFullscreen();
  else if (InFullscreen())
    ToggleFullscreen();  // the player needs the desktop
}

std::string LooseGameFile(const std::string& name) {
  if (MusicPlayback().gameFilePath) return MusicPlayback().gameFilePath(name);
  const std::string& folder = GameFileAccess().gameFolder;
  std::string found = folder.empty() ? "" : FindFileNoCase(folder, name);
  return found.empty() ? "" : folder + found;
}

std::unique_ptr<TStream> OpenSongFile(const std::string& name) {
  return MusicPlayback().openGameFile ? MusicPlayback().openGameFile(name) : OpenGameFile(name);
}

std::string TempPath(const std::string& name) {
  std::string dir = PrivateTempDir();
  return dir.empty() ? "" : dir + name;
}
}  // namespace

TMusicPlaybackState& MusicPlayback() {
  static TMusicPlaybackState state;
  return state;
}

void ResetMusicPlayback() { MusicPlayback() = TMusicPlaybackState(); }

std::string IMF_TempImfPath() { return TempPath("_temp.imf"); }
std::string IMF_TempWavPath() { return TempPath("_temp.wav"); }
std::string IMF_PlayerScriptPath() { return TempPath("play_imf.sh"); }

std::string ShellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

TAudioSamplePtr IMF_FileToSample(const std::string& path, int rate) {
  if (path.empty() || rate < 0) return nullptr;
  std::string converter = Settings().GetString("IMFCONVERTER", "path", "");
  if (converter.empty()) {
    LogLine("IMF_FileToSample() :: ERROR: path to imfconverter not set!");
    return nullptr;
  }
  if (FileType(converter) != TFileType::File) {
    LogLine("IMF_FileToSample() :: ERROR: path to imfconverter not found: " + Quoted(converter));
    return nullptr;
  }
  std::string wav = IMF_TempWavPath();
  if (wav.empty()) return nullptr;
  ShowStrip("Converting IMF to WAV...");
  LogLine("Starting RENVOX Converter...");
  LogLine("  " + Quoted(converter) + " " + Quoted(path) + " " + Quoted(wav) + " " + std::to_string(rate));
  DeleteFile(wav);  // never load what an earlier run left
  // Its progress report is for a console of its own; its errors still show.
  std::string transcript;
  RunProcessOutput({converter, path, wav, std::to_string(rate)}, transcript);
  TAudioSamplePtr sample = LoadAudioSample(wav);
  DeleteFile(wav);
  LogLine(sample ? "Wave file loaded successfully." : "ERROR: Could not load wave file!");
  LogBlankLine();
  return sample;
}

TAudioSamplePtr IMF_SongToSample(const TAudioMusic& song, int rate) {
  std::string imf = IMF_TempImfPath();
  if (imf.empty()) return nullptr;
  song.WriteIMF(imf);
  TAudioSamplePtr sample = IMF_FileToSample(imf, rate);
  DeleteFile(imf);
  return sample;
}

namespace {
// Writes the player script and starts it; false when no player is set,
// found, or the script cannot be written.
bool StartPlayer(const std::string& path, int rate) {
  std::string player = Settings().GetString("IMFPLAYER", "path", "");
  if (player.empty()) {
    LogLine("IMF_PlayFile() :: ERROR: path to imfplayer not set!");
    return false;
  }
  if (FileType(player) != TFileType::File) {
    LogLine("IMF_PlayFile() :: ERROR: path to imfplayer not found: " + Quoted(player));
    return false;
  }
  std::string script = IMF_PlayerScriptPath();
  if (script.empty()) return false;
  auto stream = TFileStream::Open(script, TFileMode::Write);
  if (!stream) return false;
  LeaveFullscreen();
  ShowStrip("Starting IMFPlayer...");
  LogLine("Starting IMFPlayer:");
  // Every path is quoted for the shell, so no name can change the command.
  std::string line = ShellQuoted(player) + " " + ShellQuoted(path) + " " + std::to_string(rate);
  stream->WriteString(line + "\n");
  LogLine("\t" + line);
  stream->WriteString("rm -f -- \"$0\"\n");  // the script removes itself
  LogBlankLine();
  stream->Close();
  bool failed = stream->WriteFailed();
  stream.reset();
  return !failed && OpenWithSystem(script);
}
}  // namespace

bool IMF_PlayFile(const std::string& path, int rate, bool fallback) {
  if (StartPlayer(path, rate)) return true;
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
  std::string loose = LooseGameFile(name);
  if (!loose.empty() && FileType(loose) == TFileType::File) {
    IMF_PlayFile(loose, kGameSongRate, true);
    return;
  }
  auto stream = OpenSongFile(name);
  if (!stream) return;
  auto song = TAudioMusic::ReadIMF(*stream);
  stream->Close();
  if (song) IMF_PlaySong(*song, kGameSongRate, true);
}
