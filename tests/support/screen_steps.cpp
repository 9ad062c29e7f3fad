#include "support/screen_steps.h"

#include "graphics/czone.h"

std::string Keys(const std::string& key, int n) {
  std::string steps;
  for (int i = 0; i < n; ++i) steps += "key " + key + "\n";
  return steps;
}

bool ShowsText(const TPixmap& shot, const std::string& text, int x, int y, uint32_t background) {
  static const TPixmapPtr font = LoadFontSheet();
  if (!font) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<uint8_t>(text[i]);
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const uint32_t glyph = font->ReadPixel(8 * (code % 16) + gx, 8 * (code / 16) + gy);
        const uint32_t expected = (glyph >> 24) >= 128 ? glyph & 0xFFFFFF : background;
        if ((shot.ReadPixel(x + 8 * static_cast<int>(i) + gx, y + gy) & 0xFFFFFF) != expected) return false;
      }
  }
  return true;
}
