#include "leveleditor/level_editor.h"

#include "leveleditor/current_level_scan.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_files.h"
#include "leveleditor/level_preview.h"
#include "leveleditor/map_settings.h"
#include "leveleditor/mapshot.h"
#include "leveleditor/playtest.h"
#include "platform/files.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_screen.h"
#include "ui/screen.h"

namespace {
void InstallMenuBackdrop() {
  // The callback answers false without drawing while the level view is not ready, and true once it
  // has painted the editor screen.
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
  if (!s.level || !s.graphics.tileImage) return true;
  if (!SaveMapshot(*s.level, *s.graphics.tileImage, path)) {
    OkBox("An error occured while writing " + StripDir(path) + "\n\nThe mapshot was NOT saved!", true);
    return false;
  }
  return true;
}

namespace {
// The entries that go on to edit mode when they succeed.
bool NewEntry() { return ConfirmDiscardLevel() && NewLevel(); }
bool LoadEntry() { return ConfirmDiscardLevel() && LoadLevel(""); }
bool SaveEntry() { return SaveLevel(CurrentLevelPath()); }
bool SaveAsEntry() { return SaveLevel(""); }
bool ScanEntry() {
  RunLevelScanAndAsk();
  return true;
}
bool MapSettingsEntry() { return MapSettingsDialog(false); }
bool ImportTiledEntry() { return ConfirmDiscardLevel() && ImportTiledLevel(""); }
}  // namespace

void LevelEditorMenu(bool preloaded) {
  if (!IconImage()) {
    OkBox("ERROR: Icon graphics not loaded!\n\nLevel Editor cannot be started.", true);
    return;
  }
  InstallMenuBackdrop();
  TMenuScreen screen;
  const char* const missing = "No level loaded!";
  // Every entry opens the box again.
  // clang-format off
  screen.entries = {
      {"New Level", ThenScreen<NewEntry, EditMode>},
      {"Load Level", ThenScreen<LoadEntry, EditMode>},
      {"Save Level", ThenScreen<SaveEntry, EditMode>, missing},
      {"Save Level As", ThenScreen<SaveAsEntry, EditMode>, missing},
      {"Scan Level", ThenScreen<ScanEntry, EditMode>, missing},
      {"Export Mapshot", ThenScreen<ExportMapshot, EditMode>, missing},
      {"Edit Map Settings", ThenScreen<MapSettingsEntry, EditMode>, missing},
      {"Playtest", Reopens<Playtest>},
      {"Preview Level", Reopens<PreviewLevel>, missing},
      {"Export to Tiled...", ThenScreen<ExportTiledLevel, EditMode>, missing},
      {"Import from Tiled...", ThenScreen<ImportTiledEntry, EditMode>},
      {"Back To Edit Mode", Reopens<EditMode>, missing},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return LevelEditor().level != nullptr; };
  screen.mayClose = ConfirmDiscardLevel;
  screen.editScreen = EditMode;
  screen.help = TScreenHelp::LevelMenu;
  if (preloaded && LevelEditor().level) EditMode();
  RunMenuScreen(screen, 40);
}
