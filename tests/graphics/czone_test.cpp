#include "graphics/czone.h"

#include <gtest/gtest.h>

#include <random>

#include "base/log.h"
#include "graphics/planar.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

// 42000 bytes are 1800 attribute words (3600), 1000 solid tiles of 32 bytes and 160 masked tiles
// of 40. Random content brings in masked pixels that are hidden yet carry a colour, which a
// byte-exact round trip must not lose.
std::vector<uint8_t> RandomCZone(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(42000);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TCZonePtr Load(const std::vector<uint8_t>& bytes) {
  TBytesStream s(bytes);
  return LoadCZone(s);
}

// The colour table has a single entry whatever the fill is, so these pictures test shapes and
// indices, not colours.
TIndexedImagePtr Picture(int w, int h, uint8_t fill) {
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = w;
  image->fHeight = h;
  image->fColorTable = {0xFF102030};
  image->fPixels.assign(static_cast<size_t>(w) * h, fill);
  return image;
}

TEST(CZone, RoundTripIsByteExact) {
  auto bytes = RandomCZone(1);
  std::string path = MakeTempDir() + "CZONE1.MNI";
  WriteFile(path, bytes);
  ResetLog();
  auto zone = LoadCZone(path);
  ASSERT_TRUE(zone);
  EXPECT_EQ(LoggedText(), "CZone loaded.\r\n");
  EXPECT_EQ(zone->SolidImg->fWidth, 320);
  EXPECT_EQ(zone->SolidImg->fHeight, 200);
  EXPECT_EQ(zone->SolidImg->fColorTable, DefaultGamePalette());
  EXPECT_EQ(zone->MaskedImg->fHeight, 32);
  EXPECT_EQ(zone->MaskedImg->fColorTable, SpritePalette(-1));
  EXPECT_FALSE(zone->Img);

  std::string out = MakeTempDir() + "out.mni";
  ASSERT_TRUE(zone->SaveCZone(out));
  EXPECT_EQ(ReadFile(out), bytes);

  // Through the combined picture and back the file is still the same.
  auto image = zone->ExportImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->fWidth, 320);
  EXPECT_EQ(image->fHeight, 232);
  ASSERT_TRUE(zone->ImportImage(image));
  EXPECT_EQ(zone->Encode(), bytes);

  // A later export shows later edits and leaves the earlier picture alone;
  // a tile picture that lost pixels exports them as index 0.
  const uint8_t first = image->fPixels[0], last = image->fPixels.back();
  zone->SolidImg->fPixels[0] = static_cast<uint8_t>((first + 1) & 0x0F);
  zone->MaskedImg->fPixels.pop_back();
  auto again = zone->ExportImage();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->fPixels[0], (first + 1) & 0x0F);
  EXPECT_EQ(again->fPixels.back(), 0);
  EXPECT_EQ(image->fPixels[0], first);
  EXPECT_EQ(image->fPixels.back(), last);
}

