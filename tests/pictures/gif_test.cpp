#include <gtest/gtest.h>

#include <random>

#include "base/console.h"
#include "pictures/gif_file.h"
#include "support/test_support.h"

namespace {

// The same seed gives the same pixels on each run, so a failure can be repeated. With modulo 0 the
// indices stay below colours, which must then not be 0; a modulo of 1 makes a flat picture.
TIndexedImagePtr Image(int w, int h, int colours, uint32_t seed, int modulo = 0) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i)
    image->fColorTable[static_cast<size_t>(i)] = 0xFF000000u | (i * 0x030507u & 0xFFFFFF);
  std::mt19937 random(seed);
  const int m = modulo ? modulo : colours;
  for (auto& p : image->fPixels) p = static_cast<uint8_t>(random() % m);
  return image;
}

std::vector<uint8_t> Save(const TIndexedImage& image, bool successors = true) {
  TBytesStream out;
  EXPECT_TRUE(SaveIndexedGIF(image, out, successors));
  return out.Bytes();
}

TIndexedImagePtr Load(const std::vector<uint8_t>& bytes, int frame) {
  TBytesStream in(bytes);
  return LoadIndexedGIF(in, frame);
}

// The blocks of a GIF as the writer lays them out.
struct TFrameInfo {
  // The tests fill this by position, so the order of the fields must stay. graphicControl tells
  // whether a control extension came before the image.
  int left, top, width, height, minCodeSize;
  bool graphicControl;
};
struct TGifInfo {
  int packed = 0;
  int globalEntries = 0;
  bool netscape = false;
  std::vector<TFrameInfo> frames;
};

// Has no bounds checks and expects complete files without local colour tables, as the tests here
// save them.
TGifInfo Parse(const std::vector<uint8_t>& b) {
  TGifInfo info;
  info.packed = b[10];
  // The low three bits n stand for 2 << n entries: 0xF3 gives 16. The blocks start after 13 header
  // bytes and three bytes per entry.
  info.globalEntries = (b[10] & 0x80) ? 2 << (b[10] & 7) : 0;
  size_t p = 13 + 3 * static_cast<size_t>(info.globalEntries);
  bool gce = false;
  auto u16 = [&](size_t at) { return b[at] | (b[at + 1] << 8); };
  // Data comes in blocks of a length byte and that many bytes, closed by a length of 0. p must be
  // on a length byte at the start and ends up behind the closing 0.
  auto skipBlocks = [&] {
    while (b[p] != 0) p += b[p] + 1;
    ++p;
  };
  while (p < b.size() && b[p] != 0x3B) {
    if (b[p] == 0x21) {
      if (b[p + 1] == 0xFF && std::string(b.begin() + p + 3, b.begin() + p + 14) == "NETSCAPE2.0") info.netscape = true;
      if (b[p + 1] == 0xF9) gce = true;
      // Steps over 0x21 and the label, which leaves p on the first length byte.
      p += 2;
      skipBlocks();
    } else if (b[p] == 0x2C) {
      // The descriptor takes 10 bytes, so the minimum code size is at p + 10 and the data blocks
      // begin at p + 11. With a local table in between, both would be wrong.
      info.frames.push_back({u16(p + 1), u16(p + 3), u16(p + 5), u16(p + 7), b[p + 10], gce});
      // A control extension belongs to the next image alone.
      gce = false;
      p += 11;
      skipBlocks();
    } else {
      ADD_FAILURE() << "unexpected byte " << int(b[p]) << " at " << p;
      // Leaves the loop, since p would not move past an unknown byte.
      break;
    }
  }
  return info;
}

