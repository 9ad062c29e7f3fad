#include <gtest/gtest.h>

#include "pictures/gif_file.h"
#include "support/test_support.h"

namespace {

// Pillow gives later frames local colour tables of their own; read as a
// chain, every frame must still show the colours Pillow composites.
TEST(GifChainInterop, FramesWithLocalTablesKeepTheirColours) {
  std::string dir = MakeTempDir();
  auto made = RunPython(
      "from PIL import Image\n"
      "frames = []\n"
      "for f in range(4):\n"
      "    im = Image.new('P', (64, 40), 0)\n"
      "    im.putpalette([(i * 37 + f * 11) % 256 for i in range(768)])\n"
      "    for x in range(12):\n"
      "        for y in range(8):\n"
      "            im.putpixel((x + f * 10, y + f * 6), 1 + f)\n"
      "    frames.append(im)\n"
      "frames[0].save('" +
      dir +
      "a.gif', save_all=True, append_images=frames[1:], loop=0, duration=100)\n"
      "g = Image.open('" +
      dir +
      "a.gif')\n"
      "with open('" +
      dir +
      "rgb', 'wb') as out:\n"
      "    for f in range(4):\n"
      "        g.seek(f)\n"
      "        out.write(g.convert('RGB').tobytes())\n");
  ASSERT_EQ(made.status, 0) << made.output;
  std::vector<uint8_t> rgb = ReadFile(dir + "rgb");
  ASSERT_EQ(rgb.size(), size_t(4 * 64 * 40 * 3));
  auto chain = LoadIndexedGIF(dir + "a.gif", -1);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), 4);
  int f = 0;
  for (const TIndexedImage* image = chain.get(); image; image = image->fNextFrame.get(), ++f) {
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) {
        uint32_t c = image->fColorTable.at(image->Pixel(x, y));
        size_t i = (size_t(f) * 64 * 40 + size_t(y) * 64 + size_t(x)) * 3;
        if (((c >> 16) & 255) != rgb[i] || ((c >> 8) & 255) != rgb[i + 1] || (c & 255) != rgb[i + 2]) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

// Small per-frame tables make the chain's table outgrow the first frame's;
// written again, every frame must still show what Pillow shows for the
// original.
TEST(GifChainInterop, RewrittenChainShowsTheSameFrames) {
  std::string dir = MakeTempDir();
  auto made = RunPython(
      "from PIL import Image\n"
      "frames = []\n"
      "for f in range(4):\n"
      "    im = Image.new('P', (16, 8), 0)\n"
      "    im.putpalette([(i * 37 + f * 71) % 256 for i in range(12)])\n"
      "    for x in range(4):\n"
      "        im.putpixel((x + f * 3, 2), 1 + f % 3)\n"
      "    frames.append(im)\n"
      "frames[0].save('" +
      dir + "a.gif', save_all=True, append_images=frames[1:], loop=0, duration=100)\n");
  ASSERT_EQ(made.status, 0) << made.output;
  auto chain = LoadIndexedGIF(dir + "a.gif", -1);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), 4);
  ASSERT_TRUE(SaveIndexedGIF(chain, dir + "b.gif", true));
  auto compared = RunPython(
      "from PIL import Image\n"
      "a = Image.open('" +
      dir +
      "a.gif')\n"
      "b = Image.open('" +
      dir +
      "b.gif')\n"
      "assert a.n_frames == b.n_frames == 4, (a.n_frames, b.n_frames)\n"
      "for k in range(4):\n"
      "    a.seek(k)\n"
      "    b.seek(k)\n"
      "    assert list(a.convert('RGB').getdata()) == list(b.convert('RGB').getdata()), k\n");
  EXPECT_EQ(compared.status, 0) << compared.output;
}

}  // namespace
