#include <gtest/gtest.h>

#include "pictures/bmp_file.h"
#include "platform/requesters.h"
#include "support/test_support.h"

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// The tests fill this by position, as in {40, 4, 2, 8, 0, 8, 8, data}, so the order of the fields
// must stay. coloursUsed is what the header claims and tableEntries what is stored; they differ on
// purpose in some cases. data goes in as it is, so row padding is up to the caller.
struct TBmpLayout {
  int headerSize = 40;
  int32_t width = 1, height = 1;
  int bits = 8;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  int tableEntries = 2;  // entries actually stored
  std::vector<uint8_t> data;
};

// Entry i of the stored table is (blue i, green 2i, red 3i).
std::vector<uint8_t> MakeBmp(const TBmpLayout& s) {
  std::vector<uint8_t> b = {'B', 'M'};
  const int entryBytes = s.headerSize == 12 ? 3 : 4;
  // Pixel data starts after the 14-byte file header, the info header and the table: 14 + 40 + 2 *
  // 4 = 62 for the defaults. A 12-byte header goes with three-byte entries.
  const uint32_t offset = 14 + s.headerSize + s.tableEntries * entryBytes;
  // The file size stays 0, so the tests that load these files also show that the reader does not
  // depend on it.
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, static_cast<uint32_t>(s.headerSize));
  if (s.headerSize == 12) {
    // This header has 16-bit sizes, so a negative height for top-down rows cannot be expressed
    // here.
    Put16(b, static_cast<uint16_t>(s.width));
    Put16(b, static_cast<uint16_t>(s.height));
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(s.bits));
  } else {
    Put32(b, static_cast<uint32_t>(s.width));
    Put32(b, static_cast<uint32_t>(s.height));
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(s.bits));
    Put32(b, s.compression);
    for (int i = 0; i < 3; ++i) Put32(b, 0);
    Put32(b, s.coloursUsed);
    Put32(b, 0);
    // A 40-byte header is already complete at 54 bytes. A longer one is filled up with zeros, 68
    // of them for 108, so that the table starts where the offset above assumes.
    b.resize(14 + static_cast<size_t>(s.headerSize), 0);
  }
  for (int i = 0; i < s.tableEntries; ++i) {
    b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i)});
    if (entryBytes == 4) b.push_back(0);
  }
  b.insert(b.end(), s.data.begin(), s.data.end());
  return b;
}

TIndexedImagePtr Load(const std::vector<uint8_t>& bytes) {
  TBytesStream in(bytes);
  return LoadIndexedBMP(in);
}

std::vector<uint8_t> Save(const TIndexedImage& image, int bits, bool promote) {
  TBytesStream out;
  EXPECT_TRUE(SaveIndexedBMP(image, out, bits, promote));
  return out.Bytes();
}

// Little-endian, without a bounds check: at + 3 must lie inside b. The casts keep a top byte of
// 0x80 or more from being shifted into the sign bit of an int.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// Entry i is opaque with colour i * 0x010203, cut to 24 bits so that large tables cannot disturb
// the alpha byte. Pixels stay below modulo, which must not be 0; a modulo of 1 gives a blank
// picture in which a test can place single pixels.
TIndexedImagePtr Image(int w, int h, int colours, int modulo) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i)
    image->fColorTable[static_cast<size_t>(i)] = 0xFF000000u | ((i * 0x010203u) & 0xFFFFFFu);
  for (size_t i = 0; i < image->fPixels.size(); ++i) image->fPixels[i] = static_cast<uint8_t>((i * 5 + i / 3) % modulo);
  return image;
}

