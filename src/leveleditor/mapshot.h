// A picture of the whole current level, one pixel per level pixel, composed
// from screen-sized blocks that are drawn and read back.
#pragma once

#include <string>

#include "platform/pixmap.h"

// The picture of the level editor's current level with its tile image and
// actor image set; null without a level or tile image, or without graphics.
TPixmapPtr ComposeMapshot();
// Asks for the file, composes and saves it (PNG, compression 5).
bool ExportMapshot();
// The same into a given file, without asking (the batch command).
bool SaveMapshot(const std::string& path);
