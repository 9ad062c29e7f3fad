/*
 * Writes brushes into one plane of a level, either as a single stamp or as a pattern filling a
 * connected region. Both functions check the plane number and the cell first and treat the plane
 * as rows of level.Width values. Neither keeps an undo copy or marks the level as changed, so that
 * is up to the caller.
 */
#include "leveleditor/level_edits.h"

#include <algorithm>

#include "base/log.h"
#include "base/undo_stack.h"
#include "platform/system.h"

namespace {
bool Inside(const TDuke2Map& level, int column, int row) {
  return column >= 0 && row >= 0 && column < level.Width && row < level.Height;
}
}  // namespace

void PlaceBrush(TDuke2Map& level, int plane, const TSelection& brush, int column, int row) {
  if (plane < 0 || plane >= static_cast<int>(level.Planes.size()) || !Inside(level, column, row)) return;
  auto& cells = level.Planes[static_cast<size_t>(plane)];
  const int width = level.Width, height = level.Height;
  // A brush 4 wide placed at column 62 of a level 64 wide writes min(4, 64 - 62) = 2 columns.
  for (int i = 0; i < std::min(brush.height, height - row); ++i)
    for (int j = 0; j < std::min(brush.width, width - column); ++j) {
      size_t index = static_cast<size_t>(row + i) * static_cast<size_t>(width) + static_cast<size_t>(column + j);
      if (index < cells.size()) cells[index] = brush.At(j, i);
    }
}

int FloodFillLevel(TDuke2Map& level, int plane, const TSelection& brush, int sx, int sy) {
  if (plane < 0 || plane >= static_cast<int>(level.Planes.size()) || !Inside(level, sx, sy)) return 0;
  const int width = level.Width, height = level.Height;
  auto& cells = level.Planes[static_cast<size_t>(plane)];
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // A plane shorter than the level is refused, since the fill below indexes it without further
  // checks.
  if (cells.size() < count) return 0;
  LogLine("FloodFill started at x=" + std::to_string(sx) + " y=" + std::to_string(sy));
  const uint64_t start = Millisecs();
  const uint16_t target = cells[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
  // The brush may contain the target value itself, so comparing values is not enough to tell
  // finished cells apart. Cells are marked when queued, which puts each into the queue at most
  // once and lets the loop end.
  std::vector<bool> visited(count, false);
  TIntQueue queue;
  const int32_t first = sy * width + sx;
  queue.Insert(first);
  visited[static_cast<size_t>(first)] = true;
  int replaced = 0;
  auto visit = [&](int32_t i) {
    if (!visited[static_cast<size_t>(i)] && cells[static_cast<size_t>(i)] == target) {
      visited[static_cast<size_t>(i)] = true;
      queue.Insert(i);
    }
  };
  while (!queue.IsEmpty()) {
    int32_t i = queue.Remove();
    int x = i % width, y = i / width;
    // Cells left of or above the start give a negative remainder, which adding the brush size
    // corrects. With sx = 5, a brush 4 wide and x = 3: -2 % 4 = -2, plus 4 is 2, so brush column 2
    // is used. The brush must not have a zero side.
    int m = ((x - sx) % brush.width + brush.width) % brush.width;
    int u = ((y - sy) % brush.height + brush.height) % brush.height;
    cells[static_cast<size_t>(i)] = brush.At(m, u);
    // Without the edge tests, i - 1 and i + 1 would run on into the neighbouring row.
    if (x > 0) visit(i - 1);
    if (x < width - 1) visit(i + 1);
    if (y > 0) visit(i - width);
    if (y < height - 1) visit(i + width);
    ++replaced;
  }
  LogLine("FloodFill took " + std::to_string(Millisecs() - start) + "ms and replaced " + std::to_string(replaced) +
          " tiles.");
  return replaced;
}
