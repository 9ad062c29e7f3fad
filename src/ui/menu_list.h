// The framed list every menu and picker shares: a cursor worked with Up and
// Down (with key repeat), mouse hover and click, Enter, Escape and Alt+Enter.
// Screens own the state and call UpdateMenuList once per pass.
#pragma once

#include <cstdint>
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
};

// A box of cols x (entries + 2) cells centred on the screen.
TMenuList CenteredMenuList(std::vector<std::string> entries, int cols);

enum class TMenuEvent { None, Chosen, Cancelled };
// Reads this pass's keys and mouse (PollSystem was called). Chosen on Enter
// or a click on an entry; Alt+Enter toggles fullscreen instead. A scrolling
// list also takes Page Up/Down, Home, End and the wheel.
TMenuEvent UpdateMenuList(TMenuList& menu);
// The entry row under a screen position, or -1.
int MenuListRowAt(const TMenuList& menu, int x, int y);
void DrawMenuList(const TMenuList& menu);
// A menu screen's pass: when something changed, the whole picture (menu
// backdrop and box) is drawn and presented, else the pass waits idle.
void PresentMenuScreen(TMenuList& menu);
void ZoomMenuList(const TMenuList& menu);
