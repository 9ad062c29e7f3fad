// The animation editor: FLI animations made from pictures or loaded, played,
// saved and exported as animated GIFs, with the frame editor (frame_editor.h)
// for their frames.
#pragma once

#include <string>

#include "editors/animation_document.h"

// The menu screen, from the main menu. With openFrameEditor and an
// animation present, the frame editor opens first. A close request ends the
// program once unsaved work is saved or given up.
void AnimationEditor(bool openFrameEditor);

// Plays the frames at 100 ms each until a key, a click or a close request
// (which is passed on).
void ViewAnimation();
// "" asks for the name. Writes every frame, the animation's speed as the
// frames' delay.
void ExportAnimationGif(const std::string& path);
