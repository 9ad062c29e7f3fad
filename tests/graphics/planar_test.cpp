#include "graphics/planar.h"

#include <gtest/gtest.h>

#include "graphics_test_support.h"
#include "platform/requesters.h"
#include "support/test_support.h"

namespace {

// Builds a repeatable random picture. The mask limits the indices: 15 keeps them within four
// planes so they survive a round trip, and 0 gives a blank picture. The table may be shorter than
// the indices need.
TIndexedImagePtr Image(int w, int h, TColorTable table, uint32_t seed, int indexMask) {
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = w;
  image->fHeight = h;
  image->fColorTable = std::move(table);
  image->fPixels = RandomBytes(static_cast<size_t>(w) * h, seed);
  for (auto& p : image->fPixels) p &= indexMask;
  return image;
}

class PlanarTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetGamePalette(); }
};

// One byte per plane describes a row of eight pixels, with bit 7 as the leftmost. Without a mask,
// byte k supplies index bit k. With maskFirst, the first byte supplies the highest index bit and
// the rest start at bit 0: in the last case below, pixel 7 has mask 16 plus plane 0, giving 17.
struct TTileCase {
  const char* what;
  int planes;
  bool maskFirst;
  std::vector<uint8_t> row;       // first pixel row of the tile
  std::vector<uint8_t> expected;  // its eight indices
};

TEST_F(PlanarTest, DecodeTilesBitAssignment) {
  const TTileCase cases[] = {
      {"masked row, mask 0xFF", 5, true, {0xFF, 0, 0, 0, 0}, {16, 16, 16, 16, 16, 16, 16, 16}},
      {"one-bit sprite", 2, true, {0x80, 0x80}, {3, 0, 0, 0, 0, 0, 0, 0}},
      {"unmasked planes", 4, false, {0x80, 0x40, 0x20, 0x11}, {1, 2, 4, 8, 0, 0, 0, 8}},
      {"masked colour planes", 5, true, {0x01, 0x01, 0x02, 0x04, 0x88}, {8, 0, 0, 0, 8, 4, 2, 17}},
  };
  for (const auto& c : cases) {
    // A tile takes eight rows of one byte per plane; the rows after the first stay zero.
    std::vector<uint8_t> data(8 * c.planes, 0);
    std::copy(c.row.begin(), c.row.end(), data.begin());
    auto image = DecodeTiles(data, c.planes, 1, 1, c.maskFirst, {0xFF000000});
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->fWidth, 8);
    EXPECT_EQ(image->fHeight, 8);
    // The table is handed through as given, even though the decoded indices reach past its single
    // colour.
    EXPECT_EQ(image->fColorTable, TColorTable{0xFF000000});
    std::vector<uint8_t> first(image->fPixels.begin(), image->fPixels.begin() + 8);
    EXPECT_EQ(first, c.expected) << c.what;
    EXPECT_EQ(EncodeTiles(*image, c.planes, c.maskFirst), data) << c.what;
  }
}

TEST_F(PlanarTest, TileOrderAndRoundTrips) {
  // Tile 1 of a 2x2 tile picture sits right of tile 0; its byte order is
  // tile, pixel row, plane.
  std::vector<uint8_t> data(4 * 32, 0);
  data[32] = 0xFF;  // tile 1, row 0, plane 0
  auto image = DecodeTiles(data, 4, 2, 2, false, {});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Pixel(7, 0), 0);
  EXPECT_EQ(image->Pixel(8, 0), 1);
  EXPECT_EQ(image->Pixel(8, 1), 0);

  const struct {
    int planes;
    bool maskFirst;
  } codings[] = {{4, false}, {5, true}, {2, true}, {1, false}, {3, true}, {6, false}, {7, true}, {8, false}};
  for (auto c : codings) {
    auto bytes = RandomBytes(40 * 4 * 8 * c.planes, c.planes);
    auto decoded = DecodeTiles(bytes, c.planes, 40, 4, c.maskFirst, {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(EncodeTiles(*decoded, c.planes, c.maskFirst), bytes) << c.planes;
  }
}

TEST_F(PlanarTest, EncodeDropsUncodedBitsAndOddSizes) {
  auto image = Image(8, 8, {}, 1, 0);
  // Bit 4 of 0x1B has no plane to go to when four planes are written, which leaves 0x0B.
  image->fPixels[0] = 0x1B;
  auto bytes = EncodeTiles(*image, 4, false);
  ASSERT_EQ(bytes.size(), 32u);
  // 0x0B: planes 0, 1 and 3 set for the leftmost pixel.
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x80);
  // Only one dimension is wrong in each of these two calls, so width and height are checked
  // separately. Failure is an empty result.
  EXPECT_TRUE(EncodeTiles(*Image(12, 8, {}, 1, 15), 4, false).empty());
  EXPECT_TRUE(EncodeTiles(*Image(8, 4, {}, 1, 15), 4, false).empty());
  // One byte short of the 32 that a single four-plane tile needs.
  EXPECT_FALSE(DecodeTiles(std::vector<uint8_t>(31), 4, 1, 1, false, {}));
}

