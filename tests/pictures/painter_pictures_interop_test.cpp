// Pictures as painting programs save them (Pillow and ImageMagick; BMP
// headers they do not write packed by hand) come in as sprite frames, tiles
// and full-screen pictures with exactly the indices an independent
// nearest-colour computation in Python gives, and the count of pixels that
// matched no game colour exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "graphics/czone.h"
#include "graphics/palette.h"
#include "pictures/palette_mapping.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "sprites/sprite_pictures.h"
#include "support/test_support.h"

namespace {

struct TExpected {
  std::vector<uint8_t> sprite;  // alpha below 128: nearest + 16
  int64_t spriteInexact = 0;
  std::vector<uint8_t> screen;  // no transparency
  int64_t screenInexact = 0;
};

TExpected ReadExpected(const std::string& path) {
  std::ifstream in(path);
  TExpected e;
  std::string line;
  for (std::vector<uint8_t>* v : {&e.sprite, &e.screen}) {
    std::getline(in, line);
    std::istringstream indices(line);
    for (int i; indices >> i;) v->push_back(static_cast<uint8_t>(i));
    std::getline(in, line);
    (v == &e.sprite ? e.spriteInexact : e.screenInexact) = std::stoll(line);
  }
  return e;
}

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

TEST(PainterPicturesInterop, ImportedAsTheNearestGameColours) {
  const std::string dir = MakeTempDir();
  const TColorTable game = DefaultGamePalette();
  const TColorTable tiles = SpritePalette(-1);
  ASSERT_EQ(SpritePalette(0), tiles);  // sprite 0 and the tiles share the game colours
  std::string palette;
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(tiles[static_cast<size_t>(i)] & 0xFFFFFF, game[static_cast<size_t>(i)] & 0xFFFFFF);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%06X\n", game[static_cast<size_t>(i)] & 0xFFFFFF);
    palette += hex;
  }
  WriteTextFile(dir + "palette.txt", palette);
  const TCommandResult made = RunPython("import sys, runpy\nsys.argv = ['make', r'''" + dir + "''', r'''" + dir +
                                        "palette.txt''']\nrunpy.run_path(r'''" + SourceDir() +
                                        "/tests/data/pictures/make_painter_pictures.py''', run_name='__main__')\n");
  ASSERT_EQ(made.status, 0) << made.output;
  std::ifstream manifest(dir + "manifest.txt");
  int tileImports = 0, screenImports = 0;
  for (std::string name; std::getline(manifest, name);) {
    if (name.empty()) continue;
    const std::string path = dir + name;
    const TExpected expected = ReadExpected(path + ".expect");
    if (Contains(name, "320x232")) {
      // A sprite frame of sprite 0.
      const TSpritePicture sprite = ReadSpritePicture(path, 0);
      ASSERT_TRUE(sprite.mapped.image) << name << ": " << sprite.problem;
      EXPECT_EQ(sprite.mapped.image->fPixels, expected.sprite) << name;
      EXPECT_EQ(sprite.mapped.inexact, expected.spriteInexact) << name;
      // The tiles: solid tiles keep no transparency bit.
      TCZone zone;
      const TTileImportResult read = ImportTilePicture(zone, path);
      ASSERT_EQ(read.result, TTileImport::Imported) << name;
      std::vector<uint8_t> tilePixels = expected.sprite;
      for (size_t i = 0; i < 64000; ++i) tilePixels[i] &= 15;
      EXPECT_EQ(zone.ExportImage()->fPixels, tilePixels) << name;
      EXPECT_EQ(read.inexact, expected.spriteInexact) << name;
      // The batch import says the same on stderr.
      const TCommandResult cli = RunCommand(std::string(KRANTEL_CLI_PATH) + " czone import " + ShellQuote(path) + " " +
                                            ShellQuote(path + ".MNI"));
      ASSERT_EQ(cli.status, 0) << name << cli.output;
      const std::string line = InexactPixelsMessage(expected.spriteInexact, "game colour");
      EXPECT_EQ(cli.output.find("matched to the nearest") != std::string::npos, !line.empty()) << name << cli.output;
      if (!line.empty()) {
        EXPECT_NE(cli.output.find(line), std::string::npos) << name << cli.output;
      }
      ++tileImports;
      continue;
    }
    // A full-screen picture through the batch converter: true colour is
    // matched to the game colours, an indexed picture keeps its own.
    const TCommandResult run = RunCommand(std::string(KRANTEL_CLI_PATH) + " image convert " + ShellQuote(path) + " " +
                                          ShellQuote(path + ".out.png"));
    ASSERT_EQ(run.status, 0) << name << run.output;
    const TIndexedImagePtr out = LoadIndexedPNG(path + ".out.png");
    ASSERT_TRUE(out) << name;
    const TPicture in = ReadPictureFile(path);
    if (in.indexed) {
      EXPECT_EQ(out->fPixels, in.indexed->fPixels) << name;
      EXPECT_EQ(run.output.find("matched to the nearest"), std::string::npos) << name;
    } else {
      EXPECT_EQ(out->fPixels, expected.screen) << name;
      ASSERT_GT(expected.screenInexact, 0) << name;
      EXPECT_NE(run.output.find(InexactPixelsMessage(expected.screenInexact, "game colour")), std::string::npos)
          << name << run.output;
    }
    ++screenImports;
  }
  EXPECT_EQ(tileImports, 17);  // every kind of picture in each size: none left out of the manifest
  EXPECT_EQ(screenImports, 17);
}

}  // namespace
