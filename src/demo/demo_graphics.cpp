// The demo's game palette, tileset, backdrops, full-screen pictures and
// animation, drawn procedurally.
#include "demo/demo_graphics.h"

#include <cmath>

#include "demo/demo_draw.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "sprites/anim_file.h"

using namespace demo_tiles;

namespace {
constexpr double kPi = 3.14159265358979323846;

using namespace demo_colours;
constexpr uint8_t kClear = 16;  // masked tiles: index bit 4 = transparent

// Attribute bits.
constexpr uint16_t kBlockDown = 0x01, kBlockUp = 0x02, kBlockLeft = 0x04, kBlockRight = 0x08;
constexpr uint16_t kSolid = kBlockDown | kBlockUp | kBlockLeft | kBlockRight;
constexpr uint16_t kAnimate = 0x10, kForeground = 0x20, kBurns = 0x40, kPipe = 0x80;
constexpr uint16_t kConveyorL = 0x100, kConveyorR = 0x200, kSlow = 0x400, kClimbable = 0x4000;

// An 8x8 cell of a tile picture.
struct TTile {
  TIndexedImage& img;
  int ox, oy;
  void Put(int x, int y, uint8_t c) {
    if (x >= 0 && x < 8 && y >= 0 && y < 8) img.SetPixel(ox + x, oy + y, c);
  }
  void Fill(int x, int y, int w, int h, uint8_t c) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) Put(xx, yy, c);
  }
};

void Bricks(TTile t, int variant, uint8_t face, uint8_t mortar, uint8_t light) {
  t.Fill(0, 0, 8, 8, face);
  for (int y : {3, 7}) t.Fill(0, y, 8, 1, mortar);
  int a = (variant & 1) ? 2 : 5;
  t.Fill(a, 0, 1, 3, mortar);
  t.Fill((a + 4) % 8, 4, 1, 3, mortar);
  t.Put(variant + 1, 1, light);
  t.Put((variant * 3 + 2) % 8, 5, light);
}

void Plate(TTile t, int variant, uint8_t face, uint8_t edge, uint8_t shine) {
  t.Fill(0, 0, 8, 8, face);
  t.Fill(0, 0, 8, 1, shine);
  t.Fill(0, 0, 1, 8, shine);
  t.Fill(0, 7, 8, 1, edge);
  t.Fill(7, 0, 1, 8, edge);
  if (variant & 1) t.Put(2, 2, edge), t.Put(5, 2, edge), t.Put(2, 5, edge), t.Put(5, 5, edge);
  if (variant & 2) t.Fill(2, 3, 4, 2, shine);
}

void Rock(TTile t, TDemoRandom& rnd, uint8_t a, uint8_t b, uint8_t c) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int r = rnd.Below(10);
      t.Put(x, y, r < 6 ? a : r < 9 ? b : c);
    }
}

