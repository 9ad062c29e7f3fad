#include "shell/startup.h"

#include "base/crc32.h"
#include "graphics/palette.h"
#include "music/adlib_player.h"
#include "sound/voc.h"

void StartModules() {
  static bool started = false;
  if (started) return;
  started = true;
  // In this order: the PNG writer needs the CRC table, the readers of the
  // game's pictures the default game palette.
  InitCRCTable();
  ResetGamePalette();
  RegisterVocLoader();
  LoadTimbreBank();
}
