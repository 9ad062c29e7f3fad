// A full tileset for the level benchmarks: 1000 solid tiles of game colours
// and 160 masked ones with holes. The attributes are the benchmark's own.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/czone.h"
#include "graphics/palette.h"
#include "pictures/indexed_image.h"

inline TCZonePtr GameTileset() {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 232);
  image->fColorTable.assign(32, 0);
  TColorTable game = DefaultGamePalette();
  for (size_t i = 0; i < 16 && i < game.size(); ++i) image->fColorTable[i] = game[i];
  for (int t = 0; t < kCZoneTiles; ++t)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t v = static_cast<uint8_t>(1 + (t + x) % 15);
        if (t >= kCZoneSolidTiles && (x + y) % 2 == 0) v = 16;
        image->fPixels[static_cast<size_t>(8 * (t / 40) + y) * 320 + static_cast<size_t>(8 * (t % 40) + x)] = v;
      }
  auto zone = std::make_shared<TCZone>();
  zone->ImportImage(image);
  return zone;
}