void DrawSolidTiles(TIndexedImage& img, TCZone& zone) {
  auto tile = [&](int n) { return TTile{img, (n % 40) * 8, (n / 40) * 8}; };
  auto attr = [&](int n, uint16_t v) { zone.SetAttributes(static_cast<uint16_t>(n), v); };
  TDemoRandom rnd(0x5EED0001);

  // 0 stays black: the empty cell.
  for (int v = 0; v < 4; ++v) Bricks(tile(kBrickWall + v), v, kDarkRed, kBlack, kBrown);
  for (int v = 0; v < 4; ++v) Plate(tile(kPanelWall + v), v, kDarkGrey, kBlack, kGrey);
  // A 2x2 window: frame, glass with a glint.
  for (int i = 0; i < 4; ++i) {
    int n = (i < 2 ? kWindow : kWindow + 40) + (i & 1);
    TTile t = tile(n);
    t.Fill(0, 0, 8, 8, kDarkBlue);
    for (int k = 0; k < 8; ++k) t.Put(k, 7 - k, kBlue);
    if (i == 0) t.Fill(0, 0, 8, 1, kLightGrey), t.Fill(0, 0, 1, 8, kLightGrey), t.Put(3, 3, kWhite);
    if (i == 1) t.Fill(0, 0, 8, 1, kLightGrey), t.Fill(7, 0, 1, 8, kLightGrey), t.Fill(0, 0, 1, 8, kGrey);
    if (i == 2) t.Fill(0, 7, 8, 1, kLightGrey), t.Fill(0, 0, 1, 8, kLightGrey), t.Fill(0, 0, 8, 1, kGrey);
    if (i == 3) t.Fill(0, 7, 8, 1, kLightGrey), t.Fill(7, 0, 1, 8, kLightGrey);
  }

  for (int v = 0; v < 4; ++v) {
    Bricks(tile(kBrick + v), v, kRed, kDarkRed, kOrange), attr(kBrick + v, kSolid);
    Plate(tile(kMetal + v), v, kGrey, kDarkGrey, kLightGrey), attr(kMetal + v, kSolid);
    Rock(tile(kRock + v), rnd, kBrown, kDarkGrey, kGrey), attr(kRock + v, kSolid);
    TTile g = tile(kGrass + v);
    Rock(g, rnd, kBrown, kDarkRed, kBrown);
    g.Fill(0, 0, 8, 2, kGreen);
    for (int x = v & 1; x < 8; x += 2) g.Put(x, 2, kDarkGreen);
    g.Put((v * 3) % 8, 0, kBrightGreen);
    attr(kGrass + v, kSolid);
  }
  {
    TTile p = tile(kPipeH);
    p.Fill(0, 2, 8, 4, kGrey), p.Fill(0, 2, 8, 1, kLightGrey), p.Fill(0, 5, 8, 1, kDarkGrey),
        p.Fill(6, 1, 1, 6, kDarkGrey);
    attr(kPipeH, kPipe);  // hang on it
    TTile q = tile(kPipeV);
    q.Fill(2, 0, 4, 8, kGrey), q.Fill(2, 0, 1, 8, kLightGrey), q.Fill(5, 0, 1, 8, kDarkGrey),
        q.Fill(1, 6, 6, 1, kDarkGrey);
    TTile c = tile(kPipeCorner);
    c.Fill(2, 2, 6, 4, kGrey), c.Fill(2, 2, 4, 6, kGrey), c.Fill(2, 2, 6, 1, kLightGrey),
        c.Fill(2, 2, 1, 6, kLightGrey);
    attr(kPipeCorner, kPipe);
    TTile l = tile(kLadder);
    l.Fill(1, 0, 1, 8, kBrown), l.Fill(6, 0, 1, 8, kBrown), l.Fill(1, 1, 6, 1, kOrange), l.Fill(1, 5, 6, 1, kOrange);
    attr(kLadder, kClimbable);
  }
  for (int f = 0; f < 4; ++f) {
    // A lamp whose glow pulses.
    TTile t = tile(kLight + f);
    t.Fill(0, 0, 8, 8, kDarkGrey);
    static constexpr uint8_t kGlow[4] = {kBrown, kOrange, kYellow, kOrange};
    t.Fill(2, 2, 4, 4, kGlow[f]);
    t.Fill(3, 0, 2, 2, kGrey);
    if (f == 2) t.Fill(3, 3, 2, 2, kWhite);
    if (f == 3) t.Put(4, 4, kYellow);  // fading: not the same as frame 1
    attr(kLight + f, kAnimate);
    // A monitor scrolling a bar.
    TTile s = tile(kScreen + f);
    s.Fill(0, 0, 8, 8, kGrey), s.Fill(1, 1, 6, 5, kDarkGreen), s.Fill(1, 1 + f, 6, 1, kBrightGreen);
    s.Fill(2, 7, 4, 1, kDarkGrey);
    attr(kScreen + f, kAnimate | kSlow);
    // Conveyor belts: the ridges move one way or the other.
    for (int dir = 0; dir < 2; ++dir) {
      int n = (dir == 0 ? kConveyorLeft : kConveyorRight) + f;
      TTile b = tile(n);
      b.Fill(0, 0, 8, 8, kDarkGrey), b.Fill(0, 0, 8, 2, kGrey), b.Fill(0, 6, 8, 2, kBlack);
      int shift = dir == 0 ? (8 - 2 * f) % 8 : (2 * f) % 8;
      for (int x = 0; x < 8; x += 4) b.Fill((x + shift) % 8, 0, 1, 2, kYellow);
      b.Fill(1, 3, 6, 2, kLightGrey);
      attr(n, kSolid | kAnimate | (dir == 0 ? kConveyorL : kConveyorR));
    }
  }
  {
    TTile c = tile(kCrate);
    c.Fill(0, 0, 8, 8, kBrown), c.Fill(0, 0, 8, 1, kOrange), c.Fill(0, 7, 8, 1, kDarkRed);
    for (int k = 0; k < 8; ++k) c.Put(k, k, kOrange);
    attr(kCrate, kSolid | kBurns);
    TTile g = tile(kGirder);
    g.Fill(0, 0, 8, 3, kOrange), g.Fill(0, 3, 8, 1, kDarkRed);
    for (int x = 0; x < 8; x += 3) g.Put(x, 1, kBrown);
    attr(kGirder, kBlockDown);
    Rock(tile(kEarth), rnd, kBrown, kDarkRed, kBrown);
    attr(kEarth, kSolid);
  }
  // The other tiles: background patterns, a family per row, so the picker
  // has something to show. They do not block.
  for (int n = 120; n < kCZoneSolidTiles; ++n) {
    int row = n / 40, col = n % 40;
    // Dark faces with a lighter detail colour, so they stay backgrounds.
    static constexpr uint8_t kFaces[6] = {kDarkGrey, kDarkRed, kDarkGreen, kDarkBlue, kBrown, kBlack};
    static constexpr uint8_t kDetails[6] = {kGrey, kRed, kGreen, kBlue, kOrange, kDarkGrey};
    uint8_t a = kFaces[row % 6], b = kDetails[(row / 6 + col / 10) % 6];
    TTile t = tile(n);
    switch (col % 5) {
      case 0:
        Bricks(t, col % 4, a, kBlack, b);
        break;
      case 1:
        Plate(t, col % 4, a, kBlack, b);
        break;
      case 2:
        Rock(t, rnd, a, b, kBlack);
        break;
      case 3:
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) t.Put(x, y, ((x + y + col) & 3) == 0 ? b : a);
        break;
      default:
        t.Fill(0, 0, 8, 8, a), t.Fill(2, 2, 4, 4, b), t.Put(3, 3, kBlack);
        break;
    }
  }
}

