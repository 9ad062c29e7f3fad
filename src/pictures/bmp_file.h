// Windows bitmaps with a colour table, read and written keeping the indices.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "platform/stream.h"

// 1, 4 or 8 bits; uncompressed, RLE8 or RLE4; 40- or 12-byte info header.
// Null for anything else. A stream passed in stays open.
TIndexedImagePtr LoadIndexedBMP(const std::string& path);
TIndexedImagePtr LoadIndexedBMP(TStream& stream);
// bitsPerPixel 1, 4 or 8 (anything else: 1 with promotion). With promote,
// an image whose indices do not fit the depth is written with 8 bits.
// Rows are stored top-down. A null image writes nothing.
bool SaveIndexedBMP(const TIndexedImagePtr& image, const std::string& path, int bitsPerPixel, bool promote);
bool SaveIndexedBMP(const TIndexedImage& image, TStream& stream, int bitsPerPixel, bool promote);
