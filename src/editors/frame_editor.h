// The animation editor's frame editor: the list of frames, the selected
// frame's picture and the menu of what can be done to it.
#pragma once

#include <memory>
#include <string>

#include "pictures/indexed_image.h"

class TAnimFile;

// Returns to the animation editor's menu on Escape or a right click in the
// list. A close request ends the program once unsaved work is saved or
// given up. Does nothing without an animation.
void FrameEditor();

// Where the frame editor stands; it is kept for the next visit while the
// same animation is loaded.
struct TFrameEditorView {
  int frame = 0;      // the selected frame
  int scroll = 0;     // the first name shown
  int operation = 0;  // the operation menu's entry
  std::weak_ptr<TAnimFile> document;
};
TFrameEditorView& FrameEditorView();

// Asks for a picture file and gives it in the animation's colours (nearest
// colour), with its frame name in *name; null when cancelled or refused
// (with a box saying why).
TIndexedImagePtr ImportFrameImage(std::string* name);
