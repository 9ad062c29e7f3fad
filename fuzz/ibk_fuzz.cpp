// IBK instrument banks.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sound/instrument_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream in(data, size);
  // A null bank is an ordinary outcome; otherwise all its instruments are written one after
  // another into one stream.
  if (auto bank = TInstrumentBank::Read(in)) {
    TBytesStream out;
    for (const auto& instrument : bank->Instruments) instrument.WriteSBI(out);
  }
  return 0;
}