void DrawMaskedTiles(TIndexedImage& img, TCZone& zone) {
  FillRect(img, 0, 0, img.fWidth, img.fHeight, kClear);
  auto tile = [&](int n) {
    n -= 1000;
    return TTile{img, (n % 40) * 8, (n / 40) * 8};
  };
  auto attr = [&](int n, uint16_t v) { zone.SetAttributes(static_cast<uint16_t>(n), v); };
  TDemoRandom rnd(0x5EED0002);
  for (int v = 0; v < 4; ++v) {
    TTile t = tile(kBush + v);
    for (int y = 1; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        int dx = 2 * x - 7, dy = 2 * y - 15;
        if (dx * dx + dy * dy < 60 + rnd.Below(20)) t.Put(x, y, rnd.Below(3) ? kGreen : kDarkGreen);
      }
    t.Put(v + 2, 3, kBrightGreen);
    attr(kBush + v, kForeground);  // in front of actors
  }
  for (int v = 0; v < 2; ++v) {
    TTile t = tile(kBars + v);
    for (int x = v; x < 8; x += 3) t.Fill(x, 0, 1, 8, kLightGrey);
    t.Fill(0, 3, 8, 1, kGrey);
    attr(kBars + v, kForeground);
    TTile w = tile(kWeeds + v);
    for (int x = v; x < 8; x += 2) w.Fill(x, 4 + (x % 3), 1, 4 - (x % 3), kGreen);
  }
  TTile rail = tile(kRail);
  rail.Fill(0, 0, 8, 2, kLightGrey), rail.Fill(0, 2, 8, 1, kDarkGrey);
  for (int x = 1; x < 8; x += 3) rail.Fill(x, 3, 1, 5, kGrey);
  attr(kRail, kBlockDown);
  TTile chain = tile(kChain);
  for (int y = 0; y < 8; y += 4) chain.Fill(3, y, 2, 3, kGrey), chain.Put(3, y + 1, kClear);
  attr(kChain, kClimbable);
  TTile pipe = tile(kMaskedPipe);
  pipe.Fill(0, 2, 8, 4, kGrey), pipe.Fill(0, 2, 8, 1, kLightGrey), pipe.Fill(0, 5, 8, 1, kDarkGrey);
  attr(kMaskedPipe, kPipe);
  for (int i = 0; i < 2; ++i) {
    TTile s = tile(kSign + i);
    s.Fill(0, 1, 8, 6, kDarkGreen);
    if (i == 0)
      s.Fill(2, 3, 6, 2, kWhite);
    else
      s.Fill(0, 3, 3, 2, kWhite), s.Fill(3, 2, 1, 4, kWhite), s.Fill(4, 3, 1, 2, kWhite);
  }
  // The rest: small decorations (stars and sparks), no attributes.
  for (int n = kSign + 2; n < 1160; ++n) {
    TTile t = tile(n);
    uint8_t c = static_cast<uint8_t>(1 + (n % 15));
    int cx = 1 + rnd.Below(6), cy = 1 + rnd.Below(6);
    t.Put(cx, cy, c), t.Put(cx - 1, cy, c), t.Put(cx + 1, cy, c), t.Put(cx, cy - 1, c), t.Put(cx, cy + 1, c);
  }
}

