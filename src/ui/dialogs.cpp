#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "base/log.h"
#include "base/report.h"
#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/requesters.h"
#include "platform/system.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

struct TButtonRow {
  std::vector<std::string> labels;
  int spacing;     // pixels between button starts; also the width a click accepts
  int centreCols;  // the row starts at left + ((e - centreCols) div 2) x 8
  int minimumCols;
  int initial;
};

// The loop the three boxes share; the chosen button, or -1 on Escape.
int RunButtonBox(const std::string& text, bool warning, const TButtonRow& row) {
  // Without a window (batch runs, format code under test) a box becomes the
  // platform's notification or yes/no question.
  if (!GraphicsOpen()) {
    if (row.labels.size() == 1) {
      Notify(text, warning);
      return 0;
    }
    return Confirm(text, warning) ? 0 : 1;
  }
  TBoxLayout box = LayoutBox(text, row.minimumCols, 5);
  uint32_t frame = warning ? kRed : kGreen;
  int count = static_cast<int>(row.labels.size());
  int start = box.left + ((box.cols - row.centreCols) / 2) * 8;
  int buttonRow = static_cast<int>(box.lines.size()) + 3;
  int selected = row.initial;
  ZoomBox(box.left, box.top, box.cols, box.rows, frame, 0);
  FlushInput();
  const int perButton = row.spacing / 8;
  auto buttonAt = [&](int mx, int my) {
    if (mx < box.left || mx >= box.left + 8 * box.cols || my < box.top || my >= box.top + 8 * box.rows) return -1;
    const int column = (mx - start) / 8;  // truncating, as the layout was measured
    if ((my - box.top) / 8 != buttonRow || column < 0 || column >= perButton * count) return -1;
    return column / perButton;
  };
  bool redraw = true, wholeScreen = false;
  TDialogStep step = TDialogStep::None;
  for (;;) {
    PollSystem();
    // Escape and a close request answer as Abort; the request is passed on.
    step = UpdateDialogRows(selected, count, buttonAt, redraw, &wholeScreen);
    if (step != TDialogStep::None) break;
    PresentOrIdle(redraw, [&] {
      if (wholeScreen) {
        Cls();
        DrawMenuBackdrop();
        wholeScreen = false;
      }
      DrawFrameBox(box.left, box.top, box.cols, box.rows, frame, 0);
      for (size_t i = 0; i < box.lines.size(); ++i)
        DrawFontText(box.lines[i], box.left + 8, box.top + 8 + 8 * static_cast<int>(i));
      int y = box.ButtonRowY();
      for (int i = 0; i < count; ++i) {
        int bx = start + row.spacing * i;
        DrawFontText(row.labels[static_cast<size_t>(i)], bx + 8, y);
        if (i == selected) {
          DrawGlyph(GLYPH_ARROW_RIGHT, bx, y);
          DrawGlyph(GLYPH_ARROW_LEFT, bx + 8 + 8 * static_cast<int>(row.labels[static_cast<size_t>(i)].size()), y);
        }
      }
    });
  }
  FlushInput();
  return step == TDialogStep::Act ? selected : -1;
}
}  // namespace

TBoxLayout LayoutBox(const std::string& text, int minimumCols, int extraRows) {
  TBoxLayout box;
  int width = static_cast<uint8_t>(GraphicsWidth() / 8 - 4);  // 8 bits, as the layout always was
  // A word longer than the width (a long path) is cut, and the lines are
  // kept to what the screen holds, so the box never runs off the screen.
  for (const std::string& line : WrapText(text, width))
    for (std::string& piece : WrapToWidth(line, width, 0)) box.lines.push_back(std::move(piece));
  const int rowsHeld = std::max(1, GraphicsHeight() / 8 - 2 - extraRows);
  if (static_cast<int>(box.lines.size()) > rowsHeld) {
    box.lines.resize(static_cast<size_t>(rowsHeld));
    box.lines.back() = FitText(box.lines.back() + "...", width);
  }
  int longest = 0;
  for (const auto& line : box.lines) longest = std::max(longest, static_cast<int>(line.size()));
  box.cols = std::max(longest, minimumCols) + 2;
  box.rows = static_cast<int>(box.lines.size()) + extraRows;
  box.left = (GraphicsWidth() - 8 * box.cols) / 2;
  box.top = (GraphicsHeight() - 8 * box.rows) / 2;
  return box;
}

int YesNoAbortBox(const std::string& text, bool warning) {
  // Button positions become answers: 0 gives 1, 1 gives 0, and both Abort (2) and Escape (-1) give
  // -1.
  int chosen = RunButtonBox(text, warning, {{"Yes", "No", "Abort"}, 64, 22, 24, 0});
  return chosen == 0 ? 1 : chosen == 1 ? 0 : -1;
}

