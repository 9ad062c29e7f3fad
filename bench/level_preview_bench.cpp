// One frame of the in-game preview at 1920x1080 through SDL's software
// renderer: backdrop, a window full of solid, masked and animated tiles
// (some in front of the actors), actors in every draw list, the borders and
// the three status panels.
#include <benchmark/benchmark.h>

#include "base/log.h"
#include "game_tileset.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "leveleditor/level_preview.h"
#include "platform/input.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

// The low three bits of x ^ y shade the colour in eight steps. At (1, 2) the step is 3, so
// 0x203040 becomes 0xFF233649. With holes on, the same pixel is written as 0 instead, because 1 +
// 2 divides by 3.
TImagePtr Picture(int width, int height, uint32_t colour, bool holes) {
  auto pixmap = TPixmap::Create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixmap->WritePixel(x, y, holes && (x + y) % 3 == 0 ? 0 : 0xFF000000u | (colour + 0x010203u * ((x ^ y) & 7)));
  return TImage::FromPixmap(pixmap);
}

// Tile numbers that divide by both 5 and 7, such as 0 and 35, get both calls, with 0x20 coming
// second.
TCZonePtr MakeTileset() {
  TCZonePtr zone = GameTileset();
  for (int t = 0; t < kCZoneTiles; t += 5) zone->SetAttributes(static_cast<uint16_t>(t), 0x10);
  for (int t = 0; t < kCZoneTiles; t += 7) zone->SetAttributes(static_cast<uint16_t>(t), 0x20);
  return zone;
}

void BM_PreviewFrame1920x1080(benchmark::State& state) {
  OnSoftwareScreen(state, 1920, 1080, [&] {
    auto level = NewMap();
    level->Flags = 1;  // parallax both ways
    // Solid tiles run from 1 to 999, leaving no cell empty. As 3 and 160 share no factor, the
    // masked tiles on every third cell still go through all of 1000 to 1159.
    for (int i = 0; i < kMapCells; ++i) {
      level->Planes[kPlaneSolid][static_cast<size_t>(i)] = static_cast<uint16_t>(1 + i % 999);
      if (i % 3 == 0) level->Planes[kPlaneMasked][static_cast<size_t>(i)] = static_cast<uint16_t>(1000 + i % 160);
    }
    // An actor every few cells, of types spread over all the lists.
    for (int k = 0; k < 2000; ++k)
      level->Planes[kPlaneActors][static_cast<size_t>(k * 13)] = static_cast<uint16_t>(k % 300);
    // Row 20, column 20, counted in row order. It is set after the loop above, so that loop can't
    // overwrite it, and before the actors and the camera are worked out from the level.
    level->Planes[kPlaneActors][static_cast<size_t>(20 * level->Width + 20)] = 5;
    std::vector<int16_t> drawIndices(300);
    // Gives -1 to 4 in turn: type 0 gets -1, type 5 gets 4, type 6 gets -1 again. The inner cast
    // to int matters, because 0 - 1 in size_t would wrap to a huge number.
    for (size_t i = 0; i < drawIndices.size(); ++i) drawIndices[i] = static_cast<int16_t>(static_cast<int>(i % 6) - 1);

    TCZonePtr tileset = MakeTileset();
    TImagePtr tiles = TImage::FromPixmap(tileset->ExportPixmap(), 8, 8, kCZoneTiles);
    TImagePtr backdrop = Picture(320, 200, 0x203040, false);
    std::vector<std::vector<TImagePtr>> layers(kActorTypeCount);
    for (size_t t = 0; t < layers.size(); ++t) {
      // Widths cycle through 16, 24 and 32 and heights through 16 and 24, so the actors come in
      // six sizes. Type 5 is 16 + 8 * 2 = 32 wide and 16 + 8 * 1 = 24 high.
      TImagePtr image = Picture(16 + 8 * static_cast<int>(t % 3), 16 + 8 * static_cast<int>(t % 2),
                                0x402000 + static_cast<uint32_t>(t), true);
      image->SetHandle(0, 8);
      layers[t] = {image};
    }
    TPreviewActors actors = BuildPreviewActors(*level, drawIndices);
    // The scene takes raw pointers to the level, tileset, images, layers and actors. The locals
    // above own them and must outlive the last DrawPreviewFrame.
    TPreviewScene scene;
    scene.level = level.get();
    scene.tileset = tileset.get();
    scene.tileImage = tiles.get();
    scene.backdrop = backdrop.get();
    scene.actorLayers = &layers;
    scene.panels = {Picture(48, 160, 0x808080, false), Picture(224, 32, 0x606060, false),
                    Picture(80, 32, 0x707070, false)};
    scene.actors = &actors;
    scene.camera = StartPreviewCamera(*level, actors);
    SetVirtualResolution(kGameScreenWidth, kGameScreenHeight);
    for (auto _ : state) {
      BeginVirtualFrame();
      DrawPreviewFrame(scene);
      EndVirtualFrame();
      Flip();
      // The step moves on after each frame, so the passes don't all draw the same moment.
      ++scene.step;
    }
    // Puts the virtual resolution back to the window's own size after the game-sized frames.
    SetVirtualResolution(GraphicsWidth(), GraphicsHeight());
  });
}
BENCHMARK(BM_PreviewFrame1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
