#include "leveleditor/level_editor.h"

#include "base/log.h"
#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_check.h"
#include "leveleditor/level_graphics.h"
#include "leveleditor/level_preview.h"
#include "leveleditor/map_settings.h"
#include "leveleditor/mapshot.h"
#include "leveleditor/playtest.h"
#include "platform/files.h"
#include "platform/input.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {
std::unique_ptr<TLevelEditorState>& StatePtr() {
  static std::unique_ptr<TLevelEditorState> state = std::make_unique<TLevelEditorState>();
  return state;
}

const char* const kLevelFilter = "Duke Nukem II Data Files (*.MNI):MNI;All files:*";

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

void LoadActorImagesOnce() {
  auto& s = LevelEditor();
  if (s.spritesLoaded) return;
  LoadLevelEditorSprites();
  s.spritesLoaded = true;
}

// Swaps the current level for a snapshot from one stack, keeping the other.
void SwapSnapshot(TUndoStack<TDuke2Map>& from, TUndoStack<TDuke2Map>& to) {
  auto& s = LevelEditor();
  if (from.Size == 0 || !s.level) return;
  auto old = s.level;
  to.Push(old);
  s.level = from.Pop();
  if (s.level->CZoneName != old->CZoneName || s.level->BackdropName != old->BackdropName ||
      s.level->AltBackdrop != old->AltBackdrop)
    LoadLevelAssets();
  // A snapshot from before a width change: the scroll limits follow the
  // size, or a scroll position beyond the narrower level shows nothing.
  if (s.level->Width != old->Width || s.level->Height != old->Height) SetZoom(s.zoom);
  s.modified = true;
}

void InstallMenuBackdrop() {
  SetMenuBackdropScene([] {
    if (!LevelViewReady()) return false;
    DrawEditorScreen();
    return true;
  });
}
}  // namespace

TLevelEditorState& LevelEditor() { return *StatePtr(); }
void ResetLevelEditor() {
  StatePtr() = std::make_unique<TLevelEditorState>();
  ResetSelections();
  ResetLevelViewCache();
}

std::string& CurrentLevelPath() { return LevelEditor().path; }

TPixmapPtr ComposeMapshot() {
  auto& s = LevelEditor();
  if (!s.level || !s.tileImage) return nullptr;
  return ComposeMapshot(*s.level, *s.tileImage);
}

bool ExportMapshot() {
  auto& s = LevelEditor();
  std::string path = AskFile("Save Mapshot...", "Portable Network Graphics (*.PNG):PNG", true, "");
  if (path.empty()) return false;
  MessageStrip("Creating Mapshot...");
  if (s.level && s.tileImage) SaveMapshot(*s.level, *s.tileImage, path);
  return true;
}

bool LevelViewReady() {
  auto& s = LevelEditor();
  return s.level && s.tileset && s.tileImage && s.spritesLoaded;
}

namespace {
// The graphics of the current level; false when its tileset cannot be read.
bool LoadGraphics() {
  auto& s = LevelEditor();
  TLevelGraphics g = LoadLevelGraphics(*s.level);
  s.tileset = g.tileset;
  s.tileImage = g.tileImage;
  s.attributeImage = g.attributeImage;
  s.backdropImage = g.backdropImage;
  s.altBackdropImage = g.altBackdropImage;
  return s.tileImage != nullptr;
}
}  // namespace

bool LoadLevelAssets() {
  auto& s = LevelEditor();
  if (!s.level) return false;
  if (LoadGraphics()) return true;
  OkBox("An error occured while reading " + s.level->CZoneName +
            "\n\nMake sure the extracted data files are in the\nDuke Nukem II folder you selected!",
        true);
  return false;
}

bool ReloadLevelTileset(const std::string& savedPath) {
  auto& s = LevelEditor();
  if (!s.level || UpperCase(Trim(s.level->CZoneName)) != UpperCase(Trim(StripDir(savedPath)))) return false;
  return LoadLevelAssets();
}

