// A picture of a whole level, one pixel per level pixel, composed from
// screen-sized blocks that are drawn and read back.
#pragma once

#include <string>

#include "gamedata/level_file.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"

// The level drawn with its tile image and the actor image set; null without
// graphics or for a level of width 0.
TPixmapPtr ComposeMapshot(const TDuke2Map& level, const TImage& tileImage);
// Composes and saves it as PNG (compression 5); false when either fails.
bool SaveMapshot(const TDuke2Map& level, const TImage& tileImage, const std::string& path);
