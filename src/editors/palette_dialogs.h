// The palette converter's import and export commands: the file names come
// from the requesters, failures end in the program's boxes.
#pragma once

#include "graphics/palette.h"

// True when a file was read (the new palette then replaces the old one).
bool ImportPalette(TPalettePtr& palette);
// True when a file was written.
bool ExportPalette(const TPalette& palette);
