// The AudioT editor: the menu over the audio archive document
// (audiot_document.h), and the list of sound effects with their PC-speaker,
// AdLib and digitized versions, played and exported from its samples.
#pragma once

#include <memory>

#include "editors/audiot_document.h"
#include "ui/menu_list.h"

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
// Where the sound list stands; it is kept for the next visit while the same
// archive is loaded.
struct TSoundListView {
  int sound = 0;   // the selected row
  int scroll = 0;  // the first row shown
  int column = COLUMN_PC;
  std::weak_ptr<TMuseAudioT> document;
};
TSoundListView& SoundListView();
// Frame, rows, cursor, rule and help line.
void DrawSoundList(TSoundList& list);
