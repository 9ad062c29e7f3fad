// One pixel-editor frame of a 320x200 picture at zoom 4 with the grid on and
// the transparency view over the checker, at 1920x1080 through SDL's
// software renderer: the picture unchanged (the mouse moved) and changed
// by a stroke, which makes its drawable image anew.
#include <benchmark/benchmark.h>

#include "base/log.h"
#include "editors/pixel_editor.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

// 32 colours, a few of them transparent, in blocks as a retouched picture has.
TIndexedImagePtr MakePicture() {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 200);
  image->fColorTable.resize(32);
  for (size_t i = 0; i < 32; ++i)
    image->fColorTable[i] = (i % 7 == 0 ? 0x40000000u : 0xFF000000u) | static_cast<uint32_t>(i * 0x070B0D);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) image->SetPixel(x, y, static_cast<uint8_t>((x / 12 + y / 9) % 32));
  return image;
}

void PixelEditorFrame(benchmark::State& state, bool changed) {
  OnSoftwareScreen(state, 1920, 1080, [&] {
    ResetPixelEditorView();
    PixelEditorView().zoom = 4;
    PixelEditorView().grid = true;
    TPixelEditorFrame frame(MakePicture(), TSwatchBar::Sixteen);
    InjectMouseMove(1000, 500);
    PollSystem();
    for (auto _ : state) {
      if (changed) frame.PictureChanged();
      frame.Draw();
      Flip();
    }
    ResetPixelEditorView();
  });
}
void BM_PixelEditorFrame1920x1080(benchmark::State& state) { PixelEditorFrame(state, false); }
void BM_PixelEditorFrameStroke1920x1080(benchmark::State& state) { PixelEditorFrame(state, true); }
BENCHMARK(BM_PixelEditorFrame1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelEditorFrameStroke1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
