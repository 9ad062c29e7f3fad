// krantel-cli image convert: picture files to picture files, index for index.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "pictures/bmp.h"
#include "pictures/gif.h"
#include "pictures/picture_file.h"
#include "pictures/png.h"
#include "platform/files.h"
#include "shell/text_util.h"

namespace {
struct TConvertOptions {
  std::string in, out;
  std::string as;       // game layout of the input or output; "" = a picture file
  std::string palette;  // palette file for game layouts
};

// Reads the input as an indexed image (a GIF with all its frames).
// Returns null after printing why.
TIndexedImagePtr LoadConvertInput(const TConvertOptions& o) {
  if (FileType(o.in) != TFileType::File) {
    std::fprintf(stderr, "image convert: cannot open %s\n", o.in.c_str());
    return nullptr;
  }
  TIndexedImagePtr image;
  if (IsPNGFile(o.in))
    image = LoadIndexedPNG(o.in);
  else if (IsBMPFile(o.in))
    image = LoadIndexedBMP(o.in);
  else if (IsGIFFile(o.in))
    image = LoadIndexedGIF(o.in, -1);
  else {
    std::fprintf(stderr, "image convert: %s is not a BMP, GIF or PNG picture\n", o.in.c_str());
    return nullptr;
  }
  if (!image)
    std::fprintf(stderr,
                 "image convert: %s is not an indexed picture this program reads (palette or greyscale "
                 "PNG, 1/4/8-bit BMP, GIF)\n",
                 o.in.c_str());
  return image;
}

int BmpDepthFor(const TIndexedImage& image) {
  const size_t colours = image.fColorTable.size();
  return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
}

bool HasTransparency(const TIndexedImage& image) {
  for (uint32_t c : image.fColorTable)
    if ((c >> 24) != 0xFF) return true;
  return false;
}

bool SaveConvertOutput(const TIndexedImagePtr& image, const TConvertOptions& o) {
  const std::string ext = UpperCase(ExtractExt(o.out));
  if (ext == "GIF") return SaveIndexedGIF(image, o.out, true);
  if (image->fNextFrame)
    std::fprintf(stderr, "image convert: %s holds %d frames; only the first is written\n", o.in.c_str(),
                 image->FrameCount());
  // Promotion keeps every index even when the table is short.
  if (ext == "BMP") return SaveIndexedBMP(image, o.out, BmpDepthFor(*image), true);
  if (ext == "PNG") return SaveIndexedPNG(image, o.out, HasTransparency(*image));
  return false;
}

bool OutputKnown(const std::string& path) {
  const std::string ext = UpperCase(ExtractExt(path));
  return ext == "GIF" || ext == "BMP" || ext == "PNG";
}

int RunConvert(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  TConvertOptions o;
  if (!TakeOption(args, "--as", o.as) || !TakeOption(args, "--palette", o.palette) || args.size() != 2)
    return CliUsage("image", "convert");
  for (const auto& a : args)
    if (a.size() > 1 && a[0] == '-') return CliUsage("image", "convert");
  o.in = args[0];
  o.out = args[1];
  if (!o.as.empty() || !o.palette.empty()) {
    std::fprintf(stderr, "image convert: game layouts (--as, --palette) are not available yet\n");
    return 2;
  }
  if (!OutputKnown(o.out)) {
    std::fprintf(stderr, "image convert: Wrong extension: %s (use .bmp, .gif or .png)\n", ExtractExt(o.out).c_str());
    return 2;
  }
  TIndexedImagePtr image = LoadConvertInput(o);
  if (!image) return 1;
  if (!SaveConvertOutput(image, o)) {
    std::fprintf(stderr, "image convert: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("%s: %dx%d, %zu colours, %d frame%s\n", o.out.c_str(), image->fWidth, image->fHeight,
              image->fColorTable.size(), image->FrameCount(), image->FrameCount() == 1 ? "" : "s");
  return 0;
}

TCliRegistrar reg({"image", "convert", "IN OUT [--as backdrop|ega|vga] [--palette FILE]",
                   "convert between BMP, GIF and PNG keeping every colour index",
                   "Reads IN (palette or greyscale PNG, 1/4/8-bit BMP, GIF) and writes OUT in the format its\n"
                   "extension names (.bmp, .gif, .png). Colour indices and the colour table are kept as they\n"
                   "are; a GIF written from a GIF keeps every frame, other outputs take the first frame.",
                   RunConvert});
}  // namespace
