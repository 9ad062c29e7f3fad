// The CZone editor's dialog for one tile: the sixteen bits of its attribute
// word as yes/no rows over a working copy, OK and CANCEL, and the tile and
// its attribute symbols eight times enlarged.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/graphics.h"

// tiles: the picture the tile is frame `frame` of (null draws no tile).
// The edited word on OK; nothing on CANCEL, Escape or a close request (which
// is handed back to the caller).
std::optional<uint16_t> TileAttributeDialog(uint16_t word, const TImagePtr& tiles, int frame);

// Geometry, for the screen tests: a box of 24 x 31 cells centred on the
// screen, label b on box row 1 + b, OK and CANCEL on row 18.
struct TTileAttributeLayout {
  int left = 0, top = 0;
  static constexpr int kCols = 24, kRows = 31;
  static constexpr int kButtonRow = 18;
  int LabelY(int bit) const { return top + 8 + 8 * bit; }
  int ButtonY() const { return top + 8 * kButtonRow; }
};
TTileAttributeLayout TileAttributeLayout();
