// The font and icon images the whole program draws or composes with: the
// screens draw text with them, the tileset and actor image code take the
// attribute symbols and marker glyphs from the font.
#pragma once

#include "platform/graphics.h"

constexpr int kFontFrames = 272;
constexpr int kIconFrames = 304;  // one per actor type

// Glyphs of the font that have a role of their own.
enum : int {
  GLYPH_BLOCK = 0,
  GLYPH_BLOCK2 = 1,
  GLYPH_CHECKER = 2,
  GLYPH_TOP_LEFT = 16,
  GLYPH_HORIZONTAL = 17,
  GLYPH_TOP_RIGHT = 18,
  GLYPH_VERTICAL = 19,
  GLYPH_BOTTOM_LEFT = 20,
  GLYPH_BOTTOM_RIGHT = 21,
  GLYPH_T_RIGHT = 22,
  GLYPH_CROSS = 23,
  GLYPH_T_LEFT = 24,
  GLYPH_T_DOWN = 25,
  GLYPH_T_UP = 26,
  GLYPH_ARROW_UP = 28,
  GLYPH_ARROW_DOWN = 29,
  GLYPH_ARROW_RIGHT = 30,  // the menu cursor
  GLYPH_ARROW_LEFT = 31,
  GLYPH_ATTRIBUTES = 256,  // 256..271: tile attribute symbols
};

// Null until loaded (the screen layer loads them at start-up).
TImagePtr FontImage();
TImagePtr IconImage();  // one frame per actor type
void SetGlyphImages(TImagePtr font, TImagePtr icons);

// Loads the font and the icons: a file in the working folder first, then the
// built-in copy. False when the font could not be had at all. Needs no
// open graphics, so the batch commands compose with the glyphs too.
bool LoadGlyphImages();
