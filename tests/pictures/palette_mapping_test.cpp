// The nearest colour by the redmean distance, and pictures brought into a
// palette: which keep their indices, where alpha goes, what counts as exact.
#include "pictures/palette_mapping.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteMapping, NearestColourByRedmeanLowerIndexOnTies) {
  struct TCase {
    const char* name;
    uint32_t colour;
    std::vector<uint32_t> table;
    int nearest;
  };
  const TCase cases[] = {
      {"exact", 0x123456, {0x000000, 0x123456, 0x123457}, 1},
      {"same colour twice: the lower index", 0x808080, {0, 0, 0, 0x808080, 0, 0, 0, 0, 0, 0x808080}, 3},
      {"equally far either side: the lower index", 0x646464, {0x645A64, 0x646E64}, 0},
      // A plain sum of differences would take green 60 (60 against 80); the
      // eye, and redmean, see red and blue 40 as nearer.
      {"green weighs more than red and blue", 0x000000, {0x003C00, 0x280028}, 1},
      {"empty table", 0x112233, {}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NearestColour(c.colour, c.table.data(), static_cast<int>(c.table.size())), c.nearest) << c.name;
  EXPECT_EQ(ColourDistance(0xFF000000, 0x00000000), 0);  // alpha is not compared
  EXPECT_EQ(ColourDistance(0x000000, 0x280028), (1024 + 40) * 1600 + (1534 - 40) * 1600);
}

TIndexedImagePtr Indexed(std::vector<uint32_t> table, std::vector<uint8_t> pixels) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(static_cast<int>(pixels.size()), 1);
  image->fColorTable = std::move(table);
  image->fPixels = std::move(pixels);
  return image;
}

TEST(PaletteMapping, PicturesIntoATargetPalette) {
  // Two colours and their transparent copies, as the game's sprites have them.
  TPaletteTarget target;
  target.table = {0xFF000000, 0xFFFFFFFF, 0x00400040, 0x00C0C0C0};
  target.colours = 2;
  target.transparentOffset = 2;
  struct TCase {
    const char* name;
    TIndexedImagePtr picture;
    bool mapped;
    std::vector<uint8_t> pixels;
    int64_t inexact;
  };
  const TCase cases[] = {
      {"the target's own table: index for index, copies too",
       Indexed(target.table, {3, 1, 2, 0}),
       false,
       {3, 1, 2, 0},
       0},
      {"without alpha (a BMP of it) still its own",
       Indexed({0xFF000000, 0xFFFFFFFF, 0xFF400040, 0xFFC0C0C0}, {3, 2}),
       false,
       {3, 2},
       0},
      {"a colour hidden where the target shows it is mapped",
       Indexed({0x00000000, 0xFFFFFFFF}, {0, 1}),
       true,
       {2, 1},
       0},
      {"another order: colour by colour", Indexed({0xFFFFFFFF, 0xFF000000}, {0, 1, 1}), true, {1, 0, 0}, 0},
      {"near colours count as inexact",
       Indexed({0xFF101010, 0xFFF0F0F0, 0x7F808080}, {0, 1, 2, 2}),
       true,
       {0, 1, 3, 3},
       2},
      // As ToPixmap shows it: transparent black.
      {"an index beyond its table", Indexed({0xFFFFFFFF}, {0, 5}), true, {1, 2}, 0},
  };
  for (const auto& c : cases) {
    const TMappedPicture m = MapToPalette(TPicture{c.picture, nullptr, "", 0}, target);
    ASSERT_TRUE(m.image) << c.name;
    EXPECT_EQ(m.mapped, c.mapped) << c.name;
    EXPECT_EQ(m.image->fPixels, c.pixels) << c.name;
    EXPECT_EQ(m.image->fColorTable, c.mapped ? target.table : c.picture->fColorTable) << c.name;
    EXPECT_EQ(m.inexact, c.inexact) << c.name;
  }
  // True colour: alpha 127 is hidden, 128 shown.
  auto pixmap = TPixmap::Create(3, 1);
  pixmap->WritePixel(0, 0, 0x7FFFFFFF);
  pixmap->WritePixel(1, 0, 0x80F0F0F0);
  pixmap->WritePixel(2, 0, 0xFF000000);
  const TMappedPicture m = MapToPalette(TPicture{nullptr, pixmap, "", 0}, target);
  EXPECT_EQ(m.image->fPixels, (std::vector<uint8_t>{3, 1, 0}));
  EXPECT_EQ(m.inexact, 1);
  EXPECT_EQ(InexactPixelsMessage(412, "game colour"), "412 pixels were matched to the nearest game colour");
  EXPECT_EQ(InexactPixelsMessage(1, "game colour"), "1 pixel was matched to the nearest game colour");
  EXPECT_EQ(InexactPixelsMessage(0, "game colour"), "");
}

TEST(PaletteMapping, TrueColourGetsAPaletteOfItsOwn) {
  auto pixmap = TPixmap::Create(4, 1);
  const uint32_t colours[] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
  for (int x = 0; x < 4; ++x) pixmap->WritePixel(x, 0, colours[x]);
  TMappedPicture m = IndexPicture(TPicture{nullptr, pixmap, "", 0}, 256);
  EXPECT_EQ(m.image->fColorTable, (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000}));  // as they appear
  EXPECT_EQ(m.image->fPixels, (std::vector<uint8_t>{0, 1, 0, 2}));
  EXPECT_EQ(m.inexact, 0);
  // Room for two: the most frequent stay, the rarest is matched.
  m = IndexPicture(TPicture{nullptr, pixmap, "", 0}, 2);
  EXPECT_EQ(m.image->fColorTable.size(), 2u);
  EXPECT_EQ(m.image->fColorTable[0], 0xFF0000FFu);
  EXPECT_EQ(m.inexact, 1);
}

}  // namespace