TEST(GifWriter, ColourTableSizeRules) {
  struct TCase {
    int colours, sizeField, entries, minCodeSize;
  };
  // The table is the smallest power of two that holds the colours, kept between 2 and 256: 17
  // colours give 2 << 4 = 32 entries and 5-bit codes. The minimum code size is never below 2, even
  // for two colours.
  const TCase cases[] = {{16, 3, 16, 4}, {2, 0, 2, 2},     {17, 4, 32, 5},   {1, 0, 2, 2},
                         {4, 1, 4, 2},   {5, 2, 8, 3},     {256, 7, 256, 8}, {300, 7, 256, 8},
                         {0, 0, 2, 2},   {129, 7, 256, 8}, {128, 6, 128, 7}};
  for (const auto& c : cases) {
    // The clamp keeps the indices inside the written table and avoids a modulo of 0 when there are
    // no colours.
    auto image = Image(9, 5, c.colours, 1, std::clamp(c.colours, 1, 256));
    const auto bytes = Save(*image);
    const TGifInfo info = Parse(bytes);
    EXPECT_EQ(info.packed, 0xF0 + c.sizeField) << c.colours;
    EXPECT_EQ(info.globalEntries, c.entries) << c.colours;
    ASSERT_EQ(info.frames.size(), 1u);
    EXPECT_EQ(info.frames[0].minCodeSize, c.minCodeSize) << c.colours;
    EXPECT_FALSE(info.netscape);
    EXPECT_FALSE(info.frames[0].graphicControl);
    auto back = Load(bytes, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fPixels, image->fPixels) << c.colours;
    ASSERT_EQ(back->fColorTable.size(), static_cast<size_t>(c.entries));
    // Entries added to fill up the power of two come back as opaque black.
    for (int i = 0; i < c.entries; ++i)
      EXPECT_EQ(back->fColorTable[i], i < c.colours ? image->fColorTable[i] : 0xFF000000u) << c.colours << " " << i;
  }
}

TEST(GifWriter, LaterFramesHoldTheChangedRectangle) {
  struct TCase {
    const char* name;
    std::vector<std::pair<int, int>> changes;
    TFrameInfo expected;
  };
  // The rectangle is the smallest one around the changes, both ends included: x from 2 to 6 and y
  // from 3 to 9 give 5 by 7 at (2, 3). Without a change one pixel is still written, so the frame
  // and its place in the chain are kept.
  const TCase cases[] = {
      {"one pixel", {{5, 7}}, {5, 7, 1, 1, 2, true}},
      {"nothing changed", {}, {0, 0, 1, 1, 2, true}},
      {"a spread", {{2, 3}, {6, 4}, {4, 9}}, {2, 3, 5, 7, 2, true}},
      {"corners", {{0, 0}, {11, 9}}, {0, 0, 12, 10, 2, true}},
  };
  for (const auto& c : cases) {
    auto first = Image(12, 10, 4, 3);
    auto second = first->Clone();
    // Adding 1 modulo 4 is certain to change the pixel and stays inside the four colours.
    for (auto [x, y] : c.changes) second->SetPixel(x, y, static_cast<uint8_t>((first->Pixel(x, y) + 1) % 4));
    first->fNextFrame = second;
    const auto bytes = Save(*first);
    const TGifInfo info = Parse(bytes);
    EXPECT_TRUE(info.netscape) << c.name;
    ASSERT_EQ(info.frames.size(), 2u) << c.name;
    EXPECT_EQ(info.frames[0].width, 12);
    EXPECT_TRUE(info.frames[0].graphicControl);
    const TFrameInfo& f = info.frames[1];
    EXPECT_EQ(std::vector<int>({f.left, f.top, f.width, f.height, f.minCodeSize, f.graphicControl}),
              std::vector<int>({c.expected.left, c.expected.top, c.expected.width, c.expected.height,
                                c.expected.minCodeSize, c.expected.graphicControl}))
        << c.name;

    auto chain = Load(bytes, -1);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->FrameCount(), 2) << c.name;
    EXPECT_EQ(chain->fPixels, first->fPixels);
    // Although the file holds just the changed rectangle, the reader returns frames of full screen
    // size.
    EXPECT_EQ(chain->fNextFrame->fWidth, 12);
    EXPECT_EQ(chain->fNextFrame->fPixels, second->fPixels) << c.name;
    auto composite = Load(bytes, 1);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->fNextFrame, nullptr);
    EXPECT_EQ(composite->fPixels, second->fPixels) << c.name;
    EXPECT_EQ(Load(bytes, 0)->fPixels, first->fPixels) << c.name;
  }
}

