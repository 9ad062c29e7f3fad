#include "base/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

uint32_t ZlibAdler(uint32_t start, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(adler32(start, data, static_cast<uInt>(size)));
}

TEST(Adler32, MatchesZlibAcrossLengthsAlignmentsAndSums) {
  const std::string word = "Wikipedia";
  EXPECT_EQ(UpdateAdler32(1, word.data(), word.size()), 0x11E60398u);
  EXPECT_EQ(UpdateAdler32(1, nullptr, 0), 1u);

  std::mt19937 random(7);
  std::vector<uint8_t> noise(300000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  // All 0xFF gives the largest sums a run can reach before its reduction.
  const std::vector<uint8_t> full(1 << 20, 0xFF);
  struct TCase {
    const char* what;
    const std::vector<uint8_t>& data;
    size_t offset, size;
    uint32_t start;
  };
  const TCase cases[] = {
      {"one byte", noise, 0, 1, 1},
      {"less than a step", noise, 3, 15, 1},
      {"one step", noise, 0, 16, 1},
      {"a step and a byte, unaligned", noise, 5, 17, 1},
      {"a scalar run", noise, 0, 65536, 1},
      {"a run and a byte", noise, 1, 65537, 1},
      {"several vector runs and a tail", noise, 2, 16 * 4096 * 3 + 11, 1},
      {"large starting sums", noise, 0, 100000, 0xFFF0FFF0u},
      {"all 0xFF", full, 0, full.size(), 1},
      {"all 0xFF from large sums", full, 1, full.size() - 1, 0xFFF0FFF0u},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(UpdateAdler32(c.start, c.data.data() + c.offset, c.size),
              ZlibAdler(c.start, c.data.data() + c.offset, c.size))
        << c.what;

  // Fed in uneven pieces, the running value ends where the whole one does.
  uint32_t running = 1;
  size_t at = 0;
  for (size_t piece : {7u, 2049u, 1u, 70000u, 33u, 100000u}) {
    running = UpdateAdler32(running, noise.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(running, ZlibAdler(1, noise.data(), at));
}

}  // namespace
