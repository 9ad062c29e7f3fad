// krantel-cli anim: FLI animations to and from GIF and PNG frames.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "cli/cli.h"
#include "pictures/gif_file.h"
#include "pictures/indexed_image.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "sprites/anim_file.h"

namespace {

// Prints the reason itself, so callers just return 1 on null. The file type is tested first to
// tell a path that is no file from a file with the wrong contents.
TAnimFilePtr LoadOrSay(const std::string& path) {
  if (FileType(path) != TFileType::File) {
    std::fprintf(stderr, "anim: cannot open %s\n", path.c_str());
    return nullptr;
  }
  auto anim = LoadAnimFile(path);
  if (!anim) std::fprintf(stderr, "anim: %s is not an FLI animation this program reads (see log.txt)\n", path.c_str());
  return anim;
}

int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return CliUsage("anim", "info");
  auto anim = LoadOrSay(args[0]);
  if (!anim) return 1;
  // This is a separate test on the path: an animation can load and still be answered with "no"
  // here.
  std::printf("game animation: %s\n", IsAnimFile(args[0]) ? "yes" : "no (the game plays 320x200 only)");
  std::printf("width: %d\nheight: %d\nframes: %d\ndepth: %d\nflags: %d\nspeed: %d\nnext: %d\nfrit: %d\n", anim->Width,
              anim->Height, anim->FrameCount, anim->Depth, anim->Flags, anim->Speed, anim->fNext, anim->Frit);
  // The frame list should hold one entry more than FrameCount, the last equal to the first: 10
  // frames need 11 entries. The size is compared first, so back and front are not called on an
  // empty list.
  bool ringOk = anim->Frames.size() == size_t(anim->FrameCount) + 1 && anim->Frames.back() == anim->Frames.front();
  std::printf("ring frame: %s\n", ringOk ? "leads back to frame 0" : "differs from frame 0");
  return 0;
}

int ExportGif(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("anim", "export-gif");
  auto anim = LoadOrSay(args[0]);
  if (!anim) return 1;
  // Tested before the conversion, so no image chain is asked for when there is nothing to put in
  // it.
  if (anim->FrameCount == 0) {
    std::fprintf(stderr, "anim export-gif: %s has no frames\n", args[0].c_str());
    return 1;
  }
  // One image per frame, the ring frame left out, chained as one picture.
  TIndexedImagePtr first = AnimToImageChain(*anim);
  if (!SaveIndexedGIF(first, args[1], true)) {
    std::fprintf(stderr, "anim export-gif: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

int FromGif(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("anim", "from-gif");
  if (!IsGIFFile(args[0])) {
    std::fprintf(stderr, "anim from-gif: %s is not a GIF picture\n", args[0].c_str());
    return 1;
  }
  // Every frame is read and checked; only those the animation takes are kept.
  const TPicture read = ReadPictureFile(args[0], -1, kAnimMaxImportedFrames);
  const TIndexedImagePtr image = read.indexed;
  if (!image) {
    std::fprintf(stderr, "anim from-gif: %s\n", PictureProblemMessage(args[0], read).c_str());
    return 1;
  }
  if (image->fWidth != 320 || image->fHeight != 200) {
    std::fprintf(stderr, "anim from-gif: the image is sized %dx%d pixels; animations must be 320x200\n", image->fWidth,
                 image->fHeight);
    return 1;
  }
  TAnimFilePtr anim = AnimFromImageChain(*image, kAnimMaxImportedFrames);
  if (read.frames > kAnimMaxImportedFrames)
    std::fprintf(stderr, "anim from-gif: %d frames; the first %d are kept\n", read.frames, kAnimMaxImportedFrames);
  if (anim->SaveAnimFile(args[1])) {
    std::fprintf(stderr, "anim from-gif: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

int Frames(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("anim", "frames");
  auto anim = LoadOrSay(args[0]);
  if (!anim) return 1;
  // An existing folder is used as it is; creation is tried only when the path is not a folder yet.
  if (FileType(args[1]) != TFileType::Folder && !CreateFolder(args[1])) {
    std::fprintf(stderr, "anim frames: cannot create %s\n", args[1].c_str());
    return 1;
  }
  const std::string dir = WithTrailingSeparator(args[1]);
  // Counting to FrameCount, and not over all entries of the list, leaves the ring frame out.
  for (int i = 0; i < anim->FrameCount; ++i) {
    // Padding to three digits keeps the files in frame order when sorted by name: frame 7 becomes
    // frame_007.png.
    std::string path = dir + "frame_" + DecDigits(i, 3) + ".png";
    if (!SaveIndexedPNG(AnimFrameToImage(*anim, i), path, false)) {
      std::fprintf(stderr, "anim frames: cannot write %s\n", path.c_str());
      return 1;
    }
    // Printed after the write, so standard output names just the files that were written. If a
    // later frame fails, the earlier files stay.
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

// These objects tie the command words to the handlers above and are constructed during static
// initialization. The first two strings must stay the same as those the handler passes to
// CliUsage.
const TCliRegistrar kInfo({"anim", "info", "FLI", "header values and frame count of an FLI animation",
                           "Prints the header values of an FLI animation as \"key: value\" lines.", Info});
const TCliRegistrar kExport({"anim", "export-gif", "FLI OUT.gif", "an FLI animation as a looping GIF",
                             "Writes every frame (the ring frame left out) as one looping GIF89a animation;\n"
                             "the speed (1/70 s) becomes each frame's delay (1/100 s).",
                             ExportGif});
const TCliRegistrar kFromGif({"anim", "from-gif", "GIF OUT", "a 320x200 GIF animation as an FLI file",
                              "Makes an FLI animation from the frames of a 320x200 GIF (at most 100 frames),\n"
                              "with one palette holding the colours of every kept frame; the first frame's\n"
                              "delay (1/100 s) becomes the speed (1/70 s).",
                              FromGif});
const TCliRegistrar kFrames({"anim", "frames", "FLI OUTDIR", "every frame as an indexed PNG",
                             "Writes frame_000.png, frame_001.png, ... into OUTDIR, one indexed PNG per frame.",
                             Frames});
}  // namespace
