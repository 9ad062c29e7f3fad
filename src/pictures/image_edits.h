// The pixel editor's drawing operations on an indexed image: the line that
// joins two points of a stroke and the flood fill.
#pragma once

#include <cstdint>

#include "pictures/indexed_image.h"

// Sets the pixels of the line from (fromX, fromY) to (toX, toY), both ends
// included: with n the larger of the two distances, step i of n lies at
// from + i * d / n (integer division). Points outside the image are skipped.
void DrawImageLine(TIndexedImage& image, int fromX, int fromY, int toX, int toY, uint8_t index);

// Fills the 4-connected area of the start pixel's index with index. A start
// outside the image changes nothing; filling with the area's own index ends
// normally.
void FloodFillImage(TIndexedImage& image, int x, int y, uint8_t index);
