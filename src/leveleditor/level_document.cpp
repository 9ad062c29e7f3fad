#include "leveleditor/level_document.h"

#include "base/log.h"
#include "base/text_util.h"
#include "leveleditor/level_graphics.h"
#include "platform/files.h"
#include "ui/dialogs.h"

namespace {
std::unique_ptr<TLevelEditorState>& StatePtr() {
  static std::unique_ptr<TLevelEditorState> state = std::make_unique<TLevelEditorState>();
  return state;
}
}  // namespace

TLevelEditorState& LevelEditor() { return *StatePtr(); }
// Destroys the old state, so a reference taken from LevelEditor before this call must not be used
// after it.
void ResetLevelDocument() { StatePtr() = std::make_unique<TLevelEditorState>(); }

std::string& CurrentLevelPath() { return LevelEditor().path; }

bool LevelViewReady() {
  auto& s = LevelEditor();
  return s.level && s.graphics.tileset && s.graphics.tileImage && s.spritesLoaded;
}

// The graphics of the current level; false when its tileset cannot be read.
bool LoadCurrentLevelGraphics() {
  auto& s = LevelEditor();
  s.graphics = LoadLevelGraphics(*s.level);
  return s.graphics.tileImage != nullptr;
}

bool LoadLevelAssets() {
  auto& s = LevelEditor();
  if (!s.level) return false;
  if (LoadCurrentLevelGraphics()) return true;
  OkBox("An error occured while reading " + s.level->CZoneName +
            "\n\nMake sure the extracted data files are in the\nDuke Nukem II folder you selected!",
        true);
  return false;
}

bool ReloadLevelTileset(const std::string& savedPath) {
  auto& s = LevelEditor();
  // A level naming "zone1.mni" matches a saved "data/ZONE1.MNI".
  if (!s.level || UpperCase(Trim(s.level->CZoneName)) != UpperCase(Trim(StripDir(savedPath)))) return false;
  return LoadLevelAssets();
}

void PushUndo() {
  auto& s = LevelEditor();
  if (!s.level) return;
  LogLine("pushing data onto undo stack...");
  // Call this before changing the level: the clone keeps the state that undo returns to.
  s.undo.Push(s.level->Clone());
  s.redo.Clear();
}
