// Recognising picture files and saving an indexed image by extension.
#pragma once

#include <string>

#include "pictures/indexed_image.h"
#include "pictures/picture.h"
#include "platform/stream.h"

// Each answers from the file's first bytes; a file that cannot be opened
// answers false. The three exclude one another. A stream is read from its
// start and left there.
bool IsPNGFile(const std::string& path);
bool IsBMPFile(const std::string& path);
bool IsGIFFile(const std::string& path);
bool IsPNGFile(TStream& stream);
bool IsBMPFile(TStream& stream);
bool IsGIFFile(TStream& stream);

// The loader of whichever probe answers yes; null otherwise. A GIF gives the
// frame asked for, or with -1 all its frames as a chain.
TIndexedImagePtr LoadIndexedPicture(const std::string& path, int gifFrame = 0);
TIndexedImagePtr LoadIndexedPicture(TStream& stream, int gifFrame = 0);

// Any picture file the importing screens take, told by its first bytes: a
// BMP, PNG or GIF, indexed where it has a colour table and in true colour
// otherwise (ReadBMPPicture, ReadPNGPicture, ReadGIFPicture). A GIF gives
// the frame asked for, or with -1 a chain of at most keepFrames frames. A
// damaged or unsupported file gives no picture and the problem.
constexpr int kKeepAllFrames = 1 << 30;
TPicture ReadPictureFile(const std::string& path, int gifFrame = 0, int keepFrames = kKeepAllFrames);
// "ERROR: " + the file name without its folder + the problem.
std::string PictureProblemMessage(const std::string& path, const TPicture& picture);

struct TPictureSaveOptions {
  int bmpBits = 8;  // with promotion; 0: the fewest bits that hold the colour table
  enum class TAlpha { Always, WhenTableHasIt } pngAlpha = TAlpha::Always;
};
// By the path's extension (any case): PNG, BMP, GIF (every frame of a
// chain; the others write the first). Any other extension reports "Wrong
// extension: EXT" as an error and writes nothing. Returns whether a file
// was written.
bool SaveIndexedPicture(const TIndexedImagePtr& image, const std::string& path,
                        const TPictureSaveOptions& options = {});
// Whether the extension (any case) is one SaveIndexedPicture writes.
bool IsPictureExtension(const std::string& ext);