TEST_F(PlanarTest, TileColumnAndBackdropPixmaps) {
  // Tile t of the backdrop file has colour t mod 16 in all its pixels.
  std::vector<uint8_t> file;
  for (int t = 0; t < 1000; ++t)
    for (int row = 0; row < 8; ++row)
      for (int k = 0; k < 4; ++k) file.push_back(((t % 16) >> k) & 1 ? 0xFF : 0x00);
  ASSERT_EQ(file.size(), 32000u);
  TBytesStream s(file);
  auto column = LoadTileColumnPixmap(s);
  ASSERT_TRUE(column);
  EXPECT_EQ(column->Width(), 8);
  EXPECT_EQ(column->Height(), 8000);
  auto arranged = ArrangeTilePixmap(*column, 8, 8, 25, 40);
  ASSERT_TRUE(arranged);
  EXPECT_EQ(arranged->Width(), 320);
  EXPECT_EQ(arranged->Height(), 200);
  const TColorTable& pal = DefaultGamePalette();
  EXPECT_EQ(arranged->ReadPixel(0, 8), pal[40 % 16]);  // tile 40 opens the second tile row
  EXPECT_EQ(arranged->ReadPixel(8, 0), pal[1]);
  EXPECT_EQ(arranged->ReadPixel(319, 199), pal[999 % 16]);

  TBytesStream again(file);
  auto backdrop = LoadBackdropPixmap(again);
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(backdrop->ReadPixel(0, 8), pal[8]);

  // The indexed reading gives the same picture and writes the same file back.
  TBytesStream indexed(file);
  auto picture = LoadBackdropPicture(indexed);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->fWidth, 320);
  EXPECT_EQ(picture->Pixel(0, 8), 8);
  EXPECT_EQ(EncodeBackdropPicture(*picture), file);

  // A column of fewer than 1000 tiles is damaged: both readings refuse it.
  // Bytes past the 1000th tile do not change the picture.
  std::vector<uint8_t> shortFile(file.begin(), file.end() - 4);
  TBytesStream shortPixmap(shortFile), shortPicture(shortFile);
  EXPECT_FALSE(LoadBackdropPixmap(shortPixmap));
  EXPECT_FALSE(LoadBackdropPicture(shortPicture));
  std::vector<uint8_t> longFile = file;
  longFile.insert(longFile.end(), 400, 0xFF);
  TBytesStream longPixmap(longFile);
  auto longer = LoadBackdropPixmap(longPixmap);
  ASSERT_TRUE(longer);
  for (int y : {0, 8, 199})
    for (int x : {0, 8, 319}) EXPECT_EQ(longer->ReadPixel(x, y), backdrop->ReadPixel(x, y)) << x << "," << y;
}

