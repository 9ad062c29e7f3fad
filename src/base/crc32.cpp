/*
 * Computes the reflected CRC-32 a byte at a time from a 256-entry table that the first use builds.
 * UpdateCRC32 takes and returns the raw register, so data can be fed in pieces; the CRC32 forms
 * add the starting value and the final inversion.
 */
#include "base/crc32.h"

#include <array>

namespace {
struct TCRCState {
  std::array<uint32_t, 256> table{};
  bool built = false;
};

TCRCState& CRCState() {
  static TCRCState state;
  return state;
}

const std::array<uint32_t, 256>& Table() {
  TCRCState& s = CRCState();
  if (!s.built) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      s.table[n] = c;
    }
    s.built = true;
  }
  return s.table;
}
}  // namespace

void InitCRCTable() { Table(); }

uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t size) {
  const auto& table = Table();
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t CRC32(const void* data, size_t size) { return UpdateCRC32(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu; }

uint32_t CRC32(TStream& stream, int64_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  uint8_t block[4096];
  while (count > 0) {
    const int64_t want = count < static_cast<int64_t>(sizeof block) ? count : static_cast<int64_t>(sizeof block);
    const int64_t got = stream.Read(block, want);
    // A stream that ends early gives the CRC of the bytes it had, with no error; a count of 0
    // gives 0.
    if (got <= 0) break;
    crc = UpdateCRC32(crc, block, static_cast<size_t>(got));
    count -= got;
  }
  return crc ^ 0xFFFFFFFFu;
}
