// krantel-cli image convert: picture files to picture files, index for index.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "cli/cli.h"
#include "graphics/palette.h"
#include "graphics/picture_conversion.h"
#include "pictures/palette_mapping.h"
#include "pictures/picture_file.h"
#include "platform/files.h"

namespace {
// A GIF converted to a GIF keeps every frame in memory: beyond this many
// the file is refused rather than cut.
constexpr int kMaxConvertedFrames = 2000;

// Converts one picture file into another without remapping its pixel indices. RunConvert fills
// TConvertOptions from the arguments, loads the optional palette and then the input, and writes
// either a game layout or the picture format that the output's extension names. The loading
// helpers print their own reason and return null or false, which RunConvert turns into exit status
// 1. An empty "as" selects the ordinary picture path; only the game layouts insist on 320x200.
struct TConvertOptions {
  std::string in, out;
  std::string as;       // game layout of the input or output; "" = a picture file
  std::string palette;  // palette file for game layouts
};

// Reads the input as an indexed image (a GIF with every frame when the
// output keeps them, else its first); a true-colour picture matched to
// table (the game palette when empty). Returns null after printing why.
TIndexedImagePtr LoadConvertInput(const TConvertOptions& o, const std::vector<uint32_t>& table) {
  if (FileType(o.in) != TFileType::File) {
    std::fprintf(stderr, "image convert: cannot open %s\n", o.in.c_str());
    return nullptr;
  }
  const bool allFrames = o.as.empty() && UpperCase(ExtractExt(o.out)) == "GIF";
  // Every frame is read (and checked) either way; only those written are kept.
  const TConvertInput in = LoadConvertiblePicture(o.in, -1, allFrames ? kMaxConvertedFrames : 1, table);
  if (in.image) {
    if (allFrames && in.image->FrameCount() < in.frames) {
      std::fprintf(stderr, "image convert: %s holds %d frames; at most %d are converted, so nothing was written\n",
                   o.in.c_str(), in.frames, kMaxConvertedFrames);
      return nullptr;
    }
    if (in.inexact > 0)
      std::fprintf(stderr, "image convert: %s\n",
                   InexactPixelsMessage(in.inexact, table.empty() ? "game colour" : "palette colour").c_str());
    if (!allFrames && in.frames > 1)
      std::fprintf(stderr, "image convert: %s holds %d frames; only the first is written\n", o.in.c_str(), in.frames);
    return in.image;
  }
  if (in.pictureFile)
    std::fprintf(stderr, "image convert: %s\n", PictureProblemMessage(o.in, TPicture{{}, {}, in.problem, 0}).c_str());
  else
    std::fprintf(stderr,
                 "image convert: %s is not a BMP, GIF or PNG picture nor a game picture (32000, 32048 or "
                 "64768 bytes)\n",
                 o.in.c_str());
  return nullptr;
}

bool SaveConvertOutput(const TIndexedImagePtr& image, const TConvertOptions& o) {
  // The smallest BMP that keeps every index; PNG alpha only when the table has some.
  TPictureSaveOptions options;
  options.bmpBits = 0;
  options.pngAlpha = TPictureSaveOptions::TAlpha::WhenTableHasIt;
  return SaveIndexedPicture(image, o.out, options);
}

// Everything but "backdrop" and "ega" falls through to VGA, so the caller must have checked the
// name; RunConvert does so before it loads anything.
TGameLayout LayoutOption(const TConvertOptions& o) {
  if (o.as == "backdrop") return TGameLayout::Backdrop;
  if (o.as == "ega") return TGameLayout::FullScreen;
  return TGameLayout::VGA;
}

// The colours of a palette file (any the palette converter imports), opaque.
bool LoadPaletteOption(const TConvertOptions& o, std::vector<uint32_t>& table) {
  TPalettePtr palette = ReadPaletteFile(o.palette);
  // A palette file that reads but holds no colours is treated as a failure too.
  if (!palette || palette->ColorCount == 0) {
    std::fprintf(stderr, "image convert: Could not import palette from %s\n", StripDir(o.palette).c_str());
    return false;
  }
  table.clear();
  // Sets the top byte, the alpha, to full: 0x00123456 becomes 0xFF123456.
  for (uint32_t c : palette->RGB_Colors) table.push_back(c | 0xFF000000u);
  return true;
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
  if (!o.as.empty() && o.as != "backdrop" && o.as != "ega" && o.as != "vga") return CliUsage("image", "convert");
  if (o.as.empty() && !IsPictureExtension(ExtractExt(o.out))) {
    std::fprintf(stderr, "image convert: Wrong extension: %s (use .bmp, .gif or .png)\n", ExtractExt(o.out).c_str());
    return 2;
  }
  std::vector<uint32_t> table;
  if (!o.palette.empty() && !LoadPaletteOption(o, table)) return 1;
  TIndexedImagePtr image = LoadConvertInput(o, table);
  if (!image) return 1;
  if (!o.palette.empty()) image->fColorTable = table;
  if (!o.as.empty()) {
    if (image->fWidth != 320 || image->fHeight != 200) {
      std::fprintf(stderr, "ERROR: Image is sized %dx%d pixels!\n\nImages must be sized 320x200 pixels.\n",
                   image->fWidth, image->fHeight);
      return 1;
    }
    if (o.as != "vga" && image->fColorTable.size() > 16)
      std::fprintf(stderr,
                   "image convert: %s has more than 16 colours; only the first 16 are kept and indices are "
                   "stored modulo 16\n",
                   o.in.c_str());
    if (!SaveGameLayoutPicture(*image, LayoutOption(o), o.out)) {
      std::fprintf(stderr, "image convert: cannot write %s\n", o.out.c_str());
      return 1;
    }
    std::printf("%s: 320x200 %s picture\n", o.out.c_str(), o.as.c_str());
    return 0;
  }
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
                   "Reads IN (BMP, PNG or GIF) and writes OUT in the format its extension names (.bmp, .gif,\n"
                   ".png). An indexed picture keeps its colour indices and colour table; a true-colour one\n"
                   "(RGB or RGBA PNG, 16/24/32-bit BMP) is matched to the nearest colours of the game palette,\n"
                   "or of --palette FILE, and the number of pixels that did not match exactly is told on\n"
                   "stderr. A GIF written from a GIF keeps every frame (at most 2000), other outputs take the\n"
                   "first frame. A damaged picture is refused.\n"
                   "IN may also be one of the game's 320x200 pictures, told apart by size: a 32000-byte\n"
                   "backdrop (16 colours, no palette: shown with the default game palette), a 32048-byte\n"
                   "16-colour picture or a 64768-byte 256-colour picture.\n"
                   "--as backdrop|ega|vga writes OUT in that game layout (the picture must be 320x200;\n"
                   "backdrop and ega keep index bits 0 to 3, ega and vga store the colours on the\n"
                   "game's scales). --palette FILE replaces the picture's colours with those of FILE\n"
                   "(a picture, ACT, RIFF or game palette, or a game picture's palette).",
                   RunConvert});
}  // namespace
