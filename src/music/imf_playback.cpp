#include "music/imf_playback.h"

#include "base/log.h"
#include "base/report.h"
#include "base/settings.h"
#include "platform/command_file.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

void ShowStrip(const std::string& text) {
  if (MusicPlayback().showMessageStrip)
    MusicPlayback().showMessageStrip(text);
  else
    ReportProgress(text);
}

// The name is joined on directly, so the folder must end with its separator. An empty result means
// there is no private folder, and callers give up on it before writing anything.
std::string TempPath(const std::string& name) {
  std::string dir = PrivateTempDir();
  return dir.empty() ? "" : dir + name;
}
}  // namespace

// The state is created on the first call and shared by all callers, so a hook set through the
// returned reference counts from the next lookup.
TMusicPlaybackState& MusicPlayback() {
  static TMusicPlaybackState state;
  return state;
}

// Assigning a fresh state empties all the hooks at once, which brings the fallbacks back.
void ResetMusicPlayback() { MusicPlayback() = TMusicPlaybackState(); }

std::string IMF_TempImfPath() { return TempPath("_temp.imf"); }
std::string IMF_TempWavPath() { return TempPath("_temp.wav"); }
std::string IMF_PlayerScriptPath() { return TempPath(CommandFileName("play_imf")); }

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
  // The arguments go over as a list, without the quotes shown in the log. Success is judged by
  // whether the WAV file loads; as the old one was deleted first, a run that writes nothing gives
  // null.
  RunProcessOutput({converter, path, wav, std::to_string(rate)}, transcript);
  TAudioSamplePtr sample = LoadAudioSample(wav);
  DeleteFile(wav);
  LogLine(sample ? "Wave file loaded successfully." : "ERROR: Could not load wave file!");
  LogBlankLine();
  return sample;
}

bool IMF_WriteRendererFile(const TAudioMusic& song, const std::string& path) {
  return SaveFileAtomically(path, [&song](TStream& out) {
    // Renvox takes a file for a counted chunk when the first 42 words at odd
    // word places (delays, in a plain song) outweigh those between them, and
    // then reads a plain song starting 00 00 as empty. Zero-delay writes of
    // FF to register 0, which the chip does not have, tip it to plain songs.
    for (int i = 0; i < kImfRendererLeadIn; ++i) out.WriteBytes("\x00\xFF\x00\x00", 4);
    song.WriteIMF(out);
    return !out.WriteFailed();
  });
}

TAudioSamplePtr IMF_SongToSample(const TAudioMusic& song, int rate) {
  if (MusicPlayback().renderSong) return MusicPlayback().renderSong(song, rate);
  std::string imf = IMF_TempImfPath();
  if (imf.empty() || !IMF_WriteRendererFile(song, imf)) return nullptr;
  TAudioSamplePtr sample = IMF_FileToSample(imf, rate);
  DeleteFile(imf);
  return sample;
}

bool IMF_StartPlayer(const std::string& path, int rate, const std::function<void()>& beforeStart) {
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
  // Every path is quoted for the command file, so no name can change the command.
  std::optional<std::string> playerWord = CommandFileWord(player), songWord = CommandFileWord(path);
  if (script.empty() || !playerWord || !songWord) return false;
  auto stream = TFileStream::Open(script, TFileMode::Write);
  if (!stream) return false;
  if (beforeStart) beforeStart();
  ShowStrip("Starting IMFPlayer...");
  LogLine("Starting IMFPlayer:");
  std::string line = *playerWord + " " + *songWord + " " + std::to_string(rate);
  stream->WriteString(line + CommandFileLineEnd());
  LogLine("\t" + line);
  stream->WriteString(CommandFileSelfDelete() + CommandFileLineEnd());
  LogBlankLine();
  stream->Close();
  bool failed = stream->WriteFailed();
  stream.reset();
  return !failed && OpenWithSystem(script);
}