TEST(GifWriter, ChainWhoseTableGrowsKeepsEveryFrameIndex) {
  // As a chain read from a file holds it: the second frame's table is the
  // first one's with more colours at its end.
  auto first = Image(6, 4, 4, 5);
  auto second = first->Clone();
  second->fColorTable.insert(second->fColorTable.end(), {0xFF0A0B0C, 0xFF0D0E0F, 0xFF102030, 0xFF405060});
  // Index 6 exists in the longer table alone, so it is lost unless the writer chooses that one.
  second->SetPixel(2, 3, 6);
  first->fNextFrame = second;
  const auto bytes = Save(*first);
  EXPECT_EQ(Parse(bytes).globalEntries, 8);
  auto chain = Load(bytes, -1);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->FrameCount(), 2);
  EXPECT_EQ(chain->fNextFrame->fPixels, second->fPixels);
  EXPECT_EQ(chain->fNextFrame->fColorTable, second->fColorTable);

  // Tables that are not one another's beginnings: the first image's is written.
  second->fColorTable[0] = 0xFF778899;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Parse(Save(*first)).globalEntries, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "LZW ERROR: byte value 6 cannot be represented using 2 bits!\n");
}

TEST(GifWriter, ClearCodeAfterTheTableFillsAndExactReadBack) {
  // Random indices make new strings all the time, so the table fills often.
  TBytesStream sink;
  TGIFLZWWriter writer;
  writer.Init(&sink, 8, true);
  std::mt19937 random(7);
  int clears = 0;
  for (int i = 0; i < 20000; ++i) {
    const int before = writer.NextCode;
    writer.PutByte(static_cast<uint8_t>(random()));
    // NextCode grows as strings are added, so a lower value shows that the writer has just cleared
    // its table.
    if (writer.NextCode < before) {
      // The entry just made was 4094, so the next free code reached 4095.
      EXPECT_EQ(before, 4094);
      EXPECT_EQ(writer.NextCode, writer.ClearCode + 2);
      // For 8-bit data the clear code is 256 and the end code 257, so new strings start at 258 and
      // codes are 9 bits wide again.
      EXPECT_EQ(writer.CodeSize, 9);
      ++clears;
    }
  }
  writer.Close();
  // A fill takes somewhat more than 3800 new strings, so 20000 random bytes leave ample room for
  // two.
  EXPECT_GE(clears, 2);

  for (int colours : {256, 16, 2}) {
    auto image = Image(211, 97, colours, 11);
    const auto withTable = Save(*image, true);
    const auto withSearch = Save(*image, false);
    // The successors flag must not change the file: both settings have to give identical bytes.
    EXPECT_EQ(withTable, withSearch) << colours;
    auto back = Load(withTable, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fPixels, image->fPixels) << colours;
  }
  // Long runs of one value give long strings.
  auto flat = Image(400, 300, 4, 1, 1);
  auto back = Load(Save(*flat), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->fPixels, flat->fPixels);
}

