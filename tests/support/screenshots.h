// Reading the screens' screenshots in tests: a pixel's colour, how many
// pixels of one colour a rectangle holds, and whether two frames match.
#pragma once

#include <cstdint>

#include "platform/pixmap.h"

inline uint32_t Rgb(const TPixmapPtr& shot, int x, int y) { return shot->ReadPixel(x, y) & 0xFFFFFF; }

// Pixels of exactly this colour inside the rectangle.
inline int CountColour(const TPixmapPtr& shot, uint32_t rgb, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Rgb(shot, x, y) == rgb;
  return n;
}
// ... in the whole picture.
inline int CountColour(const TPixmapPtr& shot, uint32_t rgb) {
  return CountColour(shot, rgb, 0, 0, shot->Width(), shot->Height());
}

inline bool SameFrame(const TPixmapPtr& a, const TPixmapPtr& b) {
  if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->ReadPixel(x, y) != b->ReadPixel(x, y)) return false;
  return true;
}
