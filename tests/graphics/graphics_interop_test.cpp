// Pillow reads what we write, and what it writes from our pictures comes back.
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/czone.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "graphics_test_support.h"
#include "support/test_support.h"

namespace {

// A palette written as a picture is a swatch of 8x8 cells, 16 to a row, so 20 colours need two
// rows: 128x16 pixels.
TEST(PaletteSwatchInterop, PillowSeesThePaletteColours) {
  auto palette = std::make_shared<TPalette>();
  TColorTable table;
  // The step is odd, so no two of the 20 colours are equal and a shifted index cannot pass
  // unnoticed. Colour 1 is 0x1C3B5D.
  for (int i = 0; i < 20; ++i) table.push_back(static_cast<uint32_t>((i * 0x0C1B2D + 0x102030) & 0xFFFFFF));
  palette->LoadColorTable(table);
  std::string dir = MakeTempDir();
  std::ostringstream expected;
  for (uint32_t c : table) expected << "(" << (c >> 16) << "," << ((c >> 8) & 0xFF) << "," << (c & 0xFF) << "),";
  for (TPaletteFormat f : {TPaletteFormat::BMP, TPaletteFormat::PNG, TPaletteFormat::GIF}) {
    // The name has no extension; Pillow identifies the format from the content.
    std::string path = dir + "swatch" + std::to_string(static_cast<int>(f));
    ASSERT_TRUE(WritePaletteFile(*palette, f, path));
    // Two opposite corners of each cell are probed, so a cell of the wrong size or place fails:
    // colour 17 must fill (8, 8) to (15, 15). Pixel (127, 15) lies in an unused cell, which must
    // show colour 0. A failed assert ends Python with a nonzero status.
    auto r = RunPython(
        "from PIL import Image\n"
        "im = Image.open('" +
        path +
        "')\n"
        "assert im.mode == 'P', im.mode\n"
        "assert im.size == (128, 16), im.size\n"
        "rgb = im.convert('RGB')\n"
        "want = [" +
        expected.str() +
        "]\n"
        "for k, c in enumerate(want):\n"
        "    for dx, dy in ((0, 0), (7, 7)):\n"
        "        got = rgb.getpixel(((k % 16) * 8 + dx, (k // 16) * 8 + dy))\n"
        "        assert got == c, (k, got, c)\n"
        "assert rgb.getpixel((127, 15)) == want[0]\n"
        "print('ok')\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ok"), std::string::npos) << r.output;
  }
}

// Checks both directions: Pillow must see the colours that LoadBackdropPixmap gives, and the files
// Pillow saves must convert back to the original 32000 bytes.
TEST(BackdropInterop, PicturesComeBackAsTheSameBackdrop) {
  std::string dir = MakeTempDir();
  auto backdrop = RandomBytes(32000, 5);
  WriteFile(dir + "DROP1.MNI", backdrop);
  ASSERT_EQ(Cli(dir, "image convert DROP1.MNI ours.bmp").status, 0);
  ASSERT_EQ(Cli(dir, "image convert DROP1.MNI ours.png").status, 0);
  // Pillow reads our colours and writes each picture in the other format.
  auto pixmap = LoadBackdropPixmap(dir + "DROP1.MNI");
  ASSERT_TRUE(pixmap);
  std::ostringstream probes;
  for (int i = 0; i < 12; ++i) {
    // The strides share no factor with the width or the height, which scatters the 12 probes over
    // the picture: probe 4 is at (68, 12).
    int x = (i * 97) % 320, y = (i * 53) % 200;
    uint32_t c = pixmap->ReadPixel(x, y);
    probes << "((" << x << "," << y << "),(" << ((c >> 16) & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << (c & 0xFF)
           << ")),";
  }
  auto r = RunPython(
      "from PIL import Image\n"
      "for src, dst in (('ours.bmp', 'theirs.png'), ('ours.png', 'theirs.bmp')):\n"
      "    im = Image.open('" +
      dir +
      "' + src)\n"
      "    assert im.mode == 'P' and im.size == (320, 200), (im.mode, im.size)\n"
      "    rgb = im.convert('RGB')\n"
      "    for xy, c in [" +
      probes.str() +
      "]:\n"
      "        assert rgb.getpixel(xy) == c, (src, xy, rgb.getpixel(xy), c)\n"
      "    im.save('" +
      dir +
      "' + dst)\n"
      "print('ok')\n");
  // Fatal, because the loop below reads the two files this script saves.
  ASSERT_EQ(r.status, 0) << r.output;
  // Our own two pictures are converted back as well, so a failure in theirs alone points at how
  // Pillow's files are read.
  for (const char* pic : {"ours.bmp", "ours.png", "theirs.png", "theirs.bmp"}) {
    auto c = Cli(dir, std::string("image convert ") + pic + " again.mni --as backdrop");
    ASSERT_EQ(c.status, 0) << pic << c.output;
    EXPECT_EQ(ReadFile(dir + "again.mni"), backdrop) << pic;
  }
}

TEST(CZoneInterop, PillowSeesMaskedTilesTransparent) {
  std::string dir = MakeTempDir();
  auto bytes = RandomBytes(42000, 8);
  WriteFile(dir + "CZONE1.MNI", bytes);
  ASSERT_EQ(Cli(dir, "czone export CZONE1.MNI tiles.png").status, 0);
  // The tileset is also loaded directly, to find out which pixels of the exported picture have to
  // be transparent.
  TBytesStream s(bytes);
  auto zone = LoadCZone(s);
  ASSERT_TRUE(zone);
  // One transparent and one opaque masked pixel, and a solid one.
  int hidden = -1, shown = -1;
  // Bit 16 of a masked pixel marks it transparent. The conditional picks the variable to assign,
  // so each holds the last index of its kind when the loop stops: if pixels 0 to 2 are opaque and
  // 3 is transparent, shown is 2 and hidden is 3.
  for (int i = 0; i < 10240 && (hidden < 0 || shown < 0); ++i) (zone->MaskedImg->fPixels[i] & 16 ? hidden : shown) = i;
  ASSERT_GE(hidden, 0);
  ASSERT_GE(shown, 0);
  // With bit 16 clear, the pixel value serves directly as an index into the 16 game colours.
  uint32_t shownColour = DefaultGamePalette()[zone->MaskedImg->fPixels[shown]];
  std::ostringstream script;
  // The masked tiles lie below the 200 rows of solid ones, so masked pixel 700 is found at (60,
  // 202). Row 100 belongs to the solid tiles and must be opaque along its whole width.
  script << "from PIL import Image\n"
         << "im = Image.open('" << dir << "tiles.png').convert('RGBA')\n"
         << "assert im.size == (320, 232)\n"
         << "assert im.getpixel((" << hidden % 320 << "," << 200 + hidden / 320 << "))[3] == 0\n"
         << "assert im.getpixel((" << shown % 320 << "," << 200 + shown / 320 << ")) == ("
         << ((shownColour >> 16) & 0xFF) << "," << ((shownColour >> 8) & 0xFF) << "," << (shownColour & 0xFF)
         << ",255)\n"
         << "assert all(im.getpixel((x, 100))[3] == 255 for x in range(320))\n"
         << "print('ok')\n";
  auto r = RunPython(script.str());
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
