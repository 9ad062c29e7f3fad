// A picture file as the readers give it to the importing screens: indexed
// when the file has a colour table, true colour when it has none, or the
// reason nothing could be taken from it.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "platform/pixmap.h"

struct TPicture {
  TIndexedImagePtr indexed;  // BMP up to 8 bits, palette or grey PNG up to 8 bits, GIF
  TPixmapPtr pixmap;         // everything else the readers take
  // Why neither was read, as a predicate of the file's name ("is damaged:
  // its picture data ends early"); empty when one was.
  std::string problem;
  int frames = 0;  // images a GIF holds, when it was read to its end

  bool Read() const { return indexed || pixmap; }
  int Width() const { return indexed ? indexed->fWidth : pixmap ? pixmap->Width() : 0; }
  int Height() const { return indexed ? indexed->fHeight : pixmap ? pixmap->Height() : 0; }
};

// The problems every reader names.
inline const char* const kPictureEndsEarly = "is damaged: its picture data ends early";
inline const char* const kPictureDamaged = "is damaged: its picture data is invalid";
inline std::string EmptyPictureProblem(int64_t width, int64_t height) {
  return "is " + std::to_string(width) + "x" + std::to_string(height) + " pixels: a picture needs at least one";
}
inline const char* const kNotAPictureFile = "is not a BMP, GIF or PNG picture";
inline const char* const kCannotOpenPicture = "cannot be opened";
inline const char* const kPictureTooLarge = "is larger than 16384 pixels a side, or than its data could hold";
