// Drawing helpers of the demo generator.
#include "demo/demo_draw.h"

#include <algorithm>
#include <cstring>

namespace {
// 3x5 glyphs, one row per entry, bit 2 the left column.
struct TGlyph {
  char c;
  uint8_t rows[5];
};
constexpr TGlyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'!', {2, 2, 2, 0, 2}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}}, {'/', {1, 1, 2, 4, 4}}, {'"', {5, 5, 0, 0, 0}},
    {'+', {0, 2, 7, 2, 0}}, {'?', {6, 1, 2, 0, 2}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}},
};

const TGlyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const TGlyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}
}  // namespace

uint32_t TDemoRandom::Next() {
  // xorshift32: fixed arithmetic, so the demo is the same everywhere.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

void FillRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, image.fWidth), y1 = std::min(y + h, image.fHeight);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) image.SetPixel(xx, yy, index);
}

void FrameRect(TIndexedImage& image, int x, int y, int w, int h, uint8_t index) {
  FillRect(image, x, y, w, 1, index);
  FillRect(image, x, y + h - 1, w, 1, index);
  FillRect(image, x, y, 1, h, index);
  FillRect(image, x + w - 1, y, 1, h, index);
}

void DrawText(TIndexedImage& image, int x, int y, const std::string& text, uint8_t index, int scale) {
  for (char c : text) {
    if (const TGlyph* g = FindGlyph(c)) {
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g->rows[row] & (4 >> col)) FillRect(image, x + col * scale, y + row * scale, scale, scale, index);
    }
    x += 4 * scale;
  }
}

int TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 4 * scale - scale;
}
