// How long a scripted run takes: headless passes must cost next to nothing,
// so a 1000-frame screen test runs in well under a second.
#include <benchmark/benchmark.h>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/script.h"

namespace {

// A screen that redraws every pass at the editor's size: clear, a box, a
// strip of 8x8 glyph-sized images, present.
void BusyScreen() {
  OpenGraphics(640, 480, 0, 60);
  auto glyphs = TPixmap::Create(128, 8);
  glyphs->Clear(0xFFFFFFFF);
  auto image = TImage::FromPixmap(glyphs, 8, 8, 16);
  for (;;) {
    PollSystem();
    if (AppTerminate()) return;
    Cls();
    SetColorRGB(0x000000);
    DrawRect(232, 184, 176, 112);
    SetColorRGB(0xFFFFFF);
    for (int row = 0; row < 14; ++row)
      for (int col = 0; col < 22; ++col) DrawImage(*image, 232 + col * 8, 184 + row * 8, (row + col) % 16);
    Flip();
  }
}

void BM_Replay1000Frames(benchmark::State& state) {
  TScript script;
  std::string error;
  std::string text;
  for (int i = 0; i < 250; ++i) text += "key Down\nwait 2\nmove 300 200\n";
  ParseScript(text, script, error);
  for (auto _ : state) {
    TScriptResult r = RunScripted(script, BusyScreen);
    if (r.frames != 1001) state.SkipWithError("unexpected frame count");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Replay1000Frames)->Unit(benchmark::kMillisecond);

}  // namespace
