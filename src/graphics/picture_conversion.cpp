#include "graphics/picture_conversion.h"

#include "graphics/palette.h"
#include "graphics/planar.h"
#include "pictures/palette_mapping.h"
#include "pictures/picture_file.h"
#include "platform/files.h"

TConvertInput LoadConvertiblePicture(const std::string& path, int gifFrame, int keepFrames,
                                     const std::vector<uint32_t>& trueColourTable) {
  TConvertInput in;
  // Told by the probes, so a game file that happens to begin with "BM" is
  // still read by its size.
  if (IsPNGFile(path) || IsBMPFile(path) || IsGIFFile(path)) {
    const TPicture picture = ReadPictureFile(path, gifFrame, keepFrames);
    in.pictureFile = true;
    in.problem = picture.problem;
    in.frames = picture.frames;
    TPaletteTarget target;
    target.table = trueColourTable.empty() ? GetGamePalette() : trueColourTable;
    target.colours = static_cast<int>(target.table.size());
    // An indexed picture keeps its own palette: the converter takes any.
    const TMappedPicture mapped =
        picture.indexed ? TMappedPicture{picture.indexed, 0, false} : MapToPalette(picture, target);
    in.image = mapped.image;
    in.inexact = mapped.inexact;
    return in;
  }
  switch (FileSize(path)) {
    case kBackdropPictureSize:
      in.image = LoadBackdropPicture(path);
      break;
    case kFullScreenPictureSize:
      in.image = LoadFullScreenPicture(path);
      break;
    case kVGAPictureSize:
      in.image = LoadVGAPicture(path);
      break;
    default:
      break;
  }
  return in;
}

bool SaveGameLayoutPicture(const TIndexedImage& image, TGameLayout layout, const std::string& path) {
  // The backdrop saver itself takes other sizes whose sides are multiples of 8, so this check is
  // what holds that layout to its 1000 tiles.
  if (image.fWidth != 320 || image.fHeight != 200) return false;
  switch (layout) {
    case TGameLayout::Backdrop:
      return SaveBackdropPicture(image, path);
    case TGameLayout::FullScreen:
      return SaveFullScreenPicture(image, path);
    case TGameLayout::VGA:
      return SaveVGAPicture(image, path);
  }
  return false;
}

TIndexedImagePtr GameLayoutPreview(const TIndexedImage& image, TGameLayout layout) {
  TIndexedImagePtr preview = image.Clone();
  switch (layout) {
    case TGameLayout::Backdrop:
      preview->ReduceTo16Colors();
      preview->fColorTable = GetGamePalette();
      break;
    case TGameLayout::FullScreen:
      preview->ReduceTo16Colors();
      preview->ReduceTo6BitColors();
      break;
    case TGameLayout::VGA:
      preview->ReduceTo6BitColors();
      break;
  }
  return preview;
}
