#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "base/crc32.h"
#include "pictures/png_file.h"
#include "support/test_support.h"

namespace {

// Appends the high byte first, so 13 becomes 0, 0, 0, 13. PNG stores its lengths, sizes and CRCs
// in this order.
void Put32BE(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// Appends one whole chunk: length, type, data, CRC. The length counts the data alone while the CRC
// covers type and data, which is why those two are joined in body first.
void Chunk(std::vector<uint8_t>& file, const std::string& type, const std::vector<uint8_t>& data) {
  Put32BE(file, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  file.insert(file.end(), body.begin(), body.end());
  // zlib's own CRC, so the test does not lean on the code under test.
  Put32BE(file, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties go to
// a, then b, and decoders depend on that order. With a=12, b=9, c=10 the estimate is 11, the
// distances are 1, 2 and 1, and a wins. The arithmetic is in int because the estimate can leave
// the byte range.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Packs and filters rows of indices the way an encoder would.
void AppendRows(std::vector<uint8_t>& raw, const std::vector<std::vector<uint8_t>>& rows, int depth, int& rowNumber) {
  // Starts empty on every call, so the first row of each interlace pass is filtered against zeros
  // and not against the previous pass. rowNumber belongs to the caller and runs on, so the filter
  // types keep cycling across passes.
  std::vector<uint8_t> prior;
  for (const auto& row : rows) {
    // Rounds up to whole bytes: 3 pixels of 4 bits are 12 bits and take 2 bytes. The rows of one
    // call must share a width, because prior is indexed with the current row's stride.
    const size_t stride = (row.size() * depth + 7) / 8;
    std::vector<uint8_t> packed(stride, 0);
    // The leftmost pixel takes the highest bits. At depth 2, pixel 1 is shifted by 8 - 2 - 2 = 4
    // and lands in bits 5 and 4. An index of 1 << depth or more would spill into its neighbour.
    for (size_t x = 0; x < row.size(); ++x)
      packed[x * depth / 8] |= static_cast<uint8_t>(row[x] << (8 - depth - (x * depth) % 8));
    if (prior.empty()) prior.assign(stride, 0);
    const int filter = rowNumber++ % 5;
    raw.push_back(static_cast<uint8_t>(filter));
    for (size_t i = 0; i < stride; ++i) {
      // Left means one byte back, even when a byte holds several pixels. The neighbours come from
      // the unfiltered bytes, since those are what a decoder has restored by then.
      const int a = i ? packed[i - 1] : 0, b = prior[i], c = i ? prior[i - 1] : 0;
      const int predictor = filter == 0   ? 0
                            : filter == 1 ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                                          : Paeth(a, b, c);
      // The cast wraps modulo 256: a byte of 3 with a predictor of 5 is stored as 254, and adding
      // 5 again gives 3.
      raw.push_back(static_cast<uint8_t>(packed[i] - predictor));
    }
    prior = packed;
  }
}

// Describes an image for MakePng. The pixels must number width * height, each below 1 << depth,
// and idatParts must be at least 1 because it is used as a divisor.
struct TPngLayout {
  int width = 1, height = 1, colourType = 3, depth = 8;
  bool interlaced = false;
  std::vector<uint8_t> pixels;                                    // width * height indices
  std::vector<std::pair<std::string, std::vector<uint8_t>>> pre;  // chunks before the image data
  int idatParts = 1;
};

std::vector<uint8_t> MakePng(const TPngLayout& s) {
  std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> ihdr;
  Put32BE(ihdr, static_cast<uint32_t>(s.width));
  Put32BE(ihdr, static_cast<uint32_t>(s.height));
  // After depth and colour type come the compression and filter methods, both 0, and then the
  // interlace flag.
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(s.depth), static_cast<uint8_t>(s.colourType), 0, 0,
                           static_cast<uint8_t>(s.interlaced)});
  Chunk(file, "IHDR", ihdr);
  for (const auto& [type, data] : s.pre) Chunk(file, type, data);
  std::vector<uint8_t> raw;
  int rowNumber = 0;
  auto pixel = [&](int x, int y) { return s.pixels[static_cast<size_t>(y) * s.width + x]; };
  // The seven Adam7 passes, each as first row, first column, row step and column step. The second
  // entry takes columns 4, 12, 20 and so on from every eighth row.
  const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                            {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
  // A plain image is handled as a single pass that starts at 0, 0 with steps of 1.
  for (int p = 0; p < (s.interlaced ? 7 : 1); ++p) {
    const int r0 = s.interlaced ? passes[p][0] : 0, c0 = s.interlaced ? passes[p][1] : 0;
    const int rs = s.interlaced ? passes[p][2] : 1, cs = s.interlaced ? passes[p][3] : 1;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = r0; y < s.height; y += rs) {
      std::vector<uint8_t> row;
      for (int x = c0; x < s.width; x += cs) row.push_back(pixel(x, y));
      // A pass without columns must add nothing, not even filter bytes. An image 1 pixel wide has
      // no column 4, so its second pass is left out entirely.
      if (!row.empty()) rows.push_back(row);
    }
    AppendRows(raw, rows, s.depth, rowNumber);
  }
  // compress takes the buffer's capacity in len and puts the used size back there, so the buffer
  // is cut to that size afterwards.
  uLongf len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(len);
  compress(packed.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(len);
  // The added 1 keeps the step above zero and the number of chunks within idatParts. 100 bytes in
  // 7 parts give a step of 15: six chunks of 15 and one of 10.
  const size_t part = packed.size() / s.idatParts + 1;
  for (size_t at = 0; at < packed.size(); at += part)
    Chunk(file, "IDAT", std::vector<uint8_t>(packed.begin() + at, packed.begin() + std::min(packed.size(), at + part)));
  Chunk(file, "IEND", {});
  return file;
}

TIndexedImagePtr Load(const std::vector<uint8_t>& bytes) {
  TBytesStream in(bytes);
  return LoadIndexedPNG(in);
}

// A fixed seed gives the same indices on every run, so a failure can be repeated. The values stay
// below 1 << depth, as the row packing requires.
std::vector<uint8_t> RandomIndices(size_t n, int depth, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (auto& p : v) p = static_cast<uint8_t>(random() % (1u << depth));
  return v;
}

// 0xCBF43926 is the well-known CRC-32 check value of the digits 1 to 9. The stream form starts at
// the current position and leaves the stream after the bytes it read, here 100 + 5000.
TEST(Crc32, MatchesTheStandardValues) {
  const std::string check = "123456789";
  EXPECT_EQ(CRC32(check.data(), check.size()), 0xCBF43926u);
  std::vector<uint8_t> data = RandomIndices(10000, 8, 3);
  EXPECT_EQ(CRC32(data.data(), data.size()), crc32(0, data.data(), static_cast<uInt>(data.size())));
  TBytesStream stream(data);
  stream.Seek(100);
  EXPECT_EQ(CRC32(stream, 5000), crc32(0, data.data() + 100, 5000));
  EXPECT_EQ(stream.Pos(), 5100);
  EXPECT_EQ(CRC32(nullptr, 0), 0u);
}

// Each layout is stored plain and interlaced, and both must give the same indices. Images of five
// or more rows go through all the filter types, and narrow or low ones leave some passes empty. No
// PLTE is written, so colour type 3 has to load without a palette as well.
TEST(PngReader, EveryDepthFilterAndInterlaceDecodesAlike) {
  struct TSize {
    int w, h;
  };
  const TSize sizes[] = {{1, 1}, {3, 5}, {8, 8}, {9, 17}, {33, 2}, {2, 33}, {5, 1}};
  for (int depth : {1, 2, 4, 8})
    for (int type : {3, 0})
      for (const auto& size : sizes) {
        TPngLayout layout{
            size.w, size.h, type, depth, false, RandomIndices(size.w * size.h, depth, size.w * 31 + size.h), {}};
        auto plain = Load(MakePng(layout));
        layout.interlaced = true;
        auto interlaced = Load(MakePng(layout));
        const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h) + " depth " +
                                 std::to_string(depth) + " type " + std::to_string(type);
        ASSERT_NE(plain, nullptr) << what;
        ASSERT_NE(interlaced, nullptr) << what;
        EXPECT_EQ(plain->fPixels, layout.pixels) << what;
        EXPECT_EQ(interlaced->fPixels, layout.pixels) << what;
      }
}

TEST(PngReader, FourBitRowDropsTheSpareNibble) {
  // 3 pixels of 4 bits: two bytes a row, the second's low nibble unused.
  std::vector<uint8_t> raw = {0, 0x12, 0x3F, 0, 0x45, 0x6E};
  uLongf len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(len);
  compress(packed.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(len);
  std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
  Chunk(file, "IHDR", {0, 0, 0, 3, 0, 0, 0, 2, 4, 3, 0, 0, 0});
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});
  auto image = Load(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->fPixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(PngReader, ColourTables) {
  std::vector<uint8_t> plte;
  // Entry i is red i, green 10 + i, blue 20 + i, which makes swapped channels or shifted entries
  // visible.
  for (int i = 0; i < 20; ++i) plte.insert(plte.end(), {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i)});
  TPngLayout layout{2, 1, 3, 8, false, {0, 19}, {{"PLTE", plte}, {"tRNS", {0, 1, 2, 3, 4}}, {"tEXt", {'a', 0, 'b'}}}};
  auto image = Load(MakePng(layout));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->fColorTable.size(), 20u);
  // Colours are held as alpha, red, green, blue from the top byte down. tRNS gives alpha to the
  // first five entries only, so entry 4 has alpha 4 and entry 5 is opaque. The tEXt chunk must not
  // disturb the load.
  EXPECT_EQ(image->fColorTable[0], 0x00000A14u);
  EXPECT_EQ(image->fColorTable[4], 0x04040E18u);
  EXPECT_EQ(image->fColorTable[5], 0xFF050F19u);
  EXPECT_EQ(image->fColorTable[19], 0xFF131D27u);

  // Greyscale: an evenly spaced ramp; tRNS names the transparent grey.
  struct TGrey {
    int depth;
    std::vector<uint32_t> some;  // first entries
    size_t size;
  };
  // The ramp step is 255 / (2^depth - 1): 255, 85 (0x55), 17 (0x11) and 1.
  const TGrey greys[] = {{1, {0xFF000000, 0xFFFFFFFF}, 2},
                         {2, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}, 4},
                         {4, {0xFF000000, 0xFF111111, 0xFF222222}, 16},
                         {8, {0xFF000000, 0xFF010101, 0xFF020202}, 256}};
  for (const auto& g : greys) {
    // For greyscale, tRNS holds one 16-bit grey level, here 1. Entry 1 therefore keeps its colour
    // and loses its alpha.
    auto grey = Load(MakePng({1, 1, 0, g.depth, false, {0}, {{"tRNS", {0, 1}}}}));
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(grey->fColorTable.size(), g.size);
    for (size_t i = 0; i < g.some.size(); ++i)
      EXPECT_EQ(grey->fColorTable[i], i == 1 ? g.some[i] & 0xFFFFFF : g.some[i]) << g.depth << " " << i;
    // At depth 1 the last entry is entry 1, the transparent one, so the check for opaque white
    // applies to the larger tables.
    if (g.size > 2) {
      EXPECT_EQ(grey->fColorTable.back(), 0xFFFFFFFFu);
    }
  }
}

// The cuts fall at arbitrary places in the zlib stream, so the reader has to treat the IDAT data
// as one continuous stream.
TEST(PngReader, IdatSplitOverSeveralChunks) {
  TPngLayout layout{40, 30, 3, 8, false, RandomIndices(1200, 8, 5), {}};
  layout.idatParts = 7;
  auto image = Load(MakePng(layout));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->fPixels, layout.pixels);
}

