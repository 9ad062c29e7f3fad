#include "editors/audiot_editor.h"

#include <algorithm>

#include "base/settings.h"
#include "base/text_util.h"
#include "editors/adlib_sound_editor.h"
#include "editors/pc_sound_editor.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "sound/voc.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/kept_view.h"
#include "ui/menu_screen.h"
#include "ui/play_sample.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {

// Relies on the letter key codes being consecutive: X is 23 places after A.
constexpr int kKeyX = KEY_A + ('X' - 'A');

// The sound list: a box of 68 x 42 cells, 34 rows of sounds from row 3.
constexpr int kListCols = 68, kListRows = 42, kVisibleSounds = 34, kFirstSoundRow = 3;
// The sounds fill rows 3 to 36, so the rule and the help line lie below them, inside the 42 rows.
constexpr int kListRuleRow = 38, kListHelpRow = 40;
constexpr uint32_t kOtherRowColour = 0xAAAAAA;
// Where each column's word starts (box columns; the cursor stands one to
// the left) and where the pointer picks it (pixels from the box's left).
constexpr int kColumnWord[3] = {26, 39, 47};
// Each value is the left edge of the column's cursor cell, 8 * (word - 1): 8 * 25 = 200, 8 * 38 =
// 304, 8 * 46 = 368. Change them together with kColumnWord.
constexpr int kColumnFromPixel[3] = {200, 304, 368};
// A two-digit number and ": " take 4 characters, so the name ends by character 23 and leaves a gap
// before the 25 that SoundRow pads to.
constexpr int kNameRoom = 19;

const char* const kLoadError =
    "An error occured while loading the AudioT file!\n\nMake sure the extracted data files are in the\nDuke Nukem II "
    "folder you selected!";

std::string WriteError(const std::string& path) { return "ERROR: Could not write to\n" + path; }

std::string SoundRow(int sound) {
  std::string text = DecDigits(sound + 1, 2) + ": " + SoundName(sound).substr(0, kNameRoom);
  // The row's text starts in box column 1, so 25 characters put "PC Speaker" at column 26. The
  // spaces in the literal below then place "AdLib" at 26 + 13 = 39 and "Digitized" at 39 + 8 = 47,
  // as kColumnWord says.
  text.resize(static_cast<size_t>(kColumnWord[COLUMN_PC] - 1), ' ');
  const std::string digitized = DigitizedSoundFile(sound);
  return text + "PC Speaker   AdLib   Digitized: " + (digitized.empty() ? "* none *" : digitized);
}

int ColumnAt(int x, int boxLeft) {
  // Tested from the right, so the first edge passed decides: dx 310 is below 368 but not below
  // 304, hence AdLib. Anything further left, even outside the box, counts as PC speaker.
  const int dx = x - boxLeft;
  return dx >= kColumnFromPixel[COLUMN_DIGITIZED] ? COLUMN_DIGITIZED
         : dx >= kColumnFromPixel[COLUMN_ADLIB]   ? COLUMN_ADLIB
                                                  : COLUMN_PC;
}

// The archive holds one run of NumSounds chunks per column. With 30 sounds, sound 5 is chunk 5 for
// the PC speaker, 35 for AdLib and 65 for digitized.
int ChunkOf(int sound, int column) { return column * AudioTEditor().archive->NumSounds + sound; }

