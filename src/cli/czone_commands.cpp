// czone export CZONE OUT.png|bmp|gif ; czone import PICTURE OUT [--attributes-from CZONE]
#include <cstdio>

#include "base/text_util.h"
#include "cli/cli.h"
#include "graphics/czone.h"
#include "platform/files.h"

namespace {

// Declared ahead because each needs the other: the command constants below hold pointers to these
// functions, and the functions pass the constants to CliUsage.
int RunExport(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);

const TCliCommand kExport = {
    "czone",
    "export",
    "CZONE OUT.png|bmp|gif",
    "write a tileset's tiles as one 320x232 picture",
    "Writes the 1000 solid and 160 masked tiles of the tileset CZONE as one 320x232\n"
    "picture, 40 tiles a row (masked tiles in the last four rows), with the 32-colour\n"
    "tile palette: indices 16 to 31 are the transparent pixels of masked tiles.\n"
    "The extension of OUT chooses PNG (with transparency), BMP (8 bits) or GIF.",
    RunExport,
};
const TCliCommand kImport = {
    "czone",
    "import",
    "PICTURE OUT [--attributes-from CZONE]",
    "make a tileset from a picture of 1160 tiles",
    "Reads PICTURE (PNG, BMP or GIF holding 1160 8x8 tiles, such as a 320x232 picture\n"
    "written by 'czone export') and writes the tileset OUT. Pictures with fewer than 32\n"
    "colours are matched to the tile palette. The attribute words come from the\n"
    "tileset CZONE when given, otherwise they are zero.",
    RunImport,
};
// Must stay below kExport and kImport. Static objects of one file are initialised in the order
// they are defined, and the registrar takes a copy of the finished command.
const TCliRegistrar kRegExport(kExport);
const TCliRegistrar kRegImport(kImport);

// Looks at the name alone and compares in capitals, so out.Png passes as well as out.PNG.
bool PictureExtension(const std::string& path) {
  std::string ext = UpperCase(ExtractExt(path));
  return ext == "PNG" || ext == "BMP" || ext == "GIF";
}

int RunExport(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage(kExport);
  // Checked before the tileset is loaded and answered with 2, as a usage error; failures to read
  // or write below give 1.
  if (!PictureExtension(args[1])) {
    std::fprintf(stderr, "Wrong extension: %s (use .png, .bmp or .gif)\n", ExtractExt(args[1]).c_str());
    return 2;
  }
  TCZonePtr zone = LoadCZone(args[0]);
  if (!zone) {
    std::fprintf(stderr, "%s is not a tileset (42000 bytes)\n", args[0].c_str());
    return 1;
  }
  if (!ExportTilePicture(*zone, args[1])) {
    std::fprintf(stderr, "could not write %s\n", args[1].c_str());
    return 1;
  }
  std::printf("%s: 320x232, 1160 tiles\n", args[1].c_str());
  return 0;
}

int RunImport(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string attributesFrom;
  if (!TakeOption(args, "--attributes-from", attributesFrom) || args.size() != 2) return CliUsage(kImport);
  TCZone zone;
  if (!attributesFrom.empty()) {
    TCZonePtr source = LoadCZone(attributesFrom);
    if (!source) {
      std::fprintf(stderr, "%s is not a tileset (42000 bytes)\n", attributesFrom.c_str());
      return 1;
    }
    zone.Attributes = source->Attributes;
  }
  const TTileImportResult read = ImportTilePicture(zone, args[0]);
  if (read.result == TTileImport::Unreadable) {
    std::fprintf(stderr, "%s\n", TileImportProblem(read, args[0]).c_str());
    return 1;
  }
  if (read.result == TTileImport::WrongTileCount) {
    std::fprintf(stderr, "ERROR: image must consist of 1160 8x8 pixel tiles! (%s is %dx%d)\n", args[0].c_str(),
                 read.width, read.height);
    return 1;
  }
  if (!zone.SaveCZone(args[1])) {
    std::fprintf(stderr, "could not write %s\n", args[1].c_str());
    return 1;
  }
  if (read.inexact > 0) std::fprintf(stderr, "%s\n", InexactPixelsMessage(read.inexact, "game colour").c_str());
  std::printf("%s: 1160 tiles\n", args[1].c_str());
  return 0;
}

}  // namespace
