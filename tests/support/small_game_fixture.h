// A small game folder made with the format writers (two tilesets, two
// backdrops, the game palette, a song, sprite files and a level) and the
// screen-test fixture that builds it for the screens working on it.
#pragma once

#include <string>

#include "gamedata/level_file.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_editor.h"
#include "ui/screen_fixture.h"

// Level L1.MNI of the folder (256 x 127, tileset TILES.MNI, backdrop
// DROP1.MNI, music SONG.IMF): a frame of solid tile 5 around the empty
// cells (11..19, 6..11), a player (type 5) at (3, 3), masked tile 1002 at
// (30, 4), solid tile 7 under masked 1003 at (31, 4).
constexpr int kBoxLeft = 10, kBoxTop = 5, kBoxRight = 20, kBoxBottom = 12;
std::shared_ptr<TDuke2Map> MakeLevel();
// Tileset: solid tile t in colour 1 + t % 15 with a dark edge; masked
// tiles half transparent. Tile 5 has attribute 0x0001, masked tile 1002
// 0x0020, masked tile 1003 0x0021, solid tile 7 0x0002. shift changes
// the colours (a second tileset).
void WriteTileset(const std::string& path, int shift);
void WriteBackdrop(const std::string& path, int shift);
// The whole folder; without sprites the level editor draws icons.
void WriteGameFolder(const std::string& folder, bool sprites = true);

// Screen position of the centre of a level cell (zoom 1, no scroll,
// collapsed side bar).
inline int CellX(int column) { return 8 + 8 * column + 4; }
inline int CellY(int row) { return 8 * row + 4; }

class SmallGameTest : public ShellScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the 640x480 screen and loads L1.MNI (true on success).
  bool OpenWithLevel(int width = 640, int height = 480);
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
  TDuke2Map& Level() { return *LevelEditor().level; }
  uint16_t Cell(int plane, int x, int y) {
    return Level().Planes[static_cast<size_t>(plane)][static_cast<size_t>(y) * Level().Width + static_cast<size_t>(x)];
  }
  std::string game;  // the game folder, ends with '/'
  std::string levelPath;
};

// The level editor's tests, a suite of their own on the small game.
using LevelEditorTest = SmallGameTest;
