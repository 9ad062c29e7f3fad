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
#include "ui/menu_screen.h"
#include "ui/screen.h"

namespace {
// A screen of its own: the box opens again when it returns.
void LevelEditorScreen() { LevelEditorMenu(false); }
void PaletteConverterScreen() { RunPaletteConverter(false); }
void AnimationEditorScreen() { AnimationEditor(false); }
void SpriteEditorScreen() { SpriteEditorMenu(false); }
void CZoneEditorScreen() { RunCZoneEditor(false); }

TMenuStep ChangeGameFolderEntry() {
  if (!ChangeGameFolder()) return TMenuStep::Stay;
  OkBox("Your Duke Nukem II folder is now:\n\n" + GameFileAccess().gameFolder, false);
  return TMenuStep::Reopen;
}

TMenuStep QuitEntry() {
  if (ProgramMayEnd()) EndProgram();
  return TMenuStep::Stay;
}

const TMenuScreen& MainMenuScreen() {
  static const TMenuScreen screen = [] {
    TMenuScreen menu;
    // One entry a line, as the menu shows them.
    // clang-format off
    menu.entries = {
        {"Level Editor", Reopens<LevelEditorScreen>},
        {"CZone Editor", Reopens<CZoneEditorScreen>},
        {"Animation Editor", Reopens<AnimationEditorScreen>},
        {"Sprite Editor", Reopens<SpriteEditorScreen>},
        {"Image Converter", Reopens<RunImageConverter>},
        {"Palette Converter", Reopens<PaletteConverterScreen>},
        {"VOC Converter", Reopens<RunVocConverter>},
        {"AudioT Editor", Reopens<RunAudioTEditor>},
        {"IMF Converter", Reopens<RunImfConverter>},
        {"Extract CMP file", Stays<ExtractCmpFileMenu>},
        {"Change Game Folder", ChangeGameFolderEntry},
        {"Quit", QuitEntry},
    };
    // clang-format on
    // The main menu is left only by Quit or a close request.
    menu.escape = [] { return TMenuStep::Stay; };
    menu.help = TScreenHelp::MainMenu;
    return menu;
  }();
  return screen;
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
        const int written = ExtractCmpFile(archive, folder, true, &report);
        if (written > 0) ShowStatusNote("Extracted " + std::to_string(written) + " files into " + folder);
        std::string text = ExtractReportText(report);
        if (!text.empty()) OkBox(text, true);
      }
    } else {
      OkBox(StripDir(archive) + " is not a valid CMP file!", true);
    }
  }
}

void RunMainMenu() { RunMenuScreen(MainMenuScreen(), 22); }