std::vector<uint8_t> MakeTileset() {
  TCZone zone;
  auto solid = std::make_shared<TIndexedImage>();
  solid->Init(320, 200);
  solid->fColorTable = DefaultGamePalette();
  auto masked = std::make_shared<TIndexedImage>();
  masked->Init(320, 32);
  masked->fColorTable = SpritePalette(-1);
  DrawSolidTiles(*solid, zone);
  DrawMaskedTiles(*masked, zone);
  zone.SolidImg = solid;
  zone.MaskedImg = masked;
  return zone.Encode();
}

TIndexedImagePtr NewPicture(const TColorTable& table) {
  auto img = std::make_shared<TIndexedImage>();
  img->Init(320, 200);
  img->fColorTable = table;
  return img;
}

// Ordered dithering between two palette colours.
uint8_t Dither(int x, int y, int level16, uint8_t a, uint8_t b) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return kBayer[y & 3][x & 3] < level16 ? b : a;
}

std::vector<uint8_t> MakeBackdrop1() {
  // Dawn sky, stars, two mountain ridges.
  auto img = NewPicture(DefaultGamePalette());
  TDemoRandom rnd(0x5EED0101);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int band = y * 48 / 200;  // 0..47
      uint8_t a = band < 16 ? kBlack : band < 32 ? kDarkBlue : kBlue;
      uint8_t b = band < 16 ? kDarkBlue : band < 32 ? kBlue : kOrange;
      img->SetPixel(x, y, Dither(x, y, band % 16, a, b));
    }
  for (int i = 0; i < 60; ++i) img->SetPixel(rnd.Below(320), rnd.Below(80), rnd.Below(4) ? kWhite : kYellow);
  for (int x = 0; x < 320; ++x) {
    // Both ridges repeat every 320 pixels, so the backdrop tiles sideways.
    double t = x * 2 * kPi / 320;
    int far = 120 + static_cast<int>(18 * std::sin(t * 3) + 9 * std::sin(t * 7 + 1));
    int near = 155 + static_cast<int>(14 * std::sin(t * 2 + 2) + 6 * std::sin(t * 9));
    for (int y = far; y < 200; ++y) img->SetPixel(x, y, y < far + 3 ? kGrey : kDarkGrey);
    for (int y = near; y < 200; ++y) img->SetPixel(x, y, Dither(x, y, (y - near) / 3, kDarkGreen, kBlack));
  }
  return EncodeBackdropPicture(*img);
}