// The sample Space plays and X exports; null (after telling why, where
// there is something to tell) when there is none.
TAudioSamplePtr ListSample(int sound, int column) {
  const auto& s = AudioTEditor();
  if (column == COLUMN_DIGITIZED) {
    const std::string name = DigitizedSoundFile(sound);
    if (name.empty()) {
      if (s.warndigi) OkBox("There is no digitized version of this sound!", false);
      return nullptr;
    }
    // An archive without a digitized section has no cache slot for it.
    const int chunk = ChunkOf(sound, column);
    TAudioSamplePtr sample = chunk < static_cast<int>(s.archive->AudioEntries.size()) ? SoundSample(chunk) : nullptr;
    std::string why;
    if (!sample) sample = LoadDigitizedSoundFile(sound, &why);  // read again for the reason it fails
    if (!sample) OkBox("An error occured while reading " + name + "\n\n(" + why + ")", true);
    return sample;
  }
  const auto chunk = static_cast<size_t>(ChunkOf(sound, column));
  // An empty slot has no sound.
  if (chunk >= s.archive->AudioEntries.size() || !s.archive->AudioEntries[chunk]) return nullptr;
  if (column == COLUMN_ADLIB && !(chunk < s.samples.size() && s.samples[chunk])) {
    // Rendered here rather than in SoundSample, so a failure is told.
    const TAudioAdlib* adlib = s.archive->AdlibSound(sound);
    if (!adlib) return nullptr;
    TAudioSamplePtr sample = RenderAdlibSound(*adlib, kListImfRate, true);
    StoreSoundSample(static_cast<int>(chunk), sample);
    return sample;
  }
  return SoundSample(static_cast<int>(chunk));
}

void ExportListSample(int sound, int column) {
  // The sample comes first, so a sound without one never opens the file requester.
  TAudioSamplePtr sample = ListSample(sound, column);
  if (!sample) return;
  std::string path = AskFile("Save Sound as WAV", "Wave Files:WAV", true, "");
  if (!path.empty() && !SaveAudioSampleWAV(*sample, path)) OkBox(WriteError(path), true);
}

void ActivateListEntry(int sound, int column) {
  if (column == COLUMN_PC)
    EditPCSound(sound);
  else if (column == COLUMN_ADLIB)
    EditAdlibSound(sound);
  else if (AudioTEditor().warndigi)
    OkBox("Please use the VOC converter\nto change the digitized sounds.", false);
}

// Unsaved sounds are asked about before another archive replaces them.
bool LoadEntry() { return ConfirmDiscardSounds() && LoadAudioTArchive(); }

}  // namespace

TSoundListView& SoundListView() {
  static TSoundListView view;
  return view;
}

void RunSoundList() {
  if (!AudioTEditor().archive) return;
  TSoundList list = MakeSoundList();
  TSoundListView& view = KeepViewFor(SoundListView(), AudioTEditor().archive);
  list.menu.selected = std::clamp(view.sound, 0, std::max(0, static_cast<int>(list.menu.entries.size()) - 1));
  list.menu.scrollTop = view.scroll;
  list.column = view.column;
  KeepSelectionInView(list.menu);
  ZoomMenuList(list.menu);
  FlushInput();
  for (;;) {
    PollSystem();
    TMenuList& menu = list.menu;
    if (ScreenHelpKey(TScreenHelp::SoundList)) menu.redraw = true;
    if (KeyRepeat(KEY_LEFT, 20, 4) && list.column > COLUMN_PC) --list.column, menu.redraw = true;
    if (KeyRepeat(KEY_RIGHT, 20, 4) && list.column < COLUMN_DIGITIZED) ++list.column, menu.redraw = true;
    const TMenuEvent event = UpdateMenuList(menu);
    if (menu.mouseTook) {
      const int column = ColumnAt(MouseX(), menu.left);
      if (column != list.column) list.column = column, menu.redraw = true;
    }
    bool acted = false;
    if (event == TMenuEvent::Cancelled) break;
    if (event == TMenuEvent::Chosen) {
      ActivateListEntry(menu.selected, list.column);
      acted = true;
    } else if (KeyHit(KEY_SPACE) > 0) {
      if (TAudioSamplePtr sample = ListSample(menu.selected, list.column)) PlaySample(*sample);
      acted = true;
    } else if (KeyHit(kKeyX) > 0) {
      ExportListSample(menu.selected, list.column);
      acted = true;
    }
    if (acted) {
      FlushInput();
      menu.redraw = true;
    }
    EndProgramOnCloseRequest(ConfirmDiscardSounds, menu.redraw);
    PresentOrIdle(menu.redraw, [&] {
      Cls();
      DrawMenuBackdrop();
      DrawSoundList(list);
    });
  }
  view.sound = list.menu.selected;
  view.scroll = list.menu.scrollTop;
  view.column = list.column;
  FlushInput();
}

