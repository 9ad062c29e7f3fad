// Recognising picture files and saving an indexed image by extension.
#pragma once

#include <string>

#include "pictures/indexed_image.h"

// Each answers from the file's first bytes; a file that cannot be opened
// answers false. The three exclude one another.
bool IsPNGFile(const std::string& path);
bool IsBMPFile(const std::string& path);
bool IsGIFFile(const std::string& path);

// The loader of whichever probe answers yes (GIF: frame 0); null otherwise.
TIndexedImagePtr LoadIndexedPicture(const std::string& path);

// By the path's extension (any case): PNG with transparency, BMP at 8 bits
// with promotion, GIF. Any other extension reports "Wrong extension: EXT"
// as an error and writes nothing. Returns whether a file was written.
bool SaveIndexedPicture(const TIndexedImagePtr& image, const std::string& path);
