/*
 * Shows the main menu in an endless loop that updates the list, runs the chosen entry and presents
 * the screen. A fixed table pairs each text with a function, and the selected row is the index
 * into that table. The function's result decides whether the box zooms open again. The loop has no
 * exit of its own: the program ends through EndProgram, from Quit or after a close request.
 */
#include "shell/main_menu.h"

#include <vector>

#include "editors/animation_editor.h"
#include "editors/audiot_editor.h"
#include "editors/czone_editor.h"
#include "editors/image_converter.h"
#include "editors/imf_converter.h"
#include "editors/palette_converter.h"
#include "editors/sprite_editor.h"
#include "editors/voc_converter.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "leveleditor/level_editor.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/requesters.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {
struct TMainMenuEntry {
  const char* text;
  // What it does; true when the box opens again afterwards (the screens).
  bool (*run)();
};

// A screen of its own: the box opens again when it returns.
template <void (*screen)()>
bool Screen() {
  // The screen is a template argument, so each instance is a plain function that fits the run
  // field without stored state.
  screen();
  return true;
}

// These wrappers give the screens the parameterless form that Screen needs. They pass false; a
// level or tileset named on the command line is opened with true instead.
void LevelEditorScreen() { LevelEditorMenu(false); }
void PaletteConverterScreen() { RunPaletteConverter(false); }
void AnimationEditorScreen() { AnimationEditor(false); }
void SpriteEditorScreen() { SpriteEditorMenu(false); }
void CZoneEditorScreen() { RunCZoneEditor(false); }

bool ExtractEntry() {
  // Extraction only puts requesters and boxes over the menu, so false skips the zoom.
  ExtractCmpFileMenu();
  return false;
}

bool ChangeGameFolderEntry() {
  // When the change does not go through, neither the message nor the zoom follows.
  if (!ChangeGameFolder()) return false;
  OkBox("Your Duke Nukem II folder is now:\n\n" + GameFileAccess().gameFolder, false);
  return true;
}

bool QuitEntry() { EndProgram(); }

const std::vector<TMainMenuEntry>& Entries() {
  // One entry a line, as the menu shows them.
  // clang-format off
  static const std::vector<TMainMenuEntry> entries = {
      {"Level Editor", Screen<LevelEditorScreen>},
      {"CZone Editor", Screen<CZoneEditorScreen>},
      {"Animation Editor", Screen<AnimationEditorScreen>},
      {"Sprite Editor", Screen<SpriteEditorScreen>},
      {"Image Converter", Screen<RunImageConverter>},
      {"Palette Converter", Screen<PaletteConverterScreen>},
      {"VOC Converter", Screen<RunVocConverter>},
      {"AudioT Editor", Screen<RunAudioTEditor>},
      {"IMF Converter", Screen<RunImfConverter>},
      {"Extract CMP file", ExtractEntry},
      {"Change Game Folder", ChangeGameFolderEntry},
      {"Quit", QuitEntry},
  };
  // clang-format on
  return entries;
}
}  // namespace

void ExtractCmpFileMenu() {
  // Lives to the end of the function, so it covers both requesters and the boxes.
  TWindowedWhileRequester windowed;
  std::string archive = RequestFile("Open CMP file", "Duke Nukem II CMP Files (*.CMP):CMP;All files:*", false, "");
  if (!archive.empty()) {
    if (IsValidCmpFile(archive)) {
      FlushInput();
      MessageStrip("Please select destination folder");
      std::string folder = RequestDir("Select destination:", ExtractDir(archive));
      if (!folder.empty()) {
        MessageStrip("Extracting ...");
        TExtractReport report;
        ExtractCmpFile(archive, folder, true, &report);
        std::string text = ExtractReportText(report);
        if (!text.empty()) OkBox(text, true);
      }
    } else {
      OkBox(StripDir(archive) + " is not a valid CMP file!", true);
    }
  }
}

void RunMainMenu() {
  const auto& entries = Entries();
  std::vector<std::string> texts;
  for (const auto& e : entries) texts.emplace_back(e.text);
  // The longest text has 18 characters and fits the 22 columns. Twelve entries make 14 rows, a box
  // of 176 by 112 pixels.
  TMenuList menu = CenteredMenuList(texts, 22);
  OpenMenuList(menu);
  for (;;) {
    PollSystem();
    if (UpdateMenuList(menu) == TMenuEvent::Chosen) {
      const TMainMenuEntry& entry = entries[static_cast<size_t>(menu.selected)];
      // An entry without a function would count as true and just reopen the box.
      bool reopen = !entry.run || entry.run();
      if (reopen) ZoomMenuList(menu);
      menu.redraw = true;
    }
    // Tested after the entry has run, so a close request made inside a screen ends the program
    // before the menu is presented again.
    if (AppTerminate()) EndProgram();
    PresentMenuScreen(menu);
  }
}
