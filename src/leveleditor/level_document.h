// The level the level editor works on, kept for the whole program run: the
// level with the graphics it is drawn with, the undo and redo stacks, the
// view and the brushes, and the colours its screens share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/undo_stack.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/level_edits.h"
#include "leveleditor/level_graphics.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"

constexpr int kUndoLevels = 10;
constexpr int kSideBarWidth = 328;
constexpr int kStatusHeight = 32;
constexpr uint32_t kPanelColour = 0x61569D;
constexpr uint32_t kFrameBlue = 0x0000FF;
constexpr uint32_t kLevelBackground = 0x800080;
constexpr uint32_t kBrushFrameColour = 0xC0C0C0;
constexpr uint32_t kDisabledGrey = 0x808080;
constexpr uint32_t kConflictColour = 0xFF5555;

enum class TDragArea { None, Level, SolidTiles, MaskedTiles, ActorPalette };

struct TLevelEditorState {
  std::shared_ptr<TDuke2Map> level;
  std::string path;  // the level's file; "" for a new level
  bool modified = false;
  TLevelGraphics graphics;
  bool spritesLoaded = false;
  TUndoStack<TDuke2Map> undo, redo;
  std::vector<std::string> scanResults;

  // View.
  float zoom = 1.0f;
  int scrollX = 0, scrollY = 0;
  int viewX0 = 8;
  int visibleColumns = 0, visibleRows = 0;
  int maxScrollX = 0, maxScrollY = 0;
  bool sideBarPinned = false;
  bool sideBarExpanded = false;
  bool showSprites = true;
  bool showTileInfo = false;
  int activePlane = kPlaneSolid;
  // Typed over the actor picker: what it shows is narrowed to this.
  std::string actorFilter;

  // Brushes, one per plane.
  std::array<TSelection, 3> selections;

  TLevelEditorState() {
    undo.MaxSize = kUndoLevels;
    redo.MaxSize = kUndoLevels;
  }
};
TLevelEditorState& LevelEditor();
// The state alone back to its start (ResetLevelEditor resets the screens too).
void ResetLevelDocument();

// The current level's file; "" for a new level.
std::string& CurrentLevelPath();

// The graphics of the current level (tileset, tile and attribute images,
// backdrops); false when its tileset cannot be read.
bool LoadCurrentLevelGraphics();
// The same, with a box saying what could not be read.
bool LoadLevelAssets();
// After a tileset file was saved: when the current level names it (the file
// name without its folder, trimmed, in any letter case), the level's
// graphics are loaded anew. True when they were.
bool ReloadLevelTileset(const std::string& savedPath);
// A snapshot of the level onto the undo stack; the redo stack is cleared.
void PushUndo();

// True when the level view can be drawn: a level with its tileset and tile
// image, and the actor images have been loaded.
bool LevelViewReady();
