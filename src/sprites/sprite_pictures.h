// Every frame of the sprite set as one indexed PNG picture, S<sprite>_F<frame>.png,
// written out and read back (the sprite editor's bulk export and import).
#pragma once

#include <string>
#include <vector>

#include "pictures/palette_mapping.h"
#include "sprites/sprite_file.h"

// folder + separator + "S" + sprite + "_F" + frame + ".png" (decimal, no leading zeros).
std::string SpritePictureName(const std::string& folder, int sprite, int frame);

struct TSpriteExportResult {
  int written = 0;
  std::vector<std::string> undecodable;  // "S<s>_F<f>" of frames SE_SpriteToImage refused
  std::vector<std::string> unwritable;   // paths that could not be written
};
// Each frame decoded with its sprite's palette, saved with transparency.
TSpriteExportResult ExportSpritePictures(const TImageInfo& set, const std::string& folder);

struct TSpriteImportResult {
  int imported = 0;
  int missing = 0;                 // frames with no file of their name: kept as they were
  bool layoutChanged = false;      // some frame's data length changed
  std::vector<std::string> notes;  // each begins "\nFile "
  std::vector<std::string> encodeFailures;
  int64_t inexact = 0;  // pixels of imported pictures matched to a colour that is not theirs
};
// The colours sprite n is made of: its palette's colours (16, or 2 for the
// two-plane sprite) and, for a pixel hidden (alpha below 128), its colour's
// transparent copy. A picture exported from the sprite keeps its indices.
TPaletteTarget SpritePaletteTarget(int sprite);
// A picture file for a frame of sprite n, in the sprite's colours
// (MapToPalette); no image, and the file's problem, when it is not read.
struct TSpritePicture {
  TMappedPicture mapped;
  std::string problem;
};
TSpritePicture ReadSpritePicture(const std::string& path, int sprite);

// Every PNG (indexed or true colour) is matched to its sprite's colours
// (ReadSpritePicture); takes every readable picture's pixels, width and height into its frame;
// offsets and other values stay.
TSpriteImportResult ImportSpritePictures(TImageInfo& set, const std::string& folder);
// The message the import ends with: what was imported, what was skipped and
// why, and how many frames had no picture; an error when nothing was taken.
std::string SpriteImportMessage(const TSpriteImportResult& result, const std::string& folder);