std::vector<uint8_t> MakeBackdrop2() {
  // A city at night: buildings with lit windows.
  auto img = NewPicture(DefaultGamePalette());
  TDemoRandom rnd(0x5EED0102);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) img->SetPixel(x, y, Dither(x, y, y * 16 / 200, kBlack, kDarkBlue));
  for (int y = 14; y < 46; ++y)  // the moon
    for (int x = 244; x < 276; ++x) {
      int dx = x - 260, dy = y - 30;
      if (dx * dx + dy * dy < 120)
        img->SetPixel(x, y, (dx - 3) * (dx - 3) + (dy + 2) * (dy + 2) < 20 ? kLightGrey : kWhite);
    }
  for (int x = 0; x < 320;) {
    int w = 16 + 8 * rnd.Below(4);
    int top = 60 + 8 * rnd.Below(12);
    uint8_t wall = rnd.Below(2) ? kDarkGrey : kBlack;
    FillRect(*img, x, top, w, 200 - top, wall);
    for (int wy = top + 4; wy < 196; wy += 8)
      for (int wx = x + 3; wx + 3 < x + w; wx += 6)
        if (rnd.Below(3) == 0) FillRect(*img, wx, wy, 3, 4, rnd.Below(4) ? kYellow : kOrange);
    x += w;
  }
  return EncodeBackdropPicture(*img);
}

std::vector<uint8_t> MakeTitlePicture() {
  // 16 colours with a palette of its own (purple to gold).
  TColorTable table;
  for (int i = 0; i < 16; ++i) {
    int r = 40 + i * 13, g = 10 + i * 12, b = 120 - i * 5;
    table.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  }
  auto img = NewPicture(table);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double d = std::hypot(x - 160.0, y - 100.0);
      int level = static_cast<int>(d / 12) % 8;
      img->SetPixel(x, y, static_cast<uint8_t>(level));
    }
  FillRect(*img, 28, 62, 264, 70, 0);
  FrameRect(*img, 28, 62, 264, 70, 15);
  std::string title = "KRANTEL";
  DrawText(*img, 160 - TextWidth(title, 9) / 2, 70, title, 15, 9);
  std::string sub = "DEMO GAME FOLDER";
  DrawText(*img, 160 - TextWidth(sub, 2) / 2, 140, sub, 12, 2);
  return EncodeFullScreenPicture(*img);
}

std::vector<uint8_t> MakeStatusPanel() {
  // The status panel around the play window (32x20 tiles from the top-left
  // tile), as a backdrop: 1000 tiles in the game palette, no palette of its own.
  auto img = NewPicture(DefaultGamePalette());
  FillRect(*img, 0, 0, 320, 200, kGrey);
  FillRect(*img, 8, 8, 256, 160, kBlack);
  FrameRect(*img, 7, 7, 258, 162, kLightGrey);
  FrameRect(*img, 0, 0, 320, 200, kDarkGrey);
  // The right column: score, health, inventory.
  FrameRect(*img, 270, 8, 44, 160, kDarkGrey);
  DrawText(*img, 272, 12, "SCORE", kWhite);
  FillRect(*img, 273, 20, 38, 9, kBlack);
  DrawText(*img, 276, 22, "00000", kBrightGreen);
  DrawText(*img, 272, 36, "HEALTH", kWhite);
  for (int i = 0; i < 8; ++i) FillRect(*img, 276, 46 + i * 8, 32, 6, kDarkRed);
  DrawText(*img, 272, 116, "ITEMS", kWhite);
  for (int i = 0; i < 6; ++i) FrameRect(*img, 274 + (i % 2) * 18, 124 + (i / 2) * 14, 16, 12, kBlack);
  // The bottom row: weapon, ammunition, the bonus letters.
  FrameRect(*img, 8, 172, 306, 24, kDarkGrey);
  DrawText(*img, 12, 176, "WEAPON", kWhite);
  FillRect(*img, 12, 184, 40, 9, kBlack);
  DrawText(*img, 64, 176, "AMMO", kWhite);
  for (int i = 0; i < 16; ++i) FillRect(*img, 64 + i * 6, 184, 4, 8, kDarkRed);
  DrawText(*img, 176, 176, "NUKEM", kWhite);
  for (int i = 0; i < 5; ++i) FrameRect(*img, 176 + i * 12, 184, 10, 9, kBlack);
  DrawText(*img, 262, 184, "KRANTEL", kBrightBlue);
  return EncodeBackdropPicture(*img);
}

