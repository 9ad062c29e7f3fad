/*
 * Turns a picture file into a pixmap of exactly the size asked for, and maps a pixmap onto an
 * animation's palette. Files with a colour table go through the indexed readers first; the
 * platform loader gets whatever those return null for.
 */
#include "sprites/anim_frame_import.h"

#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "platform/pixmap_io.h"

namespace {
TIndexedImagePtr LoadIndexedFramePicture(const std::string& path) {
  if (IsBMPFile(path)) return LoadIndexedBMP(path);
  if (IsGIFFile(path)) return LoadIndexedGIF(path, 0);
  return nullptr;
}
}  // namespace

TFramePicture LoadFramePicture(const std::string& path, int width, int height) {
  TFramePicture picture;
  if (TIndexedImagePtr indexed = LoadIndexedFramePicture(path)) {
    picture.width = indexed->fWidth;
    picture.height = indexed->fHeight;
    if (picture.width != width || picture.height != height) {
      picture.result = TFramePictureResult::WrongSize;
      return picture;
    }
    picture.pixmap = indexed->ToPixmap(false);
  } else {
    picture.pixmap = LoadPixmap(path);
    // The result is still NotLoaded here, its default, and the size stays 0 x 0.
    if (!picture.pixmap) return picture;
    picture.width = picture.pixmap->Width();
    picture.height = picture.pixmap->Height();
    if (picture.width != width || picture.height != height) {
      // Dropping the pixmap leaves a WrongSize result with just the size found, as on the indexed
      // path.
      picture.pixmap = nullptr;
      picture.result = TFramePictureResult::WrongSize;
      return picture;
    }
  }
  picture.result = picture.pixmap ? TFramePictureResult::Loaded : TFramePictureResult::NotLoaded;
  return picture;
}

TMaskedIndexedImagePtr PictureInAnimColours(const TPixmap& picture, const TAnimFile& anim) {
  return PixmapToIndexedImage(picture, anim.Colors);
}
