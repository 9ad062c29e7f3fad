#include "ui/screen_help.h"

#include "base/text_util.h"
#include "platform/input.h"
#include "ui/text_viewer.h"

namespace {
constexpr int kHelpColumns = 60;  // as help.txt is wrapped

// Keys in the first 11 columns, as help.txt has them, so a wrapped line
// goes on under the text and not under the key.
constexpr const char* kMenuKeys = R"( Up/Down    : moves the cursor
 Enter      : runs the selected entry
 Mouse      : points at an entry; a click runs it
)";

constexpr const char* kCommonKeys = R"( Alt+Enter  : switches between window and fullscreen
 F1         : shows this help text
)";

struct TScreenText {
  const char* title;
  const char* intro;
  bool menu;  // the menu keys come first
  const char* keys;
};

// clang-format off
TScreenText TextOf(TScreenHelp screen) {
  switch (screen) {
    case TScreenHelp::MainMenu:
      return {"MAIN MENU", "Each entry opens one editor or converter; Quit ends the program.", true, ""};
    case TScreenHelp::LevelMenu:
      return {"LEVEL EDITOR MENU", "Loads, saves, checks and exports the level you edit.", true,
R"( Escape     : back to edit mode (to the main menu while
              no level is loaded)
)"};
    case TScreenHelp::LevelPreview:
      return {"LEVEL PREVIEW", "The level as the game shows it. Nothing of the level is changed here.", false,
R"( Arrow Keys : moves the view by one tile
 Tab        : switches to the alternative backdrop and back
              (when the level has one)
 Left Click : puts Duke into the cell clicked
 Escape     : ends the preview
)"};
    case TScreenHelp::MapSettings:
      return {"MAP SETTINGS", "The level's size, tileset, backdrops, music and flags. The box below the rows "
                              "explains the selected row.", false,
R"( Up/Left    : selects the row above
 Down/Right : selects the row below
 Enter      : changes the selected row's value;
              on OK keeps the settings, on CANCEL drops them
 Mouse      : selects a row; a click acts as Enter
 Space      : plays the music (on the Music row)
 Escape     : closes the box without changes
)"};
    case TScreenHelp::FilePicker:
      return {"PICK A FILE", "The game's files that fit the setting; for tilesets and backdrops the "
                             "selected one is shown beside the list.", false,
R"( Up/Down    : selects the file
 PageUp/Down: moves a page up or down
 Home/End   : goes to the first or last file
 Mouse      : points at a file; a click takes it
 Enter      : takes the selected file
 Space      : plays the selected music (in the music list)
 Escape     : closes the list without taking one
)"};
    case TScreenHelp::CZoneMenu:
      return {"CZONE EDITOR MENU", "Loads, saves, imports and exports tilesets.", true,
R"( Escape     : back to edit mode (to the main menu while
              no CZone is loaded)
)"};
    case TScreenHelp::CZoneEditMode:
      return {"CZONE EDITOR", "Every tile of the tileset; the tile under the mouse, else the marked one, "
                              "shows its number and attributes below.", false,
R"( Left Click : marks the tile and opens its attribute dialog
 Arrow keys : move the mark over the tiles
 Enter      : opens the attribute dialog of the marked tile
 Tab        : shows or hides the attribute symbols
 Escape     : back to the menu
)"};
    case TScreenHelp::TileAttributes:
      return {"TILE ATTRIBUTES", "The attribute bits of one tile, with the tile and its symbols enlarged.",
              false,
R"( Up/Left    : selects the entry above
 Down/Right : selects the entry below
 Enter      : switches the selected attribute on or off;
              on OK keeps the changes, on CANCEL drops them
 Mouse      : selects an entry; a click acts as Enter
 Escape     : closes the dialog without changes
)"};
    case TScreenHelp::PixelEditor:
      return {"PIXEL EDITOR", "Paint the picture pixel by pixel in the colours of the bar at the bottom.",
              false,
R"( Left Mouse : paints with the current colour
 Shift+Left : fills the area of one colour
 Right Mouse: takes the colour under the mouse (in the
              picture, the bar or its palette box)
 Arrow Keys : scroll the picture
 Num + or - : zoom in or out
 R          : shows or hides the 8 x 8 grid
 T          : shows transparent pixels as a checker or as
              their colour
 F3         : undo last action (or click UNDO)
 F4         : redo last undo (or click REDO)
 Escape     : back (asks whether to keep the changes)
)"};
    case TScreenHelp::SpriteMenu:
      return {"SPRITE EDITOR MENU", "Loads and saves the game's sprites, imports and exports all their "
                                    "images.", true,
R"( Escape     : back to edit mode (to the main menu while
              no sprites are loaded)
)"};
    case TScreenHelp::SpriteEditor:
      return {"SPRITE EDITOR", "Three columns: the sprites, the frames of the selected sprite and the "
                               "properties of the selected frame.", false,
R"( Up/Down    : moves the cursor in the column
 PageUp     : moves the cursor a page up
 PageDown   : moves the cursor a page down
 Home/End   : moves the cursor to the first or last entry
 Mouse Wheel: moves the cursor three entries
 0 to 9     : typed in the sprite column, selects that
              sprite (a pause starts a new number)
 Enter      : goes on to the next column, or edits the
              selected value (counts, draw index, handles,
              unknown data) or image
 Mouse      : points at an entry; a click acts as Enter
 Num + or - : zooms the frame in or out
 Escape     : back one column (from the sprites: the menu)
 Right Click: the same as Escape
)"};
    case TScreenHelp::AnimationMenu:
      return {"ANIMATION EDITOR MENU", "Loads, saves, shows and exports cut-scene animations.", true,
R"( Escape     : back to the frame list (to the main menu
              while no animation is loaded)
)"};
    case TScreenHelp::FrameEditor:
      return {"ANIMATION FRAMES", "The frames on the left, the selected one beside them, and what can be "
                                  "done with it below.", false,
R"( Up/Down    : moves the cursor
 PageUp/Down: moves the cursor a page in the frame list
 Home/End   : goes to the first or last frame
 Enter      : in the frame list: goes to the operations;
              in the operations: runs the selected one
 Mouse      : points at an entry; a click acts as Enter
 Escape     : from the operations: back to the frame list;
              from the frame list: back to the menu
 Right Click: the same as Escape
)"};
    case TScreenHelp::AudioTMenu:
      return {"AUDIOT EDITOR MENU", "Loads and saves the game's sound effects.", true,
R"( Escape     : back to the sound list (to the main menu
              while no AudioT is loaded)
)"};
    case TScreenHelp::SoundList:
      return {"SOUND LIST", "Every sound effect in its three versions: PC speaker, AdLib and digitized.",
              false,
R"( Up/Down    : selects the sound
 PageUp/Down: moves a page up or down
 Home/End   : goes to the first or last sound
 Left/Right : selects the version
 Mouse      : points at a sound and its version; a click
              acts as Enter
 Enter      : edits the selected PC speaker or AdLib sound
 Space      : plays the selected sound
 X          : exports the selected sound as WAV
 Escape     : back to the menu
)"};
    case TScreenHelp::SoundEditor:
      return {"SOUND EDITOR", "The sound's settings on the left, its tone bytes as a graph on the right.",
              false,
R"( Tab        : switches between the settings and the graph
 Up/Down    : settings: moves the cursor
              graph: raises or lowers the selected byte
 Left/Right : graph: selects the byte before or after
 Shift      : with Left/Right: copies the byte along
 Enter      : changes or runs the selected setting
 Mouse      : over the graph selects a byte; held, sets it;
              a click on a setting acts as Enter
 Space      : plays the sound
 Escape     : back to the list (asks whether to keep the
              changes)
)"};
    case TScreenHelp::InstrumentBank:
      return {"INSTRUMENT BANK", "The instruments of the bank; the selected one's voice settings on the "
                                 "right.", false,
R"( Up/Down    : selects the instrument
 PageUp/Down: moves a page up or down
 Home/End   : goes to the first or last instrument
 Enter      : takes the selected instrument
 Space      : plays the sound with the selected instrument
 Escape     : closes the bank without taking one
)"};
    case TScreenHelp::PaletteMenu:
      return {"PALETTE CONVERTER MENU", "Makes, imports and exports palettes.", true,
R"( Escape     : back to the palette (to the main menu while
              no palette is loaded)
)"};
    case TScreenHelp::PaletteView:
      return {"PALETTE", "Every colour of the palette, and the selected one's values in three scales.",
              false,
R"( Arrow Keys : selects a colour; while editing, a value
 Enter      : edits the selected colour; while editing,
              types the selected value
 Left Click : on a colour as Enter; while editing, on a
              value types it
 Escape     : stops editing; else back to the menu
 Right Click: the same as Escape
)"};
    case TScreenHelp::ImageConverter:
      return {"IMAGE CONVERTER", "Imports a 320 x 200 picture and exports it in the game's formats.", true,
              " Escape     : back to the main menu\n"};
    case TScreenHelp::VocConverter:
      return {"VOC CONVERTER", "Imports a sound and exports it as VOC or WAV for the game.", true,
              " Escape     : back to the main menu\n"};
    case TScreenHelp::ImfConverter:
      return {"IMF CONVERTER", "Loads, imports, plays and converts the game's songs.", true,
              " Escape     : back to the main menu\n"};
    case TScreenHelp::RateDialog:
      return {"CONVERT RATE", "Converts the song from one playback rate to another.", false,
R"( Up/Left    : selects the entry above
 Down/Right : selects the entry below
 Enter      : on a rate: types it; on Test: plays the song
              converted; on Convert: converts it and closes;
              on Cancel: closes
 Mouse      : selects an entry; a click acts as Enter
 Escape     : closes the box without converting
)"};
  }
  return {"", "", false, ""};
}
// clang-format on

void AddLines(std::vector<std::string>& lines, const char* text) {
  std::string line;
  for (const char* c = text; *c; ++c) {
    if (*c != '\n') {
      line += *c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
}
}  // namespace

std::vector<std::string> ScreenHelpLines(TScreenHelp screen) {
  const TScreenText text = TextOf(screen);
  const std::string title = text.title;
  std::vector<std::string> lines = {title, std::string(title.size(), '_'), ""};
  for (auto& piece : WrapText(text.intro, kHelpColumns)) lines.push_back(std::move(piece));
  lines.emplace_back("");
  if (text.menu) AddLines(lines, kMenuKeys);
  AddLines(lines, text.keys);
  AddLines(lines, kCommonKeys);
  return lines;
}

void ScreenHelpViewer(TScreenHelp screen) { HelpTextViewer(ScreenHelpLines(screen)); }

bool ScreenHelpKey(TScreenHelp screen) {
  if (KeyHit(KEY_F1) <= 0) return false;
  ScreenHelpViewer(screen);
  return true;
}
