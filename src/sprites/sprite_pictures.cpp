#include "sprites/sprite_pictures.h"

#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"

std::string SpritePictureName(const std::string& folder, int sprite, int frame) {
  return WithTrailingSeparator(folder) + "S" + std::to_string(sprite) + "_F" + std::to_string(frame) + ".png";
}

TSpriteExportResult ExportSpritePictures(const TImageInfo& set, const std::string& folder) {
  TSpriteExportResult result;
  for (size_t s = 0; s < set.FImageEntries.size(); ++s) {
    const int sprite = static_cast<int>(s);
    const bool twoPlane = IsTwoPlaneSprite(sprite);
    const TColorTable palette = SpritePalette(sprite);
    for (size_t f = 0; f < set.FImageEntries[s].size(); ++f) {
      const int frame = static_cast<int>(f);
      auto image = SE_SpriteToImage(set.FImageEntries[s][f], palette, twoPlane);
      if (!image) {
        result.undecodable.push_back("S" + std::to_string(sprite) + "_F" + std::to_string(frame));
        continue;
      }
      std::string path = SpritePictureName(folder, sprite, frame);
      if (SaveIndexedPNG(image, path, true))
        ++result.written;
      else
        result.unwritable.push_back(path);
    }
  }
  return result;
}

TPaletteTarget SpritePaletteTarget(int sprite) {
  TPaletteTarget target;
  target.table = SpritePalette(sprite);
  target.colours = static_cast<int>(target.table.size() / 2);
  target.transparentOffset = target.colours;
  return target;
}

TSpritePicture ReadSpritePicture(const std::string& path, int sprite) {
  TSpritePicture read;
  const TPicture picture = ReadPictureFile(path);
  read.problem = picture.problem;
  if (picture.Read()) read.mapped = MapToPalette(picture, SpritePaletteTarget(sprite));
  return read;
}

TSpriteImportResult ImportSpritePictures(TImageInfo& set, const std::string& folder) {
  TSpriteImportResult result;
  for (size_t s = 0; s < set.FImageEntries.size(); ++s) {
    const int sprite = static_cast<int>(s);
    const bool twoPlane = IsTwoPlaneSprite(sprite);
    for (size_t f = 0; f < set.FImageEntries[s].size(); ++f) {
      const std::string path = SpritePictureName(folder, sprite, static_cast<int>(f));
      const std::string name = StripDir(path);
      const bool png = FileType(path) == TFileType::File && IsPNGFile(path);
      const TSpritePicture read = png ? ReadSpritePicture(path, sprite) : TSpritePicture{};
      const TIndexedImagePtr image = read.mapped.image;
      if (!image) {
        if (png)
          result.notes.push_back("\nFile " + name + " " + read.problem);
        else
          ++result.missing;
        continue;
      }
      if (image->fWidth % 8 != 0 || image->fHeight % 8 != 0) {
        result.notes.push_back("\nFile " + name + " does not consist of 8x8 pixel tiles!");
        continue;
      }
      auto coded = SE_ImageToSprite(image, twoPlane);
      if (!coded) {
        result.encodeFailures.push_back(name);
        continue;
      }
      TDuke2ImageEntry& entry = *set.FImageEntries[s][f];
      if (coded->FRawData.size() != entry.FRawData.size()) result.layoutChanged = true;
      entry.FRawData = std::move(coded->FRawData);
      entry.FWidth = coded->FWidth;
      entry.FHeight = coded->FHeight;
      result.inexact += read.mapped.inexact;
      ++result.imported;
    }
  }
  return result;
}

std::string SpriteImportMessage(const TSpriteImportResult& result, const std::string& folder) {
  if (result.imported == 0) return "ERROR: No sprite images found in " + folder;
  if (result.notes.empty() && result.missing == 0) return "";
  std::string text = "Some errors occured while importing:\n";
  if (result.missing > 0)
    text += "\n" + std::to_string(result.missing) + " file" + (result.missing == 1 ? " is" : "s are") + " missing.\n";
  for (const auto& note : result.notes) text += note;
  return text;
}
