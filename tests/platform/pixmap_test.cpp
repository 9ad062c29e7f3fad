#include "platform/pixmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "platform/pixmap_io.h"
#include "support/test_support.h"

namespace {

TEST(Pixmap, WindowsSharePixelsAndClip) {
  auto p = TPixmap::Create(6, 4);
  auto w = p->Window(4, 2, 5, 5);  // clipped to 2x2
  EXPECT_EQ(w->Width(), 2);
  EXPECT_EQ(w->Height(), 2);
  w->Clear(0xFF112233);
  EXPECT_EQ(p->ReadPixel(4, 2), 0xFF112233u);
  EXPECT_EQ(p->ReadPixel(5, 3), 0xFF112233u);
  EXPECT_EQ(p->ReadPixel(3, 3), 0u);
  w->WritePixel(2, 0, 0xFFFFFFFF);  // outside the window: ignored
  EXPECT_EQ(p->ReadPixel(0, 3), 0u);
  EXPECT_EQ(w->ReadPixel(-1, 0), 0u);
  auto inner = w->Window(1, 1, 1, 1);
  inner->WritePixel(0, 0, 0xFFABCDEF);
  EXPECT_EQ(p->ReadPixel(5, 3), 0xFFABCDEFu);
  auto c = p->Copy();
  c->Clear(0);
  EXPECT_EQ(p->ReadPixel(5, 3), 0xFFABCDEFu);  // a copy does not share
}

TEST(Pixmap, PasteClipsAndRgb24IsOpaque) {
  auto dst = TPixmap::Create(4, 4, TPixelFormat::RGB24);
  EXPECT_EQ(dst->ReadPixel(0, 0), 0xFF000000u);
  auto src = TPixmap::Create(3, 3);
  src->Clear(0x00123456);
  dst->Paste(*src, 2, -1);
  EXPECT_EQ(dst->ReadPixel(2, 0), 0xFF123456u);  // alpha dropped in 24 bits
  EXPECT_EQ(dst->ReadPixel(3, 1), 0xFF123456u);
  EXPECT_EQ(dst->ReadPixel(3, 2), 0xFF000000u);
  EXPECT_EQ(dst->ReadPixel(1, 0), 0xFF000000u);
  EXPECT_EQ(TPixmap::Create(-1, 2), nullptr);
}

TEST(Pixmap, FromPixelsTakesRowsInOrderOrNothing) {
  auto p = TPixmap::FromPixels(3, 2, TPixelFormat::RGB24, {1, 2, 3, 4, 5, 0x80000006});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ReadPixel(2, 0), 0xFF000003u);  // 24 bits read back opaque
  EXPECT_EQ(p->ReadPixel(0, 1), 0xFF000004u);
  EXPECT_EQ(p->ReadPixel(2, 1), 0xFF000006u);
  auto rgba = TPixmap::FromPixels(2, 1, TPixelFormat::RGBA32, {0x00112233, 0x80445566});
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->ReadPixel(1, 0), 0x80445566u);
  EXPECT_EQ(TPixmap::FromPixels(3, 2, TPixelFormat::RGBA32, {1, 2, 3, 4, 5}), nullptr);
  EXPECT_EQ(TPixmap::FromPixels(-1, -1, TPixelFormat::RGBA32, {1}), nullptr);
  EXPECT_TRUE(TPixmap::FromPixels(0, 5, TPixelFormat::RGBA32, {}));
}

TEST(Pixmap, RowsReadAndWriteAsPixelByPixel) {
  // Runs inside, across either edge, past both and on rows outside, in a
  // window whose pixels sit at an offset in its parent's.
  const struct {
    int x, y, count;
  } cases[] = {{0, 1, 4}, {-2, 0, 4}, {3, 2, 5}, {-3, 3, 9}, {-4, 1, 3}, {4, 0, 2}, {0, -1, 3}, {1, 4, 2}, {2, 1, 0}};
  for (auto format : {TPixelFormat::RGBA32, TPixelFormat::RGB24}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.count);
      auto parent = TPixmap::Create(7, 6, format);
      auto byRow = parent->Window(2, 1, 4, 4);
      auto byPixel = TPixmap::Create(7, 6, format)->Window(2, 1, 4, 4);
      std::vector<uint32_t> row(static_cast<size_t>(c.count) + 1, 0xDEADBEEF);
      for (int i = 0; i < c.count; ++i) row[static_cast<size_t>(i)] = 0x10203040u + static_cast<uint32_t>(i);
      byRow->WriteRow(c.x, c.y, row.data(), c.count);
      for (int i = 0; i < c.count; ++i) byPixel->WritePixel(c.x + i, c.y, row[static_cast<size_t>(i)]);
      for (int y = -1; y <= 4; ++y)
        for (int x = -1; x <= 4; ++x) ASSERT_EQ(byRow->ReadPixel(x, y), byPixel->ReadPixel(x, y)) << x << "," << y;
      EXPECT_EQ(parent->ReadPixel(1, 1), format == TPixelFormat::RGB24 ? 0xFF000000u : 0u);  // outside the window

      std::vector<uint32_t> back(static_cast<size_t>(c.count) + 1, 0xDEADBEEF);
      byRow->ReadRow(c.x, c.y, back.data(), c.count);
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(back[static_cast<size_t>(i)], byRow->ReadPixel(c.x + i, c.y)) << i;
      EXPECT_EQ(back.back(), 0xDEADBEEFu);  // nothing past count
    }
  }
}

