// The level check of the level editor's current level, with its tileset;
// the latest lines stay for F2 in edit mode.
#pragma once

#include "leveleditor/level_scan.h"

// The check of the current level; its lines become the latest results.
TLevelScanReport RunLevelScan();
// Checks, then offers to show the results.
void RunLevelScanAndAsk();
