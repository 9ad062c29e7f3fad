// Modal boxes drawn with the font, the please-wait strip, the one-line text
// input, the scrolling text viewer and the wrappers of the native requesters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// 1 Yes, 0 No, -1 Abort or Escape. "Yes" starts selected.
int YesNoAbortBox(const std::string& text, bool warning);
// "No" starts selected; Escape answers No.
bool YesNoBox(const std::string& text, bool warning);
// error: red frame, otherwise green.
void OkBox(const std::string& text, bool error);
// A green box with a button for each label; the chosen index, or -1 on
// Escape or a close request. `initial` starts selected.
int ChoiceBox(const std::string& text, const std::vector<std::string>& labels, int initial);
// Draws a green box over the backdrop and returns at once.
void MessageStrip(const std::string& text);

// A one-line editor at (x, y); true and the text stored on Enter, false
// and the text untouched on Escape.
bool TextInput(std::string& text, int x, int y, int maxLength, uint32_t colour);

// What was typed into a numeric field: the number when it is a whole one
// within low..high; otherwise the error box "NAME must be LOW..HIGH" and
// nothing, so the field keeps its old value.
std::optional<int64_t> NumberInRange(const std::string& text, const std::string& name, int64_t low, int64_t high);
void TellNumberRange(const std::string& name, int64_t low, int64_t high);

// The native requesters, usable from fullscreen; "" means cancelled. A
// chosen name that is a FIFO or a device is refused with an error box. A
// save into the game folder beside a file whose name differs only in case
// asks to replace that file, and then names it.
std::string AskFile(const std::string& title, const std::string& filter, bool save, const std::string& initialPath);
std::string AskFolder(const std::string& title, const std::string& initialPath);

// Requesters drawn with the font, for systems without zenity or kdialog.
void InstallDrawnRequesters();
// The program's reporter for the code below the screens: its messages and
// questions become these boxes, its progress notices the message strip.
void InstallBoxReporter();

// Box geometry shared by the boxes (tests check it against the pixels).
struct TBoxLayout {
  std::vector<std::string> lines;
  int cols = 0, rows = 0;  // e and f
  int left = 0, top = 0;
  int ButtonRowY() const { return top + 8 * static_cast<int>(lines.size()) + 24; }
};
TBoxLayout LayoutBox(const std::string& text, int minimumCols, int extraRows);

// A dialog of rows (values, then OK and CANCEL): Up/Left and Down/Right move
// the selection (with key repeat, wrapping), the mouse over a row selects it
// (rowAt maps a screen position to a row, or -1) and Enter or a click acts
// on it, Alt+Enter switches the screen, and Escape or a close request
// cancels (the close request is passed on to the screen that opened it).
// switched, when given, is set on Alt+Enter: the new screen holds nothing yet.
enum class TDialogStep { None, Act, Cancel };
TDialogStep UpdateDialogRows(int& selected, int rows, const std::function<int(int x, int y)>& rowAt, bool& redraw,
                             bool* switched = nullptr);