TEST(GifWriter, RowsAtOnceWriteWhatBytesOneByOneWrite) {
  // Random runs fill the table several times; 5 and 7 do not fit 2-bit codes.
  std::mt19937 random(3);
  std::vector<uint8_t> bytes;
  while (bytes.size() < 30000) bytes.insert(bytes.end(), 1 + random() % 12, static_cast<uint8_t>(random() % 4));
  bytes[17] = 5;
  bytes[18] = 7;
  bytes[4000] = 5;
  for (bool successors : {true, false}) {
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{320}, bytes.size()}) {
      SCOPED_TRACE(testing::Message() << "successors " << successors << ", chunk " << chunk);
      TBytesStream one, many;
      TGIFLZWWriter byByte, byRow;
      byByte.Init(&one, 2, successors);
      byRow.Init(&many, 2, successors);
      testing::internal::CaptureStderr();
      for (uint8_t b : bytes) byByte.PutByte(b);
      const std::string byByteErrors = testing::internal::GetCapturedStderr();
      testing::internal::CaptureStderr();
      for (size_t at = 0; at < bytes.size(); at += chunk)
        byRow.PutBytes(bytes.data() + at, std::min(chunk, bytes.size() - at));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), byByteErrors);
      EXPECT_EQ(byByteErrors.size(),
                3 * std::string("LZW ERROR: byte value 5 cannot be represented using 2 bits!\n").size());
      byByte.Close();
      byRow.Close();
      EXPECT_EQ(many.Bytes(), one.Bytes());
    }
  }
}

TEST(GifWriter, IndexTooLargeForTheCodeSizeIsDroppedWithAMessage) {
  auto image = Image(4, 1, 4, 1);
  image->fPixels = {1, 9, 2, 3};
  testing::internal::CaptureStderr();
  const auto bytes = Save(*image);
  std::fflush(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "LZW ERROR: byte value 9 cannot be represented using 2 bits!\n");
  // The frame comes out a pixel short, and a reader refuses it.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(bytes, 0), nullptr);
  testing::internal::GetCapturedStderr();
}

// A hand-built GIF: header, optional global table, then raw block bytes.
std::vector<uint8_t> Gif(int w, int h, uint8_t flags, std::vector<uint8_t> body, const std::string& version = "89a") {
  // The body has to bring its own end byte 0x3B, which lets a test leave it out. Sizes are stored
  // low byte first, and the two zeros after the flags are the background index and the aspect
  // ratio.
  const std::string signature = "GIF" + version;
  std::vector<uint8_t> b(signature.begin(), signature.end());
  b.insert(b.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                     static_cast<uint8_t>(h >> 8), flags, 0, 0});
  if (flags & 0x80)
    for (int i = 0; i < (2 << (flags & 7)); ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// An image descriptor and its LZW data for the given pixels.
std::vector<uint8_t> Frame(int left, int top, int w, int h, uint8_t flags, const std::vector<uint8_t>& pixels,
                           int minCodeSize = 2, std::vector<uint8_t> localTable = {}) {
  TBytesStream out;
  const uint8_t d[] = {0x2C,       uint8_t(left),   uint8_t(left >> 8), uint8_t(top),    uint8_t(top >> 8),
                       uint8_t(w), uint8_t(w >> 8), uint8_t(h),         uint8_t(h >> 8), flags};
  out.WriteBytes(d, sizeof d);
  // Nothing compares the table with the flags: with 0x81 it must hold 4 entries, 12 bytes, or the
  // reader takes colours for image data.
  out.WriteVector(localTable);
  TGIFLZWWriter writer;
  writer.Init(&out, minCodeSize, true);
  for (uint8_t p : pixels) writer.PutByte(p);
  writer.Close();
  return out.Bytes();
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(GifReader, InterlacedRowsComeInFourPasses) {
  const int h = 11;
  std::vector<uint8_t> stored;
  // For 11 rows the order is 0 8, then 4, then 2 6 10, then 1 3 5 7 9. The pixel value is y % 4,
  // so a wrong step or start puts wrong values into neighbouring rows.
  for (int start : {0, 4, 2, 1})
    for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : start == 2 ? 4 : 2)
      for (int x = 0; x < 2; ++x) stored.push_back(static_cast<uint8_t>(y % 4));
  auto image = Load(Gif(2, h, 0x81, Concat({Frame(0, 0, 2, h, 0x40, stored), {0x3B}}), "87a"), 0);
  ASSERT_NE(image, nullptr);
  for (int y = 0; y < h; ++y) EXPECT_EQ(image->Pixel(1, y), y % 4) << y;
}

TEST(GifReader, TablesPlacementAndClipping) {
  // No global table: a zero table of the stated size.
  auto bare = Load(Gif(3, 2, 0x02, Concat({Frame(0, 0, 3, 2, 0, {1, 2, 3, 3, 2, 1}), {0x3B}})), 0);
  ASSERT_NE(bare, nullptr);
  // Flags 0x02 lack the table bit but still state 2 << 2 = 8 entries.
  EXPECT_EQ(bare->fColorTable, std::vector<uint32_t>(8, 0));
  EXPECT_EQ(bare->fPixels, (std::vector<uint8_t>{1, 2, 3, 3, 2, 1}));

  // A frame at (2,1) reaching past the screen: its outside pixels are dropped.
  auto placed = Load(Gif(4, 3, 0x81, Concat({Frame(2, 1, 3, 3, 0, {1, 2, 3, 1, 2, 3, 1, 2, 3}), {0x3B}})), 0);
  ASSERT_NE(placed, nullptr);
  // The frame covers columns 2 to 4 and rows 1 to 3 of a 4 by 3 screen. Column 4 and row 3 fall
  // outside, so 1, 2 remains in each of the two lower rows.
  EXPECT_EQ(placed->fPixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 1, 2}));

  // A local table of the requested frame replaces the global one.
  std::vector<uint8_t> local;
  for (int i = 0; i < 4; ++i) local.insert(local.end(), {200, 100, uint8_t(i)});
  auto withLocal = Load(Gif(2, 1, 0x80, Concat({Frame(0, 0, 2, 1, 0x81, {3, 1}, 2, local), {0x3B}})), 0);
  ASSERT_NE(withLocal, nullptr);
  // The global table has two entries and the local one four, so the size alone shows which one was
  // used.
  ASSERT_EQ(withLocal->fColorTable.size(), 4u);
  EXPECT_EQ(withLocal->fColorTable[3], 0xFFC86403u);
}

