#include "sprites/anim_frame_import.h"

#include "pictures/picture_file.h"

TPaletteTarget AnimPaletteTarget(const TAnimFile& anim) {
  TPaletteTarget target;
  target.table = anim.Colors;
  target.colours = static_cast<int>(anim.Colors.size());
  return target;
}

TFramePicture LoadFramePicture(const std::string& path, const TAnimFile& anim) {
  TFramePicture frame;
  const TPicture picture = ReadPictureFile(path);
  if (!picture.Read()) {
    frame.problem = picture.problem;
    return frame;
  }
  frame.width = picture.Width();
  frame.height = picture.Height();
  if (frame.width != anim.Width || frame.height != anim.Height) {
    frame.result = TFramePictureResult::WrongSize;
    return frame;
  }
  const TMappedPicture mapped = MapToPalette(picture, AnimPaletteTarget(anim));
  frame.image = mapped.image;
  frame.inexact = mapped.inexact;
  frame.result = TFramePictureResult::Loaded;
  return frame;
}
