// palette convert IN OUT --format duke|act|riff|bmp|png|gif
#include <cstdio>

#include "cli/cli.h"
#include "graphics/palette.h"
#include "platform/files.h"

namespace {

// Declared ahead because kConvert stores this function's address, while the function itself prints
// its usage from kConvert.
int RunConvert(const std::vector<std::string>& argsIn);

const TCliCommand kConvert = {
    "palette",
    "convert",
    "IN OUT --format duke|act|riff|bmp|png|gif",
    "convert a palette or a picture's colour table",
    "Reads IN as a BMP, PNG or GIF picture (its colour table), a RIFF palette, an\n"
    "ACT palette (768 or 772 bytes), a game palette (48 bytes, or the palette\n"
    "behind a 32048-byte full-screen picture) or the VGA palette of a 64768-byte\n"
    "picture, and writes it to OUT as a game palette (duke, 48 bytes, 16 colours),\n"
    "an ACT or RIFF palette, or a swatch picture (bmp, png, gif: 8x8 blocks, 16 a row).",
    RunConvert,
};
// Stays below kConvert: objects in one source file are initialised in the order of their
// definition, and this one takes kConvert as its argument.
const TCliRegistrar kRegConvert(kConvert);

int RunConvert(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string formatName;
  if (!TakeOption(args, "--format", formatName) || formatName.empty() || args.size() != 2) return CliUsage(kConvert);
  const TPaletteFormatInfo* format = nullptr;
  for (const auto& f : PaletteFormats())
    if (formatName == f.cliName) format = &f;
  if (!format) {
    std::fprintf(stderr, "unknown format '%s'\n", formatName.c_str());
    return CliUsage(kConvert);
  }
  TPalettePtr palette = ReadPaletteFile(args[0]);
  if (!palette) {
    std::fprintf(stderr, "Could not import palette from %s\n", StripDir(args[0]).c_str());
    return 1;
  }
  if (IsSwatchFormat(format->format) && palette->ColorCount <= 0) {
    std::fprintf(stderr, "%s Nothing was written to %s.\n", kNoColoursMessage, args[1].c_str());
    return 1;
  }
  if (format->format == TPaletteFormat::Duke && palette->ColorCount > 16)
    std::fprintf(stderr, "warning: a Duke Nukem II palette can only store 16 colors; only the first 16 were written\n");
  if (!WritePaletteFile(*palette, format->format, args[1])) {
    std::fprintf(stderr, "could not write %s\n", args[1].c_str());
    return 1;
  }
  std::printf("%s: %d colors\n", args[1].c_str(), palette->ColorCount);
  return 0;
}

}  // namespace
