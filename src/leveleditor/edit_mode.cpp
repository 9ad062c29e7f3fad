#include "leveleditor/edit_mode.h"

#include <algorithm>
#include <cstdlib>

#include "base/log.h"
#include "gamedata/actor_catalogue.h"
#include "leveleditor/current_level_scan.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_document.h"
#include "leveleditor/level_files.h"
#include "leveleditor/level_preview.h"
#include "leveleditor/map_settings.h"
#include "leveleditor/playtest.h"
#include "platform/graphics.h"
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

void EndDrag(TDrag& drag) {
  auto& s = LevelEditor();
  const char* where = nullptr;
  if (drag.area == TDragArea::Level && InLevelView()) {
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
    s.selections[static_cast<size_t>(s.activePlane)] =
        RectangleSelection(drag.anchor, c, [](int x, int y) { return static_cast<uint16_t>(x + 40 * y); });
    where = "";
  } else if (drag.area == TDragArea::MaskedTiles && InMaskedTiles()) {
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
        RectangleSelection(drag.anchor, c, [](int x, int y) { return ShownActorPaletteEntry(x + 40 * y); });
    where = "";
  }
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

namespace {

// "Playtest from here": RigelEngine starts Duke in the cell under the mouse.
void PlaytestFromMouse() {
  const TCell cell = MouseLevelCell();
  if (!InLevelView() || !CellInsideLevel(cell)) {
    OkBox("Point the mouse at a cell of the level, then press F11\nto playtest from there in RigelEngine.", false);
    return;
  }
  PlaytestInRigelEngine(TPlayerPos{cell.column, cell.row});
}

// What edit mode carries from one pass to the next, and the buttons as
// this pass sees them (a click on the status area or a killed drag
// takes them away from the steps after it).
struct TEditModeLoop {
  TDrag drag;
  bool rightPrev = false;
  // One undo snapshot per stroke, taken when the held button first paints:
  // a stroke may start over the status area or the side bar.
  bool strokeSaved = false;
  bool left = false, right = false;
  bool redraw = true;
};

// The function keys, the close request and the zoom; true on Escape.
bool HandleCommandKeys(TEditModeLoop& m) {
  auto& s = LevelEditor();
  if (KeyHit(KEY_F1) > 0) {
    HelpViewer();
    m.redraw = true;
  }
  if (KeyHit(KEY_ESCAPE) > 0) return true;
  if (KeyHit(KEY_F2) > 0) {
    if (s.scanResults.empty()) RunLevelScan();
    TextViewer(s.scanResults);
    m.redraw = true;
  }
  if (KeyHit(KEY_F3) > 0) {
    Undo();
    m.redraw = true;
  }
  if (KeyHit(KEY_F4) > 0) {
    Redo();
    m.redraw = true;
  }
  if (KeyHit(KEY_F12) > 0) {
    PreviewLevel();
    m.redraw = true;
  }
  if (KeyHit(KEY_F11) > 0) {
    PlaytestFromMouse();
    m.redraw = true;
  }
  EndProgramOnCloseRequest(ConfirmDiscardLevel, m.redraw);
  if (KeyRepeat(KEY_NUMADD, 20, 4)) {
    SetZoom(s.zoom * 2);
    m.redraw = true;
  }
  if (KeyRepeat(KEY_NUMSUBTRACT, 20, 4)) {
    SetZoom(s.zoom / 2);
    m.redraw = true;
  }
  return false;
}

// Over the actor picker typed text narrows what it shows; Backspace edits,
// Escape clears. A key that typed into the filter does nothing else, and a
// blank cannot start it, so Space still switches the side bar there.
void HandleActorFilter(TEditModeLoop& m) {
  std::string& filter = LevelEditor().actorFilter;
  const bool over = InActorPalette();
  const std::string before = filter;
  // Characters typed elsewhere are dropped, so none wait for the picker.
  for (int c = GetChar(); c != 0; c = GetChar()) {
    if (!over) continue;
    if (c == 8) {
      if (!filter.empty()) filter.pop_back();
    } else if (c != ' ' || !filter.empty()) {
      if (static_cast<int>(filter.size()) < kMaxActorFilter) filter.push_back(static_cast<char>(c));
      if (c == ' ') KeyHit(KEY_SPACE);
      if (c >= '1' && c <= '3') KeyHit(KEY_0 + (c - '0'));
    }
  }
  if (over && !filter.empty() && KeyHit(KEY_ESCAPE) > 0) filter.clear();
  if (filter != before) m.redraw = true;
}

// The right button drags a selection in the area where it started; its
// release takes the selection.
void HandleSelectionDrag(TEditModeLoop& m) {
  TDrag& drag = m.drag;
  auto free = [&](TDragArea area) { return drag.area == TDragArea::None || drag.area == area; };
  if (m.right) {
    if (InLevelView() && free(TDragArea::Level)) {
      TCell c = MouseLevelCell();
      if (CellInsideLevel(c)) TrackDrag(drag, TDragArea::Level, c, "level");
    } else if (InSolidTiles() && free(TDragArea::SolidTiles)) {
      TrackDrag(drag, TDragArea::SolidTiles, SectionCell(kSolidTilesTop), "solid tiles");
    } else if (InMaskedTiles() && free(TDragArea::MaskedTiles)) {
      TrackDrag(drag, TDragArea::MaskedTiles, SectionCell(kMaskedTilesTop), "masked tiles");
    } else if (InActorPalette() && free(TDragArea::ActorPalette)) {
      TrackDrag(drag, TDragArea::ActorPalette, SectionCell(kActorPaletteTop), "actor");
    }
  } else if (m.rightPrev) {
    EndDrag(drag);
    m.redraw = true;
  }
}

// A left click on the map settings, a plane name or a command.
void HandleStatusClick(TEditModeLoop& m) {
  if (MouseHit(MOUSE_LEFT) <= 0) return;
  const int x = MouseX(), y = MouseY();
  const int plane = StatusRowAt(STATUS_PLANES, x, y), command = StatusRowAt(STATUS_COMMANDS, x, y);
  if (InMapSettings()) {
    MapSettingsDialog(false);
  } else if (plane >= 0) {
    LevelEditor().activePlane = plane;
  } else if (command >= 0) {
    if (command == COMMAND_UNDO) Undo();
    if (command == COMMAND_REDO) Redo();
    if (command == COMMAND_SCAN) RunLevelScanAndAsk();
  } else {
    return;
  }
  m.left = m.right = false;
  m.redraw = true;
}

// The left button paints the brush (Shift: flood fills); with the right
// one held it kills the selection being dragged.
void HandlePainting(TEditModeLoop& m) {
  if (!m.left) return;
  auto& s = LevelEditor();
  if (m.right) {
    m.drag.Kill();
    FlushMouse();
    m.right = false;
    LogLine("selection was killed by left mouse button");
  } else if (InLevelView()) {
    if (ShiftDown()) {
      PushUndo();
      FloodFillLevel();
      FlushMouse();
    } else {
      if (!m.strokeSaved) PushUndo();
      m.strokeSaved = true;
      PlaceBrush();
    }
    s.modified = true;
  }
  m.redraw = true;
}

// Delete, the side bar, the plane keys, the display toggles and scrolling.
void HandleViewKeys(TEditModeLoop& m) {
  auto& s = LevelEditor();
  if (KeyHit(KEY_DELETE) > 0) {
    ResetSelections();
    m.redraw = true;
  }
  if (!s.sideBarPinned && !m.left && !m.right) {
    bool expanded = s.sideBarExpanded;
    if (InSideBar())
      s.sideBarExpanded = true;
    else if (InLevelView())
      s.sideBarExpanded = false;
    if (expanded != s.sideBarExpanded) m.redraw = true;
  }
  for (int k = 0; k < 3; ++k)
    if (KeyHit(KEY_0 + 1 + k) > 0) {
      s.activePlane = k;
      m.redraw = true;
    }
  if (KeyHit(KEY_SPACE) > 0) {
    SetSideBarMode(!s.sideBarPinned);
    m.redraw = true;
  }
  if (KeyHit(KEY_TAB) > 0) {
    int state = ((s.showTileInfo ? 1 : 0) | (s.showSprites ? 2 : 0)) + 1;
    s.showTileInfo = (state & 1) != 0;
    s.showSprites = (state & 2) != 0;
    m.redraw = true;
  }
  if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) m.redraw = true;
  const int step = ShiftDown() ? std::min(s.visibleColumns, s.visibleRows) & 0xFF : 2;
  if (KeyRepeat(KEY_LEFT, 20, 1)) s.scrollX -= step, m.redraw = true;
  if (KeyRepeat(KEY_RIGHT, 20, 1)) s.scrollX += step, m.redraw = true;
  if (KeyRepeat(KEY_UP, 20, 1)) s.scrollY -= step, m.redraw = true;
  if (KeyRepeat(KEY_DOWN, 20, 1)) s.scrollY += step, m.redraw = true;
}

void DrawEditMode(const TEditModeLoop& m) {
  Cls();
  DrawEditorScreen();
  if (m.drag.Active())
    DrawDragFrame(m.drag);
  else if (InLevelView())
    DrawBrushPreview();
}

}  // namespace

