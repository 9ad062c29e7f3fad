#include "base/adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr uint64_t kBase = 65521;
// Bytes between reductions; the 64-bit sums could take far more.
constexpr size_t kScalarRun = 65536;
constexpr size_t kVectorBlocks = 4096;

#if defined(__SSE2__)
// 16 bytes a step: s1 gains their sum, s2 gains 16 times s1 before the step
// plus the bytes weighted 16 down to 1. The weighted sums stay in 32-bit
// lanes (4096 steps of at most 11730 a lane), the rest in 64-bit ones.
const uint8_t* AddVectorRuns(const uint8_t* p, size_t& size, uint64_t& s1, uint64_t& s2) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= 16) {
    const size_t blocks = size / 16 < kVectorBlocks ? size / 16 : kVectorBlocks;
    __m128i sum = zero, sumBefore = zero, weighted = zero;
    for (size_t k = 0; k < blocks; ++k, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      sumBefore = _mm_add_epi64(sumBefore, sum);
      sum = _mm_add_epi64(sum, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastWeights));
    }
    alignas(16) uint64_t sums[2], before[2];
    alignas(16) uint32_t weights[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(before), sumBefore);
    _mm_store_si128(reinterpret_cast<__m128i*>(weights), weighted);
    s2 += 16 * (blocks * s1 + before[0] + before[1]) + uint64_t{weights[0]} + weights[1] + weights[2] + weights[3];
    s1 += sums[0] + sums[1];
    s1 %= kBase;
    s2 %= kBase;
    size -= blocks * 16;
  }
  return p;
}
#endif
}  // namespace

uint32_t UpdateAdler32(uint32_t adler, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
#if defined(__SSE2__)
  p = AddVectorRuns(p, size, s1, s2);
#endif
  while (size > 0) {
    const size_t run = size < kScalarRun ? size : kScalarRun;
    for (size_t i = 0; i < run; ++i) {
      s1 += p[i];
      s2 += s1;
    }
    p += run;
    size -= run;
    s1 %= kBase;
    s2 %= kBase;
  }
  return static_cast<uint32_t>(s2 << 16 | s1);
}
