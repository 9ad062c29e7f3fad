// The palette converter's import and export commands: the file names come
// from the requesters, failures end in the program's boxes.
#pragma once

#include <string>
#include <vector>

#include "graphics/palette.h"

// A centred box of the items under the title; the chosen index, or -1 when
// cancelled (Escape, the right button, a close request, no items).
int ChooseFromList(const std::string& title, const std::vector<std::string>& items);

// True when a file was read (the new palette then replaces the old one).
bool ImportPalette(TPalettePtr& palette);
// True when a file was written.
bool ExportPalette(const TPalette& palette);
