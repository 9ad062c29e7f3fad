#include "leveleditor/level_editor.h"

#include "leveleditor/current_level_scan.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_preview.h"
#include "leveleditor/map_settings.h"
#include "leveleditor/mapshot.h"
#include "leveleditor/playtest.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {
enum TMenuEntry {
  ENTRY_NEW,
  ENTRY_LOAD,
  ENTRY_SAVE,
  ENTRY_SAVE_AS,
  ENTRY_SCAN,
  ENTRY_MAPSHOT,
  ENTRY_MAP_SETTINGS,
  ENTRY_PLAYTEST,
  ENTRY_PREVIEW,
  ENTRY_EDIT,
  ENTRY_BACK,
};

void InstallMenuBackdrop() {
  SetMenuBackdropScene([] {
    if (!LevelViewReady()) return false;
    DrawEditorScreen();
    return true;
  });
}
}  // namespace

void ResetLevelEditor() {
  ResetLevelDocument();
  ResetSelections();
  ResetLevelViewCache();
}

TPixmapPtr ComposeMapshot() {
  auto& s = LevelEditor();
  if (!s.level || !s.graphics.tileImage) return nullptr;
  return ComposeMapshot(*s.level, *s.graphics.tileImage);
}

bool ExportMapshot() {
  auto& s = LevelEditor();
  std::string path = AskFile("Save Mapshot...", "Portable Network Graphics (*.PNG):PNG", true, "");
  if (path.empty()) return false;
  MessageStrip("Creating Mapshot...");
  if (s.level && s.graphics.tileImage) SaveMapshot(*s.level, *s.graphics.tileImage, path);
  return true;
}

void LevelEditorMenu(bool preloaded) {
  if (!IconImage()) {
    OkBox("ERROR: Icon graphics not loaded!\n\nLevel Editor cannot be started.", true);
    return;
  }
  InstallMenuBackdrop();
  auto& s = LevelEditor();
  TMenuList menu =
      CenteredMenuList({"New Level", "Load Level", "Save Level", "Save Level As", "Scan Level", "Export Mapshot",
                        "Edit Map Settings", "Playtest", "Preview Level", "Back To Edit Mode", "Back To Main Menu"},
                       40);
  if (preloaded && s.level) EditMode();
  OpenMenuList(menu);
  for (;;) {
    PollSystem();
    TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      int entry = menu.selected;
      bool needsLevel = entry >= ENTRY_SAVE && entry <= ENTRY_EDIT && entry != ENTRY_PLAYTEST;
      if (needsLevel && !s.level) {
        OkBox("No level loaded!", true);
      } else {
        switch (entry) {
          case ENTRY_NEW:
            if (ConfirmDiscardLevel() && NewLevel()) EditMode();
            break;
          case ENTRY_LOAD:
            if (ConfirmDiscardLevel() && LoadLevel("")) EditMode();
            break;
          case ENTRY_SAVE:
            if (SaveLevel(CurrentLevelPath())) EditMode();
            break;
          case ENTRY_SAVE_AS:
            if (SaveLevel("")) EditMode();
            break;
          case ENTRY_SCAN:
            RunLevelScanAndAsk();
            EditMode();
            break;
          case ENTRY_MAP_SETTINGS:
            if (MapSettingsDialog(false)) EditMode();
            break;
          case ENTRY_MAPSHOT:
            if (ExportMapshot()) EditMode();
            break;
          case ENTRY_PLAYTEST:
            Playtest();
            break;
          case ENTRY_PREVIEW:
            PreviewLevel();
            break;
          case ENTRY_EDIT:
            EditMode();
            break;
          case ENTRY_BACK:
            if (ConfirmDiscardLevel()) {
              FlushInput();
              return;
            }
            break;
        }
      }
      OpenMenuList(menu);
    } else if (event == TMenuEvent::Cancelled) {
      if (!s.level) return;
      EditMode();
      OpenMenuList(menu);
    }
    EndProgramOnCloseRequest(ConfirmDiscardLevel, menu.redraw);
    PresentMenuScreen(menu);
  }
}
