// The IMF validity tests and readers over arbitrary bytes; a loaded song is
// measured, checked and rate-converted.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "music/imf_song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  IMF_IsValidFile(in);
  IMF_IsValidChunkFile(in);
  auto song = IMF_LoadSong(in);
  if (!song) song = TAudioMusic::ReadIMF(in);
  if (!song) return 0;
  std::ostringstream out;
  IMF_SongInfoText(*song, 280, out);
  song->GetDuration(560);
  auto faster = song->ConvertRate(280, 700);
  if (faster->GetSampleCount() < song->GetSampleCount()) __builtin_trap();  // no time lost
  auto slower = song->ConvertRate(700, 280);
  TBytesStream written;
  slower->WriteIMF(written);
  if (written.Size() != slower->length) __builtin_trap();
  return 0;
}
