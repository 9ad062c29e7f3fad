#include "leveleditor/level_preview.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "gamedata/actor_catalogue.h"
#include "leveleditor/level_document.h"
#include "platform/input.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr int kCell = 8;
constexpr std::array kPlayerTypes = {5, 6};
constexpr int kTopmostType = 117;                    // over the foreground tiles too
constexpr std::array kBlockTypes = {221, 233, 234};  // the solid blocks, over every sprite
// Bits of a tile's attribute word: kAnimated turns animation on, kSlowAnimation halves its speed,
// and kInFront has the tile drawn again over the actors.
constexpr uint16_t kAnimated = 0x10;
constexpr uint16_t kSlowAnimation = 0x400;
constexpr uint16_t kInFront = 0x20;
constexpr int kStatusSprite = 77;
// Indexed like the scene's panels. The window covers x from 8 to 8 + 32 * 8 = 264 and y from 8 to
// 8 + 20 * 8 = 168, so panel 0 stands to its right and the other two below it.
constexpr int kPanelX[3] = {264, 8, 232};
constexpr int kPanelY[3] = {8, 168, 168};

// The items inside boxes show as their box.
constexpr int kInBox161[] = {37, 53, 114, 121};
constexpr int kInBox162[] = {19, 20, 22, 23};
constexpr int kInBox163[] = {42, 168, 174, 201};
constexpr int kInBox164[] = {28, 155, 156, 157, 158, 160, 172, 173, 181, 182, 183, 184, 185, 186, 187, 274, 275};
constexpr int kShownAs14[] = {75};
// Each row pairs the type to show with the types it stands in for. The search returns the first
// match, so a type belongs in one row only.
const std::pair<int, std::span<const int>> kSubstitutes[] = {
    {161, kInBox161}, {162, kInBox162}, {163, kInBox163}, {164, kInBox164}, {14, kShownAs14}};

template <class List>
bool IsOneOf(int value, const List& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A tile value of a plane; values the tile image has no frame for are empty.
int TileValue(uint16_t value) { return value < kCZoneTiles ? value : 0; }

uint16_t Attributes(const TPreviewScene& scene, int tile) {
  return scene.tileset ? scene.tileset->GetAttributes(static_cast<uint16_t>(tile)) : 0;
}

// The solid and masked values of a window cell; 0 outside the level.
void CellTiles(const TDuke2Map& level, int x, int y, int& solid, int& masked) {
  solid = masked = 0;
  if (x < 0 || y < 0 || x >= level.Width || y >= level.Height) return;
  const size_t i = static_cast<size_t>(y) * level.Width + static_cast<size_t>(x);
  // Both planes must reach the cell; if either is too short, the cell counts as empty.
  if (i >= level.Planes[kPlaneSolid].size() || i >= level.Planes[kPlaneMasked].size()) return;
  solid = TileValue(level.Planes[kPlaneSolid][i]);
  masked = TileValue(level.Planes[kPlaneMasked][i]);
}

void DrawTile(const TPreviewScene& scene, int tile, int column, int row) {
  // The added 1 skips the border of one cell around the window, so window cell (0, 0) lands at
  // pixel (8, 8).
  VirtualDrawImage(*scene.tileImage, kCell * (column + 1), kCell * (row + 1), tile);
}

// Only images that reach the screen are drawn: a level can hold thousands of actors.
void DrawLayer(const TImage& image, double x, double y) {
  // The handle is subtracted to get the image's real top-left corner for the test. An image 16
  // wide with its left edge at -16 is skipped, while one at -15 still shows a column and is drawn.
  const double left = x - image.HandleX(), top = y - image.HandleY();
  if (left >= kGameScreenWidth || top >= kGameScreenHeight || left + image.Width() <= 0 || top + image.Height() <= 0)
    return;
  VirtualDrawImage(image, x, y, 0);
}

void DrawActor(const TPreviewScene& scene, const TPreviewActor& actor) {
  const auto& layers = *scene.actorLayers;
  // Level cell to screen pixel, including the border: an actor at x = 20 with the camera at 10 is
  // drawn at 8 * (20 + 1 - 10) = 88.
  const double x = kCell * (actor.x + 1 - scene.camera.x), y = kCell * (actor.y + 1 - scene.camera.y);
  const int substitute = PreviewSubstitute(actor.type);
  // Only the picture is swapped. The draw list was chosen from the actor's own type, so a boxed
  // item keeps its own place in the order.
  const int type = substitute >= 0 ? substitute : actor.type;
  if (type < 0 || static_cast<size_t>(type) >= layers.size()) return;
  for (const TImagePtr& layer : layers[static_cast<size_t>(type)]) {
    if (layer) DrawLayer(*layer, x, y);
    // A substitute stops after its first layer, even when that layer is null.
    if (substitute >= 0) break;
  }
}

void DrawList(const TPreviewScene& scene, int list) {
  if (!scene.actors || !scene.actorLayers) return;
  for (size_t i : scene.actors->lists[static_cast<size_t>(list)]) DrawActor(scene, scene.actors->actors[i]);
}

void DrawBackground(const TPreviewScene& scene) {
  for (int row = 0; row < kPreviewRows; ++row)
    for (int column = 0; column < kPreviewColumns; ++column) {
      int solid, masked;
      CellTiles(*scene.level, scene.camera.x + column, scene.camera.y + row, solid, masked);
      if (solid != 0 && masked != 0) {
        // A cell holding both never animates.
        DrawTile(scene, solid, column, row);
        DrawTile(scene, masked, column, row);
        continue;
      }
      // At most one of the two values is set here, and it may animate.
      const int tile = solid != 0 ? solid : masked;
      if (tile != 0) DrawTile(scene, PreviewAnimatedTile(tile, Attributes(scene, tile), scene.step), column, row);
    }
}

// Runs after the actors of lists 0 to 6 and repeats only tiles with the kInFront bit, which
// DrawBackground has already drawn once. Where a cell holds both values, the masked one alone
// decides and is drawn, without animation, so it matches the picture underneath.
void DrawForeground(const TPreviewScene& scene) {
  for (int row = 0; row < kPreviewRows; ++row)
    for (int column = 0; column < kPreviewColumns; ++column) {
      int solid, masked;
      CellTiles(*scene.level, scene.camera.x + column, scene.camera.y + row, solid, masked);
      const int tile = masked != 0 ? masked : solid;
      if (tile == 0) continue;
      const uint16_t attributes = Attributes(scene, tile);
      if (!(attributes & kInFront)) continue;
      const bool both = solid != 0 && masked != 0;
      DrawTile(scene, both ? tile : PreviewAnimatedTile(tile, attributes, scene.step), column, row);
    }
}
}  // namespace