std::vector<uint8_t> MakeVGAPicture() {
  // 256 colours: a hue wheel over a plasma.
  TColorTable table;
  for (int i = 0; i < 256; ++i) {
    double h = i * 2 * kPi / 256;
    auto ch = [&](double phase) { return static_cast<uint32_t>(127.5 + 127.5 * std::sin(h + phase)); };
    table.push_back(0xFF000000u | ch(0) << 16 | ch(2 * kPi / 3) << 8 | ch(4 * kPi / 3));
  }
  auto img = NewPicture(table);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double v = std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) +
                 std::sin(std::hypot(x - 160.0, y - 100.0) / 9.0);
      img->SetPixel(x, y, static_cast<uint8_t>(static_cast<int>((v + 4) * 32) & 255));
    }
  FillRect(*img, 60, 84, 200, 32, 0);
  DrawText(*img, 160 - TextWidth("256 COLOURS", 4) / 2, 90, "256 COLOURS", 128, 4);
  return EncodeVGAPicture(*img);
}

std::vector<uint8_t> MakeAnimation() {
  // A ball bouncing over a checker floor, 12 frames.
  TAnimFile anim;
  anim.Width = 320;
  anim.Height = 200;
  anim.Depth = 8;
  anim.Speed = 5;
  anim.FrameCount = 12;
  anim.Colors.resize(256, 0xFF000000u);
  for (int i = 0; i < 64; ++i) {
    anim.Colors[size_t(i)] = 0xFF000000u | uint32_t(i * 4) << 8 | uint32_t(i * 2);                        // greens
    anim.Colors[size_t(64 + i)] = 0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(i * 2) << 8;             // reds
    anim.Colors[size_t(128 + i)] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(i) << 8 | uint32_t(i * 4);  // sky
  }
  anim.Colors[255] = 0xFFFFFFFF;
  for (int f = 0; f < anim.FrameCount; ++f) {
    std::vector<uint8_t> px(320 * 200);
    double phase = f * kPi / anim.FrameCount;
    int by = 140 - static_cast<int>(100 * std::sin(phase));
    int bx = 40 + f * 20;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        uint8_t c;
        if (y < 150)
          c = static_cast<uint8_t>(128 + y * 63 / 150);
        else
          c = static_cast<uint8_t>((((x + f * 4) / 20 + (y - 150) / 10) & 1) ? 40 : 20);
        double d = std::hypot(x - bx, y - by);
        if (d < 18) c = static_cast<uint8_t>(64 + 63 - static_cast<int>(d * 3));
        px[size_t(y) * 320 + size_t(x)] = c;
      }
    TIndexedImage label;
    label.Init(320, 200);
    label.fPixels = px;
    DrawText(label, 8, 8, "FRAME " + std::to_string(f + 1), 255, 2);
    anim.Frames.push_back(label.fPixels);
  }
  TBytesStream out;
  anim.WriteAnim(out);
  return out.Bytes();
}

std::vector<uint8_t> MakeGamePalette() {
  TPalette palette;
  palette.LoadColorTable(DefaultGamePalette());
  return EncodeDukePalette(palette);
}
}  // namespace

std::vector<TDemoFile> MakeDemoGraphics() {
  std::vector<TDemoFile> files = {
      {"GAMEPAL.PAL", MakeGamePalette()}, {"CZONE1.MNI", MakeTileset()},      {"DROP1.MNI", MakeBackdrop1()},
      {"DROP2.MNI", MakeBackdrop2()},     {"TITLE1.MNI", MakeTitlePicture()}, {"PICTURE.MNI", MakeVGAPicture()},
      {"NUKEM2.F1", MakeAnimation()},     {"STATUS.MNI", MakeStatusPanel()},
  };
  for (const TDemoFile& f : files)
    if (f.bytes.empty()) return {};
  return files;
}
