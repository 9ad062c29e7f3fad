// The CZone editor: the tileset it edits (kept for the whole program run),
// its menu, loading and saving, the tile graphics through picture files and
// the pixel editor, and the edit mode that shows all 1160 tiles and sets
// each tile's attribute bits.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/czone.h"
#include "platform/graphics.h"

struct TCZoneEditorState {
  TCZonePtr tileset;      // none until one is loaded or made
  std::string fileName;   // where it was loaded from or saved to; "" for a new one
  bool changed = false;   // since it was loaded or saved
  TImagePtr solidTiles;   // 1000 frames of 8x8, tile t = frame t
  TImagePtr maskedTiles;  // 160 frames of 8x8, tile 1000 + f = frame f
};
TCZoneEditorState& CZoneEditor();
// Where edit mode stands; it is kept for the next visit while the same
// tileset is current.
struct TCZoneEditView {
  int selectedTile = -1;          // marked, and what Enter edits; -1 before one is chosen
  bool attributeOverlay = false;  // the attribute symbols over the tiles
  std::weak_ptr<TCZone> document;
};
TCZoneEditView& CZoneEditView();
// Tests: no tileset, as the program starts.
void ResetCZoneEditor();

// The editor's menu, entered from the main menu; startInEditMode (with a
// tileset loaded) goes to edit mode first, as after a tileset named on the
// command line. Returns when the user goes back; a close request asks about
// a changed tileset and ends the program.
void RunCZoneEditor(bool startInEditMode);
// path "" asks with the file requester. False (with the reason in a box)
// when nothing was loaded or saved; the tileset and its file name then stay.
bool LoadCZoneFile(const std::string& path);
bool SaveCZoneFile(const std::string& path);
// True when the tileset may be dropped: it is unchanged, or the user saved
// it or chose not to.
bool ConfirmDiscardCZone();

// Called with the file's path after every successful save: the program lets
// the level editor reload a level drawn with that tileset.
void SetCZoneSavedHook(std::function<void(const std::string& path)> hook);

// The tile images anew from the tileset's pictures, after they changed.
void RebuildTileImages();
// One edit-mode picture as its loop draws it, the mouse where it is now
// (benchmarks).
void DrawCZoneEditMode();
// Edit mode's box: 40 x 33 cells centred; the tiles 16 pixels below its top.
struct TCZoneEditLayout {
  int left = 0, top = 0;
  int TilesTop() const { return top + 16; }
  int InfoY() const { return top + 256; }
  // Screen position of tile t's top-left corner.
  int TileX(int t) const { return left + 8 * (t % 40); }
  int TileY(int t) const { return TilesTop() + 8 * (t / 40); }
};
TCZoneEditLayout CZoneEditLayout();