bool YesNoBox(const std::string& text, bool warning) {
  return RunButtonBox(text, warning, {{"Yes", "No"}, 56, 11, 13, 1}) == 0;
}

void OkBox(const std::string& text, bool error) { RunButtonBox(text, error, {{"OK"}, 64, 4, 4, 0}); }

int ChoiceBox(const std::string& text, const std::vector<std::string>& labels, int initial) {
  if (labels.empty()) return -1;
  size_t longest = 0;
  for (const std::string& label : labels) longest = std::max(longest, label.size());
  // Each button: its arrows, the label and two blanks before the next.
  const int spacing = 8 * (static_cast<int>(longest) + 4);
  const int cols = static_cast<int>(labels.size()) * spacing / 8;
  const int start = std::clamp(initial, 0, static_cast<int>(labels.size()) - 1);
  return RunButtonBox(text, false, {labels, spacing, cols, cols, start});
}

void MessageStrip(const std::string& text) {
  if (!GraphicsOpen()) return;
  TBoxLayout box = LayoutBox(text, 4, 2);
  Cls();
  DrawMenuBackdrop();
  DrawFrameBox(box.left, box.top, box.cols, box.rows, kGreen, 0);
  for (size_t i = 0; i < box.lines.size(); ++i)
    DrawFontText(box.lines[i], box.left + 8, box.top + 8 + 8 * static_cast<int>(i));
  Flip(false);  // a please-wait notice: the work follows at once
}

bool TextInput(std::string& text, int x, int y, int maxLength, uint32_t colour) {
  uint32_t textColour = GetColorRGB();
  FlushKeyRepeat();
  std::string buffer = text;
  int blink = 0;
  bool result = false;
  for (;;) {
    PollSystem();
    // The pointer's travel while the field is open is taken here, so the
    // screen behind does not see it as a hover once the field closes.
    MouseMoved();
    if (KeyHit(KEY_ESCAPE) > 0 || BoxCloseRequested()) break;
    // Everything typed since the last pass, before an Enter of the same
    // pass takes the text: a paste or a quick typist is not cut short.
    for (int c = GetChar(); c != 0; c = GetChar()) {
      if (c == 8) {
        if (!buffer.empty()) buffer.pop_back();
        blink = 0;
      } else if (c >= 32 && c <= 255) {
        if (static_cast<int>(buffer.size()) < maxLength) buffer.push_back(static_cast<char>(c));
        blink = 0;
      }
    }
    if (KeyHit(KEY_RETURN) > 0) {
      text = buffer;
      result = true;
      break;
    }
    if (blink == 0 || blink == 30) {
      SetColorRGB(colour);
      DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(8 * maxLength + 1), 8);
      SetColorRGB(textColour);
      DrawFontText(buffer, x, y);
      if (blink == 0)
        DrawRect(static_cast<float>(x + 8 * static_cast<int>(buffer.size())), static_cast<float>(y), 1, 8);
      Flip();
    } else {
      Delay(16);
    }
    blink = (blink + 1) % 60;
  }
  SetColorRGB(textColour);
  FlushInput();
  return result;
}

namespace {
template <class TAsk>
std::string AskNative(const char* crashNote, TAsk ask) {
  TWindowedWhileRequester windowed;
  SetCrashNote(crashNote);
  std::string path = ask();
  // Cleared only once the request has come back, so the note stands exactly while the request
  // runs.
  ClearCrashNote();
  return path;
}
}  // namespace

std::string AskFile(const std::string& title, const std::string& filter, bool save, const std::string& initialPath) {
  std::string path = AskNative("RequestFile() caused the program to crash! ",
                               [&] { return RequestFile(title, filter, save, initialPath); });
  // A FIFO or a device would block the reader or never end; refused here,
  // before any screen tries it.
  if (!path.empty() && IsSpecialFile(path)) {
    OkBox(NotRegularFileMessage(path), true);
    return "";
  }
  // The game reads names without regard to case: a save there replaces the
  // file it would take for this one, so only one stays.
  const std::string twin = save && !path.empty() ? GameFolderCaseTwin(path) : "";
  if (!twin.empty())
    return YesNoBox("The game folder holds " + StripDir(twin) + ", which the\ngame does not tell from " +
                        StripDir(path) + ".\n\nDo you want to replace " + StripDir(twin) + "?",
                    true)
               ? twin
               : "";
  return path;
}

std::string AskFolder(const std::string& title, const std::string& initialPath) {
  return AskNative("RequestDir() caused the program to crash! ", [&] { return RequestDir(title, initialPath); });
}