TEST(GifReader, ChainFramesShowTheColoursOfTheirOwnTable) {
  // The global table gives entry i the colour (i, 2i, 3i); frame 0 brings its
  // own colours, frame 1 uses the global ones again.
  std::vector<uint8_t> local;
  for (int i = 0; i < 4; ++i) local.insert(local.end(), {200, 100, uint8_t(i)});
  const auto file =
      Gif(2, 1, 0x81, Concat({Frame(0, 0, 2, 1, 0x81, {3, 1}, 2, local), Frame(1, 0, 1, 1, 0, {2}), {0x3B}}));
  auto chain = Load(file, -1);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->FrameCount(), 2);
  // Compares colours and not indices, because a chain that joins several tables may number its
  // entries differently from the file.
  auto colour = [](const TIndexedImage& f, int x) { return f.fColorTable.at(f.Pixel(x, 0)); };
  EXPECT_EQ(colour(*chain, 0), 0xFFC86403u);
  EXPECT_EQ(colour(*chain, 1), 0xFFC86401u);
  const TIndexedImage& second = *chain->fNextFrame;
  EXPECT_EQ(colour(second, 0), 0xFFC86403u);  // kept from frame 0
  EXPECT_EQ(colour(second, 1), 0xFF020406u);  // global entry 2
}

