#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/palette.h"
#include "support/test_support.h"

namespace {

// The documented expansion: the value times four within a byte, its top two
// bits repeated below.
int ExpectedSixToEight(int v) {
  int m = v % 64;
  return 4 * m + m / 16;
}

TEST(ColorScales, SixToEightBitForEveryByte) {
  for (int v = 0; v < 256; ++v) EXPECT_EQ(SixToEightBit(v), ExpectedSixToEight(v)) << v;
  const int spots[][2] = {{63, 255}, {15, 60}, {30, 121}, {45, 182}, {60, 243}, {0, 0}};
  for (auto& s : spots) EXPECT_EQ(SixToEightBit(s[0]), s[1]) << s[0];
}

TEST(ColorScales, EightToSixBitForEveryByte) {
  for (int v = 0; v < 256; ++v) {
    int q = v / 4, expected = q;
    if (v - ExpectedSixToEight(q) > 2)
      expected = q + 1;
    else if (ExpectedSixToEight(q) - v > 2)
      expected = q - 1;
    int got = EightToSixBit(v);
    EXPECT_EQ(got, expected) << v;
    ASSERT_GE(got, 0);
    ASSERT_LE(got, 63);
    // Its expansion is as near to v as any 6-bit value's.
    int best = 1000;
    for (int c = 0; c < 64; ++c) best = std::min(best, std::abs(SixToEightBit(c) - v));
    EXPECT_EQ(std::abs(SixToEightBit(got) - v), best) << v;
  }
  const int spots[][2] = {{2, 0}, {3, 1}, {67, 16}, {255, 63}, {1, 0}};
  for (auto& s : spots) EXPECT_EQ(EightToSixBit(s[0]), s[1]) << s[0];
}

TEST(ColorScales, DukeScaleForEveryByte) {
  for (int v = 0; v < 256; ++v) {
    int b = v - 1;
    EXPECT_EQ(DukeToSixBit(v), v == 0 ? 0 : b - b / 16) << v;
    int duke = v < 15 ? v + 1 : v <= 30 ? v + 2 : v + 1 + (v - 1) / 15;
    EXPECT_EQ(SixBitToDuke(v), duke) << v;
    EXPECT_EQ(EightBitToDuke(v), SixBitToDuke(EightToSixBit(v))) << v;
    EXPECT_EQ(DukeToEightBit(v), SixToEightBit(DukeToSixBit(v))) << v;
  }
  for (int v = 0; v < 64; ++v) EXPECT_EQ(DukeToSixBit(SixBitToDuke(v)), v) << v;
  const int toSix[][2] = {{0, 0}, {1, 0}, {17, 15}, {33, 30}, {49, 45}, {68, 63}};
  for (auto& s : toSix) EXPECT_EQ(DukeToSixBit(s[0]), s[1]) << s[0];
  const int toDuke[][2] = {{0, 1},   {14, 15}, {15, 17}, {30, 32}, {31, 34},
                           {45, 48}, {46, 50}, {60, 64}, {61, 66}, {63, 68}};
  for (auto& s : toDuke) EXPECT_EQ(SixBitToDuke(s[0]), s[1]) << s[0];
}

TEST(Palette, InitAndLoadColorTable) {
  TPalette p;
  EXPECT_EQ(p.ColorCount, 0);
  p.Init(300);
  EXPECT_EQ(p.ColorCount, 256);
  EXPECT_EQ(p.Duke2Vectors.size(), 256u);

  p.LoadColorTable({0x80FF7F03, 0xFF000000});
  ASSERT_EQ(p.ColorCount, 2);
  EXPECT_EQ(p.RGB_Colors[0], 0x80FF7F03u);  // kept unchanged, alpha too
  EXPECT_EQ(p.EightBitVectors[0], (TVectorRGB{255, 127, 3}));
  EXPECT_EQ(p.SixBitVectors[0], (TVectorRGB{63, 31, 1}));
  EXPECT_EQ(p.Duke2Vectors[0], (TVectorRGB{68, 34, 2}));
  EXPECT_EQ(p.Duke2Vectors[1], (TVectorRGB{1, 1, 1}));

  p.LoadColorTable({});  // an empty table changes nothing
  EXPECT_EQ(p.ColorCount, 2);

  auto fresh = NewPalette();
  ASSERT_EQ(fresh->ColorCount, 16);
  EXPECT_EQ(fresh->RGB_Colors[6], 0xFFF3693Cu);
}

TEST(GamePalette, SetGetResetAndDefault) {
  ResetGamePalette();
  ASSERT_EQ(GetGamePalette().size(), 16u);
  EXPECT_EQ(GetGamePalette()[0], 0xFF000000u);
  EXPECT_EQ(GetGamePalette()[11], 0xFF0000F3u);
  EXPECT_EQ(GetGamePalette()[15], 0xFFF3F3F3u);
  TColorTable t = {0xFF123456};
  SetGamePalette(t);
  t[0] = 0;  // a copy was taken
  EXPECT_EQ(GetGamePalette(), TColorTable{0xFF123456});
  ResetGamePalette();
  EXPECT_EQ(GetGamePalette(), DefaultGamePalette());
}

TEST(GamePalette, LoadPaletteFileReadsDukeScale) {
  std::vector<uint8_t> bytes = {0xFF, 68, 0, 34, 1, 1, 1};  // one byte before, then two colours
  TBytesStream s(bytes);
  s.Seek(1);
  TColorTable t = LoadPaletteFile(s);  // runs short: only what the stream holds
  EXPECT_EQ(t, (TColorTable{0xFFFF007D, 0xFF000000}));
  EXPECT_TRUE(LoadPaletteFile(MakeTempDir() + "/missing.pal").empty());
}

}  // namespace
