/*
 * Turns mouse and key input into edits of the level held by LevelEditor(). Each pass of the loop
 * polls input, applies commands, follows the right-button drag that picks a brush, paints with the
 * left button and then hands a draw callback to the presenter. There is one brush per plane, and
 * painting or filling uses the brush of the active plane. Undo and redo exchange the current level
 * with a snapshot from one of two stacks.
 */
#include "leveleditor/edit_mode.h"

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "gamedata/actor_catalogue.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_check.h"
#include "leveleditor/level_document.h"
#include "leveleditor/level_files.h"
#include "leveleditor/level_preview.h"
#include "leveleditor/map_settings.h"
#include "platform/input.h"
#include "platform/system.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/text_viewer.h"

namespace {
// Swaps the current level for a snapshot from one stack, keeping the other.
void SwapSnapshot(TUndoStack<TDuke2Map>& from, TUndoStack<TDuke2Map>& to) {
  auto& s = LevelEditor();
  // With an empty stack or no level nothing is exchanged and the modified flag keeps its value.
  if (from.Size == 0 || !s.level) return;
  // The outgoing level goes onto the other stack before the pop replaces it, so a redo can bring
  // it back. The local handle also serves the comparisons below.
  auto old = s.level;
  to.Push(old);
  s.level = from.Pop();
  // Assets are loaded again only when a field that selects them differs; a step that changed
  // nothing but cells skips the load.
  if (s.level->CZoneName != old->CZoneName || s.level->BackdropName != old->BackdropName ||
      s.level->AltBackdrop != old->AltBackdrop)
    LoadLevelAssets();
  // A snapshot from before a width change: the scroll limits follow the
  // size, or a scroll position beyond the narrower level shows nothing.
  if (s.level->Width != old->Width || s.level->Height != old->Height) SetZoom(s.zoom);
  s.modified = true;
}

}  // namespace

void Undo() {
  auto& s = LevelEditor();
  SwapSnapshot(s.undo, s.redo);
}

void Redo() {
  auto& s = LevelEditor();
  SwapSnapshot(s.redo, s.undo);
}

