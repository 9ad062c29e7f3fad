// Pictures brought into a palette they were not drawn in: each colour to
// the nearest one of the palette, by the redmean distance (a weighting of
// the red, green and blue differences by the mean red, close to how the eye
// judges them, in exact integers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/indexed_image.h"
#include "pictures/picture.h"

// 512 times the squared redmean distance of two colours' low 24 bits:
// (1024 + r1 + r2) dR^2 + 2048 dG^2 + (1534 - r1 - r2) dB^2. Alpha is not
// compared.
int64_t ColourDistance(uint32_t a, uint32_t b);
// The nearest of the first count entries of table; the lower index on
// ties; -1 when count is 0.
int NearestColour(uint32_t colour, const uint32_t* table, int count);

struct TPaletteTarget {
  std::vector<uint32_t> table;  // the colour table the result gets
  int colours = 0;              // pixels are matched to entries 0..colours-1
  // When above 0, a pixel with alpha below 128 gets the index of its
  // nearest colour plus this (the game's transparent copies); 0: alpha is
  // not looked at.
  int transparentOffset = 0;
};

struct TMappedPicture {
  TIndexedImagePtr image;  // in the target's table (every frame of a chain)
  int64_t inexact = 0;     // shown pixels whose colour is none of the target's
  bool mapped = false;     // false: taken index for index
};

// Whether every index the image (each frame of it) uses names the same
// colour in target as in its own table (red, green, blue compared), and
// none of them is hidden (alpha below 128) where the target's is shown.
bool UsesPalette(const TIndexedImage& image, const std::vector<uint32_t>& target);
// An indexed picture already in the target's palette is taken index for
// index; any other picture, indexed or true colour, is matched colour by
// colour. A picture that was not read gives no image.
TMappedPicture MapToPalette(const TPicture& picture, const TPaletteTarget& target);

// A picture as an indexed image of its own: an indexed one as it is; a true
// colour one with its colours as the table when it has at most maxColours
// (in the order they first appear), else with its maxColours most frequent
// colours, every other pixel matched to the nearest of them.
TMappedPicture IndexPicture(const TPicture& picture, int maxColours);

// "412 pixels were matched to the nearest game colour" (with the name of
// what was matched to); empty when every pixel matched exactly.
std::string InexactPixelsMessage(int64_t inexact, const std::string& colourName);
