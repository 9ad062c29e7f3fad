// Hooks between the platform's own parts (not for the rest of the program).
#pragma once

struct SDL_Window;

namespace platform_internal {
// The graphics window (null when closed); input reads its focus and size.
SDL_Window* Window();
// Called by PollSystem once per pass in a scripted run: takes the next step.
// Throws TScriptTimeout when the run has used up its passes.
void TakeScriptPass();
bool ScriptActive();
// One pass of simulated playback (headless runs play no sound).
void AdvanceSimulatedAudio();
}  // namespace platform_internal