TPixmapPtr Pattern(TPixelFormat format) {
  auto p = TPixmap::Create(7, 5, format);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      p->WritePixel(x, y,
                    (static_cast<uint32_t>(x * 40) << 24) | (static_cast<uint32_t>(x * 30) << 16) |
                        (static_cast<uint32_t>(y * 50) << 8) | static_cast<uint32_t>(x + y));
  return p;
}

bool SamePixels(const TPixmap& a, const TPixmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
  return true;
}

TEST(PixmapPng, RoundTripsBothFormatsAtEveryLevel) {
  for (auto format : {TPixelFormat::RGBA32, TPixelFormat::RGB24}) {
    auto p = Pattern(format);
    size_t stored = 0, fastest = 0;
    for (int level : {0, 9}) {
      TBytesStream out;
      ASSERT_TRUE(SavePixmapPNG(*p, out, level));
      (level == 0 ? fastest : stored) = out.Bytes().size();
      out.Seek(0);
      auto back = LoadPixmap(out);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->Format(), format);
      EXPECT_TRUE(SamePixels(*p, *back));
    }
    EXPECT_LT(stored, fastest);  // the level reaches zlib
  }
}

TEST(PixmapPng, RefusesDamagedFiles) {
  TBytesStream out;
  ASSERT_TRUE(SavePixmapPNG(*Pattern(TPixelFormat::RGBA32), out));
  std::vector<uint8_t> png = out.Bytes();
  for (size_t cut : {size_t{8}, size_t{30}, png.size() - 20}) {
    TBytesStream s(std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(cut)));
    EXPECT_EQ(LoadPixmap(s), nullptr) << cut;
  }
  // A header announcing 16384x16384 in a tiny file is refused before decoding.
  std::vector<uint8_t> huge = png;
  for (int i : {16, 20}) {
    huge[static_cast<size_t>(i)] = 0;
    huge[static_cast<size_t>(i) + 1] = 0;
    huge[static_cast<size_t>(i) + 2] = 0x40;
    huge[static_cast<size_t>(i) + 3] = 0;
  }
  // With a valid header checksum: the size limit refuses it before a gigabyte
  // of rows is allocated.
  uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  TBytesStream h(huge);
  EXPECT_EQ(LoadPixmap(h), nullptr);
  // BMP headers whose sizes or palette count would make the reader allocate
  // gigabytes are refused; the same header with sane values loads.
  auto bmp = [](int32_t w, int32_t h, uint32_t colours) {
    TBytesStream b;
    b.WriteString("BM");
    b.WriteInt(54 + 16);
    b.WriteInt(0);
    b.WriteInt(54);
    b.WriteInt(40);
    b.WriteInt(static_cast<uint32_t>(w));
    b.WriteInt(static_cast<uint32_t>(h));
    b.WriteShort(1);
    b.WriteShort(24);
    b.WriteInt(0);
    b.WriteInt(16);
    b.WriteInt(2835);
    b.WriteInt(2835);
    b.WriteInt(colours);
    b.WriteInt(0);
    for (int i = 0; i < 16; ++i) b.WriteByte(0x40);  // two rows of 6 bytes padded to 8
    b.Seek(0);
    return LoadPixmap(b);
  };
  auto ok = bmp(2, -2, 0);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->ReadPixel(1, 1), 0xFF404040u);
  EXPECT_EQ(bmp(2, 2, 0x37000000), nullptr);
  EXPECT_EQ(bmp(100000, 2, 0), nullptr);
  EXPECT_EQ(bmp(4000, 4000, 0), nullptr);  // far more pixels than 70 bytes can hold
  TBytesStream junk(std::vector<uint8_t>{'B', 'M', 1, 2, 3});
  EXPECT_EQ(LoadPixmap(junk), nullptr);
  EXPECT_EQ(LoadPixmap("/no/such/file.png"), nullptr);
}

TEST(PixmapPngInterop, PillowReadsOursAndWeReadPillows) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(SavePixmapPNG(*Pattern(TPixelFormat::RGBA32), dir + "ours.png", 9));
  auto r = RunPython(
      "from PIL import Image\n"
      "im = Image.open('" +
      dir +
      "ours.png')\n"
      "print(im.mode, im.size, im.getpixel((3, 2)))\n"
      "p = Image.new('P', (3, 2))\n"
      "p.putpalette([0, 0, 0, 255, 0, 0, 0, 0, 255])\n"
      "p.putpixel((1, 0), 1); p.putpixel((2, 1), 2)\n"
      "p.save('" +
      dir +
      "indexed.png', transparency=0)\n"
      "Image.new('L', (2, 2), 77).save('" +
      dir +
      "grey.png')\n"
      "Image.new('RGB', (2, 1), (9, 8, 7)).save('" +
      dir + "pic.bmp')\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // x=3,y=2: a=120, r=90, g=100, b=5
  EXPECT_EQ(r.output, "RGBA (7, 5) (90, 100, 5, 120)\n");
  auto indexed = LoadPixmap(dir + "indexed.png");
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->ReadPixel(0, 0), 0x00000000u);
  EXPECT_EQ(indexed->ReadPixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(indexed->ReadPixel(2, 1), 0xFF0000FFu);
  auto grey = LoadPixmap(dir + "grey.png");
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->ReadPixel(1, 1), 0xFF4D4D4Du);
  auto bmp = LoadPixmap(dir + "pic.bmp");
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Width(), 2);
  EXPECT_EQ(bmp->ReadPixel(1, 0), 0xFF090807u);
}

}  // namespace