int PreviewDrawList(int type, const std::vector<int16_t>& drawIndices) {
  if (type < 0) return -1;
  // The special types are tested before the table, so their stored draw index has no effect, and
  // they get a list even when the table is empty.
  if (type == kTopmostType) return 7;
  if (IsOneOf(type, kBlockTypes)) return 6;
  if (static_cast<size_t>(type) >= drawIndices.size()) return -1;
  // Stored indices from -1 to 4 become lists 0 to 5, for example 2 becomes list 3. Other values
  // give no list, and the actor is not drawn.
  const int list = drawIndices[static_cast<size_t>(type)] + 1;
  return list >= 0 && list <= 5 ? list : -1;
}

TPreviewActors BuildPreviewActors(const TDuke2Map& level, const std::vector<int16_t>& drawIndices) {
  TPreviewActors result;
  // The width is the divisor for turning a plane index into a cell, so zero has to be ruled out
  // here.
  if (level.Width == 0) return result;
  const auto& plane = level.Planes[kPlaneActors];
  const size_t cells = std::min(plane.size(), static_cast<size_t>(kMapCells));
  for (size_t i = 0; i < cells; ++i) {
    const int type = plane[i];
    if (type >= kFirstUndrawnActor) continue;
    const size_t index = result.actors.size();
    // With a width of 64, index 130 is column 130 % 64 = 2 and row 130 / 64 = 2. The actor is
    // stored even if no list takes it, so a player is found in either case.
    result.actors.push_back({type, static_cast<int>(i % level.Width), static_cast<int>(i / level.Width)});
    if (IsOneOf(type, kPlayerTypes)) result.player = static_cast<int>(index);
    const int list = PreviewDrawList(type, drawIndices);
    if (list >= 0) result.lists[static_cast<size_t>(list)].push_back(index);
  }
  return result;
}

int PreviewSubstitute(int type) {
  for (const auto& [box, types] : kSubstitutes)
    if (IsOneOf(type, types)) return box;
  return -1;
}

TPreviewCamera ClampPreviewCamera(const TDuke2Map& level, TPreviewCamera camera) {
  // For a level smaller than the window the upper bound would be negative, below the lower one,
  // which std::clamp does not allow. The inner max makes it 0 and holds the camera at the corner.
  camera.x = std::clamp(camera.x, 0, std::max(0, level.Width - kPreviewColumns));
  camera.y = std::clamp(camera.y, 0, std::max(0, level.Height - kPreviewRows));
  return camera;
}

