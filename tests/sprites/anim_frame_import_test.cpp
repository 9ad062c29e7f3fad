// Pictures read as animation frames: which reader takes which file, the
// sizes refused, and the colours mapped onto the animation's palette.
#include "sprites/anim_frame_import.h"

#include <gtest/gtest.h>

#include "graphics/graphics_test_support.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "platform/pixmap_io.h"
#include "support/test_support.h"

namespace {

// Index (x + 3y) mod 8 in a table of eight colours, each a little off the
// palette colour of the same number (below) so that the mapping shows.
TIndexedImagePtr Picture(int width, int height, int shift = 0) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(width, height);
  image->fColorTable.resize(8);
  for (uint32_t i = 0; i < 8; ++i) image->fColorTable[i] = 0xFF000000u | (i * 0x200000u + 0x010101u);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->SetPixel(x, y, static_cast<uint8_t>((x + 3 * y + shift) % 8));
  return image;
}

// The palette holds the picture's colours exactly, in reverse order, at
// 10..17, among white entries.
TAnimFile Anim() {
  TAnimFile anim;
  anim.Width = 320;
  anim.Height = 200;
  anim.Colors.assign(256, 0xFFFFFFFFu);
  for (uint32_t i = 0; i < 8; ++i) anim.Colors[17 - i] = 0xFF000000u | (i * 0x200000u);
  return anim;
}

TEST(AnimFrameImport, ReadsEachKindOfPictureAndRefusesOtherSizes) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(SaveIndexedBMP(Picture(320, 200), dir + "frame.bmp", 8, true));
  ASSERT_TRUE(SaveIndexedBMP(Picture(64, 40), dir + "small.bmp", 8, true));
  // A GIF's first frame only.
  auto chain = Picture(320, 200);
  chain->fNextFrame = Picture(320, 200, 1);
  ASSERT_TRUE(SaveIndexedGIF(chain, dir + "two.gif", true));
  ASSERT_TRUE(SaveIndexedGIF(Picture(320, 201), dir + "tall.gif", true));
  // PNG in palette or true colour alike.
  ASSERT_TRUE(SaveIndexedPNG(Picture(320, 200), dir + "palette.png", false));
  ASSERT_TRUE(SavePixmapPNG(*Picture(320, 200)->ToPixmap(false), dir + "true.png"));
  ASSERT_TRUE(SavePixmapPNG(*Picture(100, 200)->ToPixmap(false), dir + "narrow.png"));
  WriteFile(dir + "junk.bmp", RandomBytes(3000, 4));

  const struct {
    const char* file;
    TFramePictureResult result;
    int width, height;
  } cases[] = {
      {"frame.bmp", TFramePictureResult::Loaded, 320, 200},     {"two.gif", TFramePictureResult::Loaded, 320, 200},
      {"palette.png", TFramePictureResult::Loaded, 320, 200},   {"true.png", TFramePictureResult::Loaded, 320, 200},
      {"small.bmp", TFramePictureResult::WrongSize, 64, 40},    {"tall.gif", TFramePictureResult::WrongSize, 320, 201},
      {"narrow.png", TFramePictureResult::WrongSize, 100, 200}, {"junk.bmp", TFramePictureResult::NotLoaded, 0, 0},
      {"missing.bmp", TFramePictureResult::NotLoaded, 0, 0},
  };
  const TAnimFile anim = Anim();
  for (const auto& c : cases) {
    const TFramePicture picture = LoadFramePicture(dir + c.file, anim);
    EXPECT_EQ(picture.result, c.result) << c.file;
    if (c.result == TFramePictureResult::NotLoaded) continue;
    EXPECT_EQ(picture.width, c.width) << c.file;
    EXPECT_EQ(picture.height, c.height) << c.file;
    if (c.result != TFramePictureResult::Loaded) {
      EXPECT_EQ(picture.image, nullptr) << c.file;
      continue;
    }
    // Each colour lands on its nearest palette entry: colour i is at 17 - i,
    // a little off, so every pixel is inexact.
    auto frame = picture.image;
    ASSERT_NE(frame, nullptr) << c.file;
    EXPECT_EQ(picture.inexact, 64000) << c.file;
    ASSERT_EQ(frame->fPixels.size(), 64000u) << c.file;
    EXPECT_EQ(frame->fColorTable, anim.Colors) << c.file;
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) wrong += frame->Pixel(x, y) != 17 - (x + 3 * y) % 8;
    EXPECT_EQ(wrong, 0) << c.file;
  }
}

}  // namespace
