#include <gtest/gtest.h>

#include "pictures/gif_file.h"
#include "support/test_support.h"

namespace {

// Each frame of the chain read from path shows, pixel for pixel, the colours
// Pillow composites for it.
void ExpectFramesAsPillowShows(const std::string& path, int frames, int width, int height) {
  const std::string rgbPath = path + ".rgb";
  auto dumped = RunPython(
      "from PIL import Image\n"
      "g = Image.open('" +
      path +
      "')\n"
      "with open('" +
      rgbPath +
      "', 'wb') as out:\n"
      "    for f in range(g.n_frames):\n"
      "        g.seek(f)\n"
      "        out.write(g.convert('RGB').tobytes())\n");
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  const std::vector<uint8_t> rgb = ReadFile(rgbPath);
  const size_t frameBytes = size_t(width) * size_t(height) * 3;
  ASSERT_EQ(rgb.size(), size_t(frames) * frameBytes);
  auto chain = LoadIndexedGIF(path, -1);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), frames);
  int f = 0;
  for (const TIndexedImage* image = chain.get(); image; image = image->fNextFrame.get(), ++f) {
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t c = image->fColorTable.at(image->Pixel(x, y));
        const size_t i = size_t(f) * frameBytes + (size_t(y) * size_t(width) + size_t(x)) * 3;
        if (((c >> 16) & 255) != rgb[i] || ((c >> 8) & 255) != rgb[i + 1] || (c & 255) != rgb[i + 2]) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

// Animations whose later frames draw only what changes: transparent pixels
// show the frame below, and a frame's rectangle is cleared (disposal 2) or
// restored (disposal 3) before the next one.
TEST(GifChainInterop, TransparencyAndDisposalCompositeAsPillowShows) {
  const std::string dir = MakeTempDir();
  // Four 48x32 frames over a striped backdrop (the same in every frame, or
  // in a colour of its own per frame), with a moving square of index 0
  // (the transparent one where the file has one) and a second moving square.
  auto drawFrames = [](const char* backdrop) {
    return std::string(
               "from PIL import Image\n"
               "pal = []\n"
               "for i in range(256): pal += [(i * 53) % 256, (i * 101) % 256, (i * 29) % 256]\n"
               "frames = []\n"
               "for f in range(4):\n"
               "    im = Image.new('P', (48, 32), ") +
           backdrop +
           ")\n"
           "    im.putpalette(pal)\n"
           "    for x in range(48): im.putpixel((x, 30), 7)\n"
           "    for x in range(10):\n"
           "        for y in range(6):\n"
           "            im.putpixel((4 + x + f * 8, 3 + y + f * 5), 0)\n"
           "            im.putpixel((20 + x - f * 3, 12 + y), 9 + f)\n"
           "    frames.append(im)\n";
  };
  struct TCase {
    const char* what;
    std::string make;  // writes dir + name
    std::string name;
  };
  const TCase cases[] = {
      {"Pillow, disposal 1, 2, 3, 1 with a transparent index",
       "/usr/bin/python3 -c " + ShellQuote(drawFrames("1 + f") + "frames[0].save('" + dir +
                                           "pillow.gif', save_all=True, append_images=frames[1:], loop=0, "
                                           "duration=50, disposal=[1, 2, 3, 1], transparency=0, optimize=False)\n"),
       "pillow.gif"},
      {"ImageMagick's transparency optimisation",
       "/usr/bin/python3 -c " +
           ShellQuote(drawFrames("1") + "for f, im in enumerate(frames): im.convert('RGB').save('" + dir +
                      "f%d.png' % f)\n") +
           " && cd " + ShellQuote(dir) +
           " && convert -delay 5 f0.png f1.png f2.png f3.png -layers OptimizeTransparency " + "magick.gif",
       "magick.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TCommandResult made = RunCommand(c.make);
    ASSERT_EQ(made.status, 0) << made.output;
    ExpectFramesAsPillowShows(dir + c.name, 4, 48, 32);
  }
}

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
