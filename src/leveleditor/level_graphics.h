// The graphics a level is drawn with: its tileset decoded into the tile and
// attribute images (one 8x8 frame per tile value), and its two backdrops.
// Shared by the level editor, the mapshot and the batch commands.
#pragma once

#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "platform/graphics.h"

struct TLevelGraphics {
  TCZonePtr tileset;
  TImagePtr tileImage;       // kCZoneTiles frames of 8x8
  TImagePtr attributeImage;  // kCZoneTiles frames of 8x8, or null
  TImagePtr backdropImage;
  TImagePtr altBackdropImage;
};

// From the game files, decoded in the default game palette. The tileset and
// its images stay null when the tileset cannot be read.
TLevelGraphics LoadLevelGraphics(const TDuke2Map& level);
