// The demo level L1.MNI: outdoors, a brick building and a metal hall, built
// from the demo tileset, with a player, an exit, enemies, boxes, the five
// letters, a key and its door, two teleporters, foreground and combined
// cells.
#include "demo/demo_level.h"

#include "demo/demo_draw.h"
#include "demo/demo_graphics.h"
#include "gamedata/level_file.h"

using namespace demo_tiles;

namespace {
constexpr int kW = 256;
constexpr int kGround = 110;  // the row Duke walks on (actors stand at kGround - 1)
constexpr int kRoof = 60;
// The scene is drawn in rows as if it stood this much lower.
constexpr int kSceneLift = 45;

struct TBuilder {
  TDuke2Map& map;
  int h;
  int dy = 0;  // added to every row: the scene is laid out as if the level were taller
  size_t At(int x, int y) const { return static_cast<size_t>(y + dy) * kW + static_cast<size_t>(x); }
  bool Inside(int x, int y) const { return x >= 0 && x < kW && y + dy >= 0 && y + dy < h; }
  void Solid(int x, int y, uint16_t t) {
    if (Inside(x, y)) map.Planes[kPlaneSolid][At(x, y)] = t;
  }
  void Masked(int x, int y, uint16_t t) {
    if (Inside(x, y)) map.Planes[kPlaneMasked][At(x, y)] = t;
  }
  void Actor(int x, int y, uint16_t type) {
    if (Inside(x, y)) map.Planes[kPlaneActors][At(x, y)] = type;
  }
  void SolidRect(int x, int y, int w, int hh, uint16_t first, int variants = 1) {
    for (int yy = y; yy < y + hh; ++yy)
      for (int xx = x; xx < x + w; ++xx) Solid(xx, yy, static_cast<uint16_t>(first + (xx * 7 + yy * 3) % variants));
  }
};

void Build(TBuilder& b) {
  const int h = b.h;
  // Frame of metal round the whole level.
  b.SolidRect(0, 0, kW, 1, kMetal, 4);
  b.SolidRect(0, h - 1, kW, 1, kMetal, 4);
  b.SolidRect(0, 0, 1, h, kMetal, 4);
  b.SolidRect(kW - 1, 0, 1, h, kMetal, 4);

  // Rock below the scene, which lies near the top, where the editor opens.
  b.SolidRect(1, kGround + 7 - kSceneLift, kW - 2, h - 1 - (kGround + 7 - kSceneLift), kRock, 4);
  b.dy = -kSceneLift;

  // Ground: grass outdoors, metal floor indoors, earth below.
  b.SolidRect(1, kGround, 99, 1, kGrass, 4);
  b.SolidRect(100, kGround, kW - 101, 1, kMetal, 4);
  b.SolidRect(1, kGround + 1, kW - 2, 6, kEarth);

  // --- outdoors (x 1..99): the backdrop shows behind -------------------------
  b.SolidRect(20, 100, 9, 1, kGirder);  // a girder reached by a ladder
  for (int y = 100; y < kGround; ++y) b.Solid(29, y, kLadder);
  for (int x = 35; x <= 40; ++x) b.Masked(x, 95, kRail);  // a rail to stand on
  for (int y = 86; y < 95; ++y) b.Masked(45, y, kChain);  // a chain up to it
  b.SolidRect(50, 104, 7, 1, kBrick, 4);                  // a brick ledge
  b.SolidRect(50, 105, 1, 5, kBrick, 4);
  b.Solid(60, 92, kPipeCorner);  // a pipe to hang from
  b.SolidRect(61, 92, 20, 1, kPipeH);
  for (int y = 93; y < 100; ++y) b.Solid(81, y, kPipeV);
  for (int x : {10, 11, 12, 41, 42, 66, 67}) b.Masked(x, kGround - 1, static_cast<uint16_t>(kBush + x % 4));
  for (int x : {14, 23, 33, 47, 58, 75, 92}) b.Masked(x, kGround - 1, static_cast<uint16_t>(kWeeds + x % 2));
  b.Masked(94, kGround - 3, kSign), b.Masked(95, kGround - 3, kSign + 1);

  // --- the brick building (x 100..199) -----------------------------------------
  for (int y = kRoof + 1; y < kGround; ++y)
    for (int x = 101; x < 200; ++x) b.Solid(x, y, static_cast<uint16_t>(kBrickWall + (x + y) % 4));
  b.SolidRect(100, kRoof, 101, 1, kBrick, 4);
  b.SolidRect(100, kRoof + 1, 1, kGround - kRoof - 6, kBrick, 4);
  b.SolidRect(100, kGround - 5, 2, 5, kMetal, 4);  // the door the key opens
  for (int x = 104; x < 196; x += 10)
    for (int y : {68, 78}) {
      b.Solid(x, y, kWindow), b.Solid(x + 1, y, kWindow + 1);
      b.Solid(x, y + 1, kWindow + 40), b.Solid(x + 1, y + 1, kWindow + 41);
    }
  for (int x = 104; x < 196; x += 20) {
    // Bars in front of the lower windows: combined cells, drawn over actors.
    b.Masked(x, 78, kBars), b.Masked(x + 1, 78, kBars + 1);
    b.Masked(x, 79, kBars + 1), b.Masked(x + 1, 79, kBars);
  }
  for (int x = 109; x < 196; x += 12) b.Solid(x, 64, kLight);
  for (int x = 160; x < 164; ++x) b.Solid(x, 74, kScreen);
  b.SolidRect(110, 85, 31, 1, kBrick, 4);  // an upper floor
  b.SolidRect(150, 95, 21, 1, kGirder);    // a girder walk
  for (int y = 86; y < kGround; ++y) b.Solid(141, y, kLadder);
  b.SolidRect(150, 108, 3, 2, kCrate);                                                           // crates that burn
  for (int x : {120, 121, 122}) b.Masked(x, kGround - 1, static_cast<uint16_t>(kBush + x % 4));  // combined

  // --- the metal hall (x 200..254) ---------------------------------------------
  for (int y = kRoof + 1; y < kGround; ++y)
    for (int x = 201; x < kW - 1; ++x) b.Solid(x, y, static_cast<uint16_t>(kPanelWall + (x * 3 + y) % 4));
  b.SolidRect(200, kRoof, kW - 201, 1, kMetal, 4);
  b.SolidRect(200, kRoof + 1, 1, 40, kMetal, 4);  // open below: the auto door stands there
  for (int x = 205; x < 216; ++x) b.Solid(x, kGround, kConveyorLeft);
  for (int x = 220; x < 231; ++x) b.Solid(x, kGround, kConveyorRight);
  for (int x = 204; x < 252; x += 12) b.Solid(x, 66, kLight);
  b.SolidRect(236, 100, 10, 1, kGirder);

  // --- actors --------------------------------------------------------------------
  const int a = kGround - 1;
  b.Actor(4, a, 6);    // the player, facing right
  b.Actor(8, a, 239);  // hint globe
  b.Actor(15, a, 19);  // boxes with items
  b.Actor(25, 99, 28);
  b.Actor(52, 103, 168);
  b.Actor(53, 103, 161);
  b.Actor(55, 103, 121);  // the key
  b.Actor(35, 94, 155);   // N
  b.Actor(40, a, 0);      // enemies
  b.Actor(59, a, 82);     // the next actor only on medium and hard
  b.Actor(60, a, 31);
  b.Actor(70, a, 49);
  b.Actor(85, a, 14);              // a barrel
  b.Actor(88, a, 50);              // teleporter pair
  b.Actor(97, 107, 122);           // keyhole by the door
  b.Actor(100, kGround - 5, 116);  // the block the key removes: its corners
  b.Actor(101, kGround - 5, 103);
  b.Actor(101, kGround - 1, 104);
  b.Actor(112, 84, 156);  // U
  b.Actor(120, a, 134);
  b.Actor(125, 84, 174);
  b.Actor(130, 84, 159);
  b.Actor(132, kRoof + 1, 79);  // camera on the ceiling
  b.Actor(135, 84, 37);         // access card
  b.Actor(138, 84, 236);        // radar unit
  b.Actor(151, 107, 22);
  b.Actor(160, 94, 154);
  b.Actor(165, 94, 157);  // K
  b.Actor(180, a, 67);
  b.Actor(190, 107, 120);  // card slot and its force field
  b.Actor(195, a, 119);
  b.Actor(200, a, 128);  // auto-opening door
  b.Actor(210, a, 158);  // E
  b.Actor(232, a, 51);
  b.Actor(238, 99, 131);
  b.Actor(240, a, 299);
  b.Actor(245, a, 187);    // M
  b.Actor(246, 106, 208);  // exit sign
  b.Actor(250, a, 139);    // the exit
}
}  // namespace

std::vector<TDemoFile> MakeDemoLevel() {
  auto map = NewMap();
  map->CZoneName = "CZONE1.MNI";
  map->BackdropName = "DROP1.MNI";
  map->MusicName = "DEMOSONG.IMF";
  map->Flags = 1;        // x- and y-scrolling, no earthquake, no backdrop switching
  map->AltBackdrop = 2;  // DROP2.MNI
  TBuilder b{*map, map->Height};
  Build(b);
  TBytesStream out;
  if (map->SaveMap(out) != kSaveOk) return {};
  return {{"L1.MNI", out.Bytes()}};
}
