// The demo's graphics: game palette, tileset, backdrops, pictures, animation.
#pragma once

#include <vector>

#include "demo/demo_game.h"

// Tile numbers of the demo tileset the level is built from.
namespace demo_tiles {
constexpr uint16_t kEmpty = 0;
constexpr uint16_t kBrickWall = 1;   // background bricks, 4 variants
constexpr uint16_t kPanelWall = 5;   // background metal panels, 4 variants
constexpr uint16_t kWindow = 9;      // 2x2 window: 9, 10 / 49, 50
constexpr uint16_t kBrick = 40 * 2;  // blocking bricks, 4 variants
constexpr uint16_t kMetal = 84;      // blocking metal plates, 4 variants
constexpr uint16_t kRock = 88;       // blocking rock, 4 variants
constexpr uint16_t kGrass = 92;      // grass on earth, blocking, 4 variants
constexpr uint16_t kPipeH = 96;      // horizontal pipe (hang on it)
constexpr uint16_t kPipeV = 97;      // vertical pipe, background
constexpr uint16_t kPipeCorner = 98;
constexpr uint16_t kLadder = 99;          // climbable
constexpr uint16_t kLight = 100;          // 4 frames, animated
constexpr uint16_t kScreen = 104;         // 4 frames, slow animation
constexpr uint16_t kConveyorLeft = 108;   // 4 frames
constexpr uint16_t kConveyorRight = 112;  // 4 frames
constexpr uint16_t kCrate = 116;          // blocking, burns when shot
constexpr uint16_t kGirder = 117;         // platform: blocks only from above
constexpr uint16_t kEarth = 118;          // blocking earth under the grass
// Masked tiles, as level values (1000 + n).
constexpr uint16_t kBush = 1000;        // 4 variants, in front of actors
constexpr uint16_t kBars = 1004;        // 2 variants, in front of actors
constexpr uint16_t kWeeds = 1006;       // 2 variants, behind actors
constexpr uint16_t kRail = 1008;        // platform rail, blocks from above
constexpr uint16_t kChain = 1009;       // hanging chain, climbable
constexpr uint16_t kMaskedPipe = 1010;  // pipe over a background
constexpr uint16_t kSign = 1011;        // 2 tiles: an arrow sign
}  // namespace demo_tiles

// Each generator returns the files it makes (empty on failure).
std::vector<TDemoFile> MakeDemoGraphics();
