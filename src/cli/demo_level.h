// The demo's level, L1.MNI.
#pragma once

#include <vector>

#include "cli/demo_game.h"

std::vector<TDemoFile> MakeDemoLevel();