// A solid tile has one attribute word, a masked tile takes five and uses the first. Tile 1001 is
// therefore at 1000 + 1 * 5 = 1005 and tile 1159 at 1795. An index from 1160 up reads as 0, and
// setting it changes nothing.
TEST(CZone, AttributeAddressing) {
  auto bytes = RandomCZone(2);
  auto zone = Load(bytes);
  ASSERT_TRUE(zone);
  auto word = [&](int i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  EXPECT_EQ(zone->GetAttributes(7), word(7));
  EXPECT_EQ(zone->GetAttributes(1000), word(1000));
  EXPECT_EQ(zone->GetAttributes(1001), word(1005));
  EXPECT_EQ(zone->GetAttributes(1159), word(1795));
  EXPECT_EQ(zone->GetAttributes(1160), 0);
  EXPECT_EQ(zone->GetAttributes(0xFFFF), 0);

  auto before = zone->Attributes;
  zone->SetAttributes(1160, 0x1234);
  EXPECT_EQ(zone->Attributes, before);
  zone->SetAttributes(1001, 0xBEEF);
  EXPECT_EQ(zone->Attributes[1005], 0xBEEF);
  // The next word belongs to the same masked tile and must not be touched.
  EXPECT_EQ(zone->Attributes[1006], before[1006]);
}

TEST(CZone, RefusesWhatIsNoTileset) {
  ResetLog();
  auto bytes = RandomCZone(3);
  // One byte short is enough to be refused, since the size has to match exactly.
  bytes.pop_back();
  EXPECT_FALSE(Load(bytes));
  EXPECT_EQ(LoggedText(), "ERROR: CZone has wrong file size!\r\n");
  ResetLog();
  EXPECT_FALSE(LoadCZone(MakeTempDir() + "missing.mni"));
  EXPECT_EQ(LoggedText(), "ERROR: cannot read CZone file!\r\n");

  TCZone empty;  // no tile pictures: nothing to write
  std::string path = MakeTempDir() + "x.mni";
  EXPECT_FALSE(empty.SaveCZone(path));
  // A size of -1 shows that the failed save did not leave an empty file behind.
  EXPECT_EQ(FileSize(path), -1);
}

TEST(CZone, ImportImageShapes) {
  auto zone = Load(RandomCZone(4));
  ASSERT_TRUE(zone);

  auto wide = Picture(320, 232, 0x13);
  ASSERT_TRUE(zone->ImportImage(wide));
  EXPECT_EQ(zone->SolidImg->Pixel(5, 5), 0x03);   // solid tiles lose the mask bit
  EXPECT_EQ(zone->MaskedImg->Pixel(5, 5), 0x13);  // masked stays transparent, colour 3
  EXPECT_EQ(wide->Pixel(5, 5), 0x13);             // the caller's picture is untouched
  auto pixmap = zone->ExportPixmap();
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(5, 5) >> 24, 0xFFu);
  // Row 205 lies in the masked part, where index 0x13 has the transparency bit set; the same index
  // in the solid part above comes out opaque.
  EXPECT_EQ(pixmap->ReadPixel(5, 205) >> 24, 0u);
  // The colour tables stay those of the tileset.
  EXPECT_EQ(zone->MaskedImg->fColorTable, SpritePalette(-1));

  // 160x464 holds 1160 tiles too; its indices run as a 320-wide picture.
  auto tall = Picture(160, 464, 0);
  tall->SetPixel(0, 1, 9);       // index 160: x 160 of row 0
  tall->SetPixel(0, 400, 0x1A);  // index 64000: first masked pixel
  ASSERT_TRUE(zone->ImportImage(tall));
  EXPECT_EQ(zone->SolidImg->Pixel(160, 0), 9);
  EXPECT_EQ(zone->MaskedImg->Pixel(0, 0), 0x1A);
  EXPECT_EQ(zone->Img->fWidth, 320);

  auto before = zone->Encode();
  // 320x240 holds too many pixels and 8x9272 is one tile short. 290x256 has exactly the right
  // 74240 pixels but a width that is no multiple of 8.
  const int refused[][2] = {{320, 240}, {290, 256}, {8, 9280 - 8}};
  for (auto& r : refused) EXPECT_FALSE(zone->ImportImage(Picture(r[0], r[1], 1))) << r[0] << "x" << r[1];
  EXPECT_FALSE(zone->ImportImage(nullptr));
  // A refused import must leave the tileset as it was.
  EXPECT_EQ(zone->Encode(), before);

  // A new tileset made from a picture alone.
  TCZone fresh;
  ASSERT_TRUE(fresh.ImportImage(Picture(320, 232, 0x15)));
  // Solid tiles get the game palette, while the masked picture takes over the colour table of the
  // imported one.
  EXPECT_EQ(fresh.SolidImg->fColorTable, DefaultGamePalette());
  EXPECT_EQ(fresh.MaskedImg->fColorTable, TColorTable{0xFF102030});
  EXPECT_EQ(fresh.Encode().size(), 42000u);
}

TEST(CZone, TilesetPictureFiles) {
  std::string dir = MakeTempDir();
  // Fewer than 32 colours: matched to the tile palette, hidden pixels
  // become the transparent copies.
  auto few = Picture(320, 232, 0);
  few->fColorTable = DefaultGamePalette();
  few->fColorTable[7] &= 0x00FFFFFF;
  few->SetPixel(1, 0, 5);
  few->SetPixel(2, 0, 7);
  ASSERT_TRUE(SaveIndexedPNG(few, dir + "few.png", true));
  auto read = LoadTilesetPicture(dir + "few.png");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fColorTable, SpritePalette(-1));
  EXPECT_EQ(read->Pixel(1, 0), 5);
  EXPECT_EQ(read->Pixel(2, 0), 7 + 16);
  // In the tile palette (as exported): the indices stay as they are,
  // transparent copies included, even without the file's alpha.
  auto many = Picture(320, 232, 0x1D);
  many->fColorTable = SpritePalette(-1);
  ASSERT_TRUE(SaveIndexedPNG(many, dir + "many.png", false));
  read = LoadTilesetPicture(dir + "many.png");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Pixel(9, 9), 0x1D);
  // Another palette of 32 colours is matched colour by colour.
  many->fColorTable.assign(32, DefaultGamePalette()[6]);
  ASSERT_TRUE(SaveIndexedPNG(many, dir + "other.png", false));
  read = LoadTilesetPicture(dir + "other.png");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Pixel(9, 9), 6);
  WriteFile(dir + "junk.png", std::vector<uint8_t>(64, 1));
  EXPECT_FALSE(LoadTilesetPicture(dir + "junk.png"));
}

