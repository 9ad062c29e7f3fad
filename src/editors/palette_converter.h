// The palette converter: makes, imports, edits and exports palettes. Its
// edit view shows every colour as a swatch and the selected colour on the
// 8-bit, 6-bit and Duke scales; a value typed on one scale sets the others.
#pragma once

#include "graphics/palette.h"

// The converter's document, kept for the program run across visits.
struct TPaletteConverterState {
  TPalettePtr palette;   // null until one is made or imported
  bool changed = false;  // set by value edits; a successful import or export clears it
};
TPaletteConverterState& PaletteConverter();
// Tests: no palette, nothing changed.
void ResetPaletteConverter();

// The converter's menu; openEditView shows the edit view first when there is
// a palette.
void RunPaletteConverter(bool openEditView = false);
// True when nothing is changed or the user agrees to go on anyway.
bool ConfirmDiscardPalette();
// The edit view of the current palette; returns when the user leaves it.
void EditPaletteView();