TPreviewCamera StartPreviewCamera(const TDuke2Map& level, const TPreviewActors& actors) {
  if (actors.player < 0) return {};
  const TPreviewActor& player = actors.actors[static_cast<size_t>(actors.player)];
  // Puts the player at window column 15 and row 18 when the bounds permit: a player at (40, 30)
  // asks for the camera at (25, 12).
  return ClampPreviewCamera(level, {player.x - 15, player.y - 18});
}

void PreviewBackdropOffset(int scrollingType, const TPreviewCamera& camera, int step, int& x, int& y) {
  x = y = 0;
  switch (scrollingType) {
    case 1:  // parallax both ways
      // A camera step of one cell moves the tiles by 8 pixels and the backdrop by 4, so the
      // backdrop scrolls at half speed.
      x = -4 * camera.x;
      y = -4 * camera.y;
      break;
    case 2:  // parallax horizontally only
      x = -4 * camera.x;
      break;
    case 8:  // drifts left by itself
      x = -2 * step;
      break;
    case 16:  // parallax horizontally, drifting down
      x = -4 * camera.x;
      y = 2 * step;
      break;
    default:
      break;
  }
}

int PreviewAnimatedTile(int tile, uint16_t attributes, int step) {
  if (!(attributes & kAnimated)) return tile;
  // Cycles through four consecutive tiles. At step 5, tile 100 shows 100 + (5 & 3) = 101, or 100 +
  // ((5 / 2) & 3) = 102 when slow.
  return tile + ((attributes & kSlowAnimation) ? (step / 2) & 3 : step & 3);
}

bool PreviewWindowCell(int mouseX, int mouseY, int screenWidth, int screenHeight, int& column, int& row) {
  if (screenWidth <= 0 || screenHeight <= 0 || mouseX < 0 || mouseY < 0) return false;
  // Scales to game pixels, then to cells, then takes off the border. On a screen 640 wide, mouse x
  // = 100 gives 100 * 320 / 640 = 50, 50 / 8 = 6, and column 5. The border itself comes out as -1
  // and is rejected below.
  column = mouseX * kGameScreenWidth / screenWidth / kCell - 1;
  row = mouseY * kGameScreenHeight / screenHeight / kCell - 1;
  return column >= 0 && column < kPreviewColumns && row >= 0 && row < kPreviewRows;
}

void DrawPreviewFrame(const TPreviewScene& scene) {
  SetColorRGB(kWhite);
  SetAlpha(1);
  SetBlend(TBlend::Mask);
  Cls();
  if (scene.backdrop) {
    int x, y;
    // The low five flag bits are compared as one number, so a combination such as 3 matches no
    // scrolling type and leaves the backdrop still.
    PreviewBackdropOffset(scene.level ? scene.level->Flags & 0x1F : 0, scene.camera, scene.step, x, y);
    VirtualTileImage(*scene.backdrop, x + kCell, y + kCell, 0);
  }
  if (scene.level && scene.tileImage) DrawBackground(scene);
  SetBlend(TBlend::Alpha);
  // List 7 is held back until the foreground tiles are drawn, which puts its actors over them.
  for (int list = 0; list <= 6; ++list) DrawList(scene, list);
  SetBlend(TBlend::Mask);
  if (scene.level && scene.tileImage) DrawForeground(scene);
  SetBlend(TBlend::Alpha);
  DrawList(scene, 7);
  SetBlend(TBlend::Mask);
  // Black bars cover whatever actors, tiles and backdrop left outside the window at the top, left
  // and right. They have to come after all of those and before the panels.
  SetColorRGB(0);
  VirtualDrawRect(0, 0, kGameScreenWidth, kCell);
  VirtualDrawRect(0, 0, kCell, kGameScreenHeight);
  VirtualDrawRect(kGameScreenWidth - kCell, 0, kCell, kGameScreenHeight);
  SetColorRGB(kWhite);
  for (size_t i = 0; i < scene.panels.size(); ++i)
    if (scene.panels[i]) VirtualDrawImage(*scene.panels[i], kPanelX[i], kPanelY[i], 0);
}

