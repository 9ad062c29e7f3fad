#include "shell/startup.h"

#include "base/crc32.h"
#include "graphics/palette.h"
#include "music/adlib_player.h"
#include "sound/voc.h"

void StartModules() {
  static bool started = false;
  if (started) return;
  started = true;
  InitCRCTable();
  // Module start-ups are added here as the modules land (CRC table,
  // default game palette, VOC loader, timbre bank).
  ResetGamePalette();
  RegisterVocLoader();
  LoadTimbreBank();
}
