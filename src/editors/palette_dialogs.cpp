// The palette converter's import and export commands: requesters and boxes
// around the file work of palette.cpp.
#include "editors/palette_dialogs.h"

#include <algorithm>

#include "graphics/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

int ChooseFromList(const std::string& title, const std::vector<std::string>& items) {
  if (items.empty()) return -1;
  size_t longest = 0;
  for (const auto& item : items) longest = std::max(longest, item.size());
  // The wider of items and title sets the width: the 18 characters of "Export Palette as:" need 20
  // columns, and items take over from 18 characters on.
  int cols = static_cast<int>(std::max(longest + 3, title.size() + 2));
  TMenuList menu = CenteredMenuList(items, cols);
  // The title sits on the box's first row, over the cursor column.
  menu.preview = [&title](const TMenuList& m) { DrawFontText(title, m.left + 8, m.top); };
  OpenMenuList(menu);
  int chosen = -1;
  for (;;) {
    PollSystem();
    TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      chosen = menu.selected;
      break;
    }
    // These ways out leave chosen at -1, and the break skips another drawing of the menu.
    if (event == TMenuEvent::Cancelled || MouseHit(MOUSE_RIGHT) > 0 || BoxCloseRequested()) break;
    PresentMenuScreen(menu);
  }
  // Keeps the key or click that closed the box from acting in the caller's loop.
  FlushInput();
  return chosen;
}

bool ImportPalette(TPalettePtr& palette) {
  std::string path =
      AskFile("Import Palette",
              "Supported Files:BMP,PNG,GIF,ACT,PAL,MNI;Palette Files:ACT,PAL;Image Files:BMP,PNG,GIF,MNI;All Files:*",
              false, "");
  if (path.empty()) return false;
  TPalettePtr read = ReadPaletteFile(path);
  if (!read) {
    OkBox("Could not import palette from " + StripDir(path), true);
    return false;
  }
  // Replaced only after a successful read, so a cancel or an unreadable file keeps the old
  // palette.
  palette = read;
  return true;
}

bool ExportPalette(const TPalette& palette) {
  std::vector<std::string> names;
  for (const auto& f : PaletteFormats()) names.emplace_back(f.name);
  int choice = ChooseFromList("Export Palette as:", names);
  if (choice < 0) return false;
  const TPaletteFormatInfo& f = PaletteFormats()[static_cast<size_t>(choice)];
  std::string name = f.name, ext = f.extension;
  std::string path = AskFile("Export " + name, name + " (*." + ext + "):" + ext, true, "");
  if (path.empty()) return false;
  if (IsSwatchFormat(f.format) && palette.ColorCount <= 0) {
    OkBox(std::string(kNoColoursMessage) + "\n\nThe palette was NOT exported!", true);
    return false;
  }
  if (f.format == TPaletteFormat::Duke && palette.ColorCount > 16)
    OkBox("A Duke Nukem II Palette can only store 16 colors!\n\nOnly the first 16 colors will be exported.", true);
  if (!WritePaletteFile(palette, f.format, path)) {
    OkBox("An error occured while writing " + StripDir(path) + "\n\nThe palette was NOT exported!", true);
    return false;
  }
  return true;
}