namespace {
// While a box runs over the preview, its backdrop is the preview; the edit
// screen's comes back however the box ends.
class TPreviewBackdrop {
 public:
  explicit TPreviewBackdrop(const TPreviewScene& scene)
      : editScene_(SetMenuBackdropScene([&scene] {
          SetVirtualResolution(kGameScreenWidth, kGameScreenHeight);
          BeginVirtualFrame();
          DrawPreviewFrame(scene);
          EndVirtualFrame();
          SetVirtualResolution(GraphicsWidth(), GraphicsHeight());
          return true;
        })) {}
  ~TPreviewBackdrop() { SetMenuBackdropScene(std::move(editScene_)); }
  TPreviewBackdrop(const TPreviewBackdrop&) = delete;
  TPreviewBackdrop& operator=(const TPreviewBackdrop&) = delete;

 private:
  std::function<bool()> editScene_;
};
}  // namespace

void PreviewLevel() {
  auto& s = LevelEditor();
  if (!s.level) return;
  if (!ActorImages().built) {
    LoadLevelEditorSprites();
    s.spritesLoaded = true;
  }
  if (!ActorImages().built) {
    OkBox("ERROR: Could not load sprites!\n\nThe level preview is pointless\nwithout sprites.", true);
    return;
  }
  if (!SpriteState().sprites) LoadSprites();
  std::vector<int16_t> drawIndices;
  if (const auto& sprites = SpriteState().sprites)
    drawIndices.assign(sprites->FUnknowns.begin(),
                       sprites->FUnknowns.begin() + std::min<size_t>(sprites->FCount, sprites->FUnknowns.size()));

  const TDuke2Map& level = *s.level;
  TPreviewActors actors = BuildPreviewActors(level, drawIndices);
  TPreviewScene scene;
  scene.level = &level;
  scene.tileset = s.graphics.tileset.get();
  scene.tileImage = s.graphics.tileImage.get();
  scene.actorLayers = &ActorImages().layers;
  for (int i = 0; i < 3; ++i) scene.panels[static_cast<size_t>(i)] = SpriteFrameImage(kStatusSprite, i);
  scene.actors = &actors;
  scene.camera = StartPreviewCamera(level, actors);
  bool alternative = false;

  SetVirtualResolution(kGameScreenWidth, kGameScreenHeight);
  FlushInput();
  bool redraw = true;
  for (int pass = 0;; pass = (pass + 1) % 4) {
    PollSystem();
    auto move = [&](int dx, int dy) {
      TPreviewCamera moved = ClampPreviewCamera(level, {scene.camera.x + dx, scene.camera.y + dy});
      if (moved == scene.camera) return;
      scene.camera = moved;
      redraw = true;
    };
    if (KeyRepeat(KEY_LEFT, 20, 1)) move(-1, 0);
    if (KeyRepeat(KEY_RIGHT, 20, 1)) move(1, 0);
    if (KeyRepeat(KEY_UP, 20, 1)) move(0, -1);
    if (KeyRepeat(KEY_DOWN, 20, 1)) move(0, 1);
    if (KeyHit(KEY_F1) > 0) {
      // The viewer is drawn at the screen's own size, over the preview rather
      // than the edit screen behind it.
      SetVirtualResolution(GraphicsWidth(), GraphicsHeight());
      TPreviewBackdrop backdrop(scene);
      ScreenHelpViewer(TScreenHelp::LevelPreview);
      SetVirtualResolution(kGameScreenWidth, kGameScreenHeight);
      redraw = true;
    }
    if (KeyHit(KEY_TAB) > 0 && s.graphics.altBackdropImage) {
      alternative = !alternative;
      redraw = true;
    }
    int column, row;
    if (MouseHit(MOUSE_LEFT) > 0 && actors.player >= 0 &&
        PreviewWindowCell(MouseX(), MouseY(), GraphicsWidth(), GraphicsHeight(), column, row)) {
      TPreviewActor& player = actors.actors[static_cast<size_t>(actors.player)];
      player.x = scene.camera.x + column;
      player.y = scene.camera.y + row;
      redraw = true;
    }
    if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) {
      // The reopened screen starts with plain drawing state.
      SetVirtualResolution(kGameScreenWidth, kGameScreenHeight);
      redraw = true;
    }
    if (KeyHit(KEY_ESCAPE) > 0 || BoxCloseRequested()) break;
    if (pass == 0) redraw = true;
    const bool drawing = redraw;
    scene.backdrop = (alternative ? s.graphics.altBackdropImage : s.graphics.backdropImage).get();
    PresentOrIdle(redraw, [&] {
      BeginVirtualFrame();
      DrawPreviewFrame(scene);
      EndVirtualFrame();
    });
    if (drawing && pass == 0) ++scene.step;
  }
  SetVirtualResolution(GraphicsWidth(), GraphicsHeight());
  FlushInput();
}
