/*
 * Builds the bank in a local object, records first and names second, so a failure at any step
 * returns null and never a partly filled bank.
 */
#include "sound/instrument_bank.h"

#include <cstring>

#include "platform/files.h"

namespace {
constexpr char kIbkSignature[4] = {'I', 'B', 'K', 0x1A};
}

std::unique_ptr<TInstrumentBank> TInstrumentBank::Read(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  auto bank = Read(*stream);
  stream->Close();
  return bank;
}

std::unique_ptr<TInstrumentBank> TInstrumentBank::Read(TStream& stream) {
  if (stream.Size() != kFileSize) return nullptr;
  stream.Seek(0);
  char signature[4];
  if (!stream.ReadBytes(signature, 4) || std::memcmp(signature, kIbkSignature, 4) != 0) return nullptr;
  auto bank = std::make_unique<TInstrumentBank>();
  bank->Instruments.reserve(kInstruments);
  for (int i = 0; i < kInstruments; ++i) {
    auto instrument = TInstrument::ReadFromStream(stream);
    if (!instrument) return nullptr;
    bank->Instruments.push_back(*instrument);
  }
  // The names stand together after the last record, so they take a second pass in the same order:
  // name i belongs to record i.
  for (auto& instrument : bank->Instruments) instrument.Name = stream.ReadString(kNameSize);
  if (stream.ReadFailed()) return nullptr;
  return bank;
}
