// LoadSong over arbitrary bytes; a loaded song is converted as the music
// screen imports it (voice 0 reserved, both clean-up passes).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz_support.h"
#include "music/midi_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMidiPlayer player;
  try {
    if (player.LoadSong(std::vector<uint8_t>(data, data + size)) != 0) return 0;
    // A silence at a step too fine for the counting grid still goes tick
    // by tick; keep each run short (the loader's own limit is far larger).
    if (player.LongestTrackTicks > 1000000) return 0;
    player.TargetImfRate = 280;
    player.AdlibPlayer->ReserveVoice(0);
    player.Convert(false);
    player.ImfCreator().RemoveDummyCommands();
    player.ImfCreator().RemoveRedundantCommands();
    if (player.ImfCreator().length % 4 != 0) __builtin_trap();
  } catch (const std::runtime_error&) {
    // "Track n out of bounds!" and a full IMF buffer are reported, not crashes.
  }
  return 0;
}
