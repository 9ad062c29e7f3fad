// The demo's sprite files: a drawing for every sprite number, with the
// catalogued actor types drawn after their category and labelled with
// their number, the status panels, and every frame the level editor's
// compositions draw.
#include "demo/demo_sprites.h"

#include <map>

#include "demo/demo_draw.h"
#include "gamedata/actor_catalogue.h"
#include "graphics/palette.h"
#include "platform/resources.h"
#include "sprites/sprite_file.h"

namespace {
constexpr int kDemoSprites = kActorTypeCount;  // a sprite for every type number

using namespace demo_colours;
constexpr uint8_t kClear = 16;  // index bit 4: the mask

constexpr int kDukeFrames = 39, kMenuFontFrames = 67;

// Frames that the compositions of the actor image set ask for (the highest
// frame number + 1) and that the engine draws; every other sprite has one
// frame.
const std::map<int, int>& FrameCounts() {
  static const std::map<int, int> counts = {
      {0, 10},
      {44, 1},
      {51, 2},
      {59, 1},
      {68, 9},
      {77, 3},
      {93, 4},
      {98, 6},
      {107, 1},
      {110, 1},
      {115, 5},
      {119, 3},
      {128, 9},
      {150, 2},
      {159, 13},
      {200, 3},
      {202, 1},
      {209, 6},
      {216, 4},
      {226, 1},
      {237, 5},
      {279, 2},
      // what the game's engine draws (resources/engine_sprites.txt)
      {5, kDukeFrames},
      {6, kDukeFrames},
      {kTwoPlaneSprite, kMenuFontFrames},
  };
  return counts;
}

bool IsBoss(int t) { return t == 101 || t == 200 || t == 265 || t == 279; }
bool IsLetter(int t) { return (t >= 155 && t <= 158) || t == 187; }
char LetterOf(int t) { return t == 187 ? 'M' : "NUKE"[t - 155]; }

TIndexedImagePtr Canvas(int wTiles, int hTiles, int sprite) {
  auto img = std::make_shared<TIndexedImage>();
  img->Init(wTiles * 8, hTiles * 8);
  img->fColorTable = SpritePalette(sprite);
  FillRect(*img, 0, 0, img->fWidth, img->fHeight, sprite == kTwoPlaneSprite ? 2 : kClear);
  return img;
}

void Number(TIndexedImage& img, int x, int y, int n, uint8_t c) { DrawText(img, x, y, std::to_string(n), c); }
void CentredNumber(TIndexedImage& img, int y, int n, uint8_t c) {
  std::string s = std::to_string(n);
  DrawText(img, (img.fWidth - TextWidth(s)) / 2, y, s, c);
}

// Duke: a figure facing left (5) or right (6), in the poses the engine
// draws him in: standing, walking, jumping and falling, shooting
// (straight, up, down), crouching, climbing and hanging.
enum class TDukePose { Stand, Walk, Jump, Fall, Shoot, ShootUp, ShootDown, Crouch, Climb, Hang };
TDukePose DukePose(int frame) {
  static constexpr TDukePose kPoses[kDukeFrames] = {
      TDukePose::Stand,     TDukePose::Walk,    TDukePose::Walk,    TDukePose::Walk,      TDukePose::Walk,
      TDukePose::Jump,      TDukePose::Jump,    TDukePose::Fall,    TDukePose::Fall,      TDukePose::Shoot,
      TDukePose::Shoot,     TDukePose::ShootUp, TDukePose::ShootUp, TDukePose::ShootDown, TDukePose::ShootDown,
      TDukePose::Crouch,    TDukePose::Crouch,  TDukePose::Climb,   TDukePose::Climb,     TDukePose::Climb,
      TDukePose::Climb,     TDukePose::Hang,    TDukePose::Hang,    TDukePose::Hang,      TDukePose::Hang,
      TDukePose::Walk,      TDukePose::Walk,    TDukePose::Jump,    TDukePose::Fall,      TDukePose::Shoot,
      TDukePose::Stand,     TDukePose::Stand,   TDukePose::Crouch,  TDukePose::Shoot,     TDukePose::ShootUp,
      TDukePose::ShootDown, TDukePose::Hang,    TDukePose::Climb,   TDukePose::Stand,
  };
  return frame >= 0 && frame < kDukeFrames ? kPoses[frame] : TDukePose::Stand;
}

TIndexedImagePtr DrawDuke(int t, int frame) {
  auto img = Canvas(2, 4, t);
  bool right = t == 6;
  auto X = [&](int x) { return right ? x : 15 - x; };
  auto px = [&](int x, int y, int w, int h, uint8_t c) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx)
        if (xx >= 0 && xx < 16 && yy >= 0 && yy < 32) img->SetPixel(X(xx), yy, c);
  };
  const TDukePose pose = DukePose(frame);
  // Crouching lowers the upper body by 6 pixels.
  const int down = pose == TDukePose::Crouch ? 6 : 0;
  px(5, 1 + down, 6, 2, kYellow);  // hair
  px(5, 3 + down, 6, 5, kOrange);  // face
  px(9, 4 + down, 1, 1, kBlack);
  px(6, 4 + down, 4, 1, kDarkGrey);     // sunglasses
  px(4, 9 + down, 8, 10 - down, kRed);  // shirt
  px(4, 19, 8, 2, kBrown);              // belt
  // Studs on the belt spell the frame number in binary, so that every
  // frame can be told apart in the sprite editor.
  for (int bit = 0; bit < 6; ++bit)
    if (frame & (1 << bit)) px(5 + bit, 19, 1, 1, kYellow);
  switch (pose) {  // arms and the gun
    case TDukePose::ShootUp:
      px(10, 0, 3, 10, kGrey);
      px(10, 0, 3, 1, kYellow);  // muzzle flash
      break;
    case TDukePose::ShootDown:
      px(10, 16, 3, 8, kGrey);
      break;
    case TDukePose::Climb:
    case TDukePose::Hang:
      px(3, 0, 2, 10, kOrange), px(11, 0, 2, 10, kOrange);  // arms up
      break;
    default:
      px(11, 11 + down, 5, 3, kGrey);
      px(14, 10 + down, 2, 1, kLightGrey);
      if (pose == TDukePose::Shoot) px(15, 11 + down, 1, 3, kYellow);
      break;
  }
  // Legs: apart when walking, tucked when jumping, together otherwise.
  const int step = frame % 4;
  switch (pose) {
    case TDukePose::Walk:
      px(4 - step % 2, 21, 3, 9, kBlue), px(9 + step % 2, 21, 3, 9 - step % 2, kBlue);
      px(3 - step % 2, 30, 4, 2, kDarkGrey), px(9 + step % 2, 30, 4, 2, kDarkGrey);
      break;
    case TDukePose::Jump:
      px(4, 21, 3, 5, kBlue), px(9, 21, 3, 5, kBlue);
      px(3, 26, 4, 2, kDarkGrey), px(9, 26, 4, 2, kDarkGrey);
      break;
    case TDukePose::Crouch:
      px(3, 21, 10, 5, kBlue);
      px(3, 30, 4, 2, kDarkGrey), px(9, 30, 4, 2, kDarkGrey);
      px(3, 26, 3, 4, kBlue), px(10, 26, 3, 4, kBlue);
      break;
    case TDukePose::Climb:
      px(4, 21, 3, 9 - 2 * (step % 2), kBlue), px(9, 21, 3, 7 + 2 * (step % 2), kBlue);
      break;
    default:
      px(4, 21, 3, 9, kBlue), px(9, 21, 3, 9, kBlue);
      px(3, 30, 4, 2, kDarkGrey), px(9, 30, 4, 2, kDarkGrey);
      break;
  }
  return img;
}

