/*
 * Turns a MIDI song into an IMF song in memory: a sequencer loads it, plays it through its AdLib
 * driver, and the bytes gathered by its IMF writer, after two clean-up passes, become the data of
 * a new TAudioMusic. The two entry points differ in where the MIDI bytes come from. A failure or a
 * thrown std::exception comes back as text in the result.
 */
#include "music/midi_import.h"

#include <exception>
#include <functional>

#include "base/report.h"
#include "music/midi_player.h"
#include "platform/stream.h"

namespace {
TMidiImportResult Import(TMidiPlayer& player, const std::function<int()>& load, int imfRate) {
  TMidiImportResult result;
  try {
    ReportProgress("Loading song ... ");
    result.loadResult = load();
    // The code stays in loadResult, so a caller can tell the reasons apart behind the one message.
    if (result.loadResult != MIDI_OK) {
      result.error = kMidiLoadErrorMessage;
      return result;
    }
    ReportProgress("Converting song ... ");
    player.TargetImfRate = imfRate;
    player.AdlibPlayer->ReserveVoice(0);
    player.Convert(false);
    TImfCreator& creator = player.ImfCreator();
    creator.RemoveDummyCommands();
    creator.RemoveRedundantCommands();
    auto song = std::make_shared<TAudioMusic>();
    song->data = creator.Bytes();
    song->length = static_cast<int32_t>(song->data.size());
    result.song = song;
    result.notesTotal = player.AdlibPlayer->NotesTotal;
    result.notesIgnored = player.AdlibPlayer->IgnoredNotes;
    result.notesKilled = player.AdlibPlayer->KilledNotes;
  } catch (const std::exception& e) {
    result.error = std::string("ERROR: Unhandled Exception: ") + e.what();
  }
  return result;
}
}  // namespace

TMidiImportResult ImportMidiSong(const std::string& path, int imfRate) {
  TMidiPlayer player;
  return Import(
      player, [&] { return player.LoadSong(path); }, imfRate);
}

TMidiImportResult ImportMidiSong(std::vector<uint8_t> midiBytes, int imfRate) {
  TMidiPlayer player;
  return Import(
      player, [&] { return player.LoadSong(std::move(midiBytes)); }, imfRate);
}
