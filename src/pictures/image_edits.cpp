/*
 * Draws lines and flood fills straight into an image's index bytes, with one shared bounds test
 * that also demands a pixel array as large as the size fields claim.
 */
#include "pictures/image_edits.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/undo_stack.h"

namespace {
bool Inside(const TIndexedImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.fWidth && y < image.fHeight &&
         image.fPixels.size() >= static_cast<size_t>(image.PixelCount());
}
}  // namespace

void DrawImageLine(TIndexedImage& image, int fromX, int fromY, int toX, int toY, uint8_t index) {
  const int dx = toX - fromX, dy = toY - fromY;
  const int n = std::max(std::abs(dx), std::abs(dy));
  // From (0,0) to (4,2), n is 4 and the steps give y = 0, 0, 1, 1; the end point is set after the
  // loop. Equal end points make n 0, so nothing divides by zero and one pixel is set.
  for (int i = 0; i < n; ++i) {
    const int x = fromX + i * dx / n, y = fromY + i * dy / n;
    if (Inside(image, x, y)) image.SetPixel(x, y, index);
  }
  if (Inside(image, toX, toY)) image.SetPixel(toX, toY, index);
}

void FloodFillImage(TIndexedImage& image, int x, int y, uint8_t index) {
  if (!Inside(image, x, y)) return;
  const int w = image.fWidth, h = image.fHeight;
  const uint8_t target = image.Pixel(x, y);
  std::vector<uint8_t> visited(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  TIntQueue queue;
  auto visit = [&](int px, int py) {
    const size_t at = static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px);
    if (visited[at] || image.fPixels[at] != target) return;
    // Marking on entry to the queue keeps a cell from being queued twice, and ends the fill even
    // when index equals target.
    visited[at] = 1;
    queue.Insert(static_cast<int32_t>(at));
  };
  visit(x, y);
  while (!queue.IsEmpty()) {
    const int at = queue.Remove();
    const int px = at % w, py = at / w;
    image.fPixels[static_cast<size_t>(at)] = index;
    if (py > 0) visit(px, py - 1);
    if (py < h - 1) visit(px, py + 1);
    if (px > 0) visit(px - 1, py);
    if (px < w - 1) visit(px + 1, py);
  }
}
