#include "graphics/picture_conversion.h"

#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "graphics/planar.h"
#include "graphics_test_support.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"

namespace {

// 320x200 with every index 0..255 and a table of n colours.
TIndexedImagePtr Picture(int colours) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 200);
  image->fColorTable.resize(static_cast<size_t>(colours));
  // For large i the sum runs past 24 bits (i = 255 gives 0x0314364F); the OR absorbs the carry, so
  // alpha stays 0xFF.
  for (size_t i = 0; i < image->fColorTable.size(); ++i)
    image->fColorTable[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507 + 0x123456);
  // The indices repeat after 251 pixels and run from 0 to 250, so many exceed 15 and show whether
  // a layout drops the upper bits.
  for (size_t i = 0; i < image->fPixels.size(); ++i) image->fPixels[i] = static_cast<uint8_t>(i * 7 % 251);
  return image;
}

class PictureConversionTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetGamePalette(); }
  std::string dir = MakeTempDir();
};

TEST_F(PictureConversionTest, GameLayoutsAreToldBySize) {
  const TColorTable game = {0xFF000000, 0xFF112233, 0xFF445566};
  SetGamePalette(game);
  // 32000 is 320 * 200 / 2, four bits a pixel; 32048 adds 16 * 3 palette bytes; 64768 is 64000
  // one-byte pixels plus 256 * 3. One byte more or less than a backdrop must give no image.
  const struct {
    const char* name;
    size_t size;
    int colours;  // of the picture read; 0 = none read
  } cases[] = {
      {"back.mni", 32000, 3},  {"ega.mni", 32048, 16}, {"vga.mni", 64768, 256},
      {"short.mni", 31999, 0}, {"long.mni", 32001, 0}, {"empty.mni", 0, 0},
  };
  for (const auto& c : cases) {
    WriteFile(dir + c.name, RandomBytes(c.size, 5));
    const TConvertInput in = LoadConvertiblePicture(dir + c.name, 0);
    EXPECT_FALSE(in.pictureFile) << c.name;
    if (c.colours == 0) {
      EXPECT_FALSE(in.image) << c.name;
      continue;
    }
    ASSERT_TRUE(in.image) << c.name;
    EXPECT_EQ(in.image->fWidth, 320);
    EXPECT_EQ(in.image->fHeight, 200);
    EXPECT_EQ(in.image->fColorTable.size(), static_cast<size_t>(c.colours)) << c.name;
  }
  // The backdrop is shown in the game palette of the moment.
  EXPECT_EQ(LoadConvertiblePicture(dir + "back.mni", 0).image->fColorTable, game);
  EXPECT_FALSE(LoadConvertiblePicture(dir + "missing.mni", 0).image);
}

TEST_F(PictureConversionTest, PictureFilesAreNeverReadBySize) {
  // A true-colour PNG padded to a backdrop's size stays a PNG, read in true
  // colour and matched to the game palette.
  auto rgb = TPixmap::Create(8, 8, TPixelFormat::RGB24);
  ASSERT_TRUE(SavePixmapPNG(*rgb, dir + "rgb.png"));
  auto bytes = ReadFile(dir + "rgb.png");
  bytes.resize(32000, 0);
  WriteFile(dir + "rgb.png", bytes);
  const TConvertInput in = LoadConvertiblePicture(dir + "rgb.png", 0);
  EXPECT_TRUE(in.pictureFile);
  ASSERT_TRUE(in.image);
  EXPECT_EQ(in.image->fWidth, 8);
  EXPECT_EQ(in.image->fColorTable, GetGamePalette());

  // A GIF gives the frame asked for, or all of them.
  auto first = Picture(256);
  first->fNextFrame = Picture(256);
  first->fNextFrame->fPixels.assign(64000, 3);
  ASSERT_TRUE(SaveIndexedGIF(first, dir + "two.gif", true));
  testing::internal::CaptureStdout();  // the reader reports the extensions it skips
  const TConvertInput one = LoadConvertiblePicture(dir + "two.gif", 0);
  const TConvertInput all = LoadConvertiblePicture(dir + "two.gif", -1);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(one.image && all.image);
  EXPECT_EQ(one.image->FrameCount(), 1);
  EXPECT_EQ(one.image->fPixels, first->fPixels);
  EXPECT_EQ(all.image->FrameCount(), 2);
}

TEST_F(PictureConversionTest, LayoutsWriteOnly320x200) {
  const auto picture = Picture(256);
  const struct {
    TGameLayout layout;
    int64_t size;
  } cases[] = {{TGameLayout::Backdrop, 32000}, {TGameLayout::FullScreen, 32048}, {TGameLayout::VGA, 64768}};
  for (const auto& c : cases) {
    const std::string path = dir + "out.mni";
    ASSERT_TRUE(SaveGameLayoutPicture(*picture, c.layout, path));
    EXPECT_EQ(FileSize(path), c.size);
    const TConvertInput back = LoadConvertiblePicture(path, 0);
    ASSERT_TRUE(back.image);
    // The 16-colour layouts keep the low four bits: pixel 97 is 177 and comes back as 1.
    for (size_t i = 0; i < 64000; i += 97)
      EXPECT_EQ(back.image->fPixels[i], c.layout == TGameLayout::VGA ? picture->fPixels[i] : picture->fPixels[i] & 15);
    // Another size writes nothing and keeps what was there.
    auto wide = std::make_shared<TIndexedImage>();
    // 328 is a multiple of 8, so the refusal comes from the picture size and not from incomplete
    // tiles.
    wide->Init(328, 200);
    EXPECT_FALSE(SaveGameLayoutPicture(*wide, c.layout, path));
    EXPECT_EQ(FileSize(path), c.size);
  }
}

TEST_F(PictureConversionTest, PreviewsShowWhatTheLayoutKeeps) {
  const auto picture = Picture(40);
  picture->fColorTable[3] = 0x80123456;
  const auto backdrop = GameLayoutPreview(*picture, TGameLayout::Backdrop);
  const auto sixteen = GameLayoutPreview(*picture, TGameLayout::FullScreen);
  const auto vga = GameLayoutPreview(*picture, TGameLayout::VGA);
  EXPECT_EQ(backdrop->fColorTable, DefaultGamePalette());
  ASSERT_EQ(sixteen->fColorTable.size(), 16u);
  // 0x12, 0x34 and 0x56 shift down to 4, 13 and 21, which expand to 0x10, 0x34 and 0x55.
  EXPECT_EQ(sixteen->fColorTable[3], 0x80103455u);  // top six bits, top two repeated; alpha kept
  ASSERT_EQ(vga->fColorTable.size(), 40u);
  EXPECT_EQ(vga->fColorTable[3], 0x80103455u);
  for (size_t i = 0; i < 64000; i += 101) {
    EXPECT_EQ(backdrop->fPixels[i], picture->fPixels[i] & 15);
    EXPECT_EQ(sixteen->fPixels[i], picture->fPixels[i] & 15);
    EXPECT_EQ(vga->fPixels[i], picture->fPixels[i]);
  }
  EXPECT_EQ(picture->fColorTable.size(), 40u);  // the picture itself is untouched
}

}  // namespace