TEST_F(PlanarTest, BackdropReadingsAgreeOnEveryPixel) {
  // Random columns, one of them with an extra 1001st tile: the direct
  // readings match the column decoded and then arranged, pixel for pixel,
  // and the picture writes the column back.
  for (uint32_t seed : {3u, 11u}) {
    std::vector<uint8_t> file = RandomBytes(32000 + (seed == 11 ? 32 : 0), seed);
    TBytesStream columnStream(file), pixmapStream(file), pictureStream(file);
    auto column = DecodeTileColumnToPixmap(columnStream, false, 8000, -1);
    ASSERT_TRUE(column);
    auto expected = ArrangeTilePixmap(*column, 8, 8, 25, 40);
    auto pixmap = LoadBackdropPixmap(pixmapStream);
    auto picture = LoadBackdropPicture(pictureStream);
    ASSERT_TRUE(expected && pixmap && picture);
    ASSERT_EQ(pixmap->Width(), 320);
    ASSERT_EQ(pixmap->Height(), 200);
    ASSERT_EQ(picture->fWidth, 320);
    ASSERT_EQ(picture->fHeight, 200);
    const TColorTable& pal = DefaultGamePalette();
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint32_t want = expected->ReadPixel(x, y);
        if (pixmap->ReadPixel(x, y) != want || pal[picture->Pixel(x, y)] != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << seed;
    EXPECT_EQ(EncodeBackdropPicture(*picture), std::vector<uint8_t>(file.begin(), file.begin() + 32000)) << seed;
  }
  // A picture whose sides are not whole tiles, or whose pixels are too few,
  // has no column.
  auto odd = Image(12, 8, {}, 1, 15);
  EXPECT_TRUE(EncodeBackdropPicture(*odd).empty());
  auto shortPixels = Image(16, 8, {}, 1, 15);
  shortPixels->fPixels.resize(100);
  EXPECT_TRUE(EncodeBackdropPicture(*shortPixels).empty());
}

TEST_F(PlanarTest, MaskedColumnAndMissingPaletteColours) {
  // One masked tile: row 0 fully transparent, row 1 colour 5 opaque.
  std::vector<uint8_t> tile(40, 0);
  // Each row is five bytes, mask first, so row 1 begins at byte 5. A set mask bit means
  // transparent; planes 0 and 2 together give colour 1 + 4 = 5.
  tile[0] = 0xFF;
  tile[6] = 0xFF;  // row 1: mask 0, plane 0 set
  tile[8] = 0xFF;  // row 1: plane 2 set
  TBytesStream s(tile);
  auto pixmap = DecodeTileColumnToPixmap(s, true, 8, -1);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(3, 0) >> 24, 0u);
  EXPECT_EQ(pixmap->ReadPixel(3, 1), DefaultGamePalette()[5]);

  // With an empty palette no index has a colour, so the substitute colour must appear. The mask
  // still works on it by clearing alpha alone.
  SetGamePalette({});
  TBytesStream again(tile);
  pixmap = DecodeTileColumnToPixmap(again, true, 8, -1);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(3, 1), kMissingPaletteColor);
  EXPECT_EQ(pixmap->ReadPixel(3, 0), kMissingPaletteColor & 0x00FFFFFF);

  // One byte less than the 40 of a masked tile.
  TBytesStream shortStream(std::vector<uint8_t>(39));
  EXPECT_FALSE(DecodeTileColumnToPixmap(shortStream, true, 8, -1));
  EXPECT_FALSE(DecodeTileColumnToPixmap(MakeTempDir() + "none", false, 8, -1));
}

