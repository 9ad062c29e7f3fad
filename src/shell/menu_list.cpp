/*
 * Lays out, updates and draws a vertical text list in a framed box of 8-pixel cells.
 * UpdateMenuList only moves the selection, sets the redraw flag and reports an event; drawing is
 * left to the caller. MenuListRowAt and DrawMenuList place the rows by the same formula and have
 * to change together.
 */
#include "shell/menu_list.h"

#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/program.h"

TMenuList CenteredMenuList(std::vector<std::string> entries, int cols) {
  TMenuList menu;
  // Two rows more than the entries, counted before the vector is moved away below.
  menu.rows = static_cast<int>(entries.size()) + 2;
  menu.cols = cols;
  menu.entries = std::move(entries);
  menu.left = (GraphicsWidth() - 8 * menu.cols) / 2;
  menu.top = (GraphicsHeight() - 8 * menu.rows) / 2;
  return menu;
}

int MenuListRowAt(const TMenuList& menu, int x, int y) {
  if (x < menu.left || x >= menu.left + 8 * menu.cols || y < menu.top || y >= menu.top + 8 * menu.rows) return -1;
  // With top 40 and firstRow 1, y = 57 gives 17 / 8 - 1 = 1, the second entry.
  int row = (y - menu.top) / 8 - menu.firstRow;
  return row >= 0 && row < static_cast<int>(menu.entries.size()) ? row : -1;
}

TMenuEvent UpdateMenuList(TMenuList& menu) {
  int count = static_cast<int>(menu.entries.size());
  // An empty list returns here because the wrap-around below divides by count.
  if (count == 0) return KeyHit(KEY_ESCAPE) ? TMenuEvent::Cancelled : TMenuEvent::None;
  if (KeyRepeat(KEY_UP, menu.repeatDelay, menu.repeatRate)) {
    // Adding count first keeps the value from going negative: from row 0 of 12 this gives 11.
    menu.selected = (menu.selected + count - 1) % count;
    menu.redraw = true;
  }
  if (KeyRepeat(KEY_DOWN, menu.repeatDelay, menu.repeatRate)) {
    menu.selected = (menu.selected + 1) % count;
    menu.redraw = true;
  }
  bool enter = KeyHit(KEY_RETURN) > 0;
  bool click = MouseHit(MOUSE_LEFT) > 0;
  bool moved = MouseMoved();
  bool validClick = false;
  // A resting mouse is ignored, so it does not take the selection back from the arrow keys.
  if (moved || click) {
    int row = MenuListRowAt(menu, MouseX(), MouseY());
    if (row >= 0) {
      if (row != menu.selected) menu.redraw = true;
      menu.selected = row;
      validClick = click;
    }
  }
  // Tested before the plain Enter, or Alt+Enter would also choose the entry.
  if (enter && AltDown()) {
    ToggleFullscreen();
    menu.redraw = true;
    return TMenuEvent::None;
  }
  if (enter || validClick) {
    menu.redraw = true;
    return TMenuEvent::Chosen;
  }
  if (KeyHit(KEY_ESCAPE) > 0) {
    menu.redraw = true;
    return TMenuEvent::Cancelled;
  }
  return TMenuEvent::None;
}

void DrawMenuList(const TMenuList& menu) {
  DrawFrameBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
  for (size_t i = 0; i < menu.entries.size(); ++i)
    DrawFontText(menu.entries[i], menu.left + 8 * menu.textColumn,
                 menu.top + 8 * menu.firstRow + 8 * static_cast<int>(i));
  DrawGlyph(GLYPH_ARROW_RIGHT, menu.left + 8 * (menu.textColumn - 1), menu.top + 8 * menu.firstRow + 8 * menu.selected);
}

void ZoomMenuList(const TMenuList& menu) {
  ZoomBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
}
