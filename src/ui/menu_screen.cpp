#include "ui/menu_screen.h"

#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"

namespace {
bool MayClose(const TMenuScreen& screen) { return !screen.mayClose || screen.mayClose(); }
}  // namespace

std::vector<std::string> MenuTexts(const TMenuScreen& screen) {
  std::vector<std::string> texts;
  texts.reserve(screen.entries.size());
  for (const TMenuEntry& entry : screen.entries) texts.push_back(entry.text);
  return texts;
}

TMenuStep LeaveMenu() { return TMenuStep::Leave; }

TMenuStep MenuEscape(const TMenuScreen& screen) {
  if (screen.escape) return screen.escape();
  if (!screen.editScreen || (screen.loaded && !screen.loaded())) return TMenuStep::Leave;
  screen.editScreen();
  return TMenuStep::Reopen;
}

TMenuStep RunMenuEntry(const TMenuScreen& screen, int entry) {
  if (entry < 0 || entry >= static_cast<int>(screen.entries.size())) return TMenuStep::Stay;
  const TMenuEntry& chosen = screen.entries[static_cast<size_t>(entry)];
  if (chosen.missing && screen.loaded && !screen.loaded()) {
    OkBox(chosen.missing, true);
    return screen.afterBox;
  }
  return chosen.run ? chosen.run() : TMenuStep::Stay;
}

void RunMenuScreen(const TMenuScreen& screen, TMenuList& menu) {
  menu.entries = MenuTexts(screen);
  OpenMenuList(menu);
  for (;;) {
    PollSystem();
    if (screen.help && ScreenHelpKey(*screen.help)) menu.redraw = true;
    const TMenuEvent event = UpdateMenuList(menu);
    if (event != TMenuEvent::None) {
      TMenuStep step = TMenuStep::Stay;
      if (event == TMenuEvent::Chosen)
        step = RunMenuEntry(screen, menu.selected);
      else
        step = MenuEscape(screen);
      if (step == TMenuStep::Leave) {
        if (MayClose(screen)) break;
        step = screen.afterBox;
      }
      if (step == TMenuStep::Reopen) {
        OpenMenuList(menu);
      } else {
        FlushInput();
        menu.redraw = true;
      }
    }
    // The rule itself, so the program's end does not ask it a second time.
    EndProgramOnCloseRequest(screen.mayClose, menu.redraw);
    PresentMenuScreen(menu);
  }
  FlushInput();
}

void RunMenuScreen(const TMenuScreen& screen, int cols) {
  TMenuList menu = CenteredMenuList(MenuTexts(screen), cols);
  RunMenuScreen(screen, menu);
}
