// The animation the animation editor works on, kept for the whole program
// run: made from pictures, loaded and saved, and the frame-list operations
// that the frame editor (frame_editor.h) applies to it.
#pragma once

#include <string>
#include <vector>

#include "pictures/indexed_image.h"
#include "platform/graphics.h"
#include "sprites/anim_file.h"

// The editor's document, kept for the whole program run.
struct TAnimationEditorState {
  TAnimFilePtr animation;  // none until one is made or loaded
  std::string fileName;    // "" for a new animation
  bool modified = false;
  // Parallel to animation->Frames, which holds exactly FrameCount frames
  // here (the ring frame of a loaded file is left out: saving makes it anew).
  std::vector<TImagePtr> frameImages;  // made when first drawn, null until then
  std::vector<std::string> frameNames;
};
TAnimationEditorState& AnimationEditorState();
// The frames the editor works on; 0 without an animation.
int AnimationFrameCount();
// Tests: no animation, as the program starts.
void ResetAnimationEditor();

// Before the animation may be replaced or the program end: true to go on.
// A changed animation asks; Yes saves (a cancelled or failed save answers
// false), No goes on, Cancel stays.
bool AskSaveAnimation();
// A new animation from a BMP, PNG or GIF (each of a GIF's frames, at most
// kAnimMaxImportedFrames); false when none was made.
bool NewAnimationFromImage();
// "" asks for the file. False keeps the current animation.
bool LoadAnimation(const std::string& path);
// "" asks for the name. True when the file was written.
bool SaveAnimation(const std::string& path);
// The frame-list operations: each marks the animation modified when it
// changes anything and keeps the three per-frame arrays parallel.
// Return the index the frame moved to (unchanged when it could not move).
int MoveFrameUp(int index);
int MoveFrameDown(int index);
// Never removes the last frame.
void DeleteFrame(int index);
// The image's pixels become a new frame before frame index.
void InsertFrame(int index, const TIndexedImagePtr& image, const std::string& name);
// Frame index's pixels replaced by the image's, and its name by name.
void ReplaceFrame(int index, const TIndexedImagePtr& image, const std::string& name);

// A frame's name when it comes from a picture file: the file's name, its
// first 12 characters, trimmed.
std::string ImportedFrameName(const std::string& path);
// The box text for a picture that is not 320x200.
std::string FrameSizeError(int width, int height);

// Frame index as an indexed image with the animation's palette; null
// without one.
TIndexedImagePtr AnimationFrameImage(int index);
// Frame index's drawable image, made on first use; null without one.
TImagePtr AnimationFrameDrawable(int index);
