// The demo game folder: every file made by the program's own writers from
// drawings, tunes and sounds composed here. Everything is computed from
// fixed seeds, so two runs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/indexed_image.h"

struct TDemoFile {
  std::string name;
  std::vector<uint8_t> bytes;
  bool inArchive = true;  // every file is written loose too; false: loose only
};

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

// Drawing helpers shared by the generators.
void FillRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index);
void FrameRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index);
// Text in the demo's own 3x5 pixel font (digits, capitals, a few signs),
// scaled; characters 4 * scale pixels apart. Unknown characters are skipped.
void DrawText(TIndexedImage& image, int x, int y, const std::string& text, uint8_t index, int scale = 1);
int TextWidth(const std::string& text, int scale = 1);
// A fixed-seed pseudo-random sequence (the same numbers on every machine).
struct TDemoRandom {
  uint32_t state;
  explicit TDemoRandom(uint32_t seed) : state(seed ? seed : 1) {}
  uint32_t Next();
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

// The generators; each returns the files it makes (empty on failure).
std::vector<TDemoFile> MakeDemoGraphics();  // palette, tileset, backdrops, pictures, animation
std::vector<TDemoFile> MakeDemoSprites();   // ACTRINFO.MNI and ACTORS.MNI
std::vector<TDemoFile> MakeDemoLevel();     // L1.MNI
std::vector<TDemoFile> MakeDemoSounds();    // audio archive, digitized sounds
std::vector<TDemoFile> MakeDemoMusic();     // the two songs

// The composed tunes as Standard MIDI Files (exposed for the tests).
std::vector<uint8_t> DemoSongMidi();
std::vector<uint8_t> CalmSongMidi();

// Writes every file into the folder (made when missing; it must hold no
// game files yet). False with a message in error on failure.
bool WriteDemoGame(const std::string& folder, std::string& error);