TIndexedImagePtr DrawEnemy(int t, int frame) {
  int side = IsBoss(t) ? 5 : 3;
  auto img = Canvas(side, side, t);
  int w = img->fWidth, h = img->fHeight;
  uint8_t body = IsBoss(t) ? kDarkRed : (t % 3 == 0 ? kRed : t % 3 == 1 ? kDarkGreen : kBrown);
  for (int y = 2; y < h - 3; ++y)
    for (int x = 1; x < w - 1; ++x) {
      int dx = 2 * x - (w - 1), dy = 2 * y - (h - 2);
      if (dx * dx + dy * dy < (w - 2) * (w - 2)) img->SetPixel(x, y, body);
    }
  // Eyes and legs; the legs move with the frame.
  FillRect(*img, w / 2 - 6, 5, 4, 4, kWhite), FillRect(*img, w / 2 + 2, 5, 4, 4, kWhite);
  FillRect(*img, w / 2 - 5 + frame % 2, 6, 2, 2, kBlack), FillRect(*img, w / 2 + 3 + frame % 2, 6, 2, 2, kBlack);
  int spread = frame % 3;
  FillRect(*img, 3 + spread, h - 4, 3, 4, kDarkGrey), FillRect(*img, w - 6 - spread, h - 4, 3, 4, kDarkGrey);
  if (IsBoss(t)) DrawText(*img, (w - TextWidth("BOSS")) / 2, h - 11, "BOSS", kYellow);
  CentredNumber(*img, h / 2, t, frame == 0 ? kWhite : kYellow);
  return img;
}

