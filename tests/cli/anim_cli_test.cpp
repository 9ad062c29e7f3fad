/*
 * Runs the command-line program's animation commands on files made here and loads the results back
 * with the program's own readers. Pixels are compared as palette indices, so a conversion that
 * only looks right through its colours still fails. Exit statuses are checked at each step,
 * because later commands read the files of earlier ones.
 */
#include <gtest/gtest.h>

#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "sprites/anim_file.h"
#include "support/test_support.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

// Builds the frames as a linked list and returns its head, which owns the rest through fNextFrame.
// No frames gives a null pointer.
TIndexedImagePtr MakeChain(int frames, int width = 320, int height = 200) {
  TIndexedImagePtr first, last;
  for (int f = 0; f < frames; ++f) {
    auto image = std::make_shared<TIndexedImage>();
    image->Init(width, height);
    // The low byte is the index itself, so no two of the 256 colours are equal and none can be
    // merged without changing the palette.
    for (int i = 0; i < 256; ++i)
      image->fColorTable[size_t(i)] = 0xFF000000u | uint32_t(i * 4 % 256) << 16 | uint32_t(i);
    // The pattern moves on by one index per frame: pixel (16, 10) is 2 in frame 0 and 3 in frame
    // 1. Neighbouring frames thus differ at every pixel, and a lost or repeated frame shows.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image->SetPixel(x, y, static_cast<uint8_t>((x / 16 + y / 10 + f) % 7));
    if (last)
      last->fNextFrame = image;
    else
      first = image;
    last = image;
  }
  return first;
}

TEST(AnimCli, GifToFliToGifAndFramesKeepEveryIndex) {
  std::string dir = MakeTempDir();
  auto chain = MakeChain(4);
  ASSERT_TRUE(SaveIndexedGIF(chain, dir + "in.gif", true));
  auto r = RunCommand(Cli("anim from-gif " + ShellQuote(dir + "in.gif") + " " + ShellQuote(dir + "a.fli")));
  ASSERT_EQ(r.status, 0) << r.output;
  auto anim = LoadAnimFile(dir + "a.fli");
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->FrameCount, 4);
  int f = 0;
  for (auto* image = chain.get(); image; image = image->fNextFrame.get(), ++f)
    EXPECT_EQ(anim->Frames[size_t(f)], image->fPixels) << "frame " << f;

  r = RunCommand(Cli("anim export-gif " + ShellQuote(dir + "a.fli") + " " + ShellQuote(dir + "out.gif")));
  ASSERT_EQ(r.status, 0) << r.output;
  auto back = LoadIndexedGIF(dir + "out.gif", -1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FrameCount(), 4);
  EXPECT_EQ(back->fNextFrame->fNextFrame->fPixels, anim->Frames[2]);

  r = RunCommand(Cli("anim frames " + ShellQuote(dir + "a.fli") + " " + ShellQuote(dir + "frames")));
  ASSERT_EQ(r.status, 0) << r.output;
  // Frame files are numbered from 0, so 003 is the fourth and last frame.
  auto png = LoadIndexedPNG(dir + "frames/frame_003.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->fPixels, anim->Frames[3]);

  r = RunCommand(Cli("anim info " + ShellQuote(dir + "a.fli")));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("frames: 4"), std::string::npos) << r.output;
}

TEST(AnimCli, GifKeepsTheSpeed) {
  std::string dir = MakeTempDir();
  TAnimFile anim;
  anim.Width = 320;
  anim.Height = 200;
  anim.Depth = 8;
  anim.Speed = 9;  // 9/70 s: 13 hundredths
  anim.Colors.assign(256, 0xFF000000u);
  anim.Colors[1] = 0xFFFFFFFFu;
  for (int f = 0; f < 3; ++f) {
    anim.Frames.emplace_back(320 * 200, 0);
    // 321 is one row plus one pixel, so frame f has its only lit pixel at (f, f).
    anim.Frames.back()[size_t(f) * 321] = 1;
  }
  anim.FrameCount = 3;
  // A false result means the file was saved.
  ASSERT_FALSE(anim.SaveAnimFile(dir + "a.fli"));
  auto r = RunCommand(Cli("anim export-gif " + ShellQuote(dir + "a.fli") + " " + ShellQuote(dir + "a.gif")));
  ASSERT_EQ(r.status, 0) << r.output;
  // Pillow gives each frame's delay in milliseconds.
  auto pil = RunPython("from PIL import Image\nim = Image.open(" + ShellQuote(dir + "a.gif") +
                       ")\nfor i in range(im.n_frames):\n    im.seek(i)\n    print(im.info.get('duration'))\n");
  EXPECT_EQ(pil.output, "130\n130\n130\n");
  r = RunCommand(Cli("anim from-gif " + ShellQuote(dir + "a.gif") + " " + ShellQuote(dir + "b.fli")));
  ASSERT_EQ(r.status, 0) << r.output;
  auto back = LoadAnimFile(dir + "b.fli");
  ASSERT_TRUE(back);
  // The delay was rounded on the way out, and 13 hundredths are 9.1 seventieths of a second, which
  // rounds back to 9.
  EXPECT_EQ(back->Speed, 9);
  EXPECT_EQ(back->FrameCount, 3);
  EXPECT_EQ(back->Frames[2], anim.Frames[2]);
}

TEST(AnimCli, RefusesWhatItCannotUse) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(SaveIndexedGIF(MakeChain(2, 64, 40), dir + "small.gif", true));
  WriteTextFile(dir + "junk.fli", "not an animation");
  struct TCase {
    std::string args;
    int status;
  };
  // Status 1 is for input that is missing or cannot be used, here including a GIF of 64 by 40
  // pixels; status 2 is for missing arguments.
  const TCase cases[] = {
      {"anim from-gif " + dir + "small.gif " + dir + "x.fli", 1},
      {"anim info " + dir + "junk.fli", 1},
      {"anim info " + dir + "missing.fli", 1},
      {"anim info", 2},
      {"anim export-gif " + dir + "junk.fli", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCommand(Cli(c.args)).status, c.status) << c.args;
}

}  // namespace
