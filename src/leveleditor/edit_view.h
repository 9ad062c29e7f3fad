// Edit mode: the level view, the side bar and the status area, their hit
// tests, and the loop that turns mouse and keys into edits.
#pragma once

#include <cstdint>

// Screen geometry of the current screen and view state.
int LevelViewHeight();  // V = screen height - 32
int LevelViewWidth();   // screen width - x0
int ActorPaletteHeight();
// The actor picker's entry as shown, narrowed by the typed filter; its
// length and place stay those of the whole palette.
uint16_t ShownActorPaletteEntry(int index);
constexpr int kMaxActorFilter = 14;  // what fits beside the section title
int MapSettingsTop();
constexpr int kSolidTilesTop = 8;
constexpr int kMaskedTilesTop = 216;
constexpr int kActorPaletteTop = 256;
// Where the status area's columns start; each has a rule one cell to its
// left, and its rows start one cell below the area's top rule.
constexpr int kStatusColumns[3] = {64, 104, 160};
enum TStatusColumn { STATUS_PLANES = 0, STATUS_COMMANDS = 1 };
enum TStatusCommand { COMMAND_UNDO = 0, COMMAND_REDO = 1, COMMAND_SCAN = 2 };

// Truncates toward zero like a cast, but within +-2^30 and with NaN as 0:
// zoom has no limits, so cells can become infinitely large or small.
int TruncateToInt(double value);

void SetSideBarMode(bool pinned);
void SetZoom(float zoom);
void DrawEditorScreen();
void DrawLevelView();
void DrawStatusArea();
void DrawSideBar();
void DrawSideBarStrip();
void DrawBrushPreview();
// Forgets the prepared tile pictures (tests, a closed screen).
void ResetLevelViewCache();

bool InSideBar();
bool InLevelView();
bool InSolidTiles();
bool InMaskedTiles();
bool InActorPalette();
bool InMapSettings();
bool InLevelView(int x, int y);
// The row (from 0) of a status column's text under (x, y); -1 outside it.
int StatusRowAt(TStatusColumn column, int x, int y);

// The level cell under a screen position; inside when within the level.
struct TCell {
  int column = 0, row = 0;
};
TCell LevelCellAt(int x, int y);
bool CellInsideLevel(const TCell& cell);
TCell MouseLevelCell();