TIndexedImagePtr DrawBox(int t, int frame) {
  auto img = Canvas(2, 2, t);
  uint8_t face = t == 161 ? kGrey : t == 162 ? kGreen : t == 163 ? kRed : t == 164 ? kBlue : kBrown;
  FillRect(*img, 0, 1, 16, 15, face);
  FrameRect(*img, 0, 1, 16, 15, kBlack);
  FillRect(*img, 1, 2, 14, 1, kWhite);
  if (IsLetter(t)) {
    // 5x5 capitals, bit 4 the left column: clearer than the small font.
    static constexpr uint8_t kN[5] = {0x11, 0x19, 0x15, 0x13, 0x11}, kU[5] = {0x11, 0x11, 0x11, 0x11, 0x0E},
                             kK[5] = {0x11, 0x12, 0x1C, 0x12, 0x11}, kE[5] = {0x1F, 0x10, 0x1E, 0x10, 0x1F},
                             kM[5] = {0x11, 0x1B, 0x15, 0x11, 0x11};
    char l = LetterOf(t);
    const uint8_t* rows = l == 'N' ? kN : l == 'U' ? kU : l == 'K' ? kK : l == 'E' ? kE : kM;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[y] & (0x10 >> x)) FillRect(*img, 3 + 2 * x, 4 + 2 * y, 2, 2, kYellow);
  } else {
    CentredNumber(*img, 6, t, frame ? kYellow : kWhite);
  }
  return img;
}

TIndexedImagePtr DrawGeneric(int t, int frame, const std::string& category) {
  int w = 2, h = 2;
  uint8_t face = kGrey, ink = kBlack;
  if (category == "BONUS") face = kBrightBlue, ink = kWhite;
  if (category == "DECO") face = kDarkGreen, ink = kBrightGreen;
  if (category == "SPECIAL") h = 3, face = kBlue, ink = kWhite;
  if (category == "PLAT") w = 4, h = 1, face = kLightGrey, ink = kDarkBlue;
  if (category == "HAZARD") face = kOrange, ink = kBlack;
  if (category == "FLAG") face = kDarkBlue, ink = kYellow;
  if (category == "SCREEN") w = 4, h = 3, face = kDarkGrey, ink = kBrightGreen;
  auto img = Canvas(w, h, t);
  int W = img->fWidth, H = img->fHeight;
  if (category == "BONUS") {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int dx = 2 * x - 15, dy = 2 * y - 15;
        if (dx * dx + dy * dy < 225) img->SetPixel(x, y, dx + dy < -8 ? uint8_t(kWhite) : face);
      }
  } else if (category == "HAZARD") {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (2 * std::abs(2 * x - 15) <= 2 * y + 1) img->SetPixel(x, y, face);
  } else if (category == "FLAG") {
    FillRect(*img, 1, 0, 1, H, kLightGrey);
    FillRect(*img, 2, 1, W - 3, 9, face);
  } else {
    FillRect(*img, 0, 0, W, H, face);
    FrameRect(*img, 0, 0, W, H, ink);
    if (category == "SCREEN") FillRect(*img, 2, 2, W - 4, H - 6, kBlack), FillRect(*img, W / 2 - 3, H - 3, 6, 3, kGrey);
    if (category == "DECO") FillRect(*img, 2, 2, 2, 2, kBrightGreen);
  }
  if (category.empty()) {
    // Sprites without an actor type (parts, shots, effects): a grey frame.
    FrameRect(*img, 0, 0, W, H, kDarkGrey);
    ink = kBlack;
  }
  int ty = category == "FLAG" ? 3 : category == "HAZARD" ? 9 : (H - 5) / 2;
  if (category == "SCREEN") {
    DrawText(*img, 4, 4, "TV", ink);
    Number(*img, 4, 11, t, ink);
  } else {
    CentredNumber(*img, ty, t, ink);
  }
  if (frame > 0) FillRect(*img, 0, H - 1, std::min(W, 2 * frame), 1, kRed);  // frame marker
  return img;
}