namespace {
// The key hint stands in the window title, where it moves nothing drawn.
class TEditModeTitle {
 public:
  TEditModeTitle() : title_(WindowTitle()) {
    SetWindowTitle(title_.empty() ? kEditModeKeys : title_ + " - " + kEditModeKeys);
  }
  ~TEditModeTitle() { SetWindowTitle(title_); }
  TEditModeTitle(const TEditModeTitle&) = delete;
  TEditModeTitle& operator=(const TEditModeTitle&) = delete;

 private:
  std::string title_;
};
}  // namespace

void EditMode() {
  auto& s = LevelEditor();
  if (!s.level) return;
  SetZoom(s.zoom);
  FlushInput();
  TEditModeTitle title;
  TEditModeLoop m;
  for (;;) {
    PollSystem();
    HandleActorFilter(m);
    if (HandleCommandKeys(m)) {
      FlushInput();
      return;
    }
    if (MouseMoved()) m.redraw = true;
    m.left = MouseDown(MOUSE_LEFT), m.right = MouseDown(MOUSE_RIGHT);
    HandleSelectionDrag(m);
    HandleStatusClick(m);
    HandlePainting(m);
    HandleViewKeys(m);
    if (!m.left) m.strokeSaved = false;
    m.rightPrev = m.right;
    PresentOrIdle(m.redraw, [&] { DrawEditMode(m); });
  }
}
