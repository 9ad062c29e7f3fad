// The map settings dialog (size, tileset, backdrop, music, flags and the
// alternative backdrop of the current level) and its three file pickers.
#pragma once

#include <string>

// True when the user confirmed with OK and the level was changed.
bool MapSettingsDialog(bool newLevel);
// "" means cancelled or nothing found.
std::string PickTileset();
std::string PickBackdrop();
std::string PickMusic();
