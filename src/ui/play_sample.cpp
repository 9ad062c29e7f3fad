#include "ui/play_sample.h"

#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"

namespace {
void FlushKeysAndMouse() {
  FlushKeys();
  FlushMouse();
  FlushKeyRepeat();
}
}  // namespace

TPlayResult PlaySample(const TAudioSample& sample) {
  FlushKeysAndMouse();
  if (sample.length <= 0) return TPlayResult::Finished;  // an empty sound is heard as nothing
  MessageStrip(kPlayingSoundText);
  if (!PlayAudioSample(sample)) {
    // The platform reports failures instead of throwing; the message is the same.
    OkBox("An Exception occured while trying to play the sound:\n\nThe audio output could not play it.", true);
    FlushKeysAndMouse();
    return TPlayResult::Failed;
  }
  TPlayResult result = TPlayResult::Finished;
  while (AudioIsPlaying()) {
    PollSystem();
    if (BoxCloseRequested()) {
      result = TPlayResult::CloseRequest;
      break;
    }
    // Every pending hit is taken, so none is left for the screen.
    const bool key = AnyKeyHit();
    const bool left = MouseHit(MOUSE_LEFT) > 0;
    const bool right = MouseHit(MOUSE_RIGHT) > 0;
    if (key || left || right) {
      result = TPlayResult::Stopped;
      break;
    }
    IdleWait(16);
  }
  StopAudio();
  FlushKeysAndMouse();
  return result;
}
