// Pictures as the converters take them: a BMP, PNG or GIF file, or one of
// the game's three 320x200 layouts told apart by its size, and the layouts
// written back with what they keep of a picture.
#pragma once

#include <string>
#include <vector>

#include "pictures/indexed_image.h"

enum class TGameLayout {
  Backdrop,    // 32000 bytes: 1000 planar tiles, no palette
  FullScreen,  // 32048 bytes: four planes, 16 Duke-scale colours
  VGA,         // 64768 bytes: 256 6-bit colours, one index per pixel
};

struct TConvertInput {
  TIndexedImagePtr image;    // null when nothing read the file
  bool pictureFile = false;  // its first bytes are a BMP's, PNG's or GIF's
  std::string problem;       // a picture file not read: why (TPicture's problem)
  int64_t inexact = 0;       // true colour: pixels matched to a colour that is not theirs
  int frames = 0;            // a GIF read to its end: the images it holds
};
// A picture file is read by its own reader (a GIF's frame gifFrame, -1 for
// at most keepFrames of them as a chain) and never by size: an indexed one
// as it is, a true-colour one matched to the colours of trueColourTable
// (the current game palette when it is empty). Any other file is read by
// its size as a game layout, a backdrop in the current game palette.
TConvertInput LoadConvertiblePicture(const std::string& path, int gifFrame, int keepFrames = 1 << 30,
                                     const std::vector<uint32_t>& trueColourTable = {});

// Writes the picture in the layout; false when it is not 320x200 or the
// file cannot be written. Backdrop and full-screen pictures keep index
// bits 0 to 3 only.
bool SaveGameLayoutPicture(const TIndexedImage& image, TGameLayout layout, const std::string& path);

// A copy of the picture as the layout will show it: the backdrop's indices
// modulo 16 in the game palette, the full-screen picture's 16 colours on
// the 6-bit scale, the VGA picture's colours on the 6-bit scale.
TIndexedImagePtr GameLayoutPreview(const TIndexedImage& image, TGameLayout layout);
