/*
 * Runs the command-line program on files in a temporary directory and checks its exit status, its
 * messages and the bytes it leaves behind. The tests build game files, convert them to ordinary
 * pictures or palettes and back, and compare the result with what they started from. Refusals are
 * checked as well: status 1 when the content of a file is refused, 2 when the arguments do not
 * form a valid command. Within a test the order matters, since later commands reuse files that
 * earlier ones wrote.
 */
#include <gtest/gtest.h>

#include "graphics/czone.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "graphics_test_support.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

TEST(GraphicsCli, CZoneExportAndImport) {
  std::string dir = MakeTempDir();
  auto czone = RandomBytes(42000, 11);
  // The first 3600 of the 42000 bytes are tile attributes, which a picture cannot carry; the rest
  // is pixel data. Random content makes a swapped plane or a misplaced tile show up in the
  // comparison.
  WriteFile(dir + "CZONE1.MNI", czone);

  for (const char* ext : {"png", "bmp", "gif"}) {
    std::string pic = std::string("tiles.") + ext;
    auto r = Cli(dir, "czone export CZONE1.MNI " + pic);
    ASSERT_EQ(r.status, 0) << r.output;
    auto image = LoadIndexedPicture(dir + pic);
    ASSERT_TRUE(image) << ext;
    EXPECT_EQ(image->fWidth, 320);
    // 232 rows of 320 pixels make 40 x 29 = 1160 tiles of 8x8, the count the import insists on
    // below.
    EXPECT_EQ(image->fHeight, 232);
    // Keeping the attributes, the tileset comes back byte for byte.
    r = Cli(dir, "czone import " + pic + " back.mni --attributes-from CZONE1.MNI");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadFile(dir + "back.mni"), czone) << ext;
  }
  // Without a source of attributes they are zero.
  auto r = Cli(dir, "czone import tiles.png zero.mni");
  ASSERT_EQ(r.status, 0) << r.output;
  auto zero = ReadFile(dir + "zero.mni");
  ASSERT_EQ(zero.size(), 42000u);
  EXPECT_EQ(std::vector<uint8_t>(zero.begin(), zero.begin() + 3600), std::vector<uint8_t>(3600, 0));
  EXPECT_TRUE(std::equal(zero.begin() + 3600, zero.end(), czone.begin() + 3600));

  // Refusals.
  auto small = std::make_shared<TIndexedImage>();
  // 320x200 holds only 40 x 25 = 1000 tiles, 160 too few.
  small->Init(320, 200);
  ASSERT_TRUE(SaveIndexedPNG(small, dir + "small.png", false));
  r = Cli(dir, "czone import small.png x.mni");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR: image must consist of 1160 8x8 pixel tiles!"), std::string::npos) << r.output;
  WriteFile(dir + "short.mni", std::vector<uint8_t>(czone.begin(), czone.end() - 1));
  // The log path is relative, and Cli changes into dir first, so the file is read back from there.
  // This checks that the message reaches the log too.
  r = Cli(dir, "--log log.txt czone export short.mni out.png");
  EXPECT_EQ(r.status, 1);
  auto log = ReadFile(dir + "log.txt");
  EXPECT_NE(std::string(log.begin(), log.end()).find("ERROR: CZone has wrong file size!"), std::string::npos);
  EXPECT_EQ(Cli(dir, "czone export CZONE1.MNI out.tga").status, 2);
  EXPECT_EQ(Cli(dir, "czone import tiles.png").status, 2);
  // x.mni was the target of the refused import; a size of -1 shows that no output was left behind.
  EXPECT_EQ(FileSize(dir + "x.mni"), -1);
}