// --- drawn requesters ---------------------------------------------------------
namespace {
bool CanDraw() { return GraphicsOpen() && FontImage() != nullptr; }

// The extensions a requester filter lets through ("label:ext,ext;label:*");
// empty when every file passes.
std::vector<std::string> FilterExtensions(const std::string& filter) {
  // The filter "Images:png,bmp" gives PNG and BMP. A "*" in a later group discards what was
  // collected, since every file passes then.
  std::vector<std::string> extensions;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t end = filter.find(';', start);
    std::string group = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t colon = group.rfind(':');
    std::string list = colon == std::string::npos ? group : group.substr(colon + 1);
    size_t a = 0;
    while (a <= list.size()) {
      size_t b = list.find(',', a);
      std::string ext = UpperCase(Trim(list.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (ext == "*") return {};
      if (!ext.empty()) extensions.push_back(ext);
      if (b == std::string::npos) break;
      a = b + 1;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return extensions;
}

std::string ParentFolder(const std::string& folder) {
  // The result ends with a separator, as BrowseDrawn needs for joining names: /home/user/ gives
  // /home/, and a folder with nothing above it gives the separator alone.
  std::string f = folder;
  while (f.size() > 1 && f.back() == kPathSeparator) f.pop_back();
  std::string parent = ExtractDir(f);
  return parent.empty() ? std::string(1, kPathSeparator) : WithTrailingSeparator(parent);
}

// A framed list of the folder's entries: folders open, a file is chosen,
// Tab types a name (needed to save under a new one).
std::string BrowseDrawn(const std::string& title, const std::string& filter, const std::string& initial,
                        bool chooseFolder) {
  // An initial path that is no folder is split: its folder is opened and its name offered when Tab
  // is pressed. If that folder does not exist, browsing starts in the current one.
  std::string folder = initial, name;
  if (FileType(initial) != TFileType::Folder) {
    folder = ExtractDir(initial);
    name = StripDir(initial);
  }
  if (folder.empty() || FileType(folder) != TFileType::Folder) folder = CurrentDir();
  // From here on folder ends with a separator, so an entry can be appended to make a path.
  folder = WithTrailingSeparator(folder);
  std::vector<std::string> extensions = FilterExtensions(filter);
  const int cols = std::max(GraphicsWidth() / 8 - 4, 20), rows = std::max(GraphicsHeight() / 8 - 4, 12);
  const int left = (GraphicsWidth() - 8 * cols) / 2, top = (GraphicsHeight() - 8 * rows) / 2;
  const std::string chooseText = "[ Choose this folder ]";
  bool zoom = true;
  for (;;) {
    // The entries of this folder: folders first, then the files the filter lets through.
    std::vector<std::string> folders, files;
    for (const auto& entry : ListFolder(folder)) {
      TFileType type = FileType(folder + entry);
      // The trailing separator marks a folder in the list, and the handling of a choice below
      // tells folders from files by it.
      if (type == TFileType::Folder)
        folders.push_back(entry + kPathSeparator);
      else if (!chooseFolder && type == TFileType::File &&
               (extensions.empty() ||
                std::find(extensions.begin(), extensions.end(), UpperCase(ExtractExt(entry))) != extensions.end()))
        files.push_back(entry);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    TMenuList menu;
    if (chooseFolder) menu.entries.push_back(chooseText);
    if (folder.size() > 1) menu.entries.push_back(std::string("..") + kPathSeparator);
    menu.entries.insert(menu.entries.end(), folders.begin(), folders.end());
    menu.entries.insert(menu.entries.end(), files.begin(), files.end());
    menu.left = left, menu.top = top, menu.cols = cols, menu.rows = rows;
    menu.firstRow = 3;
    // Rows 0 and 1 hold title and path, the list runs from row 3 to rows - 4, the typed name goes
    // to rows - 2 and the key help to rows - 1.
    menu.visibleRows = rows - 6;
    menu.frameColour = kGreen;
    if (zoom) ZoomMenuList(menu);
    zoom = false;
    // Input left over from opening this folder must not act on the new list.
    FlushInput();
    std::string next;  // a folder to open
    while (next.empty()) {
      PollSystem();
      TMenuEvent event = UpdateMenuList(menu);
      if (event == TMenuEvent::Cancelled || BoxCloseRequested()) {
        FlushInput();
        return "";
      }
      if (event == TMenuEvent::Chosen && !menu.entries.empty()) {
        const std::string& entry = menu.entries[static_cast<size_t>(menu.selected)];
        if (entry == chooseText) return folder;
        if (entry == std::string("..") + kPathSeparator)
          next = ParentFolder(folder);
        else if (!entry.empty() && entry.back() == kPathSeparator)
          next = folder + entry;
        else
          return folder + entry;
      } else if (KeyHit(KEY_TAB) > 0) {
        int y = top + 8 * (rows - 2);
        SetColorRGB(0);
        DrawRect(static_cast<float>(left), static_cast<float>(y), static_cast<float>(8 * cols), 8);
        SetColorRGB(kWhite);
        DrawFontText("Name:", left + 8, y);
        std::string typed = name;
        if (TextInput(typed, left + 56, y, cols - 8, 0x000080) && !typed.empty()) {
          std::string path = typed[0] == kPathSeparator ? typed : folder + typed;
          // A typed folder is opened; any other path is returned even if nothing exists there,
          // which lets a save name a new file.
          if (FileType(path) != TFileType::Folder) return path;
          next = WithTrailingSeparator(path);
        }
        // The name line was drawn over the menu, whether a name was typed or not, so the list has
        // to be drawn again.
        menu.redraw = true;
      }
      if (!next.empty()) break;
      PresentOrIdle(menu.redraw, [&] {
        DrawMenuList(menu);
        DrawFontText(title.substr(0, static_cast<size_t>(cols - 2)), left + 8, top);
        size_t room = static_cast<size_t>(cols - 2);
        // A long path keeps its end: with room for 36 characters it shows "..." and the last 33.
        std::string shown = folder.size() > room ? "..." + folder.substr(folder.size() - room + 3) : folder;
        SetColorRGB(0xFFFF00);
        DrawFontText(shown, left + 8, top + 8);
        SetColorRGB(kWhite);
        DrawFontText(
            chooseFolder ? "ENTER: Open/Choose  ESCAPE: Cancel" : "ENTER: Open  TAB: Type a name  ESCAPE: Cancel",
            left + 8, top + 8 * (rows - 1));
      });
    }
    folder = next;
  }
}
}  // namespace

void InstallDrawnRequesters() {
  TFallbackRequesters fallback;
  fallback.file = [](const std::string& title, const std::string& filter, bool, const std::string& path) {
    if (!CanDraw()) return std::string();
    return BrowseDrawn(title, filter, path, false);
  };
  fallback.dir = [](const std::string& title, const std::string& path) {
    if (!CanDraw()) return std::string();
    return BrowseDrawn(title, "", path, true);
  };
  fallback.confirm = [](const std::string& text, bool serious) {
    // CanDraw needs an open window, while YesNoBox turns to Confirm only without one, so the two
    // cannot call each other in circles.
    if (CanDraw()) return YesNoBox(text, serious);
    // Before the window opens (extraction from the command line) the
    // terminal is the only place to ask.
    std::fprintf(stderr, "%s [y/N] ", text.c_str());
    std::string answer;
    std::getline(std::cin, answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
  };
  fallback.notify = [](const std::string& text, bool serious) {
    if (CanDraw())
      OkBox(text, serious);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  };
  SetFallbackRequesters(std::move(fallback));
}

void InstallBoxReporter() {
  TReporter reporter;
  // The reporter also works before a window is open: the boxes fall back to Notify and Confirm,
  // and the strip does nothing.
  reporter.message = [](const std::string& text, bool error) { OkBox(text, error); };
  reporter.ask = [](const std::string& text, bool warning) { return YesNoBox(text, warning); };
  reporter.progress = [](const std::string& text) { MessageStrip(text); };
  SetReporter(std::move(reporter));
}

TDialogStep UpdateDialogRows(int& selected, int rows, const std::function<int(int x, int y)>& rowAt, bool& redraw,
                             bool* switched) {
  TDialogStep step = TDialogStep::None;
  if (KeyRepeat(KEY_UP, 20, 4) || KeyRepeat(KEY_LEFT, 20, 4)) {
    selected = (selected + rows - 1) % rows;
    redraw = true;
  }
  if (KeyRepeat(KEY_DOWN, 20, 4) || KeyRepeat(KEY_RIGHT, 20, 4)) {
    selected = (selected + 1) % rows;
    redraw = true;
  }
  bool click = MouseHit(MOUSE_LEFT) > 0;
  if (MouseMoved() || click) {
    int row = rowAt(MouseX(), MouseY());
    if (row >= 0) {
      if (row != selected) redraw = true;
      selected = row;
      if (click) step = TDialogStep::Act;
    }
  }
  bool enter = KeyHit(KEY_RETURN) > 0;
  if (AltEnterToggled(enter)) {
    redraw = true;
    if (switched) *switched = true;
  } else if (enter) {
    step = TDialogStep::Act;
  }
  if (KeyHit(KEY_ESCAPE) > 0 || BoxCloseRequested()) step = TDialogStep::Cancel;
  return step;
}

void TellNumberRange(const std::string& name, int64_t low, int64_t high) {
  OkBox(name + " must be " + std::to_string(low) + ".." + std::to_string(high), true);
}

std::optional<int64_t> NumberInRange(const std::string& text, const std::string& name, int64_t low, int64_t high) {
  int64_t value = 0;
  if (ParseWholeNumber(text, value) && value >= low && value <= high) return value;
  TellNumberRange(name, low, high);
  return std::nullopt;
}
