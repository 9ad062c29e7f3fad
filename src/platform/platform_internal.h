// Hooks between the platform's own parts (not for the rest of the program).
#pragma once

#include "platform/pixmap.h"

struct SDL_Window;

namespace platform_internal {
// The graphics window (null when closed); input reads its focus and size.
SDL_Window* Window();
// Called by PollSystem once per pass in a scripted run: takes the next step.
// Throws TScriptTimeout when the run has used up its passes.
void TakeScriptPass();
bool ScriptActive();
// True while the running script still has a shot to take: only then does a
// headless Flip keep a copy of the presented frame.
bool ScriptTakesShots();
// The frame presented last (the back buffer when none was presented since
// the graphics opened); null when the graphics are closed.
TPixmapPtr PresentedFrame();
// One pass of simulated playback (headless runs play no sound).
void AdvanceSimulatedAudio();
}  // namespace platform_internal
