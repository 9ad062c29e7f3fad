#include "ui/menu_list.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/frame_loop.h"

TMenuList CenteredMenuList(std::vector<std::string> entries, int cols, int rows) {
  TMenuList menu;
  menu.rows = rows;
  menu.cols = cols;
  menu.entries = std::move(entries);
  // Only the filled area is centred, as the frame lies outside it: 20 columns on a 640 pixel
  // screen give (640 - 160) / 2 = 240.
  menu.left = (GraphicsWidth() - 8 * menu.cols) / 2;
  menu.top = (GraphicsHeight() - 8 * menu.rows) / 2;
  return menu;
}

TMenuList CenteredMenuList(std::vector<std::string> entries, int cols) {
  // The two extra rows are the blank ones above and below the texts. They are counted before the
  // entries are moved away.
  const int rows = static_cast<int>(entries.size()) + 2;
  return CenteredMenuList(std::move(entries), cols, rows);
}

void UsePickerBehaviour(TMenuList& menu) {
  menu.wrap = false;
  menu.scrollMargin = 1;
  menu.hoverScrolls = true;
}

namespace {
int Count(const TMenuList& menu) { return static_cast<int>(menu.entries.size()); }
// Clamped to the entry count, so the scrolled part never gets a negative size.
int Head(const TMenuList& menu) { return std::clamp(menu.headEntries, 0, Count(menu)); }

// Rows of the scrolled part shown at once.
int Shown(const TMenuList& menu) {
  int count = Count(menu) - Head(menu);
  return menu.visibleRows > 0 && menu.visibleRows < count ? menu.visibleRows : count;
}

// The box row (from firstRow) of the scrolled part's first shown entry.
int ScrolledRow(const TMenuList& menu) { return Head(menu) + (Head(menu) > 0 ? menu.headGap : 0); }

// Keeps the selection inside the shown rows, the margin away from an edge
// while more lies beyond it.
void FollowSelection(TMenuList& menu) {
  int count = Count(menu) - Head(menu), shown = Shown(menu);
  int selected = menu.selected - Head(menu);  // negative on a head entry: the top
  // Capped so that the top and bottom margins can both be kept: 5 shown rows allow at most 2.
  int margin = std::clamp(menu.scrollMargin, 0, std::max(0, (shown - 1) / 2));
  int old = menu.scrollTop;
  if (selected - menu.scrollTop < margin && menu.scrollTop > 0) menu.scrollTop = std::max(0, selected - margin);
  // With 10 entries, 5 shown, margin 1 and scrollTop 0, selecting entry 4 passes the limit of 3
  // and scrollTop becomes 4 - 5 + 1 + 1 = 1, which leaves one row below the cursor.
  if (selected - menu.scrollTop > shown - 1 - margin && menu.scrollTop + shown < count)
    menu.scrollTop = std::min(count - shown, selected - shown + 1 + margin);
  menu.scrollTop = std::clamp(menu.scrollTop, 0, std::max(0, count - shown));
  if (menu.scrollTop != old) menu.redraw = true;
}

// Needs at least one entry, since count is the divisor. Adding count keeps the remainder from
// going negative: Up on entry 0 of 5 gives (0 - 1 + 5) % 5 = 4.
void Step(TMenuList& menu, int by) {
  int count = Count(menu);
  if (menu.wrap)
    menu.selected = (menu.selected + by + count) % count;
  else
    menu.selected = std::clamp(menu.selected + by, 0, count - 1);
  menu.redraw = true;
}

// The cursor and paging keys of a list that has entries.
void TakeKeys(TMenuList& menu) {
  int count = Count(menu);
  if (KeyRepeat(KEY_UP, menu.repeatDelay, menu.repeatRate)) Step(menu, -1);
  if (KeyRepeat(KEY_DOWN, menu.repeatDelay, menu.repeatRate)) Step(menu, 1);
  if (menu.visibleRows > 0) {  // lists made to scroll take the paging keys
    // A page is one row less than is shown, but at least one, so a single-row list still moves.
    // Keys and wheel may push the selection out of range until the clamp below.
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
}

// Hover, click, Alt+Enter, Enter and Escape, with this pass's input.
TMenuEvent TakeMouseAndActions(TMenuList& menu, bool enter, bool click, bool moved) {
  bool validClick = false;
  menu.mouseTook = false;
  // A resting pointer is ignored; otherwise it would pull the selection back after each cursor
  // key.
  if (moved || click) {
    int row = MenuListRowAt(menu, MouseX(), MouseY());
    if (row >= 0) {
      menu.mouseTook = true;
      if (row != menu.selected) menu.redraw = true;
      menu.selected = row;
      validClick = click;
      // Taken before scrolling: with 8 rows shown and more below, hovering on shown row 7 raises
      // scrollTop by one, and the selected entry then stands on row 6.
      int shownRow = row - Head(menu) - menu.scrollTop;
      if (!click && menu.hoverScrolls && row >= Head(menu)) {
        int count = Count(menu) - Head(menu);
        if (shownRow == 0 && menu.scrollTop > 0) --menu.scrollTop, menu.redraw = true;
        if (shownRow == Shown(menu) - 1 && menu.scrollTop + Shown(menu) < count) ++menu.scrollTop, menu.redraw = true;
      }
    }
  }
  // Tested before plain Enter, so the Enter that switches the display mode does not also choose an
  // entry.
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
}  // namespace

void KeepSelectionInView(TMenuList& menu) { FollowSelection(menu); }

int MenuListRowAt(const TMenuList& menu, int x, int y) {
  int width = menu.hitWidth > 0 ? menu.hitWidth : 8 * menu.cols;
  // Points above the box must be refused before the division below, which rounds towards zero and
  // would count a few pixels above the top as box row 0.
  if (x < menu.left + menu.hitLeft || x >= menu.left + width || y < menu.top || y >= menu.top + 8 * menu.rows)
    return -1;
  // With top 100, firstRow 1, no head entries and scrollTop 3, y = 125 is box row 3, shown row 2
  // and so entry 5.
  int row = (y - menu.top) / 8 - menu.firstRow;
  if (row < 0) return -1;
  if (row < Head(menu)) return row;
  // Goes negative for the gap rows under the head entries, which therefore hit nothing.
  row -= ScrolledRow(menu);
  if (row < 0 || row >= Shown(menu)) return -1;
  row += Head(menu) + menu.scrollTop;
  return row < Count(menu) ? row : -1;
}

TMenuEvent UpdateMenuList(TMenuList& menu) { return UpdateMenuList(menu, MouseMoved()); }

TMenuEvent UpdateMenuList(TMenuList& menu, bool mouseMoved) {
  if (menu.entries.empty()) return KeyHit(KEY_ESCAPE) ? TMenuEvent::Cancelled : TMenuEvent::None;
  TakeKeys(menu);
  bool enter = KeyHit(KEY_RETURN) > 0;
  bool click = MouseHit(MOUSE_LEFT) > 0;
  return TakeMouseAndActions(menu, enter, click, mouseMoved);
}

TMenuEvent UpdateMenuColumns(const std::vector<TMenuList*>& columns, int& focus) {
  if (columns.empty()) return TMenuEvent::None;
  focus = std::clamp(focus, 0, static_cast<int>(columns.size()) - 1);
  TMenuList& keyed = *columns[static_cast<size_t>(focus)];
  // Keys go to the list that had the focus when the pass began, even if the mouse moves the focus
  // further down.
  if (!keyed.entries.empty()) TakeKeys(keyed);
  bool enter = KeyHit(KEY_RETURN) > 0;
  bool click = MouseHit(MOUSE_LEFT) > 0;
  // Read once and handed on, because MouseMoved() replaces its stored position and a second call
  // would normally report no movement.
  bool moved = MouseMoved();
  if (moved || click) {
    for (size_t i = 0; i < columns.size(); ++i) {
      // An empty column has no row to hit, so the mouse cannot give it the focus.
      if (static_cast<int>(i) == focus || MenuListRowAt(*columns[i], MouseX(), MouseY()) < 0) continue;
      keyed.redraw = columns[i]->redraw = true;
      focus = static_cast<int>(i);
      break;
    }
  }
  TMenuList& target = *columns[static_cast<size_t>(focus)];
  if (target.entries.empty()) {
    if (AltEnterToggled(enter)) target.redraw = true;
    return KeyHit(KEY_ESCAPE) > 0 ? TMenuEvent::Cancelled : TMenuEvent::None;
  }
  return TakeMouseAndActions(target, enter, click, moved);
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
  if (menu.framed) DrawFrameBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
  SetColorRGB(menu.textColour);
  int shown = Shown(menu), count = Count(menu), head = Head(menu);
  int textX = menu.left + 8 * menu.textColumn, firstY = menu.top + 8 * menu.firstRow;
  int scrolledY = firstY + 8 * ScrolledRow(menu);
  // A list drawn in another colour (a column without the focus) shows every
  // row in it; otherwise rows other than the chosen one may be dimmer.
  auto rowColour = [&](int entry) {
    return menu.textColour != kWhite || entry == menu.selected ? menu.textColour : menu.otherEntryColour;
  };
  for (int i = 0; i < head; ++i) {
    SetColorRGB(rowColour(i));
    DrawFontText(menu.entries[static_cast<size_t>(i)], textX, firstY + 8 * i);
  }
  // Scrolling lists show names of any length (files): they are cut at the frame.
  size_t width =
      menu.visibleRows > 0 ? static_cast<size_t>(std::max(0, menu.cols - menu.textColumn)) : std::string::npos;
  // The list is const here and scrollTop may not have been clamped yet, so the entry index is
  // checked as well as the row.
  for (int i = 0; i < shown && head + menu.scrollTop + i < count; ++i) {
    SetColorRGB(rowColour(head + menu.scrollTop + i));
    DrawFontText(menu.entries[static_cast<size_t>(head + menu.scrollTop + i)].substr(0, width), textX,
                 scrolledY + 8 * i);
  }
  SetColorRGB(menu.textColour);
  int cursorColumn = menu.cursorColumn >= 0 ? menu.cursorColumn : menu.textColumn - 1;
  int cursorX = menu.left + 8 * cursorColumn;
  if (menu.selected >= 0 && menu.selected < head) {
    DrawGlyph(GLYPH_ARROW_RIGHT, cursorX, firstY + 8 * menu.selected);
  } else {
    int cursorRow = menu.selected - head - menu.scrollTop;
    // No cursor is drawn while the selected entry is scrolled out of view.
    if (cursorRow >= 0 && cursorRow < shown) DrawGlyph(GLYPH_ARROW_RIGHT, cursorX, scrolledY + 8 * cursorRow);
  }
  // Arrows in the frame tell that there is more above or below.
  int arrowX = menu.left + 8 * menu.cols;
  if (menu.scrollArrows && menu.scrollTop > 0) DrawGlyph(GLYPH_ARROW_UP, arrowX, scrolledY);
  if (menu.scrollArrows && menu.scrollTop + shown < count - head)
    DrawGlyph(GLYPH_ARROW_DOWN, arrowX, scrolledY + 8 * (shown - 1));
  SetColorRGB(kWhite);
  if (menu.preview) menu.preview(menu);
}

void ZoomMenuList(const TMenuList& menu) {
  ZoomBox(menu.left, menu.top, menu.cols, menu.rows, menu.frameColour, menu.fillColour);
}

void OpenMenuList(TMenuList& menu) {
  ZoomMenuList(menu);
  FlushInput();
  menu.redraw = true;
}
