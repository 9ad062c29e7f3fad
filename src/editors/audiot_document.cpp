#include "editors/audiot_document.h"

#include "base/log.h"
#include "base/report.h"
#include "gamedata/game_files.h"
#include "music/imf_playback.h"
#include "platform/files.h"

namespace {

// A game file's path for writing: the loose file's own spelling when the
// folder has one, else the name as the game spells it.
std::string GameFolderPath(const std::string& name) {
  const std::string& folder = GameFileAccess().gameFolder;
  const std::string found = FindFileNoCase(folder, name);
  return folder + (found.empty() ? name : found);
}

bool IsChunk(int chunk) {
  const auto& s = AudioTEditor();
  return s.archive && chunk >= 0 && chunk < static_cast<int>(s.archive->AudioEntries.size());
}

}  // namespace

TAudioTEditorState& AudioTEditor() {
  static TAudioTEditorState state;
  return state;
}

void ResetAudioTEditor() { AudioTEditor() = TAudioTEditorState(); }

bool OpenAudioTDocument() {
  auto archive = LoadGameAudioT();
  if (!archive) return false;
  auto& s = AudioTEditor();
  s.archive = archive;
  s.changed = false;
  s.samples.assign(archive->AudioEntries.size(), nullptr);
  return true;
}

bool SaveAudioTDocument() {
  auto& s = AudioTEditor();
  if (!s.archive) return false;
  const std::string dataPath = GameFolderPath("AUDIOT.MNI"), headerPath = GameFolderPath("AUDIOHED.MNI");
  // Both files are one save: neither replaces its old file unless both can,
  // so the offsets never stop matching the chunks.
  LogText("Writing AUDIOT.MNI ... ");
  std::string why;
  if (!s.archive->SaveArchive(headerPath, dataPath, false, &why)) {
    LogLine("ERROR");
    if (!why.empty()) LogLine("ERROR: " + why);
    return false;
  }
  LogLine("OK");
  LogText("Writing AUDIOHED.MNI ... ");
  LogLine("OK");
  LogLine("");
  s.changed = false;
  return true;
}

TAudioSamplePtr RenderAdlibSound(const TAudioAdlib& sound, int imfRate, bool tellFailure) {
  std::shared_ptr<TAudioMusic> song = sound.ToAudioMusic(imfRate, false);
  TAudioSamplePtr sample = song ? IMF_SongToSample(*song, imfRate) : nullptr;
  if (!sample && tellFailure)
    ReportMessage(
        "ERROR: Could not render the AdLib sound!\n\nThe IMF converter (Renvox) is set in Krantel.ini:\n"
        "[IMFCONVERTER] path",
        true);
  return sample;
}

TAudioSamplePtr SoundSample(int chunk) {
  if (!IsChunk(chunk)) return nullptr;
  auto& s = AudioTEditor();
  s.samples.resize(s.archive->AudioEntries.size());
  TAudioSamplePtr& cached = s.samples[static_cast<size_t>(chunk)];
  if (cached) return cached;
  const TMuseAudioT& archive = *s.archive;
  const int sounds = archive.NumSounds;
  switch (archive.KindOf(chunk)) {
    case TMuseAudioT::TKind::PCSpeaker:
      if (const TAudioPCSpeaker* pc = archive.PCSpeakerSound(chunk)) cached = pc->ToAudioSample(kSynthesisHertz);
      break;
    case TMuseAudioT::TKind::Adlib:
      if (const TAudioAdlib* adlib = archive.AdlibSound(chunk - sounds))
        cached = RenderAdlibSound(*adlib, kListImfRate, false);
      break;
    case TMuseAudioT::TKind::Digitized:
      cached = LoadDigitizedSoundFile(chunk - 2 * sounds);
      break;
    case TMuseAudioT::TKind::Music:
      break;
  }
  return cached;
}

void StoreSoundSample(int chunk, const TAudioSamplePtr& sample) {
  if (!IsChunk(chunk)) return;
  auto& s = AudioTEditor();
  s.samples.resize(s.archive->AudioEntries.size());
  s.samples[static_cast<size_t>(chunk)] = sample;
}

void StoreSoundEdit(int chunk, TAudioEntryPtr entry, TAudioSamplePtr sample) {
  if (!IsChunk(chunk)) return;
  AudioTEditor().archive->AudioEntries[static_cast<size_t>(chunk)] = std::move(entry);
  StoreSoundSample(chunk, sample);
  AudioTEditor().changed = true;
}