bool ConfirmDiscardLevel() {
  auto& s = LevelEditor();
  if (!s.level || !s.modified) return true;
  int answer = YesNoAbortBox("Level has been changed.\n\nSave changes before proceeding?", true);
  if (answer == 1) return SaveLevel(CurrentLevelPath());
  return answer == 0;
}

bool NewLevel() {
  if (!EnsureGameFolder()) return false;
  if (auto stream = OpenGameFile("GAMEPAL.PAL")) {
    TColorTable table = LoadPaletteFile(*stream);
    stream->Close();
    if (!table.empty()) SetGamePalette(table);
  }
  auto& s = LevelEditor();
  // The stacks are kept by moving their contents aside.
  auto oldLevel = s.level;
  bool oldModified = s.modified;
  TUndoStack<TDuke2Map> oldUndo, oldRedo;
  oldUndo.Swap(s.undo);
  oldRedo.Swap(s.redo);
  s.level = NewMap();
  if (MapSettingsDialog(true)) {
    CurrentLevelPath().clear();
    s.modified = true;
    LoadActorImagesOnce();
    SetSideBarMode(false);
    s.scanResults.clear();
    FlushInput();
    return true;
  }
  s.level = oldLevel;
  s.modified = oldModified;
  oldUndo.Swap(s.undo);
  oldRedo.Swap(s.redo);
  // Only the dialog's OK replaces the graphics; when it failed on an
  // unreadable tileset the old level's graphics are gone and come back.
  if (s.level && !s.tileImage) LoadGraphics();
  FlushInput();
  return false;
}

bool LoadLevel(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Open level file", kLevelFilter, false, CurrentLevelPath());
    if (path.empty()) return false;
  }
  if (!IsValidMapFile(path)) {
    OkBox(StripDir(path) + " is not a valid Duke Nukem II level file!", true);
    return false;
  }
  MessageStrip("Loading level...");
  LogLine("Loading level from " + path);
  LogLine("");
  auto map = LoadMap(path);
  if (!map) {
    OkBox("An error occured while reading " + StripDir(path), true);
    return false;
  }
  map->CZoneName = Trim(map->CZoneName);
  map->BackdropName = Trim(map->BackdropName);
  map->MusicName = Trim(map->MusicName);
  auto& s = LevelEditor();
  auto previous = s.level;
  s.level = map;
  if (!LoadLevelAssets()) {
    // The previous level comes back with its own graphics.
    s.level = previous;
    if (previous) LoadGraphics();
    return false;
  }
  LoadActorImagesOnce();
  SetSideBarMode(false);
  s.modified = false;
  s.scanResults.clear();
  CurrentLevelPath() = path;
  s.undo.Clear();
  s.redo.Clear();
  return true;
}

bool SaveLevel(const std::string& requested) {
  auto& s = LevelEditor();
  if (!s.level) return false;
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Save level as...", kLevelFilter, true, CurrentLevelPath());
    if (path.empty()) return false;
  }
  if (RunLevelScan().errors > 0 && !YesNoBox("Errors were found in the level!\n\nDo you want to save it anyway?", true))
    return false;
  MessageStrip("Saving level...");
  LogLine("Saving level to " + path);
  LogLine("");
  std::string why;
  if (s.level->SaveMap(path, 0, &why) != kSaveOk) {
    if (!why.empty()) LogLine("ERROR: " + why);
    OkBox("An error occured while writing " + StripDir(path) + "\n\nLevel was NOT saved!", true);
    return false;
  }
  CurrentLevelPath() = path;
  s.modified = false;
  return true;
}

void PushUndo() {
  auto& s = LevelEditor();
  if (!s.level) return;
  LogLine("pushing data onto undo stack...");
  s.undo.Push(s.level->Clone());
  s.redo.Clear();
}

void Undo() {
  auto& s = LevelEditor();
  SwapSnapshot(s.undo, s.redo);
}

void Redo() {
  auto& s = LevelEditor();
  SwapSnapshot(s.redo, s.undo);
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
    if (AppTerminate() && ConfirmDiscardLevel()) EndProgram();
    PresentMenuScreen(menu);
  }
}
