#include "shell/startup.h"

#include "sound/voc.h"

void StartModules() {
  static bool started = false;
  if (started) return;
  started = true;
  // Module start-ups are added here as the modules land (CRC table,
  // default game palette, VOC loader, timbre bank).
  RegisterVocLoader();
}
