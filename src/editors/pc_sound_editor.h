// The PC-speaker sound editor: a copy of one sound's PC-speaker chunk,
// stored in the archive when the user says so.
#pragma once

// Nothing happens when the sound has no PC-speaker chunk.
void EditPCSound(int sound);
