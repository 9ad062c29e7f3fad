// Opening the sprite editor on a game-sized sprite set (300 sprites, see
// game_sprites.h) at 640x480 through SDL's software renderer: both files
// loaded and the screen's first frame drawn and presented, as it opens on
// the sprite-count line and with sprite 0's first frame in the preview.
#include <benchmark/benchmark.h>

#include "editors/sprite_editor.h"
#include "game_sprites.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

void OpenSpriteEditor(benchmark::State& state, bool firstFrame) {
  UseGameSprites();
  OnSoftwareScreen(state, 640, 480, [&] {
    for (auto _ : state) {
      if (!LoadSprites()) {
        state.SkipWithError("sprites did not load");
        return;
      }
      TSpriteEditorFrame frame;
      if (firstFrame) frame.Select(0, 0);
      frame.Draw();
      Flip();
    }
  });
  ResetSpriteState();
}
void BM_OpenSpriteEditor(benchmark::State& state) { OpenSpriteEditor(state, false); }
void BM_OpenSpriteEditorOnFirstFrame(benchmark::State& state) { OpenSpriteEditor(state, true); }
BENCHMARK(BM_OpenSpriteEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSpriteEditorOnFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
