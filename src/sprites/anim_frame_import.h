// Pictures made into animation frames: a picture file read as a frame, its
// colours mapped onto the animation's palette.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "pictures/palette_mapping.h"
#include "sprites/anim_file.h"

enum class TFramePictureResult { Loaded, NotLoaded, WrongSize };

struct TFramePicture {
  TFramePictureResult result = TFramePictureResult::NotLoaded;
  TIndexedImagePtr image;     // when loaded: the picture in the animation's colours
  int64_t inexact = 0;        // pixels matched to a palette colour that is not theirs
  int width = 0, height = 0;  // the size found (for WrongSize)
  std::string problem;        // NotLoaded: what is wrong with the file
};

// The colours of an animation: its whole palette, no transparency.
TPaletteTarget AnimPaletteTarget(const TAnimFile& anim);
// Any picture file (a GIF's first frame), which must be the animation's
// size: one drawn in the animation's palette keeps its indices, any other
// is matched to the palette's nearest colours.
TFramePicture LoadFramePicture(const std::string& path, const TAnimFile& anim);
