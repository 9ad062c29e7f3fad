#include "ui/menu_list.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/frame_loop.h"

TMenuList CenteredMenuList(std::vector<std::string> entries, int cols) {
  TMenuList menu;
  menu.rows = static_cast<int>(entries.size()) + 2;
  menu.cols = cols;
  menu.entries = std::move(entries);
  menu.left = (GraphicsWidth() - 8 * menu.cols) / 2;
  menu.top = (GraphicsHeight() - 8 * menu.rows) / 2;
  return menu;
}

namespace {
int Shown(const TMenuList& menu) {
  int count = static_cast<int>(menu.entries.size());
  return menu.visibleRows > 0 && menu.visibleRows < count ? menu.visibleRows : count;
}

// Keeps the selection inside the shown rows, the margin away from an edge
// while more lies beyond it.
void FollowSelection(TMenuList& menu) {
  int count = static_cast<int>(menu.entries.size()), shown = Shown(menu);
  int margin = std::clamp(menu.scrollMargin, 0, std::max(0, (shown - 1) / 2));
  int old = menu.scrollTop;
  if (menu.selected - menu.scrollTop < margin && menu.scrollTop > 0)
    menu.scrollTop = std::max(0, menu.selected - margin);
  if (menu.selected - menu.scrollTop > shown - 1 - margin && menu.scrollTop + shown < count)
    menu.scrollTop = std::min(count - shown, menu.selected - shown + 1 + margin);
  menu.scrollTop = std::clamp(menu.scrollTop, 0, std::max(0, count - shown));
  if (menu.scrollTop != old) menu.redraw = true;
}

void Step(TMenuList& menu, int by) {
  int count = static_cast<int>(menu.entries.size());
  if (menu.wrap)
    menu.selected = (menu.selected + by + count) % count;
  else
    menu.selected = std::clamp(menu.selected + by, 0, count - 1);
  menu.redraw = true;
}
}  // namespace

int MenuListRowAt(const TMenuList& menu, int x, int y) {
  int width = menu.hitWidth > 0 ? menu.hitWidth : 8 * menu.cols;
  if (x < menu.left + menu.hitLeft || x >= menu.left + width || y < menu.top || y >= menu.top + 8 * menu.rows)
    return -1;
  int row = (y - menu.top) / 8 - menu.firstRow;
  if (row < 0 || row >= Shown(menu)) return -1;
  row += menu.scrollTop;
  return row < static_cast<int>(menu.entries.size()) ? row : -1;
}

TMenuEvent UpdateMenuList(TMenuList& menu) {
  int count = static_cast<int>(menu.entries.size());
  if (count == 0) return KeyHit(KEY_ESCAPE) ? TMenuEvent::Cancelled : TMenuEvent::None;
  if (KeyRepeat(KEY_UP, menu.repeatDelay, menu.repeatRate)) Step(menu, -1);
  if (KeyRepeat(KEY_DOWN, menu.repeatDelay, menu.repeatRate)) Step(menu, 1);
  if (menu.visibleRows > 0) {  // lists made to scroll take the paging keys
    int page = std::max(1, Shown(menu) - 1), old = menu.selected;
    if (KeyRepeat(KEY_PAGEDOWN, menu.repeatDelay, menu.repeatRate)) menu.selected += page;
    if (KeyRepeat(KEY_PAGEUP, menu.repeatDelay, menu.repeatRate)) menu.selected -= page;
    if (KeyHit(KEY_HOME) > 0) menu.selected = 0;
    if (KeyHit(KEY_END) > 0) menu.selected = count - 1;
    menu.selected -= 3 * MouseZSpeed();  // turning towards the user goes down the list
    menu.selected = std::clamp(menu.selected, 0, count - 1);
    if (menu.selected != old) menu.redraw = true;
  }
  FollowSelection(menu);
  bool enter = KeyHit(KEY_RETURN) > 0;
  bool click = MouseHit(MOUSE_LEFT) > 0;
  bool moved = MouseMoved();
  bool validClick = false;
  menu.mouseTook = false;
  if (moved || click) {
    int row = MenuListRowAt(menu, MouseX(), MouseY());
    if (row >= 0) {
      menu.mouseTook = true;
      if (row != menu.selected) menu.redraw = true;
      menu.selected = row;
      validClick = click;
      if (!click && menu.hoverScrolls) {
        int shownRow = row - menu.scrollTop;
        if (shownRow == 0 && menu.scrollTop > 0) --menu.scrollTop, menu.redraw = true;
        if (shownRow == Shown(menu) - 1 && menu.scrollTop + Shown(menu) < count) ++menu.scrollTop, menu.redraw = true;
      }
    }
  }
  if (AltEnterToggled(enter)) {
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

void PresentMenuScreen(TMenuList& menu) {
  // The whole picture, so the box stands on the backdrop however the back
  // buffer was left by the driver.
  PresentOrIdle(menu.redraw, [&] {
    Cls();
    DrawMenuBackdrop();
    DrawMenuList(menu);
  });
}

void DrawMenuList(const TMenuList& menu) {
  DrawFrameBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
  int shown = Shown(menu), count = static_cast<int>(menu.entries.size());
  // Scrolling lists show names of any length (files): they are cut at the frame.
  size_t width =
      menu.visibleRows > 0 ? static_cast<size_t>(std::max(0, menu.cols - menu.textColumn)) : std::string::npos;
  for (int i = 0; i < shown && menu.scrollTop + i < count; ++i) {
    SetColorRGB(menu.scrollTop + i == menu.selected ? kWhite : menu.otherEntryColour);
    DrawFontText(menu.entries[static_cast<size_t>(menu.scrollTop + i)].substr(0, width),
                 menu.left + 8 * menu.textColumn, menu.top + 8 * menu.firstRow + 8 * i);
  }
  SetColorRGB(kWhite);
  int cursorRow = menu.selected - menu.scrollTop;
  int cursorColumn = menu.cursorColumn >= 0 ? menu.cursorColumn : menu.textColumn - 1;
  if (cursorRow >= 0 && cursorRow < shown)
    DrawGlyph(GLYPH_ARROW_RIGHT, menu.left + 8 * cursorColumn, menu.top + 8 * menu.firstRow + 8 * cursorRow);
  // Arrows in the frame tell that there is more above or below.
  int arrowX = menu.left + 8 * menu.cols;
  if (menu.scrollArrows && menu.scrollTop > 0) DrawGlyph(GLYPH_ARROW_UP, arrowX, menu.top + 8 * menu.firstRow);
  if (menu.scrollArrows && menu.scrollTop + shown < count)
    DrawGlyph(GLYPH_ARROW_DOWN, arrowX, menu.top + 8 * (menu.firstRow + shown - 1));
  if (menu.preview) menu.preview(menu);
}

void ZoomMenuList(const TMenuList& menu) {
  ZoomBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
}
