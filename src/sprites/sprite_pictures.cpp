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

namespace {
// Why the file of a frame's name cannot be read as a picture: "" when there
// is none, null when it is a file to try.
const char* UnusableFrameFile(const std::string& path) {
  if (IsSpecialFile(path)) return "is not a regular file (a FIFO or a device)!";
  switch (FileType(path)) {
    case TFileType::None:
      return "";
    case TFileType::Folder:
      return "is a folder, not a picture!";
    case TFileType::File:
      return FileSize(path) == 0 ? "is an empty file!" : nullptr;
  }
  return nullptr;
}

std::string Frames(int n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }
}  // namespace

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
      // Only a name with nothing behind it is missing; anything else of
      // that name was meant as the frame and is named when it is unusable.
      if (const char* why = UnusableFrameFile(path)) {
        if (*why)
          result.notes.push_back("\n" + name + " " + why);
        else
          ++result.missing;
        continue;
      }
      const TSpritePicture read = IsPNGFile(path) ? ReadSpritePicture(path, sprite) : TSpritePicture{};
      const TIndexedImagePtr image = read.mapped.image;
      if (!image) {
        result.notes.push_back("\nFile " + name + " " + (IsPNGFile(path) ? read.problem : "is not a PNG file!"));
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
  const size_t failed = result.notes.size() + result.encodeFailures.size();
  if (result.imported == 0 && failed == 0) return "ERROR: No sprite images found in " + folder;
  std::string text = result.imported == 0 ? "ERROR: No sprite frame was imported from " + folder + "."
                                          : "Imported " + Frames(result.imported) + ".";
  if (failed > 0) {
    text += "\n\nSkipped:";
    for (const auto& note : result.notes) text += note;
    for (const auto& name : result.encodeFailures) text += "\nFile " + name + " cannot be coded as a sprite!";
  }
  if (result.missing > 0)
    text += "\n\n" + Frames(result.missing) + (result.missing == 1 ? " has" : " have") +
            " no picture in the folder\nand stay" + (result.missing == 1 ? "s" : "") + " as before.";
  return text;
}
