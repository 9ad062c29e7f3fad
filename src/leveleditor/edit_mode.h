// Edit mode: the loop that turns mouse and keys into edits of the current
// level, and the brushes it paints with.
#pragma once

void EditMode();
// The keys that matter, after the window title while edit mode runs.
inline constexpr const char* kEditModeKeys =
    "Esc: menu, F1: help, F2: check, F3/F4: undo/redo, F12: preview, F11: playtest from here";
// Whole-level snapshots back and forth (the stacks PushUndo fills).
void Undo();
void Redo();
// The brushes of the three planes back to one cell each (the actor brush erases).
void ResetSelections();
// The active plane's brush or flood fill at the cell under the mouse.
void PlaceBrush();
void FloodFillLevel();
// The same at a given cell.
void PlaceBrushAt(int column, int row);
void FloodFillAt(int column, int row);
