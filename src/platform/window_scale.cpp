#include "platform/window_scale.h"

#include <algorithm>

int LargestWholeFactor(int screenWidth, int screenHeight, int areaWidth, int areaHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 1;
  return std::max(1, std::min(areaWidth / screenWidth, areaHeight / screenHeight));
}

int FirstWindowFactor(int requested, int screenWidth, int screenHeight, int usableWidth, int usableHeight) {
  if (requested >= 1) return requested;
  return LargestWholeFactor(screenWidth, screenHeight, usableWidth, usableHeight);
}

TScreenPlacement PlaceScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
  TScreenPlacement p;
  p.factor = LargestWholeFactor(screenWidth, screenHeight, windowWidth, windowHeight);
  p.x = (windowWidth - screenWidth * p.factor) / 2;
  p.y = (windowHeight - screenHeight * p.factor) / 2;
  return p;
}

bool WindowToScreen(const TScreenPlacement& placement, int screenWidth, int screenHeight, int windowX, int windowY,
                    int& x, int& y) {
  const int f = std::max(1, placement.factor);
  // Floor division: the pixel left of the screen must not round to column 0.
  auto cell = [f](int offset) { return offset >= 0 ? offset / f : -((-offset + f - 1) / f); };
  const int cx = cell(windowX - placement.x), cy = cell(windowY - placement.y);
  x = std::clamp(cx, 0, std::max(0, screenWidth - 1));
  y = std::clamp(cy, 0, std::max(0, screenHeight - 1));
  return cx == x && cy == y;
}