TEST(GraphicsCli, PaletteConvert) {
  std::string dir = MakeTempDir();
  std::vector<uint8_t> game(48);
  // The values 1 to 48 stay inside the Duke scale, which runs from 1 to 68.
  for (int i = 0; i < 48; ++i) game[i] = static_cast<uint8_t>(i + 1);
  WriteFile(dir + "GAMEPAL.PAL", game);
  for (const auto& f : PaletteFormats()) {
    std::string out = std::string("out.") + f.cliName;
    auto r = Cli(dir, "palette convert GAMEPAL.PAL " + out + " --format " + f.cliName);
    ASSERT_EQ(r.status, 0) << f.cliName << r.output;
    // Back to a game palette, the Duke values survive every format.
    r = Cli(dir, "palette convert " + out + " again.pal --format duke");
    ASSERT_EQ(r.status, 0) << f.cliName << r.output;
    if (f.format == TPaletteFormat::Duke || f.format == TPaletteFormat::RIFF || f.format == TPaletteFormat::ACT) {
      auto back = ReadFile(dir + "again.pal");
      ASSERT_EQ(back.size(), 48u);
      // Compared as 8-bit colours, not as raw bytes, because two Duke values can mean one colour:
      // 16 and 17 both give 15 on the 6-bit scale and 60 on the 8-bit one, so a 16 may return as
      // 17.
      for (int i = 0; i < 48; ++i) EXPECT_EQ(DukeToEightBit(back[i]), DukeToEightBit(game[i])) << f.cliName << i;
    }
  }
  EXPECT_EQ(Cli(dir, "palette convert GAMEPAL.PAL x --format tga").status, 2);
  EXPECT_EQ(Cli(dir, "palette convert GAMEPAL.PAL x").status, 2);
  // One byte short of the 48 that a game palette takes.
  WriteFile(dir + "odd.bin", std::vector<uint8_t>(47, 1));
  auto r = Cli(dir, "palette convert odd.bin x --format act");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Could not import palette from odd.bin"), std::string::npos) << r.output;
}

TEST(GraphicsCli, ImageConvertGameLayouts) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "back.mni", RandomBytes(32000, 21));
  auto ega = RandomBytes(32048, 22);
  // The 48 bytes behind the 32000 bytes of planes are the palette. They are limited to values that
  // SixBitToDuke produces, since others would not survive the trip: 16 would come back as 17.
  for (int i = 32000; i < 32048; ++i) ega[i] = static_cast<uint8_t>(SixBitToDuke(ega[i] % 64));
  WriteFile(dir + "ega.mni", ega);
  auto vga = RandomBytes(64768, 23);
  // Here the palette comes first, 256 colours of three 6-bit values, followed by one byte for each
  // of the 64000 pixels. Higher bits would be lost on the way through the picture.
  for (int i = 0; i < 768; ++i) vga[i] &= 63;
  WriteFile(dir + "vga.mni", vga);

  const struct {
    const char* in;
    const char* as;
    const char* pic;
  } cases[] = {{"back.mni", "backdrop", "b.png"}, {"back.mni", "backdrop", "b.bmp"}, {"ega.mni", "ega", "e.png"},
               {"ega.mni", "ega", "e.gif"},       {"vga.mni", "vga", "v.bmp"},       {"vga.mni", "vga", "v.png"}};
  for (const auto& c : cases) {
    // No layout is named on the way out, so the program has to recognise it from the input; the
    // way back needs --as.
    auto r = Cli(dir, std::string("image convert ") + c.in + " " + c.pic);
    ASSERT_EQ(r.status, 0) << c.pic << r.output;
    r = Cli(dir, std::string("image convert ") + c.pic + " out.mni --as " + c.as);
    ASSERT_EQ(r.status, 0) << c.pic << r.output;
    EXPECT_EQ(ReadFile(dir + "out.mni"), ReadFile(dir + c.in)) << c.pic;
  }
  // The backdrop has no colours of its own: the default game palette, or --palette.
  auto shown = LoadIndexedPicture(dir + "b.png");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->fColorTable, DefaultGamePalette());
  auto r = Cli(dir, "image convert back.mni p.png --palette ega.mni");
  ASSERT_EQ(r.status, 0) << r.output;
  auto recoloured = LoadIndexedPicture(dir + "p.png");
  ASSERT_TRUE(recoloured);
  EXPECT_EQ(recoloured->fColorTable, LoadFullScreenPicture(dir + "ega.mni")->fColorTable);

  // Only 320x200 pictures take a game layout.
  auto big = std::make_shared<TIndexedImage>();
  big->Init(640, 400);
  ASSERT_TRUE(SaveIndexedPNG(big, dir + "big.png", false));
  r = Cli(dir, "image convert big.png big.mni --as vga");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR: Image is sized 640x400 pixels!"), std::string::npos) << r.output;
  EXPECT_EQ(Cli(dir, "image convert back.mni x.mni --as tiles").status, 2);
  // One byte more than a backdrop.
  WriteFile(dir + "odd.mni", RandomBytes(32001, 1));
  EXPECT_EQ(Cli(dir, "image convert odd.mni x.png").status, 1);
}

}  // namespace
