// Drawing helpers the demo's generators share, and their random numbers.
#pragma once

#include <cstdint>
#include <string>

#include "pictures/indexed_image.h"

void FillRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index);
void FrameRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index);
// Text in the demo's own 3x5 pixel font (digits, capitals, a few signs),
// scaled; characters 4 * scale pixels apart. Unknown characters are skipped.
void DrawText(TIndexedImage& image, int x, int y, const std::string& text, uint8_t index, int scale = 1);
int TextWidth(const std::string& text, int scale = 1);
// A fixed-seed pseudo-random sequence (the same numbers on every machine).
struct TDemoRandom {
  uint32_t state;
  explicit TDemoRandom(uint32_t seed) : state(seed ? seed : 1) {}
  uint32_t Next();
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

// Indices of the demo's game palette, as the generators draw with them.
namespace demo_colours {
enum : uint8_t {
  kBlack,
  kDarkGrey,
  kGrey,
  kLightGrey,
  kDarkRed,
  kRed,
  kOrange,
  kYellow,
  kDarkGreen,
  kDarkBlue,
  kBlue,
  kBrightBlue,
  kGreen,
  kBrightGreen,
  kBrown,
  kWhite
};
}  // namespace demo_colours
