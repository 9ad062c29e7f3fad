#include "pictures/indexed_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pictures/picture_file.h"
#include "platform/requesters.h"
#include "support/test_support.h"

namespace {

// Pixel i holds i * 7 modulo 256. 7 is odd, so 256 pixels in a row all differ and the pattern then
// repeats.
TIndexedImagePtr Numbered(int w, int h) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  for (size_t i = 0; i < image->fPixels.size(); ++i) image->fPixels[i] = static_cast<uint8_t>(i * 7);
  return image;
}

TEST(IndexedImage, InitGivesZeroTableAndPixels) {
  TMaskedIndexedImage image;
  EXPECT_EQ(image.fWidth, 0);
  EXPECT_TRUE(image.fPixels.empty());
  image.Init(3, 2);
  EXPECT_EQ(image.fColorTable, std::vector<uint32_t>(256, 0));
  EXPECT_EQ(image.fPixels, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(image.fMaskPixels, std::vector<uint8_t>(6, 0));
}

// An index keeps its low four bits: 0x27 becomes 7, which now names one of the zero entries added
// as padding, and 0xF3 becomes 3.
TEST(IndexedImage, ReduceTo16ColorsPadsTheTableAndWrapsIndices) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(2, 1);
  image->fColorTable = {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444};
  image->fPixels = {0x27, 0xF3};
  image->ReduceTo16Colors();
  ASSERT_EQ(image->fColorTable.size(), 16u);
  EXPECT_EQ(image->fColorTable[3], 0xFF444444u);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(image->fColorTable[i], 0u);
  EXPECT_EQ(image->fPixels, (std::vector<uint8_t>{0x07, 0x03}));
}

// Each channel keeps its top six bits, and the upper two of these fill the low end: 0x56 gives 21,
// then 21 * 4 + 1 = 0x55. This way 0xFF stays 0xFF. Alpha is left as it was.
TEST(IndexedImage, ReduceTo6BitColorsRepeatsTheTopBits) {
  auto image = std::make_shared<TIndexedImage>();
  image->fColorTable = {0x80123456, 0xFFFFFFFF, 0x00000000, 0x12C3817F};
  image->ReduceTo6BitColors();
  EXPECT_EQ(image->fColorTable, (std::vector<uint32_t>{0x80103455, 0xFFFFFFFF, 0x00000000, 0x12C3827D}));
}

TEST(IndexedImage, RearrangeTilesKeepsTheTileOrder) {
  struct TCase {
    int w, h, tw, th, perRow, newW, newH;
  };
  const TCase cases[] = {
      {8, 8000, 8, 8, 40, 320, 200},  // a column of 1000 tiles becomes the picture
      {320, 200, 8, 8, 1, 8, 8000},   // and back
      {16, 16, 8, 8, 3, 16, 16},      // 4 tiles are not rows of 3: unchanged
      {15, 16, 8, 8, 1, 15, 16},      // width not a multiple of the tile width
      {16, 12, 8, 8, 1, 16, 12},      // nor the height
      {24, 8, 8, 4, 2, 16, 12},
  };
  for (const auto& c : cases) {
    auto image = Numbered(c.w, c.h);
    const auto before = image->fPixels;
    image->RearrangeTiles(c.tw, c.th, c.perRow);
    EXPECT_EQ(image->fWidth, c.newW) << c.w << "x" << c.h;
    EXPECT_EQ(image->fHeight, c.newH) << c.w << "x" << c.h;
    // Each case that is rearranged also changes its width, so an equal width means the call had to
    // leave the picture alone.
    if (c.newW == c.w) {
      EXPECT_EQ(image->fPixels, before);
      continue;
    }
    // Tile t's pixel (px, py) must sit at the same place of tile t afterwards.
    const int srcPerRow = c.w / c.tw, tiles = c.w * c.h / (c.tw * c.th);
    // The step of 37 samples the 1000 tiles and lands in changing columns. In the first case tile
    // 37 moves from (0, 296) to (296, 0), and tile 74 from (0, 592) to (272, 8).
    for (int t = 0; t < tiles; t += 37)
      for (int py = 0; py < c.th; ++py)
        for (int px = 0; px < c.tw; ++px) {
          const int sx = t % srcPerRow * c.tw + px, sy = t / srcPerRow * c.th + py;
          const int dx = t % c.perRow * c.tw + px, dy = t / c.perRow * c.th + py;
          ASSERT_EQ(image->Pixel(dx, dy), before[static_cast<size_t>(sy * c.w + sx)]) << "tile " << t;
        }
  }
  // Tile 40 of the column is the first tile of the picture's second tile row.
  auto column = std::make_shared<TIndexedImage>();
  column->Init(8, 8000);
  // All other pixels are zero, so the marked one shows exactly where its tile went: from y = 320
  // to row 40 / 40 = 1, which starts at y = 8.
  column->SetPixel(0, 40 * 8, 99);
  column->RearrangeTiles(8, 8, 40);
  EXPECT_EQ(column->Pixel(0, 8), 99);
}