namespace {
// A right-button selection in progress. An anchor column of -1 means there is none, so Kill has to
// reset the anchor and not just the area.
struct TDrag {
  TDragArea area = TDragArea::None;
  TCell anchor{-1, -1};
  TCell corner{-1, -1};
  bool Active() const { return anchor.column >= 0; }
  void Kill() {
    area = TDragArea::None;
    anchor = corner = {-1, -1};
  }
};

std::string Position(const TCell& c) { return "x=" + std::to_string(c.column) + ", y=" + std::to_string(c.row); }

// The grid cell of a side-bar section under the mouse.
TCell SectionCell(int top) { return {MouseX() / 8, (MouseY() - top) / 8}; }

// Runs on each pass while the right button is held in the drag's area. The first call fixes area
// and anchor; later calls move only the corner.
void TrackDrag(TDrag& drag, TDragArea area, const TCell& cell, const char* field) {
  if (!drag.Active()) {
    drag.area = area;
    drag.anchor = cell;
    LogLine(std::string("selection started in ") + field + " field at position: " + Position(cell));
  }
  drag.corner = cell;
}

// The rectangle between anchor and end, filled from a value per cell.
template <class F>
TSelection RectangleSelection(const TCell& a, const TCell& b, F value) {
  TSelection sel;
  // The smaller coordinates become the origin, so the drag direction does not matter: anchor (5,
  // 2) and end (3, 4) give c0 = 3, r0 = 2 and a 3 x 3 brush stored row by row.
  int c0 = std::min(a.column, b.column), r0 = std::min(a.row, b.row);
  sel.width = std::abs(a.column - b.column) + 1;
  sel.height = std::abs(a.row - b.row) + 1;
  sel.cells.assign(static_cast<size_t>(sel.width) * static_cast<size_t>(sel.height), 0);
  for (int i = 0; i < sel.height; ++i)
    for (int j = 0; j < sel.width; ++j)
      sel.cells[static_cast<size_t>(i) * static_cast<size_t>(sel.width) + static_cast<size_t>(j)] =
          value(c0 + j, r0 + i);
  return sel;
}

// Turns a finished drag into a brush. The end cell is read from the mouse at release; the drag's
// corner serves only the frame on screen. A release outside the area where the drag began leaves
// the brushes as they were.
void EndDrag(TDrag& drag) {
  auto& s = LevelEditor();
  const char* where = nullptr;
  if (drag.area == TDragArea::Level && InLevelView()) {
    // A release in the view but beyond the level's edge keeps the old brush. This branch returns
    // early, so the wrong-area message is not logged.
    TCell c = MouseLevelCell();
    if (CellInsideLevel(c)) {
      LogLine("selection ended in level field at position: " + Position(c));
      const auto& plane = s.level->Planes[static_cast<size_t>(s.activePlane)];
      const int width = s.level->Width;
      s.selections[static_cast<size_t>(s.activePlane)] = RectangleSelection(drag.anchor, c, [&](int x, int y) {
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        return i < plane.size() ? plane[i] : uint16_t{0};
      });
    }
    drag.Kill();
    return;
  }
  if (drag.area == TDragArea::SolidTiles && InSolidTiles()) {
    TCell c = SectionCell(kSolidTilesTop);
    LogLine("selection ended in solid tiles field at position: " + Position(c));
    bool firstTileOnly = drag.anchor.column == 0 && drag.anchor.row == 0 && c.column == 0 && c.row == 0;
    // The first solid tile picked while MASKED is active is the masked eraser.
    if (!(firstTileOnly && s.activePlane == kPlaneMasked)) s.activePlane = kPlaneSolid;
    // The section is 40 tiles wide, so its cell (3, 2) is tile 3 + 40 * 2 = 83. The brush lands in
    // whichever plane is active after the test above.
    s.selections[static_cast<size_t>(s.activePlane)] =
        RectangleSelection(drag.anchor, c, [](int x, int y) { return static_cast<uint16_t>(x + 40 * y); });
    where = "";
  } else if (drag.area == TDragArea::MaskedTiles && InMaskedTiles()) {
    // Masked tiles are numbered after the solid ones, hence the kCZoneSolidTiles offset in the
    // cell value.
    TCell c = SectionCell(kMaskedTilesTop);
    LogLine("selection ended in masked tiles field at position: " + Position(c));
    s.activePlane = kPlaneMasked;
    s.selections[kPlaneMasked] = RectangleSelection(
        drag.anchor, c, [](int x, int y) { return static_cast<uint16_t>(kCZoneSolidTiles + x + 40 * y); });
    where = "";
  } else if (drag.area == TDragArea::ActorPalette && InActorPalette()) {
    TCell c = SectionCell(kActorPaletteTop);
    LogLine("selection ended in actor field at position: " + Position(c));
    s.activePlane = kPlaneActors;
    s.selections[kPlaneActors] =
        RectangleSelection(drag.anchor, c, [](int x, int y) { return ActorPaletteEntry(x + 40 * y); });
    where = "";
  }
  // The pointer is only a flag: it is still null when no branch above matched the area and the
  // mouse position.
  if (!where) LogLine("selection ended in wrong area -- killed");
  drag.Kill();
}

// Four bars two pixels thick, half outside and half inside the rectangle: for x = 80 and w = 8 the
// side bars cover columns 79 to 80 and 87 to 88.
void DrawWhiteFrame(int x, int y, int w, int h) {
  SetColorRGB(kWhite);
  DrawRect(static_cast<float>(x - 1), static_cast<float>(y - 1), static_cast<float>(w + 2), 2);
  DrawRect(static_cast<float>(x - 1), static_cast<float>(y + h - 1), static_cast<float>(w + 2), 2);
  DrawRect(static_cast<float>(x - 1), static_cast<float>(y - 1), 2, static_cast<float>(h + 2));
  DrawRect(static_cast<float>(x + w - 1), static_cast<float>(y - 1), 2, static_cast<float>(h + 2));
}

void DrawDragFrame(const TDrag& drag) {
  auto& s = LevelEditor();
  int c = std::min(drag.anchor.column, drag.corner.column), r = std::min(drag.anchor.row, drag.corner.row);
  int w = (std::abs(drag.anchor.column - drag.corner.column) + 1) * 8;
  int h = (std::abs(drag.anchor.row - drag.corner.row) + 1) * 8;
  if (drag.area == TDragArea::Level) {
    float z = s.zoom;
    // Level cells move with scroll and zoom: column 12 at scrollX 10, zoom 2 and viewX0 8 starts
    // at (12 - 10) * 8 * 2 + 8 = 40.
    int x = TruncateToInt(static_cast<float>(c - s.scrollX) * 8.0f * z + static_cast<float>(s.viewX0));
    int y = TruncateToInt(static_cast<float>(r - s.scrollY) * 8.0f * z);
    // Keeps a frame that reaches past the view off the side bar and status area. The full viewport
    // must be back before anything else is drawn.
    SetViewport(s.viewX0, 0, LevelViewWidth(), LevelViewHeight());
    DrawWhiteFrame(x, y, TruncateToInt(static_cast<float>(w) * z), TruncateToInt(static_cast<float>(h) * z));
    SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
    return;
  }
  int top = drag.area == TDragArea::SolidTiles    ? kSolidTilesTop
            : drag.area == TDragArea::MaskedTiles ? kMaskedTilesTop
                                                  : kActorPaletteTop;
  DrawWhiteFrame(8 * c, 8 * r + top, w, h);
}

bool ShiftDown() { return KeyDown(KEY_LSHIFT) || KeyDown(KEY_RSHIFT); }
}  // namespace