TEST(BmpWriter, RowsArePaddedToFourBytes) {
  struct TCase {
    int width, bits, rowBytes;
  };
  // rowBytes is width * bits rounded up to 32 bits: 33 pixels of 1 bit need 33 bits, hence 8
  // bytes, and 9 pixels of 4 bits need 36, also 8.
  const TCase cases[] = {{3, 8, 4}, {4, 8, 4}, {5, 8, 8}, {5, 1, 4}, {33, 1, 8}, {9, 4, 8}, {8, 4, 4}, {1, 4, 4}};
  for (const auto& c : cases) {
    auto image = Image(c.width, 3, 1 << c.bits, 1 << c.bits);
    const auto bytes = Save(*image, c.bits, false);
    const size_t header = 54 + 4 * (size_t{1} << c.bits);
    EXPECT_EQ(bytes.size(), header + 3 * c.rowBytes) << c.width << "x" << c.bits;
    EXPECT_EQ(Read32(bytes, 2), bytes.size());
    auto back = Load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fPixels, image->fPixels) << c.width << "x" << c.bits;
    EXPECT_EQ(back->fColorTable, image->fColorTable);
  }
}

TEST(BmpWriter, DepthAndPromotion) {
  struct TCase {
    int requested;
    bool promote;
    int colours;
    uint8_t highestIndex;
    int writtenBits, writtenColours;
  };
  const TCase cases[] = {
      {4, true, 20, 15, 4, 16},   // fits: 16 of the 20 colours
      {4, true, 20, 17, 8, 20},   // index 17 forces 8 bits with every colour
      {4, false, 20, 17, 4, 16},  // without promotion the depth stands
      {1, true, 2, 1, 1, 2},       {1, true, 2, 2, 8, 2},
      {8, true, 300, 255, 8, 256},  // an 8-bit file names at most 256 colours
      {3, false, 2, 1, 1, 2},       // no such depth: 1 bit, with promotion...
      {3, false, 16, 9, 8, 16},     // ...which takes over when the index needs it
      {8, false, 4, 3, 8, 4},
  };
  for (const auto& c : cases) {
    // All pixels start at 0, so the one index planted below decides whether the depth has to grow.
    auto image = Image(7, 2, c.colours, 1);
    image->fPixels[5] = c.highestIndex;
    const auto bytes = Save(*image, c.requested, c.promote);
    // Byte 28 holds the bits per pixel, 46 the colours used, 10 the offset of the pixel data and
    // 22 the height.
    EXPECT_EQ(bytes[28], c.writtenBits) << c.requested << " " << int(c.highestIndex);
    EXPECT_EQ(Read32(bytes, 46), static_cast<uint32_t>(c.writtenColours));
    EXPECT_EQ(Read32(bytes, 10), 54u + 4 * c.writtenColours);
    EXPECT_EQ(static_cast<int32_t>(Read32(bytes, 22)), -2);  // stored top-down
    auto back = Load(bytes);
    ASSERT_NE(back, nullptr);
    // Index 17 cannot survive in 4 bits, so the unpromoted cases at lower depths are not read
    // back. Index 2 with a table of two colours does survive: the depth follows the index, not the
    // table.
    if (c.writtenBits == 8 || c.promote) {
      EXPECT_EQ(back->fPixels[5], c.highestIndex);
    }
  }
}

TEST(BmpWriter, OneBitPacksFromTheHighBit) {
  auto image = Image(10, 1, 2, 1);
  image->fPixels[8] = 1;
  image->fPixels[0] = 1;
  const auto bytes = Save(*image, 1, true);
  const size_t data = 54 + 8;
  EXPECT_EQ(bytes[data], 0x80);
  EXPECT_EQ(bytes[data + 1], 0x80);  // pixel 8 in bit 7, pixel 9 (0) in bit 6
  image->fPixels[8] = 0;
  image->fPixels[9] = 1;
  // Pixel 9 is the second pixel of the second byte, so it sits in bit 6.
  EXPECT_EQ(Save(*image, 1, true)[data + 1], 0x40);
}

