// The headless screen the screen benchmarks draw on: the software renderer,
// for which their figures are quoted, with the built-in glyphs.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "base/log.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "ui/screen.h"

// Runs body inside a scripted run on a width x height window; any other
// renderer than the software one skips the benchmark.
inline void OnSoftwareScreen(benchmark::State& state, int width, int height, const std::function<void()>& body) {
  SetLogPath("/dev/null");
  TScript script;
  RunScripted(script, [&] {
    OpenGraphics(width, height, 0, 60);
    if (GraphicsRendererName() != "software") {
      state.SkipWithError("not the software renderer");
      return;
    }
    LoadGlyphImages();
    body();
  });
}