TEST(IndexedImage, PixmapToIndexedImageTakesTheNearestLowestIndex) {
  auto pixmap = TPixmap::Create(5, 1);
  pixmap->WritePixel(0, 0, 0xFF102030);  // exact at 3 and 9: 3 wins
  pixmap->WritePixel(1, 0, 0x7F000000);  // nearest 0, alpha below half: hidden
  pixmap->WritePixel(2, 0, 0x80F0F0F0);  // nearest white, shown
  pixmap->WritePixel(3, 0, 0xFF0F1F2F);  // distance 3 from entry 3
  pixmap->WritePixel(4, 0, 0xFF7F7F7F);  // nearest grey, first of the greys
  // Grey remains at 2 and at 4 to 8 once the four entries below are set, so the last pixel has six
  // equal candidates and must take 2.
  std::vector<uint32_t> table(10, 0x00808080);
  table[0] = 0xFF000000;
  table[1] = 0xFFFFFFFF;
  table[3] = 0xFF102030;
  table[9] = 0x00102030;  // alpha is not compared
  auto image = PixmapToIndexedImage(*pixmap, table);
  EXPECT_EQ(image->fColorTable, table);
  EXPECT_EQ(image->fPixels, (std::vector<uint8_t>{3, 0, 1, 3, 2}));
  // The mask comes from the pixel's own alpha, with 0x80 as the first visible value. It does not
  // affect the index: the hidden pixel still gets its nearest entry.
  EXPECT_EQ(image->fMaskPixels, (std::vector<uint8_t>{1, 0, 1, 1, 1}));

  // Entries a byte cannot name are not candidates.
  std::vector<uint32_t> wide(300, 0xFF000000);
  // Entry 280 matches exactly but does not fit in a byte, so entry 5, off by one in blue, must
  // win.
  wide[5] = 0xFF102031;
  wide[280] = 0xFF102030;
  EXPECT_EQ(PixmapToIndexedImage(*pixmap, wide)->fPixels[0], 5);

  // With no colours to choose from, the pixels fall back to index 0.
  auto empty = PixmapToIndexedImage(*pixmap, {});
  EXPECT_EQ(empty->fPixels, std::vector<uint8_t>(5, 0));
}

TEST(IndexedImage, CloneIsOneFrameWithItsOwnArrays) {
  auto first = Numbered(4, 4);
  first->fNextFrame = Numbered(4, 4);
  auto clone = first->Clone();
  // A clone leaves the chain behind, so code that copies an animation has to clone and link frame
  // by frame.
  EXPECT_EQ(clone->fNextFrame, nullptr);
  EXPECT_EQ(clone->fPixels, first->fPixels);
  clone->fPixels[0] = 200;
  EXPECT_NE(first->fPixels[0], 200);

  auto masked = std::make_shared<TMaskedIndexedImage>();
  masked->Init(2, 1);
  masked->fMaskPixels = {1, 0};
  // The cast succeeds only if Clone builds the masked type; a plain copy would lose the mask.
  auto maskedClone = std::dynamic_pointer_cast<TMaskedIndexedImage>(masked->Clone());
  ASSERT_NE(maskedClone, nullptr);
  EXPECT_EQ(maskedClone->fMaskPixels, masked->fMaskPixels);
}

TEST(IndexedImage, ToPixmapCarriesOrDropsAlpha) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(3, 1);
  image->fColorTable = {0x40112233, 0xFF445566};
  image->fPixels = {0, 1, 2};  // 2 lies outside the table
  auto withAlpha = image->ToPixmap(true);
  EXPECT_EQ(withAlpha->ReadPixel(0, 0), 0x40112233u);
  EXPECT_EQ(withAlpha->ReadPixel(2, 0), 0u);
  auto opaque = image->ToPixmap(false);
  EXPECT_EQ(opaque->ReadPixel(0, 0), 0xFF112233u);

  // Runs of eight and what is left over, each pixel its table colour.
  for (int width : {1, 8, 13, 24}) {
    auto wide = std::make_shared<TIndexedImage>();
    wide->Init(width, 3);
    for (int i = 0; i < 256; ++i) wide->fColorTable[static_cast<size_t>(i)] = 0x01000000u * (i % 3) + 0x10101u * i;
    for (size_t i = 0; i < wide->fPixels.size(); ++i) wide->fPixels[i] = static_cast<uint8_t>(i * 37 + 5);
    for (bool alpha : {true, false}) {
      auto pixmap = wide->ToPixmap(alpha);
      ASSERT_TRUE(pixmap);
      ASSERT_EQ(pixmap->Width(), width);
      ASSERT_EQ(pixmap->Height(), 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) {
          const uint32_t colour = wide->fColorTable[wide->Pixel(x, y)];
          ASSERT_EQ(pixmap->ReadPixel(x, y), alpha ? colour : colour | 0xFF000000u) << width << " " << x << "," << y;
        }
    }
  }
  // Rows an image lacks the pixels for are clear, not read past its end.
  auto cut = std::make_shared<TIndexedImage>();
  cut->Init(4, 3);
  cut->fColorTable[1] = 0xFF00FF00;
  cut->fPixels.assign(6, 1);
  auto shown = cut->ToPixmap(true);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->ReadPixel(3, 0), 0xFF00FF00u);
  EXPECT_EQ(shown->ReadPixel(0, 1), 0u);
  EXPECT_EQ(shown->ReadPixel(3, 2), 0u);
  EXPECT_EQ(cut->ToPixmap(false)->ReadPixel(3, 2), 0xFF000000u);

  TMaskedIndexedImage masked;
  masked.Init(2, 1);
  masked.fColorTable[0] = 0x00AABBCC;
  masked.fMaskPixels = {1, 0};
  auto m = masked.ToPixmap(false);
  EXPECT_EQ(m->ReadPixel(0, 0), 0xFFAABBCCu);
  EXPECT_EQ(m->ReadPixel(1, 0), 0x00AABBCCu);
}