TEST(BmpReader, ColourTablesAndRowOrder) {
  // 4 pixels wide, 2 rows of 8-bit data: stored rows "0 1 2 3" then "4 5 6 7".
  const std::vector<uint8_t> twoRows = {0, 1, 2, 3, 4, 5, 6, 7};
  struct TCase {
    const char* name;
    TBmpLayout layout;
    size_t tableSize;
    std::vector<uint8_t> pixels;
  };
  // A positive height stores the bottom row first, so the rows come back swapped. With colours
  // used 0 the table has 2^bits entries, 16 for 4 bits. 0xBF is 10111111, of which a width of 3
  // keeps 1, 0, 1.
  const TCase cases[] = {
      {"bottom-up", {40, 4, 2, 8, 0, 8, 8, twoRows}, 8, {4, 5, 6, 7, 0, 1, 2, 3}},
      {"top-down", {40, 4, -2, 8, 0, 8, 8, twoRows}, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"colours used 0, 4 bits", {40, 4, 1, 4, 0, 0, 16, {0x12, 0xF0, 0, 0}}, 16, {1, 2, 15, 0}},
      {"OS/2 header", {12, 4, 2, 8, 0, 0, 256, twoRows}, 256, {4, 5, 6, 7, 0, 1, 2, 3}},
      {"1 bit, extra bits dropped", {40, 3, 1, 1, 0, 2, 2, {0xBF, 0, 0, 0}}, 2, {1, 0, 1}},
  };
  for (const auto& c : cases) {
    auto image = Load(MakeBmp(c.layout));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->fHeight, std::abs(c.layout.height)) << c.name;
    ASSERT_EQ(image->fColorTable.size(), c.tableSize) << c.name;
    // Stored as blue 1, green 2, red 3; the alpha is FF although the fourth stored byte is 0.
    EXPECT_EQ(image->fColorTable[1], 0xFF030201u) << c.name;
    EXPECT_EQ(image->fPixels, c.pixels) << c.name;
  }
}

TEST(BmpReader, RunLengthCoding) {
  struct TCase {
    const char* name;
    int width, height, bits;
    std::vector<uint8_t> data;
    std::vector<uint8_t> pixels;  // top row first
  };
  // Data is a count and a value, or 0 and an escape: 0 ends the line, 1 the bitmap, 3 or more
  // starts that many literals, padded to an even number of bytes. In the first case 2,7 2,8 fills
  // the bottom row, 0,0 moves up and 4,9 fills the top one. A run of 5 in a row of 2 loses its
  // last three pixels instead of wrapping.
  const TCase cases[] = {
      {"RLE8 runs and end of line", 4, 2, 8, {2, 7, 2, 8, 0, 0, 4, 9, 0, 1}, {9, 9, 9, 9, 7, 7, 8, 8}},
      {"RLE8 end of bitmap on the last row", 3, 2, 8, {3, 1, 0, 0, 3, 2, 0, 1}, {2, 2, 2, 1, 1, 1}},
      {"RLE8 early end leaves zeros", 3, 2, 8, {3, 5, 0, 1}, {0, 0, 0, 5, 5, 5}},
      {"RLE8 literal run with padding", 4, 1, 8, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {1, 2, 3, 4}},
      {"RLE8 run past the row is dropped", 2, 2, 8, {5, 3, 0, 0, 1, 4, 0, 1}, {4, 0, 3, 3}},
      {"RLE4 alternating nibbles", 5, 1, 4, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1}},
      {"RLE4 literal nibbles", 5, 1, 4, {0, 5, 0x34, 0x56, 0x70, 0, 0, 1}, {3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    TBmpLayout layout{40, c.width, c.height, c.bits, c.bits == 8 ? 1u : 2u, 16, 16, c.data};
    auto image = Load(MakeBmp(layout));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->fPixels, c.pixels) << c.name;
  }
}

