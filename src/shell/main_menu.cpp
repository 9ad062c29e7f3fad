#include "shell/main_menu.h"

#include <vector>

#include "editors/image_converter.h"
#include "editors/imf_converter.h"
#include "editors/palette_converter.h"
#include "editors/sprite_editor.h"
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
  // What it does; true when the box opens again afterwards. Null while the
  // screen is not part of the program yet: the entry returns at once.
  bool (*run)();
  bool screen;  // entries that run a screen reopen the box even while null
};

bool ExtractEntry() {
  ExtractCmpFileMenu();
  return false;
}

bool ChangeGameFolderEntry() {
  if (!ChangeGameFolder()) return false;
  OkBox("Your Duke Nukem II folder is now:\n\n" + GameFileAccess().gameFolder, false);
  return true;
}

bool QuitEntry() { EndProgram(); }

const std::vector<TMainMenuEntry>& Entries() {
  static const std::vector<TMainMenuEntry> entries = {
      {"Level Editor",
       [] {
         LevelEditorMenu(false);
         return true;
       },
       true},
      {"CZone Editor", nullptr, true},      // RunCZoneEditor, not in edit mode
      {"Animation Editor", nullptr, true},  // AnimationEditor
      {"Sprite Editor",
       [] {
         SpriteEditorMenu(false);
         return true;
       },
       true},
      {"Image Converter",
       [] {
         RunImageConverter();
         return true;
       },
       true},
      {"Palette Converter",
       [] {
         RunPaletteConverter(false);
         return true;
       },
       true},
      {"VOC Converter", nullptr, true},
      {"AudioT Editor", nullptr, true},
      {"IMF Converter",
       [] {
         RunImfConverter();
         return true;
       },
       true},
      {"Extract CMP file", ExtractEntry, false},
      {"Change Game Folder", ChangeGameFolderEntry, false},
      {"Quit", QuitEntry, false},
  };
  return entries;
}
}  // namespace

void ExtractCmpFileMenu() {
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
  TMenuList menu = CenteredMenuList(texts, 22);
  ZoomMenuList(menu);
  FlushInput();
  for (;;) {
    PollSystem();
    if (UpdateMenuList(menu) == TMenuEvent::Chosen) {
      const TMainMenuEntry& entry = entries[static_cast<size_t>(menu.selected)];
      bool reopen = entry.run ? entry.run() : entry.screen;
      if (reopen) ZoomMenuList(menu);
      menu.redraw = true;
    }
    if (AppTerminate()) EndProgram();
    PresentMenuScreen(menu);
  }
}