TEST(CZone, AttributePixmapOverlap) {
  // A font sheet whose frame 256 is opaque red and frame 261 opaque green
  // on its left half, half-transparent on its right.
  auto sheet = TPixmap::Create(128, 136);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      sheet->WritePixel(x, 128 + y, 0xFFFF0000);
      sheet->WritePixel(40 + x, 128 + y, x < 4 ? 0x8000FF00 : 0x7F0000FF);
    }
  TCZone zone;
  zone.SetAttributes(1, 0x0021);  // bits 0 and 5
  zone.SetAttributes(1159, 0x0020);
  ResetLog();
  auto pixmap = zone.ExportAttributePixmap(*sheet);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Width(), 8);
  // One tile below the other: 1160 * 8 rows, with tile i starting at row 8 * i.
  EXPECT_EQ(pixmap->Height(), 9280);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixmap->ReadPixel(x, y), 0u);  // word 0: transparent
  // Symbols are laid over each other without blending. An alpha of 0x80 replaces the red of bit 0
  // unchanged, while 0x7F on the right half is skipped and lets the red show.
  EXPECT_EQ(pixmap->ReadPixel(1, 8 + 3), 0x8000FF00u);
  EXPECT_EQ(pixmap->ReadPixel(6, 8 + 3), 0xFFFF0000u);
  EXPECT_EQ(pixmap->ReadPixel(1, 1159 * 8), 0x8000FF00u);
  EXPECT_EQ(pixmap->ReadPixel(6, 1159 * 8), 0u);
  // Only the start and end of the line are checked because the time between them varies.
  EXPECT_EQ(LoggedText().rfind("Creating attribute pixmap took ", 0), 0u) << LoggedText();
  EXPECT_NE(LoggedText().find(" milliseconds.\r\n"), std::string::npos);
}

TEST(CZone, PixmapDecoderShowsTheSameTiles) {
  auto bytes = RandomCZone(6);
  auto zone = Load(bytes);
  ASSERT_TRUE(zone);
  auto fromZone = zone->ExportPixmap();
  TBytesStream s(bytes);
  auto decoded = LoadCZonePixmap(s);
  ASSERT_TRUE(fromZone);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Width(), 320);
  ASSERT_EQ(decoded->Height(), 232);
  int transparent = 0;
  for (int y = 0; y < 232; ++y)
    for (int x = 0; x < 320; ++x) {
      uint32_t a = fromZone->ReadPixel(x, y), b = decoded->ReadPixel(x, y);
      // Opacity has to agree everywhere, but colours are compared only where something is visible;
      // what the two paths store under a transparent pixel may differ.
      ASSERT_EQ(a >> 24, b >> 24) << x << "," << y;
      if (a >> 24) {
        ASSERT_EQ(a, b) << x << "," << y;
      } else {
        ++transparent;
        ASSERT_GE(y, 200);
      }
    }
  // Makes sure that the transparent branch was really taken.
  EXPECT_GT(transparent, 0);
}

TEST(CZone, AttributePixmapFromTheBuiltInFont) {
  auto sheet = LoadFontSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Width(), 128);
  EXPECT_EQ(sheet->Height(), 136);
  TCZone zone;
  // Bit 14 selects frame 270, at x 14 * 8 = 112 in the symbol row. Tile 1 has no attributes, so
  // the eight rows below must stay empty.
  zone.SetAttributes(0, 1u << 14);
  auto pixmap = zone.ExportAttributePixmap();
  ASSERT_TRUE(pixmap);
  int shown = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t c = pixmap->ReadPixel(x, y);
      if (c) {
        ++shown;
        EXPECT_EQ(c, sheet->ReadPixel(14 * 8 + x, 128 + y));
      }
      EXPECT_EQ(pixmap->ReadPixel(x, 8 + y), 0u);
    }
  EXPECT_GT(shown, 0);  // the climbable symbol has opaque pixels
}

}  // namespace
