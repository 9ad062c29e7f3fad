// Windows bitmaps with a colour table, read and written keeping the indices.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "pictures/picture.h"
#include "platform/stream.h"

// Any BMP with a colour table (1, 2, 4 or 8 bits; uncompressed, RLE8 or
// RLE4); null for anything else. A stream passed in stays open.
TIndexedImagePtr LoadIndexedBMP(const std::string& path);
TIndexedImagePtr LoadIndexedBMP(TStream& stream);
// Every BMP the importing screens take: 12-, 40-, 52-, 56-, 108- and
// 124-byte headers, bottom-up or top-down, indexed as above, or 16, 24 or
// 32 bits (bit fields too) in true colour. Anything else, and data that
// ends early, is refused with the problem named.
TPicture ReadBMPPicture(TStream& stream);
// bitsPerPixel 1, 4 or 8 (anything else: 1 with promotion). With promote,
// an image whose indices do not fit the depth is written with 8 bits.
// Rows are stored top-down. A null image writes nothing.
bool SaveIndexedBMP(const TIndexedImagePtr& image, const std::string& path, int bitsPerPixel, bool promote);
bool SaveIndexedBMP(const TIndexedImage& image, TStream& stream, int bitsPerPixel, bool promote);
