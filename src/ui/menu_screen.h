// A menu screen as a table: each entry's text and action, which entries
// need the screen's document, what Escape does and what a close request
// asks. RunMenuScreen runs the loop every such screen shares.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/menu_list.h"
#include "ui/screen_help.h"

// What an entry's action asks of the menu when it returns.
enum class TMenuStep {
  Stay,    // the box is redrawn in place (a box or requester was shown over it)
  Reopen,  // the box opens again with its animation (a screen of its own ran)
  Leave,   // the menu ends, once the screen's close rule allows it
};

struct TMenuEntry {
  TMenuEntry(std::string text, std::function<TMenuStep()> run, const char* missing = nullptr)
      : text(std::move(text)), run(std::move(run)), missing(missing) {}

  std::string text;
  std::function<TMenuStep()> run;
  // Set for an entry that works on the screen's document: the message shown
  // instead of running it while none is loaded.
  const char* missing;
};

struct TMenuScreen {
  std::vector<TMenuEntry> entries;
  // Whether the screen's document is loaded; unset: entries always run.
  std::function<bool()> loaded;
  // The close rule, asked before the menu ends and on a close request: true
  // once unsaved work is saved or given up. Unset: nothing to keep.
  std::function<bool()> mayClose;
  // The document's edit screen, if the screen has one: Escape goes to it
  // while a document is loaded.
  std::function<void()> editScreen;
  // Escape, when it does something else; unset: the edit screen, or leaving
  // as a Back entry does.
  std::function<TMenuStep()> escape;
  // How the box comes back after a box drawn over it by the menu itself
  // (the missing-document message, a refused leave).
  TMenuStep afterBox = TMenuStep::Reopen;
  // What F1 shows; unset: F1 does nothing.
  std::optional<TScreenHelp> help;
};

// The entries' texts, in table order, to build the box from.
std::vector<std::string> MenuTexts(const TMenuScreen& screen);
// A Back entry's action.
TMenuStep LeaveMenu();
// Escape's step by the screen's rule.
TMenuStep MenuEscape(const TMenuScreen& screen);
// Adapters for actions that return nothing: the box stays or opens again.
template <void (*action)()>
TMenuStep Stays() {
  action();
  return TMenuStep::Stay;
}
template <void (*action)()>
TMenuStep Reopens() {
  action();
  return TMenuStep::Reopen;
}
// An entry that goes on to a screen (the document's edit screen) when its
// action succeeds; the box opens again either way.
template <bool (*action)(), void (*screen)()>
TMenuStep ThenScreen() {
  if (action()) screen();
  return TMenuStep::Reopen;
}

// The chosen entry's step: its action, or the missing-document message.
TMenuStep RunMenuEntry(const TMenuScreen& screen, int entry);
// Opens the box and runs the menu until an entry or Escape leaves it (the
// close rule allowing); a close request ends the program once the close
// rule allows. The box's entries are the table's.
void RunMenuScreen(const TMenuScreen& screen, TMenuList& menu);
// The same in a box of cols columns centred on the screen.
void RunMenuScreen(const TMenuScreen& screen, int cols);