// Sprite 77: the status panels around the 32x20 play window (right side,
// bottom left, bottom right).
TIndexedImagePtr DrawPanel(int frame) {
  static constexpr int kSize[3][2] = {{6, 20}, {28, 4}, {10, 4}};
  auto img = Canvas(kSize[frame][0], kSize[frame][1], 77);
  int W = img->fWidth, H = img->fHeight;
  FillRect(*img, 0, 0, W, H, kGrey);
  FrameRect(*img, 0, 0, W, H, kLightGrey);
  FrameRect(*img, 1, 1, W - 2, H - 2, kDarkGrey);
  if (frame == 0) {
    DrawText(*img, 5, 6, "SCORE", kWhite);
    FillRect(*img, 4, 13, W - 8, 9, kBlack);
    DrawText(*img, 8, 15, "00000", kBrightGreen);
    DrawText(*img, 5, 30, "HEALTH", kWhite);
    for (int i = 0; i < 8; ++i) FillRect(*img, 6, 40 + i * 8, W - 12, 6, i < 6 ? kRed : kDarkRed);
    DrawText(*img, 5, 110, "ITEMS", kWhite);
    for (int i = 0; i < 4; ++i) FrameRect(*img, 6 + (i % 2) * 18, 120 + (i / 2) * 18, 16, 16, kBlack);
  } else if (frame == 1) {
    DrawText(*img, 8, 6, "WEAPON", kWhite);
    FillRect(*img, 8, 14, 40, 12, kBlack);
    DrawText(*img, 12, 18, "LASER", kYellow);
    DrawText(*img, 64, 6, "AMMO", kWhite);
    for (int i = 0; i < 16; ++i) FillRect(*img, 64 + i * 6, 16, 4, 8, i < 10 ? kOrange : kDarkRed);
    DrawText(*img, 170, 12, "KRANTEL", kBrightBlue);
  } else {
    DrawText(*img, 8, 6, "NUKEM", kWhite);
    for (int i = 0; i < 5; ++i) FrameRect(*img, 6 + i * 14, 14, 12, 12, kBlack);
  }
  return img;
}

// Sprite 128: one tile of a vertical door per frame.
TIndexedImagePtr DrawDoorPiece(int frame) {
  auto img = Canvas(1, 1, 128);
  FillRect(*img, 1, 0, 6, 8, frame == 8 ? kLightGrey : kGrey);
  FillRect(*img, 1, 0, 1, 8, kLightGrey);
  FillRect(*img, 6, 0, 1, 8, kDarkGrey);
  FillRect(*img, 2, 3, 4, 2, frame % 2 ? kYellow : kBlack);
  return img;
}

// Sprite 29, the menu font: one glyph a frame for the characters from the
// blank on in ASCII order, on one colour plane (0 black, 1 white, 2 and 3
// transparent). The demo font has capitals only; small letters use them.
TIndexedImagePtr DrawFontGlyph(int frame) {
  auto img = Canvas(1, 1, kTwoPlaneSprite);
  const char c = static_cast<char>(' ' + frame);
  DrawText(*img, 2, 1, std::string(1, c), 1);
  // A black edge right and below, as the game's menus draw their text.
  for (int y = 6; y >= 0; --y)
    for (int x = 6; x >= 0; --x)
      if (img->Pixel(x, y) == 1) {
        if (img->Pixel(x + 1, y) != 1) img->SetPixel(x + 1, y, 0);
        if (img->Pixel(x, y + 1) != 1) img->SetPixel(x, y + 1, 0);
      }
  return img;
}

TIndexedImagePtr DrawFrame(int sprite, int frame) {
  if (sprite == 77) return DrawPanel(frame);
  if (sprite == 128) return DrawDoorPiece(frame);
  if (sprite == kTwoPlaneSprite) return DrawFontGlyph(frame);
  std::string category = ActorCategory(sprite);
  if (category == "DUKE") return DrawDuke(sprite, frame);
  if (category == "ENEMY") return DrawEnemy(sprite, frame);
  if (category == "BOX") return DrawBox(sprite, frame);
  return DrawGeneric(sprite, frame, category);
}

int16_t DrawIndex(int sprite) {
  std::string category = ActorCategory(sprite);
  if (category == "DECO" || category == "FLAG" || category == "SCREEN") return 0;
  if (category == "DUKE") return 2;
  return 1;
}
}  // namespace

std::vector<TDemoFile> MakeDemoSprites() {
  // Always the built-in catalogue: an actors.txt in the working folder must
  // not change the demo.
  {
    std::unique_ptr<TStream> builtIn = OpenResource("actors.txt");
    LoadActorCatalogueFrom(builtIn.get());
  }
  TImageInfo set;
  set.FCount = kDemoSprites;
  set.FOffsets.assign(kDemoSprites, 0);
  set.FUnknowns.assign(kDemoSprites, 0);
  set.FImageEntries.resize(kDemoSprites);
  for (int s = 0; s < kDemoSprites; ++s) {
    auto it = FrameCounts().find(s);
    int frames = it == FrameCounts().end() ? 1 : it->second;
    set.FUnknowns[size_t(s)] = DrawIndex(s);
    for (int f = 0; f < frames; ++f) {
      TDuke2ImageEntryPtr entry = SE_ImageToSprite(DrawFrame(s, f), IsTwoPlaneSprite(s));
      if (!entry) return {};
      set.FImageEntries[size_t(s)].push_back(entry);
    }
  }
  std::vector<uint8_t> info, data;
  if (!PackSpriteFiles(set, info, data)) return {};
  return {{kActorInfoFile, info}, {kActorDataFile, data}};
}
