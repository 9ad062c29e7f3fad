// The image converter: the game's 320x200 pictures between their three
// layouts (backdrop tiles, 16-colour and 256-colour pictures) and BMP, PNG
// and GIF files, with the pixel editor to retouch them.
#pragma once

#include "pictures/indexed_image.h"
#include "platform/graphics.h"

// The converter's picture, kept for the whole program run.
struct TImageConverterState {
  TIndexedImagePtr picture;  // always 320x200, or none
  TImagePtr preview;         // the picture as the menu shows it; none without one
  // Retouched in the pixel editor since it was imported or last exported.
  bool changed = false;
};
TImageConverterState& ImageConverter();
// Tests: no picture, as the program starts.
void ResetImageConverter();

// True when the picture is unchanged or the user agrees to lose the changes
// ("Image has been changed.\n\nProceed anyway?").
bool ConfirmDiscardImage();
// The converter's menu, entered from the main menu; returns when the user
// goes back to it. A close request ends the program once ConfirmDiscardImage agrees.
void RunImageConverter();
