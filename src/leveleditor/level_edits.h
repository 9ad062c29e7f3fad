// The edits of a level's planes, as plain functions over the level: the
// editor's mouse and keys call them, and so can anything else.
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/level_file.h"

// A brush: width x height plane values in row-major order.
struct TSelection {
  int32_t width = 1;
  int32_t height = 1;
  std::vector<uint16_t> cells{0};
  uint16_t At(int column, int row) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
  }
};

// Stamps the brush into the plane with its top-left corner on the cell; the
// parts beyond the level's right and bottom edges are left out. A cell
// outside the level changes nothing.
void PlaceBrush(TDuke2Map& level, int plane, const TSelection& brush, int column, int row);
// Replaces the 4-connected region of equal values around the cell with the
// brush repeated over it, aligned so its top-left corner is on the cell.
// Returns how many cells were replaced (0 for a cell outside the level).
int FloodFillLevel(TDuke2Map& level, int plane, const TSelection& brush, int column, int row);
