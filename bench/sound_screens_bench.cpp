// The AudioT editor's first screen on the demo game folder: loading the
// audio archive (from the demo's CMP archive, as the game folder holds it)
// and drawing the sound list, through SDL's software renderer. The figure
// asked for is at most 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/log.h"
#include "base/settings.h"
#include "editors/audiot_editor.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "screen_bench.h"
#include "ui/screen.h"

namespace {

// Made once per run with krantel-cli demo.
std::string DemoFolder() {
  static const std::string folder = [] {
    std::string dir = PrivateTempDir() + "demo/";
    std::string command = std::string("'") + KRANTEL_CLI_PATH + "' demo '" + dir + "' >/dev/null";
    return std::system(command.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

void BM_SoundListLoadAndDraw(benchmark::State& state) {
  const std::string game = DemoFolder();
  if (game.empty()) {
    state.SkipWithError("krantel-cli demo failed");
    return;
  }
  SetLogPath("/dev/null");
  ResetSettings();
  Settings().SetString("GAME", "dir", game);
  UseGameFolder(game);
  OnSoftwareScreen(state, 640, 480, [&] {
    for (auto _ : state) {
      ResetAudioTEditor();
      if (!LoadAudioTArchive()) {
        state.SkipWithError("the demo's audio archive did not load");
        break;
      }
      TSoundList list = MakeSoundList();
      Cls();
      DrawMenuBackdrop();
      DrawSoundList(list);
      Flip();
    }
  });
  ResetAudioTEditor();
}
BENCHMARK(BM_SoundListLoadAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
