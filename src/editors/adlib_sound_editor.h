// The AdLib sound editor: a copy of one sound's AdLib chunk with its
// instrument and octave, stored in the archive when the user says so.
#pragma once

// Nothing happens when the sound has no AdLib chunk.
void EditAdlibSound(int sound);
