#include "base/glyphs.h"

#include "platform/files.h"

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

namespace {
TImagePtr LoadGlyphs(const std::string& name, int frames) {
  TImagePtr image;
  if (FileType(name) == TFileType::File) image = TImage::FromFile(name, 8, 8, frames);
  if (!image) image = TImage::FromResource(name, 8, 8, frames);
  return image;
}
}  // namespace

bool LoadGlyphImages() {
  TImagePtr font = LoadGlyphs("chars.png", kFontFrames);
  SetGlyphImages(font, LoadGlyphs("icons.png", kIconFrames));
  return font != nullptr;
}
