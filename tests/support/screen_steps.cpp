#include "support/screen_steps.h"

#include "graphics/czone.h"

std::string Keys(const std::string& key, int n) {
  std::string steps;
  for (int i = 0; i < n; ++i) steps += "key " + key + "\n";
  return steps;
}

namespace {
// Each glyph pixel of the text against the shot: match(glyph colour or -1
// where the glyph is transparent, shot colour).
template <class F>
bool EveryGlyphPixel(const TPixmap& shot, const std::string& text, int x, int y, F match) {
  static const TPixmapPtr font = LoadFontSheet();
  if (!font) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<uint8_t>(text[i]);
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const uint32_t glyph = font->ReadPixel(8 * (code % 16) + gx, 8 * (code / 16) + gy);
        const int64_t expected = (glyph >> 24) >= 128 ? static_cast<int64_t>(glyph & 0xFFFFFF) : -1;
        if (!match(expected, shot.ReadPixel(x + 8 * static_cast<int>(i) + gx, y + gy) & 0xFFFFFF)) return false;
      }
  }
  return true;
}
}  // namespace

bool ShowsText(const TPixmap& shot, const std::string& text, int x, int y, uint32_t background) {
  return EveryGlyphPixel(shot, text, x, y, [&](int64_t glyph, uint32_t seen) {
    return seen == (glyph >= 0 ? static_cast<uint32_t>(glyph) : background);
  });
}

bool ShowsTextOver(const TPixmap& shot, const std::string& text, int x, int y) {
  // Where the glyph is transparent whatever lies behind may show, but not
  // the white of the text.
  return EveryGlyphPixel(shot, text, x, y, [](int64_t glyph, uint32_t seen) {
    return glyph >= 0 ? seen == static_cast<uint32_t>(glyph) : seen != 0xFFFFFF;
  });
}
