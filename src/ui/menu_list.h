// The framed list every menu and picker shares: a cursor worked with Up and
// Down (with key repeat), mouse hover and click, Enter, Escape and Alt+Enter.
// Screens own the state and call UpdateMenuList once per pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/screen.h"

struct TMenuList {
  std::vector<std::string> entries;
  int left = 0, top = 0;  // the filled area of the box
  int cols = 0, rows = 0;
  int firstRow = 1;    // box row of entry 0
  int textColumn = 2;  // box column of the texts; the cursor sits one column left
  int selected = 0;
  int visibleRows = 0;  // entries shown at once (0: all); longer lists scroll
  int scrollTop = 0;    // the first entry shown
  int repeatDelay = 20, repeatRate = 4;
  uint32_t frameColour = kWhite, fillColour = 0;
  bool redraw = true;

  // How the list behaves; the defaults are the menus'. Pickers keep the
  // cursor off the edge rows while more lies beyond, stop at the ends,
  // scroll when the mouse rests on an edge row, and take the mouse only
  // over their list column.
  bool wrap = true;           // Up on the first entry goes to the last
  int scrollMargin = 0;       // rows kept between the cursor and the edge
  bool hoverScrolls = false;  // the mouse on the first or last shown row scrolls by one
  int hitWidth = 0;           // pixels from the left that take the mouse; 0: the whole box
  int hitLeft = 0;            // pixels from the left that do not take it
  bool scrollArrows = true;   // arrows in the frame when more lies above or below
  // Entries that stand above the scrolled part and never scroll (a column's
  // count line), and the empty rows between them and the scrolled part.
  int headEntries = 0;
  int headGap = 0;
  bool framed = true;  // false: texts and cursor only, a column in another box
  uint32_t textColour = kWhite;
  // Lists with columns put the cursor before the chosen one (a box column;
  // -1: one left of the texts) and show the other rows dimmer.
  int cursorColumn = -1;
  uint32_t otherEntryColour = kWhite;
  // Set by UpdateMenuList when the mouse pointed at or clicked an entry in
  // this pass, so a list can take more from the pointer (its column).
  bool mouseTook = false;
  // Drawn after the list each time it is drawn: titles, hints, the selected
  // entry's preview.
  std::function<void(const TMenuList&)> preview;
};

// A box of cols x rows cells centred on the screen; rows defaults to the
// entries and the frame.
TMenuList CenteredMenuList(std::vector<std::string> entries, int cols, int rows);
TMenuList CenteredMenuList(std::vector<std::string> entries, int cols);
// Gives a list the pickers' behaviour: no wrap, the cursor a row off the
// edges, scrolling while the mouse rests on an edge row.
void UsePickerBehaviour(TMenuList& menu);

enum class TMenuEvent { None, Chosen, Cancelled };
// Reads this pass's keys and mouse (PollSystem was called). Chosen on Enter
// or a click on an entry; Alt+Enter toggles fullscreen instead. A scrolling
// list also takes Page Up/Down, Home, End and the wheel.
TMenuEvent UpdateMenuList(TMenuList& menu);
// The same for a screen that read MouseMoved itself this pass.
TMenuEvent UpdateMenuList(TMenuList& menu, bool mouseMoved);
// Lists side by side in one box (columns) with one focus, the index of the
// list that takes the keys. Moving or clicking the mouse over another list's
// entries moves the focus there first; the event is the focused list's.
TMenuEvent UpdateMenuColumns(const std::vector<TMenuList*>& columns, int& focus);
// Scrolls so that a selection the caller moved is shown.
void KeepSelectionInView(TMenuList& menu);
// The entry row under a screen position, or -1.
int MenuListRowAt(const TMenuList& menu, int x, int y);
void DrawMenuList(const TMenuList& menu);
// A menu screen's pass: when something changed, the whole picture (menu
// backdrop and box) is drawn and presented, else the pass waits idle.
void PresentMenuScreen(TMenuList& menu);
void ZoomMenuList(const TMenuList& menu);
// Opens the box (its opening animation), drops the input of meanwhile and
// asks for a whole picture: when a menu starts, and when it comes back
// after a screen or box it opened.
void OpenMenuList(TMenuList& menu);
