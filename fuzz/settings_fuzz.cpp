// The settings parser over arbitrary bytes: it never crashes, and what it
// writes reads back to the same file.
#include <cstdlib>

#include "base/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIniParser ini;
  TBytesStream in(data, size);
  ini.LoadIniFile(in, true);
  if (ini.Modified()) std::abort();
  TBytesStream out;
  ini.SaveIniFile(out);
  TIniParser back;
  TBytesStream again(out.Bytes());
  back.LoadIniFile(again, true);
  TBytesStream out2;
  back.SaveIniFile(out2);
  if (out2.Bytes() != out.Bytes()) std::abort();
  (void)back.GetInt("video", "width", 640);
  (void)back.GetDouble("x", "y", 0.5);
  return 0;
}
