// The audio archive the AudioT editor works on (AUDIOHED.MNI, AUDIOT.MNI),
// kept for the whole program run, with the cache of samples its sounds
// play and export from, and the edits its sound editors store. Nothing here
// draws: the screens show the boxes, and krantel-cli links it without them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "sound/audiot.h"

// One per program run; the archive stays loaded from one visit to the next.
struct TAudioTEditorState {
  std::shared_ptr<TMuseAudioT> archive;
  bool changed = false;
  // One sample per chunk, made when first played or exported.
  std::vector<TAudioSamplePtr> samples;
  // SOUNDS settings, read when the editor loads an archive.
  int preload = 0;   // non-zero: every sound is rendered at load
  int warndigi = 1;  // non-zero: the notes about digitized sounds are shown
};
TAudioTEditorState& AudioTEditor();
void ResetAudioTEditor();

// The archive of the game folder, replacing the current one (unchanged,
// with an empty cache) only when both files load.
bool OpenAudioTDocument();
// Both files into the game folder, as one save; false when nothing is
// loaded or a file cannot be written (the log tells why).
bool SaveAudioTDocument();

// The PC-speaker sounds are synthesized at this rate.
constexpr int kSynthesisHertz = 44100;
// IMF tick rates of the AdLib renderings: the list plays one tick per note
// byte, the sound editor and the bank browser four.
constexpr int kListImfRate = 140, kEditorImfRate = 560;

// The sample of a chunk from the cache, made first when missing: the
// PC-speaker sound synthesized, the AdLib sound rendered, the digitized
// sound's file loaded. Null for an empty slot, a music chunk or a sound
// that does not render or load.
TAudioSamplePtr SoundSample(int chunk);
// A sample made elsewhere for a chunk, kept in the cache.
void StoreSoundSample(int chunk, const TAudioSamplePtr& sample);
// The AdLib sound as an IMF song rendered by Renvox; null when it cannot be
// rendered, after telling the user when tellFailure is set.
TAudioSamplePtr RenderAdlibSound(const TAudioAdlib& sound, int imfRate, bool tellFailure);
// What the sound editors store on Yes: the edited entry in its slot, and
// the sample made from it (or none) in the cache.
void StoreSoundEdit(int chunk, TAudioEntryPtr entry, TAudioSamplePtr sample);
