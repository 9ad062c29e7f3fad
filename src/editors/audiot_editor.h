// The AudioT editor: the game's audio archive (AUDIOHED.MNI, AUDIOT.MNI),
// its menu, and the list of sound effects with their PC-speaker, AdLib and
// digitized versions, played and exported from a cache of samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "sound/audiot.h"
#include "ui/menu_list.h"

// One per program run; the archive stays loaded from one visit to the next.
struct TAudioTEditorState {
  std::shared_ptr<TMuseAudioT> archive;
  bool changed = false;
  // One sample per chunk, made when first played or exported.
  std::vector<TAudioSamplePtr> samples;
  // SOUNDS settings, read when an archive is loaded.
  int preload = 0;   // non-zero: every sound is rendered at load
  int warndigi = 1;  // non-zero: the notes about digitized sounds are shown
};
TAudioTEditorState& AudioTEditor();
void ResetAudioTEditor();

// The editor's menu; returns to the main menu.
void RunAudioTEditor();

// The steps of the menu, for the screens and the tests.
// True when the sounds may be dropped: nothing changed, or the user saved
// them (successfully) or answered No.
bool ConfirmDiscardSounds();
// Loads the archive of the game folder, replacing the current one only
// when both files load; false (with the error box) otherwise.
bool LoadAudioTArchive();
// Saves both files into the game folder; false (with the error box) when
// nothing is loaded or a file cannot be written.
bool SaveAudioTArchive();

// The sample of a chunk from the cache, made first when missing: the
// PC-speaker sound synthesized, the AdLib sound rendered, the digitized
// sound's file loaded. Null for an empty slot, a music chunk or a sound
// that does not render or load.
TAudioSamplePtr SoundSample(int chunk);
// IMF tick rates of the AdLib renderings: the list plays one tick per note
// byte, the sound editor and the bank browser four.
constexpr int kListImfRate = 140, kEditorImfRate = 560;
// The AdLib sound as an IMF song rendered by Renvox; null when it cannot be
// rendered, after an error box when tellFailure is set.
TAudioSamplePtr RenderAdlibSound(const TAudioAdlib& sound, int imfRate, bool tellFailure);
// What the sound editors store on Yes: the edited entry in its slot, and
// the sample made from it (or none) in the cache.
void StoreSoundEdit(int chunk, TAudioEntryPtr entry, TAudioSamplePtr sample);

// The sound list of the loaded archive, until Escape; a close request
// ends the program after the save prompt.
void RunSoundList();

// The sound list: a row per sound, three columns (PC speaker, AdLib,
// digitized).
enum TSoundColumn { COLUMN_PC = 0, COLUMN_ADLIB = 1, COLUMN_DIGITIZED = 2 };
struct TSoundList {
  TMenuList menu;
  int column = COLUMN_PC;
};
TSoundList MakeSoundList();
// Frame, rows, cursor, rule and help line.
void DrawSoundList(TSoundList& list);