// Tile 0 counts as empty when drawn, but 0 is a drawable actor type, so the actor brush needs
// kNoActor instead.
void ResetSelections() {
  auto& s = LevelEditor();
  s.selections[kPlaneSolid] = TSelection{1, 1, {0}};
  s.selections[kPlaneMasked] = TSelection{1, 1, {0}};
  s.selections[kPlaneActors] = TSelection{1, 1, {kNoActor}};
}

// Takes no undo snapshot itself; EditMode pushes one before it paints and sets the modified flag
// afterwards.
void PlaceBrushAt(int column, int row) {
  auto& s = LevelEditor();
  if (s.level) PlaceBrush(*s.level, s.activePlane, s.selections[static_cast<size_t>(s.activePlane)], column, row);
}

void PlaceBrush() {
  TCell c = MouseLevelCell();
  PlaceBrushAt(c.column, c.row);
}

void FloodFillAt(int column, int row) {
  auto& s = LevelEditor();
  if (s.level) FloodFillLevel(*s.level, s.activePlane, s.selections[static_cast<size_t>(s.activePlane)], column, row);
}

void FloodFillLevel() {
  TCell c = MouseLevelCell();
  FloodFillAt(c.column, c.row);
}

// Runs until Escape is hit and returns at once without a level. Handlers ask for a new picture by
// setting redraw.
void EditMode() {
  auto& s = LevelEditor();
  if (!s.level) return;
  // The zoom stays the same; the call is for its side effect, the visible size and scroll limits
  // of this level.
  SetZoom(s.zoom);
  FlushInput();
  bool redraw = true;
  TDrag drag;
  // The button state of the previous pass, needed to notice the release that ends a drag.
  bool rightPrev = false;
  // One undo snapshot per stroke, taken when the held button first paints:
  // a stroke may start over the status area or the side bar.
  bool strokeSaved = false;
  for (;;) {
    PollSystem();
    if (KeyHit(KEY_F1) > 0) {
      HelpViewer();
      redraw = true;
    }
    if (KeyHit(KEY_ESCAPE) > 0) {
      FlushInput();
      return;
    }
    if (KeyHit(KEY_F2) > 0) {
      // A scan runs only when no results are stored; otherwise the stored ones are shown again.
      if (s.scanResults.empty()) RunLevelScan();
      TextViewer(s.scanResults);
      redraw = true;
    }
    if (KeyHit(KEY_F3) > 0) {
      Undo();
      redraw = true;
    }
    if (KeyHit(KEY_F4) > 0) {
      Redo();
      redraw = true;
    }
    if (KeyHit(KEY_F12) > 0) {
      PreviewLevel();
      redraw = true;
    }
    EndProgramOnCloseRequest(ConfirmDiscardLevel, redraw);
    if (KeyRepeat(KEY_NUMADD, 20, 4)) {
      SetZoom(s.zoom * 2);
      redraw = true;
    }
    if (KeyRepeat(KEY_NUMSUBTRACT, 20, 4)) {
      SetZoom(s.zoom / 2);
      redraw = true;
    }
    if (MouseMoved()) redraw = true;
    // Local copies, because a handler that uses up a click clears them and so keeps the painting
    // step below from acting on it.
    bool left = MouseDown(MOUSE_LEFT), right = MouseDown(MOUSE_RIGHT);

    // A drag belongs to the area it began in. While the mouse is over another one, no branch
    // matches and the corner stays where it was.
    if (right) {
      if (InLevelView() && (drag.area == TDragArea::None || drag.area == TDragArea::Level)) {
        TCell c = MouseLevelCell();
        if (CellInsideLevel(c)) TrackDrag(drag, TDragArea::Level, c, "level");
      } else if (InSolidTiles() && (drag.area == TDragArea::None || drag.area == TDragArea::SolidTiles)) {
        TrackDrag(drag, TDragArea::SolidTiles, SectionCell(kSolidTilesTop), "solid tiles");
      } else if (InMaskedTiles() && (drag.area == TDragArea::None || drag.area == TDragArea::MaskedTiles)) {
        TrackDrag(drag, TDragArea::MaskedTiles, SectionCell(kMaskedTilesTop), "masked tiles");
      } else if (InActorPalette() && (drag.area == TDragArea::None || drag.area == TDragArea::ActorPalette)) {
        TrackDrag(drag, TDragArea::ActorPalette, SectionCell(kActorPaletteTop), "actor");
      }
    } else if (rightPrev) {
      EndDrag(drag);
      redraw = true;
    }

    if (MouseHit(MOUSE_LEFT) > 0) {
      const int v = LevelViewHeight(), x = MouseX(), y = MouseY();
      if (InMapSettings()) {
        MapSettingsDialog(false);
        left = right = false;
        redraw = true;
      } else if (y >= v + 8 && x >= 0 && x < 56) {
        s.activePlane = (y - v - 8) / 8;
        left = right = false;
        redraw = true;
      } else if (y >= v + 8 && x >= 64 && x < 96) {
        // Rows and columns follow the UNDO, REDO and SCAN labels that DrawStatusArea puts at x =
        // 64; both places have to change together.
        int row = (y - v - 8) / 8;
        if (row == 0) Undo();
        if (row == 1) Redo();
        if (row == 2) RunLevelScanAndAsk();
        left = right = false;
        redraw = true;
      }
    }

    if (left) {
      // Pressing left during a selection cancels it. Clearing right also leaves rightPrev false,
      // so the next pass does not try to end the dropped drag.
      if (right) {
        drag.Kill();
        FlushMouse();
        right = false;
        LogLine("selection was killed by left mouse button");
      } else if (InLevelView()) {
        if (ShiftDown()) {
          PushUndo();
          FloodFillLevel();
          FlushMouse();
        } else {
          // The snapshot has to precede the first painted cell and be taken once: the brush is
          // placed on each pass while the button is held, and one undo should take back the whole
          // stroke.
          if (!strokeSaved) PushUndo();
          strokeSaved = true;
          PlaceBrush();
        }
        s.modified = true;
      }
      redraw = true;
    }

    if (KeyHit(KEY_DELETE) > 0) {
      ResetSelections();
      redraw = true;
    }
    // Hovering opens and closes an unpinned bar, but not while a button is held, so a stroke that
    // touches the left edge does not open it.
    if (!s.sideBarPinned && !left && !right) {
      bool expanded = s.sideBarExpanded;
      if (InSideBar())
        s.sideBarExpanded = true;
      else if (InLevelView())
        s.sideBarExpanded = false;
      if (expanded != s.sideBarExpanded) redraw = true;
    }
    for (int k = 0; k < 3; ++k)
      if (KeyHit(KEY_0 + 1 + k) > 0) {
        s.activePlane = k;
        redraw = true;
      }
    if (KeyHit(KEY_SPACE) > 0) {
      SetSideBarMode(!s.sideBarPinned);
      redraw = true;
    }
    if (KeyHit(KEY_TAB) > 0) {
      // Two bits count through the four combinations: tile info alone is 1, the next state 2 is
      // sprites alone, then 3 is both, and 4 has both bits clear.
      int state = ((s.showTileInfo ? 1 : 0) | (s.showSprites ? 2 : 0)) + 1;
      s.showTileInfo = (state & 1) != 0;
      s.showSprites = (state & 2) != 0;
      redraw = true;
    }
    if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) redraw = true;
    const int step = ShiftDown() ? std::min(s.visibleColumns, s.visibleRows) & 0xFF : 2;
    // Nothing is limited here; DrawLevelView clamps the scroll position, which also covers the
    // other places that move it.
    if (KeyRepeat(KEY_LEFT, 20, 1)) s.scrollX -= step, redraw = true;
    if (KeyRepeat(KEY_RIGHT, 20, 1)) s.scrollX += step, redraw = true;
    if (KeyRepeat(KEY_UP, 20, 1)) s.scrollY -= step, redraw = true;
    if (KeyRepeat(KEY_DOWN, 20, 1)) s.scrollY += step, redraw = true;

    // Once the button is up the next stroke takes a snapshot of its own.
    if (!left) strokeSaved = false;
    rightPrev = right;
    PresentOrIdle(redraw, [&] {
      Cls();
      DrawEditorScreen();
      if (drag.Active())
        DrawDragFrame(drag);
      else if (InLevelView())
        DrawBrushPreview();
    });
  }
}
