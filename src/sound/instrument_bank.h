// IBK instrument banks: "IBK" 0x1A, 128 instrument records of 16 bytes and
// 128 names of 9 bytes, 3204 bytes in all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "sound/audio_entry.h"

class TInstrumentBank {
 public:
  static constexpr int kInstruments = 128;
  static constexpr int kNameSize = 9;
  static constexpr int kFileSize = 4 + kInstruments * (TInstrument::kRecordSize + kNameSize);

  // Each with its name from the bank (text up to the first zero byte).
  std::vector<TInstrument> Instruments;

  // Null unless the file is exactly kFileSize bytes and starts with the
  // signature. The stream form reads from the stream's start and leaves it
  // open.
  static std::unique_ptr<TInstrumentBank> Read(const std::string& path);
  static std::unique_ptr<TInstrumentBank> Read(TStream& stream);
};