TEST(PngReader, RefusesWhatItCannotRead) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
  };
  // Puts a given IHDR in front of 64 zero bytes of image data, which read as rows with filter 0. A
  // 2x2 image of 8 bits needs only 6 of them, so the small cases are not short of data.
  auto withIhdr = [](std::vector<uint8_t> ihdr, bool withData) {
    std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
    Chunk(file, "IHDR", ihdr);
    if (withData) {
      std::vector<uint8_t> raw(64, 0);
      uLongf len = compressBound(64);
      std::vector<uint8_t> packed(len);
      compress(packed.data(), &len, raw.data(), 64);
      packed.resize(len);
      Chunk(file, "IDAT", packed);
    }
    Chunk(file, "IEND", {});
    return file;
  };
  const std::vector<uint8_t> good = MakePng({4, 4, 3, 8, false, RandomIndices(16, 8, 1), {}});
  std::vector<uint8_t> brokenZlib = good;
  // Skips the signature (8), the IHDR chunk (25) and the IDAT length and type (8). Offset 3 from
  // there is past the two-byte zlib header, inside the compressed data. The chunk's stored CRC
  // stays as it was.
  brokenZlib[8 + 25 + 8 + 3] ^= 0xFF;
  // The 20 bytes are the IEND chunk (12), the IDAT CRC (4) and the last 4 bytes of the zlib
  // stream, its checksum.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 20);
  std::vector<uint8_t> plteFirst = {137, 80, 78, 71, 13, 10, 26, 10};
  Chunk(plteFirst, "PLTE", {1, 2, 3});
  // 0x4001 is 16385, one over the width limit. The image of 0x4000 each way is within that limit
  // but claims 268 million pixels for 64 bytes of data, and 100x100 needs 10100 bytes.
  const TCase cases[] = {
      {"not PNG", {137, 80, 78, 71, 13, 10, 26, 11}},
      {"empty", {}},
      {"RGB", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0}, true)},
      {"16-bit grey", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 16, 0, 0, 0, 0}, true)},
      {"3-bit palette", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 3, 3, 0, 0, 0}, true)},
      {"unknown interlace", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 8, 3, 0, 0, 2}, true)},
      {"zero width", withIhdr({0, 0, 0, 0, 0, 0, 0, 2, 8, 3, 0, 0, 0}, true)},
      {"wider than 16384", withIhdr({0, 0, 0x40, 1, 0, 0, 0, 1, 8, 3, 0, 0, 0}, true)},
      {"too big for its data", withIhdr({0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 3, 0, 0, 0}, true)},
      {"too little data", withIhdr({0, 0, 0, 100, 0, 0, 0, 100, 8, 3, 0, 0, 0}, true)},
      {"no image data", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 8, 3, 0, 0, 0}, false)},
      {"short IHDR", withIhdr({0, 0, 0, 2, 0, 0, 0, 2, 8}, true)},
      {"PLTE before IHDR", plteFirst},
      {"broken zlib", brokenZlib},
      {"cut in the image data", truncated},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.file), nullptr) << c.name;

  // A filter type beyond 4.
  std::vector<uint8_t> raw = {5, 1, 2};
  uLongf len = compressBound(3);
  std::vector<uint8_t> packed(len);
  compress(packed.data(), &len, raw.data(), 3);
  packed.resize(len);
  std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
  Chunk(file, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
  Chunk(file, "IDAT", packed);
  EXPECT_EQ(Load(file), nullptr);
}

