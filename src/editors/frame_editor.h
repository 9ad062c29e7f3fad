// The animation editor's frame editor: the list of frames, the selected
// frame's picture and the menu of what can be done to it.
#pragma once

#include <string>

#include "pictures/indexed_image.h"

// Returns to the animation editor's menu on Escape or a right click in the
// list. A close request ends the program once unsaved work is saved or
// given up. Does nothing without an animation.
void FrameEditor();

// Asks for a picture file and gives it in the animation's colours (nearest
// colour), with its frame name in *name; null when cancelled or refused
// (with a box saying why).
TIndexedImagePtr ImportFrameImage(std::string* name);

// The frame editor's layout: a box of 61 x 36 cells centred on the screen,
// the list 160 pixels wide on the left, the picture at (168, 0) inside it
// and the operation menu's first entry at (184, 216).
struct TFrameEditorLayout {
  int left = 0, top = 0;
};
TFrameEditorLayout FrameEditorLayout();
constexpr int kFrameEditorCols = 61, kFrameEditorRows = 36;
constexpr int kFrameListVisibleRows = 34;
constexpr int kFramePictureX = 168, kFrameMenuX = 184, kFrameMenuY = 216;
// Inserting a frame into an animation of this many frames or more asks first.
constexpr int kFrameCountWarning = 127;