TEST(IndexedImage, LongChainsAreDestroyedWithoutDeepRecursion) {
  auto first = std::make_shared<TIndexedImage>();
  // A plain pointer is enough here, since each frame is owned by the one before it.
  TIndexedImage* last = first.get();
  for (int i = 0; i < 200000; ++i) {
    last->fNextFrame = std::make_shared<TIndexedImage>();
    last = last->fNextFrame.get();
  }
  EXPECT_EQ(first->FrameCount(), 200001);
  // This drops the sole owner of the chain. If each frame released the next from inside its own
  // destructor, the calls would nest 200000 deep and could exhaust the stack.
  first.reset();
}

TEST(PictureFile, ProbesTellTheFormatsApart) {
  const std::string dir = MakeTempDir();
  auto image = Numbered(5, 3);
  ASSERT_TRUE(SaveIndexedPicture(image, dir + "a.png"));
  ASSERT_TRUE(SaveIndexedPicture(image, dir + "a.BMP"));
  ASSERT_TRUE(SaveIndexedPicture(image, dir + "a.Gif"));
  struct TCase {
    std::string path;
    bool png, bmp, gif;
  };
  auto bmpWithHeader = [&](uint32_t headerSize, uint32_t reserved, uint32_t offset) {
    std::vector<uint8_t> b = {'B', 'M', 0, 0, 0, 0};
    for (uint32_t v : {reserved, offset, headerSize})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    b.resize(64, 0);
    const std::string path =
        dir + "h" + std::to_string(headerSize) + "_" + std::to_string(reserved) + "_" + std::to_string(offset) + ".bmp";
    WriteFile(path, b);
    return path;
  };
  WriteFile(dir + "87a.gif", {'G', 'I', 'F', '8', '7', 'a'});
  WriteFile(dir + "88a.gif", {'G', 'I', 'F', '8', '8', 'a'});
  const TCase cases[] = {
      {dir + "a.png", true, false, false},
      {dir + "a.BMP", false, true, false},
      {dir + "a.Gif", false, false, true},
      {dir + "87a.gif", false, false, true},
      {dir + "88a.gif", false, false, false},
      {bmpWithHeader(12, 0, 26), false, true, false},
      {bmpWithHeader(108, 0, 54), false, true, false},
      {bmpWithHeader(124, 0, 54), false, true, false},
      {bmpWithHeader(64, 0, 54), false, false, false},
      {bmpWithHeader(40, 1, 54), false, false, false},  // reserved word set
      {bmpWithHeader(40, 0, 64), false, false, false},  // data offset at the end
      {dir + "missing.png", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPNGFile(c.path), c.png) << c.path;
    EXPECT_EQ(IsBMPFile(c.path), c.bmp) << c.path;
    EXPECT_EQ(IsGIFFile(c.path), c.gif) << c.path;
  }
  for (const char* name : {"a.png", "a.BMP", "a.Gif"}) {
    auto back = LoadIndexedPicture(dir + name);
    ASSERT_NE(back, nullptr) << name;
    EXPECT_EQ(back->fPixels, image->fPixels) << name;
  }
}

TEST(PictureFile, UnknownExtensionWithoutAScreenIsASeriousNotification) {
  // The recorded list is shared between tests, so it is emptied before and after.
  ClearRecordedNotifications();
  const std::string dir = MakeTempDir();
  EXPECT_FALSE(SaveIndexedPicture(Numbered(2, 2), dir + "picture.Tga"));
  ASSERT_EQ(RecordedNotifications().size(), 1u);
  EXPECT_EQ(RecordedNotifications()[0].text, "Wrong extension: Tga");
  EXPECT_TRUE(RecordedNotifications()[0].serious);
  EXPECT_FALSE(std::filesystem::exists(dir + "picture.Tga"));
  ClearRecordedNotifications();
}

}  // namespace