struct TChunkInfo {
  std::string type;
  std::vector<uint8_t> data;
  bool crcOk;
};

// Splits a file into chunks and checks each CRC with zlib. The stored lengths are used as they
// are, so the file must consist of whole chunks after its signature.
std::vector<TChunkInfo> Chunks(const std::vector<uint8_t>& file) {
  std::vector<TChunkInfo> out;
  size_t p = 8;
  auto be32 = [&](size_t at) {
    return (uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) | (uint32_t{file[at + 2]} << 8) | file[at + 3];
  };
  // 12 bytes is the smallest chunk: length, type and CRC around no data.
  while (p + 12 <= file.size()) {
    const uint32_t len = be32(p);
    TChunkInfo c{std::string(file.begin() + p + 4, file.begin() + p + 8),
                 std::vector<uint8_t>(file.begin() + p + 8, file.begin() + p + 8 + len), false};
    // The CRC covers the 4 type bytes and the data, hence len + 4 from the type onwards.
    c.crcOk = be32(p + 8 + len) == crc32(0, &file[p + 4], len + 4);
    out.push_back(c);
    p += 12 + len;
  }
  return out;
}

// The file keeps 8 bits a pixel even for 3 colours, and its tables hold exactly as many entries as
// the image has.
TEST(PngWriter, ChunksAndExactReadBack) {
  for (bool transparency : {true, false})
    for (int colours : {16, 256, 3}) {
      auto image = std::make_shared<TIndexedImage>();
      image->Init(13, 7);
      image->fColorTable.resize(static_cast<size_t>(colours));
      // Gives each entry its own mix of alpha and colour: entry 1 is alpha 0x11, red 3, green 5,
      // blue 7. The product is unsigned, so it wraps for large i.
      for (int i = 0; i < colours; ++i)
        image->fColorTable[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x11030507u);
      image->fPixels = RandomIndices(13 * 7, 8, 9);
      // Brings the indices inside the colour table, whatever its size.
      for (auto& p : image->fPixels) p = static_cast<uint8_t>(p % colours);
      TBytesStream out;
      ASSERT_TRUE(SaveIndexedPNG(*image, out, transparency));
      const auto chunks = Chunks(out.Bytes());
      std::vector<std::string> types;
      for (const auto& c : chunks) {
        types.push_back(c.type);
        EXPECT_TRUE(c.crcOk) << c.type;
      }
      const std::vector<std::string> expected = transparency
                                                    ? std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}
                                                    : std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"};
      EXPECT_EQ(types, expected);
      EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 13, 0, 0, 0, 7, 8, 3, 0, 0, 0}));
      EXPECT_EQ(chunks[1].data.size(), 3u * colours);
      if (transparency) {
        EXPECT_EQ(chunks[2].data.size(), static_cast<size_t>(colours));
      }

      auto back = Load(out.Bytes());
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->fPixels, image->fPixels);
      // Without tRNS the alpha is not stored, so the table is expected back fully opaque.
      std::vector<uint32_t> table = image->fColorTable;
      if (!transparency)
        for (auto& c : table) c |= 0xFF000000u;
      EXPECT_EQ(back->fColorTable, table) << colours << " " << transparency;
    }
}

