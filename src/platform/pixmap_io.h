// Pixmaps from and to files: PNG through libpng, and BMP.
#pragma once

#include <string>

#include "platform/pixmap.h"
#include "platform/stream.h"

// PNG (libpng) and BMP; null on failure.
TPixmapPtr LoadPixmap(const std::string& path);
TPixmapPtr LoadPixmap(TStream& stream);
// compression 0..9
bool SavePixmapPNG(const TPixmap& pixmap, const std::string& path, int compression = 6);
bool SavePixmapPNG(const TPixmap& pixmap, TStream& stream, int compression = 6);