TEST(GifReader, FrameDelaysComeFromTheControlExtensionBeforeEachImage) {
  // Written by the writer: each frame's delay survives.
  auto first = Image(3, 2, 4, 1);
  auto second = Image(3, 2, 4, 2);
  first->fDelayHundredths = 25;
  second->fDelayHundredths = 300;
  first->fNextFrame = second;
  auto chain = Load(Save(*first), -1);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), 2);
  EXPECT_EQ(chain->fDelayHundredths, 25);
  EXPECT_EQ(chain->fNextFrame->fDelayHundredths, 300);

  // By hand: an extension applies to the next image only; a short one gives no delay.
  const std::vector<uint8_t> delay7 = {0x21, 0xF9, 4, 0, 7, 0, 0, 0};
  // With two bytes the block ends inside the delay, so the 9 must not be taken for one.
  const std::vector<uint8_t> shortOne = {0x21, 0xF9, 2, 0, 9, 0};
  const auto file = Gif(2, 1, 0x81,
                        Concat({delay7,
                                Frame(0, 0, 2, 1, 0, {1, 1}),
                                Frame(1, 0, 1, 1, 0, {2}),
                                shortOne,
                                Frame(0, 0, 1, 1, 0, {3}),
                                {0x3B}}));
  chain = Load(file, -1);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), 3);
  EXPECT_EQ(chain->fDelayHundredths, 7);
  EXPECT_EQ(chain->fNextFrame->fDelayHundredths, 0);
  EXPECT_EQ(chain->fNextFrame->fNextFrame->fDelayHundredths, 0);
  // Frames build on one another: {1, 1} becomes {1, 2} with the second image, and the third puts 3
  // in the first pixel.
  EXPECT_EQ(chain->fNextFrame->fNextFrame->fPixels, (std::vector<uint8_t>{3, 2}));
}

TEST(GifReader, WarningNotesAndErrorLines) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
    int frame;
    const char* out;  // the warnings, standard output's unless the program says otherwise
    const char* err;
    std::vector<uint8_t> pixels;
  };
  const auto two = Concat({Frame(0, 0, 2, 1, 0, {1, 1}), Frame(1, 0, 1, 1, 0, {2})});
  // Clear (4), then literal 1, then code 7 while the next free code is 6.
  const std::vector<uint8_t> badCode = {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0xCC, 0x01, 0};
  // Two stray bytes after the header and its 4 colours (25 bytes), one after the first image.
  const auto firstImage = Frame(0, 0, 2, 1, 0, {1, 1});
  const std::string strayErrors =
      "GIF ERROR: unhandled character 85 at position 25!\n"
      "GIF ERROR: unhandled character 86 at position 26!\n"
      "GIF ERROR: unhandled character 87 at position " +
      std::to_string(27 + firstImage.size()) +
      "!\n"
      "LZW ERROR: unexpected code 7 (highest code should be 6)\n";
  const TCase cases[] = {
      {"desired frame not reached",
       Gif(2, 1, 0x81, Concat({two, {0x3B}})),
       5,
       "GIF Warning: desired frame was 5 but extracted frame is 1\n",
       "",
       {1, 2}},
      {"extension skipped",
       Gif(2, 1, 0x81, Concat({{0x21, 0xFE, 2, 'h', 'i', 0}, two, {0x3B}})),
       1,
       "GIF Warning: skipping extension block (Code: 254)\n",
       "",
       {1, 2}},
      {"stray byte",
       Gif(2, 1, 0x81, Concat({{0x00, 0x55}, two, {0x3B}})),
       -1,
       "",
       "GIF ERROR: unhandled character 85 at position 26!\n",
       {1, 1}},
      {"runs of stray bytes, reported in the order met",
       Gif(2, 1, 0x81, Concat({{0x55, 0x56}, firstImage, {0x57}, badCode, {0x3B}})),
       -1,
       "",
       strayErrors.c_str(),
       {}},
      {"bad LZW code",
       Gif(2, 1, 0x81, Concat({badCode, {0x3B}})),
       0,
       "",
       "LZW ERROR: unexpected code 7 (highest code should be 6)\n",
       {}},  // refused
      {"no images, frame 0",
       Gif(2, 1, 0x81, {0x3B}),
       0,
       "GIF Warning: desired frame was 0 but extracted frame is -1\n",
       "",
       {0, 0}},
  };
  for (const auto& c : cases) {
    ResetConsoleNotes();
    testing::internal::CaptureStderr();
    auto image = Load(c.file, c.frame);
    std::fflush(stderr);
    EXPECT_EQ(CapturedConsoleNotes(), c.out) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.name;
    if (c.pixels.empty()) {
      EXPECT_EQ(image, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->fPixels, c.pixels) << c.name;
  }
}

