// The demo's level, L1.MNI.
#pragma once

#include <vector>

#include "demo/demo_game.h"

std::vector<TDemoFile> MakeDemoLevel();
