// Pictures made into animation frames: a picture file read as a frame's
// picture, and its colours mapped onto the animation's palette.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "platform/pixmap.h"
#include "sprites/anim_file.h"

enum class TFramePictureResult { Loaded, NotLoaded, WrongSize };

struct TFramePicture {
  TFramePictureResult result = TFramePictureResult::NotLoaded;
  TPixmapPtr pixmap;          // when loaded: the picture in true colour
  int width = 0, height = 0;  // the size found (for WrongSize)
};

// A BMP or a GIF's first frame read with its colour table, anything else
// (PNG, true-colour BMP) by the platform's loader; the picture must be
// width x height. An indexed picture of the wrong size is refused before
// the platform's loader is tried.
TFramePicture LoadFramePicture(const std::string& path, int width, int height);

// The picture in the animation's colours: each pixel the nearest palette
// entry (lowest index on ties), the mask from the picture's alpha.
TMaskedIndexedImagePtr PictureInAnimColours(const TPixmap& picture, const TAnimFile& anim);
