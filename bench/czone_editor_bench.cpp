// One CZone edit-mode frame at 1920x1080 through SDL's software renderer:
// all 1160 tiles with the attribute overlay on, every tile carrying
// attribute bits, the mouse over a tile so the information line is shown.
#include <benchmark/benchmark.h>

#include "base/log.h"
#include "editors/czone_editor.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

TCZonePtr MakeTileset() {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 232);
  image->fColorTable = SpritePalette(-1);
  for (int y = 0; y < 232; ++y)
    for (int x = 0; x < 320; ++x) {
      auto v = static_cast<uint8_t>((x / 3 + y / 5) % 16);
      if (y >= 200 && (x + y) % 3 == 0) v |= 16;  // the masked tiles' holes
      image->fPixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = v;
    }
  auto zone = std::make_shared<TCZone>();
  zone->ImportImage(image);
  // Several bits a tile, each bit on some tiles.
  for (int t = 0; t < kCZoneTiles; ++t)
    zone->SetAttributes(static_cast<uint16_t>(t), static_cast<uint16_t>((t * 0x9E37u) | 1u));
  return zone;
}

void BM_CZoneEditModeFrame1920x1080(benchmark::State& state) {
  OnSoftwareScreen(state, 1920, 1080, [&] {
    ResetCZoneEditor();
    auto& s = CZoneEditor();
    s.tileset = MakeTileset();
    CZoneEditView().attributeOverlay = true;
    RebuildTileImages();
    const TCZoneEditLayout layout = CZoneEditLayout();
    InjectMouseMove(layout.TileX(523) + 3, layout.TileY(523) + 3);
    PollSystem();
    for (auto _ : state) {
      DrawCZoneEditMode();
      Flip();
    }
    ResetCZoneEditor();
  });
}
BENCHMARK(BM_CZoneEditModeFrame1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
