// The level editor's costly paths: one full edit-mode frame at 1920x1080
// through SDL's software renderer (side bar pinned, tile information on,
// zoom 0.25, so the whole level is visible), and a flood fill of an empty
// 256x127 level.
#include <benchmark/benchmark.h>

#include "base/log.h"
#include "game_tileset.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "leveleditor/edit_mode.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_editor.h"
#include "platform/input.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

TCZonePtr MakeTileset() {
  TCZonePtr zone = GameTileset();
  for (int t = 0; t < kCZoneTiles; t += 3)
    zone->SetAttributes(static_cast<uint16_t>(t), static_cast<uint16_t>(1 + t % 7));
  return zone;
}

// A busy level: every cell solid, every fourth masked, 450 actors.
void MakeBusyLevel() {
  auto& s = LevelEditor();
  s.level = NewMap();
  auto& m = *s.level;
  for (int i = 0; i < kMapCells; ++i) {
    m.Planes[kPlaneSolid][static_cast<size_t>(i)] = static_cast<uint16_t>(1 + i % 999);
    if (i % 4 == 0) m.Planes[kPlaneMasked][static_cast<size_t>(i)] = static_cast<uint16_t>(1000 + i % 160);
  }
  for (int k = 0; k < 450; ++k) m.Planes[kPlaneActors][static_cast<size_t>(k * 71)] = static_cast<uint16_t>(k % 300);
  s.graphics.tileset = MakeTileset();
  s.graphics.tileImage = TImage::FromPixmap(s.graphics.tileset->ExportPixmap(), 8, 8, kCZoneTiles);
  s.graphics.attributeImage = TImage::FromPixmap(s.graphics.tileset->ExportAttributePixmap(), 8, 8, kCZoneTiles);
  s.spritesLoaded = true;
}

// painting: each frame changes one cell, as a stroke does, so one prepared
// picture of 64 x 64 cells is rebuilt per frame.
void EditModeFrame(benchmark::State& state, bool painting) {
  OnSoftwareScreen(state, 1920, 1080, [&] {
    ResetLevelEditor();
    MakeBusyLevel();
    auto& s = LevelEditor();
    SetSideBarMode(true);
    SetZoom(0.25f);
    s.showTileInfo = true;
    s.selections[kPlaneSolid] = TSelection{2, 2, {5, 6, 45, 46}};
    InjectMouseMove(1000, 500);
    PollSystem();
    int k = 0;
    for (auto _ : state) {
      if (painting) PlaceBrushAt(10 + (k++ % 40), 20);
      Cls();
      DrawEditorScreen();
      DrawBrushPreview();
      Flip();
    }
    ResetLevelEditor();
  });
}
void BM_EditModeFrame1920x1080(benchmark::State& state) { EditModeFrame(state, false); }
void BM_EditModeFramePainting1920x1080(benchmark::State& state) { EditModeFrame(state, true); }
BENCHMARK(BM_EditModeFrame1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditModeFramePainting1920x1080)->Unit(benchmark::kMillisecond);

void BM_FloodFillEmptyLevel(benchmark::State& state) {
  SetLogPath("/dev/null");
  ResetLevelEditor();
  auto& s = LevelEditor();
  s.level = NewMap();
  s.selections[kPlaneSolid] = TSelection{1, 1, {7}};
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(s.level->Planes[kPlaneSolid].begin(), s.level->Planes[kPlaneSolid].end(), uint16_t{0});
    state.ResumeTiming();
    FloodFillAt(100, 60);
  }
  ResetLevelEditor();
}
BENCHMARK(BM_FloodFillEmptyLevel)->Unit(benchmark::kMillisecond);

}  // namespace
