// The demo's sounds and music: the audio archive, digitized sounds and the
// songs, converted from tunes composed here.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demo_game.h"

std::vector<TDemoFile> MakeDemoSounds();  // audio archive, digitized sounds
std::vector<TDemoFile> MakeDemoMusic();   // the songs
// The composed tunes as Standard MIDI Files (exposed for the tests).
std::vector<uint8_t> DemoSongMidi();
std::vector<uint8_t> CalmSongMidi();
std::vector<uint8_t> MenuSongMidi();
