// The in-game viewport preview: the current level as the game's screen shows
// it, a window of 32 x 20 cells on the 320 x 200 game screen, with the
// backdrop scrolling as the level asks, animated tiles, actors in the game's
// layer order, foreground tiles over them and the status panels around the
// window. The camera moves, the level never changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "platform/graphics.h"

constexpr int kPreviewColumns = 32;
constexpr int kPreviewRows = 20;
constexpr int kGameScreenWidth = 320;
constexpr int kGameScreenHeight = 200;
constexpr int kDrawLists = 8;
// Actor values from here on are markers the game does not draw.
constexpr int kFirstUndrawnActor = 302;

struct TPreviewActor {
  int type = 0;
  int x = 0, y = 0;  // cell
};

// Copies of a level's actors and the draw lists that hold them (indices
// into actors, in cell order).
struct TPreviewActors {
  std::vector<TPreviewActor> actors;
  std::array<std::vector<size_t>, kDrawLists> lists;
  int player = -1;  // the last player in cell order; -1 without one
};

// The list an actor of the type is drawn in, -1 for none. drawIndices holds
// each sprite's draw index as the sprite table stores it.
int PreviewDrawList(int type, const std::vector<int16_t>& drawIndices);
TPreviewActors BuildPreviewActors(const TDuke2Map& level, const std::vector<int16_t>& drawIndices);
// The type whose first layer an actor of this type is drawn with (the item
// inside a box shows as the box); -1 when it shows its own layers.
int PreviewSubstitute(int type);

struct TPreviewCamera {
  int x = 0, y = 0;  // the top-left cell of the window
  bool operator==(const TPreviewCamera&) const = default;
};
TPreviewCamera ClampPreviewCamera(const TDuke2Map& level, TPreviewCamera camera);
// On the player (or the level's corner without one), within the bounds.
TPreviewCamera StartPreviewCamera(const TDuke2Map& level, const TPreviewActors& actors);

// Where the backdrop's tiling starts for the level's scrolling type, before
// the window's offset of one cell.
void PreviewBackdropOffset(int scrollingType, const TPreviewCamera& camera, int step, int& x, int& y);
// The tile an animated tile shows at the animation step.
int PreviewAnimatedTile(int tile, uint16_t attributes, int step);

// The window cell under a mouse position of a screen of that size; false
// when it lies outside the 32 x 20 window.
bool PreviewWindowCell(int mouseX, int mouseY, int screenWidth, int screenHeight, int& column, int& row);

// Everything one frame is drawn from.
struct TPreviewScene {
  const TDuke2Map* level = nullptr;
  const TCZone* tileset = nullptr;  // attributes; none means no animation or foreground
  const TImage* tileImage = nullptr;
  const TImage* backdrop = nullptr;
  const std::vector<std::vector<TImagePtr>>* actorLayers = nullptr;
  std::array<TImagePtr, 3> panels;
  const TPreviewActors* actors = nullptr;
  TPreviewCamera camera;
  int step = 0;  // the animation step
};
// One frame on the virtual 320 x 200 screen (the caller sets the virtual
// resolution); blend mask and colour white afterwards.
void DrawPreviewFrame(const TPreviewScene& scene);

// Runs the preview of the current level until Escape or a close request
// (which is passed on to the screen that started it).
void PreviewLevel();