TEST_F(PlanarTest, PlanarImageAndTileColumnFile) {
  auto image = Image(16, 24, {}, 7, 15);
  std::string path = MakeTempDir() + "column.dat";
  ASSERT_TRUE(SaveTileColumn(*image, path));
  auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 16u / 8 * 24 * 4);
  TColorTable table = {1, 2, 3};
  // The width is given in bytes, so 2 stands for 16 pixels.
  auto back = LoadPlanarImage(path, table, 2, 24, -1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fPixels, image->fPixels);
  EXPECT_EQ(back->fColorTable, table);
  // Seeking past the first row reads the rest.
  TBytesStream s(bytes);
  // A row takes 2 bytes in each of 4 planes, so offset 8 is the start of row 1 and 23 rows remain.
  auto tail = LoadPlanarImage(s, {}, 2, 23, 8);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Pixel(0, 0), image->Pixel(0, 1));
  EXPECT_FALSE(LoadPlanarImage(path, {}, 2, 25, -1));  // more rows than the file holds

  // Earlier notifications would upset the count of one expected from the failing save.
  ClearRecordedNotifications();
  EXPECT_FALSE(SaveTileColumn(*image, MakeTempDir() + "missing/dir/column.dat"));
  ASSERT_EQ(RecordedNotifications().size(), 1u);
  EXPECT_EQ(RecordedNotifications()[0].text, "ERROR: writing output");
  EXPECT_FALSE(SaveTileColumn(*Image(12, 8, {}, 1, 15), path));  // width not a multiple of 8
  // The refused picture must leave the earlier file as it was.
  EXPECT_EQ(ReadFile(path), bytes);
}

TEST_F(PlanarTest, FullScreenPictures) {
  auto image = Image(320, 200, {0xFF000000, 0xFFFFFFFF}, 3, 15);
  std::string path = MakeTempDir() + "pic.mni";
  ASSERT_TRUE(SaveFullScreenPicture(*image, path));
  auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 32048u);
  // Black is written as 1, white as 68; the 14 missing entries as black.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32000, bytes.begin() + 32006),
            (std::vector<uint8_t>{1, 1, 1, 68, 68, 68}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32006, bytes.end()), std::vector<uint8_t>(42, 1));
  // Plane 0 byte 0 holds bit 0 of pixels 0 to 7.
  uint8_t plane0 = 0;
  // Pixel n lands in bit 7 - n, so pixel 0 contributes 0x80.
  for (int n = 0; n < 8; ++n) plane0 |= (image->fPixels[n] & 1) << (7 - n);
  EXPECT_EQ(bytes[0], plane0);

  auto back = LoadFullScreenPicture(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fPixels, image->fPixels);
  // The file has room for 16 colours, so the two-colour table comes back padded with black.
  ASSERT_EQ(back->fColorTable.size(), 16u);
  EXPECT_EQ(back->fColorTable[1], 0xFFFFFFFFu);
  EXPECT_EQ(back->fColorTable[2], 0xFF000000u);

  // Channels are truncated to six bits: 0x7F becomes 31, shown as 125.
  image->fColorTable = {0xFF7F7F7F};
  ASSERT_TRUE(SaveFullScreenPicture(*image, path));
  EXPECT_EQ(LoadFullScreenPicture(path)->fColorTable[0], 0xFF7D7D7Du);

  // 192 is a multiple of 8, so only the height differing from 200 can cause the refusal.
  EXPECT_FALSE(SaveFullScreenPicture(*Image(320, 192, {}, 1, 15), MakeTempDir() + "x"));
  bytes.pop_back();
  TBytesStream shortFile(bytes);
  EXPECT_FALSE(LoadFullScreenPicture(shortFile));
}

TEST_F(PlanarTest, VGAPictures) {
  std::vector<uint8_t> file = RandomBytes(64768, 9);
  // The first 768 bytes are the palette, whose channels hold six bits. Larger values could not be
  // written back unchanged, while the pixel bytes behind it use their full range.
  for (int i = 0; i < 768; ++i) file[i] &= 63;
  TBytesStream s(file);
  auto image = LoadVGAPicture(s);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->fColorTable.size(), 256u);
  uint32_t c0 = 0xFF000000u | SixToEightBit(file[0]) << 16 | SixToEightBit(file[1]) << 8 | SixToEightBit(file[2]);
  EXPECT_EQ(image->fColorTable[0], c0);
  EXPECT_EQ(image->fPixels[0], file[768]);
  EXPECT_EQ(EncodeVGAPicture(*image), file);
  // A single surplus byte must be refused too, so the size has to match exactly.
  file.push_back(0);
  TBytesStream longFile(file);
  EXPECT_FALSE(LoadVGAPicture(longFile));
}

}  // namespace