TEST(BmpReader, NotificationsForWrongHeaderAndDelta) {
  ClearRecordedNotifications();
  EXPECT_EQ(Load(MakeBmp({20, 2, 2, 8, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}})), nullptr);
  EXPECT_EQ(Load(MakeBmp({40, 2, 2, 8, 1, 2, 2, {0, 2, 1, 1, 0, 1}})), nullptr);
  ASSERT_EQ(RecordedNotifications().size(), 2u);
  EXPECT_EQ(RecordedNotifications()[0].text, "BMP ERROR: Wrong header size!");
  EXPECT_FALSE(RecordedNotifications()[0].serious);  // a plain notification; the delta one is an error
  EXPECT_TRUE(RecordedNotifications()[1].serious);
  EXPECT_EQ(RecordedNotifications()[1].text,
            "An error occured while reading RLE-compressed bitmap:\n\nThe pixel position needs to be changed, but I "
            "don't know how!");
  ClearRecordedNotifications();
}

TEST(BmpReader, RefusesWhatItCannotRead) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Four rows of four bytes need 16 bytes, and 12 are stored.
  std::vector<uint8_t> truncated = MakeBmp({40, 4, 4, 8, 0, 2, 2, std::vector<uint8_t>(12, 1)});
  std::vector<uint8_t> planes = MakeBmp({40, 4, 1, 8, 0, 2, 2, {0, 0, 0, 0}});
  // Byte 26 is the low byte of the plane count, which MakeBmp sets to 1.
  planes[26] = 2;
  // The files are otherwise complete where that matters: 16385 pixels of 1 bit take 2052 bytes, so
  // the width alone is refused there. INT32_MIN is tested because its negation does not fit in 32
  // bits.
  const TCase cases[] = {
      {"not BM", {'B', 'N', 0, 0}},
      {"empty", {}},
      {"24 bits", MakeBmp({40, 1, 1, 24, 0, 0, 0, {0, 0, 0, 0}})},
      {"RLE8 with 4 bits", MakeBmp({40, 1, 1, 4, 1, 16, 16, {0, 1}})},
      {"bitfields", MakeBmp({40, 1, 1, 8, 3, 2, 2, {0, 0, 0, 0}})},
      {"two planes", planes},
      {"rows missing", truncated},
      {"wider than 16384", MakeBmp({40, 16385, 1, 1, 0, 2, 2, std::vector<uint8_t>(2052, 0)})},
      {"huge RLE from a few bytes", MakeBmp({40, 16384, 16384, 8, 1, 2, 2, {0, 1}})},
      {"colour table beyond the file", MakeBmp({40, 1, 1, 8, 0, 100000, 2, {0, 0, 0, 0}})},
      {"height of INT_MIN", MakeBmp({40, 1, INT32_MIN, 8, 0, 2, 2, {0, 0, 0, 0}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.bytes), nullptr) << c.name;
  ClearRecordedNotifications();
}

TEST(BmpReader, StreamStaysOpenAndPositionsAreRelative) {
  auto image = Image(6, 3, 16, 16);
  std::vector<uint8_t> bytes = {1, 2, 3};
  const auto bmp = Save(*image, 4, false);
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  TBytesStream in(bytes);
  // The picture starts at byte 3, so the data offset in its header has to be counted from there
  // and not from the start of the stream.
  in.Seek(3);
  auto back = LoadIndexedBMP(in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->fPixels, image->fPixels);
  EXPECT_EQ(in.Seek(0), 0);  // still usable
}

TEST(BmpWriter, NullImageOrBadPathWritesNothing) {
  const std::string dir = MakeTempDir();
  EXPECT_FALSE(SaveIndexedBMP(nullptr, dir + "a.bmp", 8, true));
  EXPECT_FALSE(SaveIndexedBMP(Image(2, 2, 4, 4), dir + "no/such/dir/a.bmp", 8, true));
  EXPECT_TRUE(SaveIndexedBMP(Image(2, 2, 4, 4), dir + "b.bmp", 8, true));
  EXPECT_NE(LoadIndexedBMP(dir + "b.bmp"), nullptr);
}

}  // namespace
