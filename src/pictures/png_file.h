// Palette and greyscale PNG read keeping every index; indexed images
// written as 8-bit palette PNG.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "pictures/picture.h"
#include "platform/stream.h"

// Colour types 3 and 0 at 1, 2, 4 or 8 bits, interlaced or not; null for
// anything else. Greyscale gets an evenly spaced grey ramp. A stream
// passed in stays open.
TIndexedImagePtr LoadIndexedPNG(const std::string& path);
TIndexedImagePtr LoadIndexedPNG(TStream& stream);
// Every PNG: the kinds above indexed, every other colour type and depth
// (grey with alpha, RGB, RGBA, 16 bits) in true colour through libpng.
// Damaged or short data is refused with the problem named.
TPicture ReadPNGPicture(TStream& stream);
// With transparency a tRNS chunk carries every entry's alpha.
bool SaveIndexedPNG(const TIndexedImagePtr& image, const std::string& path, bool transparency);
bool SaveIndexedPNG(const TIndexedImage& image, TStream& stream, bool transparency);