TEST(GifReader, ColoursAloneAreTakenAndRefusedAsThePicture) {
  // Files of several shapes, each also cut short at every length and with a
  // few bytes changed: the table reader takes and refuses what the picture
  // reader does, with the same table and the same error lines.
  const std::vector<uint8_t> local = {9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6};
  const std::vector<std::vector<uint8_t>> shapes = {
      Save(*Image(37, 11, 256, 3)),
      Save(*Image(5, 4, 4, 9)),
      Gif(2, 1, 0x81, {0x3B}),
      // Restored afterwards, own colours, larger than the screen.
      Gif(2, 1, 0x81,
          Concat({{0x21, 0xF9, 4, 0x0C, 0, 0, 1, 0}, Frame(1, 0, 3, 2, 0x81, {1, 2, 3, 0, 1, 2}, 2, local), {0x3B}})),
      Gif(4, 4, 0x81, Concat({Frame(0, 0, 2, 3, 0x40, {1, 2, 3, 3, 2, 1}), Frame(0, 0, 4, 4, 0, {}), {0x3B}})),
  };
  std::mt19937 random(11);
  std::vector<std::vector<uint8_t>> files;
  for (const auto& shape : shapes) {
    for (size_t n = 0; n <= shape.size(); ++n) files.emplace_back(shape.begin(), shape.begin() + n);
    for (int k = 0; k < 200; ++k) {
      auto changed = shape;
      for (int j = 0; j < 3; ++j) changed[6 + random() % (changed.size() - 6)] = static_cast<uint8_t>(random());
      files.push_back(changed);
    }
  }
  int taken = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    TBytesStream forPicture(files[i]), forColours(files[i]);
    testing::internal::CaptureStderr();
    const TIndexedImagePtr picture = LoadIndexedGIF(forPicture, 0);
    const std::string pictureErrors = testing::internal::GetCapturedStderr();
    std::vector<uint32_t> table;
    testing::internal::CaptureStderr();
    const bool read = ReadGIFColours(forColours, table);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), pictureErrors) << i;
    ASSERT_EQ(read, picture != nullptr) << i;
    if (!read) continue;
    EXPECT_EQ(table, picture->fColorTable) << i;
    ++taken;
  }
  ResetConsoleNotes();
  EXPECT_GT(taken, 100);  // the changed files are not all refused
}

TEST(GifReader, RefusesWhatItCannotRead) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
  };
  // The last two are complete files refused for their size: one column over 16384, and 256 million
  // pixels with no image data behind them.
  const TCase cases[] = {
      {"not a GIF", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"short header", {'G', 'I', 'F', '8', '9', 'a', 1, 0}},
      {"wider than 16384", Gif(16385, 1, 0, {0x3B})},
      {"big screen from a tiny file", Gif(16000, 16000, 0, {0x3B})},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.file, 0), nullptr) << c.name;

  // Rectangles far beyond what a few bytes can hold would keep the reader
  // busy for ever; the file is refused instead.
  const std::vector<uint8_t> huge = {0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0};
  std::vector<uint8_t> many;
  for (int i = 0; i < 40; ++i) many.insert(many.end(), huge.begin(), huge.end());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(Gif(100, 100, 0, many), 5000), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "GIF ERROR: the file asks for more pixels than it holds\n");
}

TEST(GifWriter, NullImageWritesNothing) {
  const std::string dir = MakeTempDir();
  // A null image is reported through the return value, before the same call with a real one shows
  // that the directory can be written.
  EXPECT_FALSE(SaveIndexedGIF(nullptr, dir + "a.gif", true));
  auto image = Image(3, 3, 4, 2);
  ASSERT_TRUE(SaveIndexedGIF(image, dir + "b.gif", true));
  auto back = LoadIndexedGIF(dir + "b.gif", 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->fPixels, image->fPixels);
}

}  // namespace
