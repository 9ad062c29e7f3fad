// The demo's text files: the short scripts and texts the game's menus,
// help and ordering screens read, written by the demo itself.
#pragma once

#include <vector>

#include "demo/demo_game.h"

std::vector<TDemoFile> MakeDemoTexts();
