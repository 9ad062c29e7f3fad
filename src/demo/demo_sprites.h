// The demo's sprite files, ACTRINFO.MNI and ACTORS.MNI.
#pragma once

#include <vector>

#include "demo/demo_game.h"

std::vector<TDemoFile> MakeDemoSprites();
