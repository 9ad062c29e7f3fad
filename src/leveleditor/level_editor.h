// The level editor: its menu, and the mapshot of the current level. The
// level it works on is in level_document.h, its files in level_files.h.
#pragma once

#include "leveleditor/level_document.h"
#include "leveleditor/level_files.h"
#include "platform/pixmap.h"

// Tests: a fresh state (no level, initial view, reset brushes).
void ResetLevelEditor();

void LevelEditorMenu(bool preloaded);

// The mapshot of the current level; null without a level or its graphics.
TPixmapPtr ComposeMapshot();
// Asks for the file, composes and saves it.
bool ExportMapshot();