bool ConfirmDiscardSounds() {
  const auto& s = AudioTEditor();
  if (!s.archive || !s.changed) return true;
  // 1 is Yes and 0 is No. With any other answer, or a failed save, the result is false and the
  // caller must stay where it is.
  const int answer = YesNoAbortBox("The Sounds have been changed.\n\nSave changes before proceeding?", true);
  if (answer == 1) return SaveAudioTArchive();
  return answer == 0;
}

bool LoadAudioTArchive() {
  if (!EnsureGameFolder()) return false;
  if (!OpenAudioTDocument()) {
    OkBox(kLoadError, true);
    return false;
  }
  auto& s = AudioTEditor();
  s.preload = Settings().GetInt("SOUNDS", "preload", 0);
  s.warndigi = Settings().GetInt("SOUNDS", "warndigi", 1);
  if (s.preload)
    for (int chunk = 0; chunk < static_cast<int>(s.samples.size()); ++chunk) SoundSample(chunk);
  return true;
}

bool SaveAudioTArchive() {
  if (!AudioTEditor().archive) {
    OkBox("AudioT not loaded!", true);
    return false;
  }
  if (SaveAudioTDocument()) {
    ShowStatusNote("Saved AUDIOHED.MNI and AUDIOT.MNI");
    return true;
  }
  OkBox("An error occured while writing AUDIOT.MNI and AUDIOHED.MNI\n\nThe Sounds were NOT saved!", true);
  return false;
}

TSoundList MakeSoundList() {
  TSoundList list;
  TMenuList& menu = list.menu;
  const auto& archive = AudioTEditor().archive;
  const int sounds = archive ? archive->NumSounds : 0;
  // Row i is sound i, and RunSoundList passes the selected row on as the sound number, so no row
  // may be left out or sorted.
  for (int i = 0; i < sounds; ++i) menu.entries.push_back(SoundRow(i));
  menu.cols = kListCols;
  menu.rows = kListRows;
  // Cells are 8 pixels: the box is 544 wide, so on a screen of 640 it starts at 48.
  menu.left = (GraphicsWidth() - 8 * kListCols) / 2;
  menu.top = (GraphicsHeight() - 8 * kListRows) / 2;
  menu.firstRow = kFirstSoundRow;
  menu.textColumn = 1;
  menu.visibleRows = kVisibleSounds;
  menu.wrap = false;
  menu.hoverScrolls = true;
  menu.hitLeft = kColumnFromPixel[COLUMN_PC];
  menu.otherEntryColour = kOtherRowColour;
  return list;
}

void DrawSoundList(TSoundList& list) {
  TMenuList& menu = list.menu;
  // Derived from the column at every draw, since RunSoundList changes only list.column: 25, 38 or
  // 46.
  menu.cursorColumn = kColumnWord[list.column] - 1;
  DrawMenuList(menu);
  DrawFontText("Sounds:", menu.left + 8, menu.top + 8);
  DrawHorizontalRule(menu.left, menu.top + 8 * kListRuleRow, kListCols);
  DrawFontText("SPACE: play sound      X: export WAV      ENTER: edit sound", menu.left + 8,
               menu.top + 8 * kListHelpRow);
}

void RunAudioTEditor() {
  TMenuScreen screen;
  // Every entry opens the box again: the sound list or a box covered it.
  // clang-format off
  screen.entries = {
      {"Load AudioT", ThenScreen<LoadEntry, RunSoundList>},
      {"Save AudioT", ThenScreen<SaveAudioTArchive, RunSoundList>},
      {"Back To Edit Mode", Reopens<RunSoundList>},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return AudioTEditor().archive != nullptr; };
  screen.mayClose = ConfirmDiscardSounds;
  screen.editScreen = RunSoundList;
  screen.help = TScreenHelp::AudioTMenu;
  RunMenuScreen(screen, 40);
}