// The image data must stay byte for byte what compress() makes of the rows
// with filter 0: the writer feeds deflate in its own way and keeps its state
// from picture to picture.
TEST(PngWriter, ImageDataIsWhatCompressWrites) {
  struct TSize {
    int w, h;
    bool noise;
  };
  // Large before small, so a state left dirty by one picture would show.
  const TSize sizes[] = {{700, 400, true},  {320, 232, false}, {1, 1, true},    {13, 7, true},
                         {16384, 5, false}, {5000, 30, true},  {700, 400, true}};
  for (const TSize& size : sizes) {
    auto image = std::make_shared<TIndexedImage>();
    image->Init(size.w, size.h);
    if (size.noise) {
      image->fPixels = RandomIndices(image->fPixels.size(), 4, static_cast<uint32_t>(size.w + size.h));
    } else {
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) image->SetPixel(x, y, static_cast<uint8_t>(((x / 8) ^ (y / 8)) * 7 + x % 5));
    }
    std::vector<uint8_t> raw;
    for (int y = 0; y < size.h; ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), image->fPixels.begin() + y * size.w, image->fPixels.begin() + (y + 1) * size.w);
    }
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> expected(len);
    ASSERT_EQ(compress(expected.data(), &len, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    expected.resize(len);

    TBytesStream out;
    ASSERT_TRUE(SaveIndexedPNG(*image, out, false));
    std::vector<uint8_t> idat;
    for (const auto& c : Chunks(out.Bytes()))
      if (c.type == "IDAT") idat.insert(idat.end(), c.data.begin(), c.data.end());
    EXPECT_EQ(idat, expected) << size.w << "x" << size.h;
  }
}

// Loading the same path afterwards gives null, so the refused save has left no readable image
// behind.
TEST(PngWriter, NullImageWritesNothing) {
  const std::string dir = MakeTempDir();
  EXPECT_FALSE(SaveIndexedPNG(nullptr, dir + "a.png", true));
  EXPECT_EQ(LoadIndexedPNG(dir + "a.png"), nullptr);
}

}  // namespace
