// The palette converter's import and export commands: requesters and boxes
// around the file work of palette.cpp.
#include "editors/palette_dialogs.h"

#include "graphics/palette.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {

// The format choice: a framed list under its title; -1 when cancelled.
int ChooseExportFormat() {
  std::vector<std::string> names;
  for (const auto& f : PaletteFormats()) names.emplace_back(f.name);
  names.insert(names.begin(), 2, "");  // room for the title and a gap
  TMenuList menu = CenteredMenuList(names, 28);
  menu.entries.erase(menu.entries.begin(), menu.entries.begin() + 2);
  menu.firstRow = 3;
  ZoomMenuList(menu);
  FlushInput();
  int chosen = -1;
  for (;;) {
    PollSystem();
    TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      chosen = menu.selected;
      break;
    }
    if (event == TMenuEvent::Cancelled || MouseHit(MOUSE_RIGHT) > 0 || BoxCloseRequested()) break;
    PresentOrIdle(menu.redraw, [&] {
      Cls();
      DrawMenuBackdrop();
      DrawMenuList(menu);
      DrawFontText("Export Palette as:", menu.left + 16, menu.top + 8);
    });
  }
  FlushInput();
  return chosen;
}

}  // namespace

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
  palette = read;
  return true;
}

bool ExportPalette(const TPalette& palette) {
  int choice = ChooseExportFormat();
  if (choice < 0) return false;
  const TPaletteFormatInfo& f = PaletteFormats()[static_cast<size_t>(choice)];
  std::string name = f.name, ext = f.extension;
  std::string path = AskFile("Export " + name, name + " (*." + ext + "):" + ext, true, "");
  if (path.empty()) return false;
  if (f.format == TPaletteFormat::Duke && palette.ColorCount > 16)
    OkBox("A Duke Nukem II Palette can only store 16 colors!\n\nOnly the first 16 colors will be exported.", true);
  return WritePaletteFile(palette, f.format, path);
}
