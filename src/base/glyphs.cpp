/*
 * Keeps both images in one function-local static built on first use, so the getters and the setter
 * can be called in any order.
 */
#include "base/glyphs.h"

namespace {
struct TGlyphImages {
  TImagePtr font, icons;
};
TGlyphImages& Glyphs() {
  static TGlyphImages glyphs;
  return glyphs;
}
}  // namespace

TImagePtr FontImage() { return Glyphs().font; }
TImagePtr IconImage() { return Glyphs().icons; }

void SetGlyphImages(TImagePtr font, TImagePtr icons) {
  Glyphs().font = std::move(font);
  Glyphs().icons = std::move(icons);
}
