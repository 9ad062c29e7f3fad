#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system.h"

namespace {

// Draws into a small headless back buffer and reads pixels back.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SetHeadlessRun(true);
    ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
    SetClsColorRGB(0);
    SetColorRGB(0xFFFFFF);
    SetBlend(TBlend::Mask);
    SetAlpha(1);
    SetScale(1, 1);
    SetOrigin(0, 0);
    SetViewport(0, 0, 64, 48);
    Cls();
  }
  void TearDown() override { CloseGraphics(); }

  static uint32_t Pixel(int x, int y) { return GrabPixmap(x, y, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF; }

  // The bounding box of pixels that differ from the clear colour.
  struct TBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool operator==(const TBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  };
  static TBox Drawn() {
    TBox b;
    auto p = GrabPixmap(0, 0, GraphicsWidth(), GraphicsHeight());
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x)
        if ((p->ReadPixel(x, y) & 0xFFFFFF) != GetClsColorRGB()) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
        }
    return b;
  }

  // A 4x2 strip of two 2x2 frames: frame 0 red, frame 1 green; pixel (1,1)
  // of frame 0 is transparent.
  static TImagePtr TwoFrames() {
    auto p = TPixmap::Create(4, 2);
    p->Window(0, 0, 2, 2)->Clear(0xFFFF0000);
    p->Window(2, 0, 2, 2)->Clear(0xFF00FF00);
    p->WritePixel(1, 1, 0x00FF0000);
    return TImage::FromPixmap(p, 2, 2, 2);
  }
};

TEST_F(GraphicsTest, ScaleEnlargesSizeAndHandleNotPosition) {
  auto img = TImage::FromPixmap([] {
    auto p = TPixmap::Create(4, 4);
    p->Clear(0xFFFFFFFF);
    return p;
  }());
  ASSERT_TRUE(img);
  struct TCase {
    float sx, sy, ox, oy, hx, hy, x, y;
    TBox box;
  } cases[] = {
      {1, 1, 0, 0, 0, 0, 10, 10, {10, 10, 13, 13}},
      {2, 3, 0, 0, 0, 0, 10, 10, {10, 10, 17, 21}},  // size scaled, position kept
      {2, 2, 5, 6, 0, 0, 10, 10, {15, 16, 22, 23}},  // origin moves the position only
      {2, 2, 0, 0, 1, 2, 10, 10, {8, 6, 15, 13}},    // handle scaled with the image
      {1, 1, 0, 0, 2, 2, 10, 10, {8, 8, 11, 11}},
  };
  for (const auto& c : cases) {
    Cls();
    SetScale(c.sx, c.sy);
    SetOrigin(c.ox, c.oy);
    img->SetHandle(c.hx, c.hy);
    DrawImage(*img, c.x, c.y);
    EXPECT_TRUE(Drawn() == c.box) << "scale " << c.sx << "x" << c.sy << " origin " << c.ox << "," << c.oy << " handle "
                                  << c.hx << "," << c.hy;
  }
  // Rectangles follow the same rule.
  Cls();
  SetScale(3, 2);
  SetOrigin(1, 1);
  DrawRect(4, 4, 2, 2);
  EXPECT_TRUE(Drawn() == (TBox{5, 5, 10, 8}));
}

TEST_F(GraphicsTest, ViewportClipsWithoutMovingAndClsClearsEverything) {
  SetViewport(10, 10, 5, 4);
  DrawRect(0, 0, 64, 48);
  EXPECT_TRUE(Drawn() == (TBox{10, 10, 14, 13}));
  SetClsColorRGB(0x102030);
  Cls();
  EXPECT_EQ(Pixel(0, 0), 0x102030u);
  EXPECT_EQ(Pixel(12, 12), 0x102030u);
  SetViewport(0, 0, 0, 0);
  SetClsColorRGB(0);
  Cls();
  DrawRect(0, 0, 64, 48);  // an empty viewport shows nothing
  EXPECT_EQ(Drawn().x1, -1);
}

TEST_F(GraphicsTest, BlendModes) {
  auto half = [] {
    auto p = TPixmap::Create(1, 1);
    p->WritePixel(0, 0, 0x80FFFFFF);  // white, alpha about one half
    return TImage::FromPixmap(p);
  }();
  auto faint = [] {
    auto p = TPixmap::Create(1, 1);
    p->WritePixel(0, 0, 0x40FFFFFF);  // below the mask threshold
    return TImage::FromPixmap(p);
  }();
  struct TCase {
    const char* what;
    TBlend blend;
    float alpha;
    uint32_t background, color;
    int kind;  // 0 rect, 1 half-alpha image, 2 faint image
    uint32_t expected;
  } cases[] = {
      {"solid rect ignores alpha", TBlend::Solid, 0.5f, 0x000000, 0xC08040, 0, 0xC08040},
      {"alpha rect blends", TBlend::Alpha, 0.5f, 0x000000, 0xFFFFFF, 0, 0x808080},
      {"shade multiplies", TBlend::Shade, 1, 0xC0A080, 0x808080, 0, 0x605040},
      {"mask draws the opaque part whole", TBlend::Mask, 1, 0x000000, 0xFFFFFF, 1, 0xFFFFFF},
      {"mask drops the faint part", TBlend::Mask, 1, 0x204060, 0xFFFFFF, 2, 0x204060},
      {"alpha image blends by its alpha", TBlend::Alpha, 1, 0x000000, 0xFFFFFF, 1, 0x808080},
      {"colour tints the image", TBlend::Mask, 1, 0x000000, 0x00FF80, 1, 0x00FF80},
  };
  for (const auto& c : cases) {
    SetBlend(TBlend::Solid);
    SetColorRGB(c.background);
    DrawRect(0, 0, 64, 48);
    SetBlend(c.blend);
    SetAlpha(c.alpha);
    SetColorRGB(c.color);
    if (c.kind == 0) DrawRect(5, 5, 2, 2);
    if (c.kind == 1) DrawImage(*half, 5, 5);
    if (c.kind == 2) DrawImage(*faint, 5, 5);
    uint32_t got = Pixel(5, 5);
    for (int shift = 0; shift < 24; shift += 8) {
      int g = (got >> shift) & 0xFF, e = (c.expected >> shift) & 0xFF;
      EXPECT_NEAR(g, e, 2) << c.what << std::hex << " got " << got;
    }
  }
}

TEST_F(GraphicsTest, ImagesAreCutIntoFramesAndSurviveReopening) {
  auto img = TwoFrames();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 2);
  EXPECT_EQ(img->Height(), 2);
  EXPECT_EQ(img->Frames(), 2);
  EXPECT_EQ(img->FramePixmap(1)->ReadPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(img->FramePixmap(2), nullptr);
  for (int round = 0; round < 2; ++round) {
    Cls();
    DrawImage(*img, 0, 0, 0);
    DrawImage(*img, 10, 0, 1);
    DrawImage(*img, 20, 0, 2);  // no such frame: nothing
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(1, 1), 0u);  // transparent pixel
    EXPECT_EQ(Pixel(11, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(20, 0), 0u);
    // A fullscreen toggle closes and reopens: the image must still draw.
    CloseGraphics();
    ASSERT_TRUE(OpenGraphics(64, 48, 32, 60));
    EXPECT_EQ(GraphicsDepth(), 32);
  }
  // More frames than the picture holds, or a frame larger than it: no image.
  auto p = TPixmap::Create(4, 2);
  EXPECT_EQ(TImage::FromPixmap(p, 2, 2, 3), nullptr);
  EXPECT_EQ(TImage::FromPixmap(p, 5, 2, 1), nullptr);
  EXPECT_EQ(TImage::FromPixmap(nullptr), nullptr);
}

TEST_F(GraphicsTest, ChangedPixmapIsUploadedAgain) {
  auto img = TwoFrames();
  DrawImage(*img, 0, 0, 1);
  img->Pixmap()->WritePixel(2, 0, 0xFF0000FF);
  img->PixmapChanged();
  DrawImage(*img, 0, 0, 1);
  EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
}

TEST_F(GraphicsTest, GrabClipsToTheBackBuffer) {
  SetColorRGB(0x123456);
  DrawRect(60, 44, 10, 10);
  auto p = GrabPixmap(58, 42, 10, 10);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 6);
  EXPECT_EQ(p->Height(), 6);
  EXPECT_EQ(p->ReadPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(p->ReadPixel(2, 2), 0xFF123456u);
  // Presenting keeps the frame readable.
  Flip();
  EXPECT_EQ(Pixel(63, 47), 0x123456u);
}

TEST_F(GraphicsTest, CanvasIsDrawnIntoAndStretchedAsBlocks) {
  // A 3x2 canvas of six colours, cleared and drawn like the screen.
  auto canvas = TCanvas::Create(3, 2);
  ASSERT_TRUE(canvas);
  const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  auto paint = [&] {
    ASSERT_TRUE(BeginCanvas(*canvas));
    EXPECT_FALSE(BeginCanvas(*canvas));  // one at a time
    SetClsColorRGB(0x123456);
    Cls();  // the canvas only
    SetClsColorRGB(0);
    for (int i = 0; i < 6; ++i) {
      SetColorRGB(colours[i]);
      DrawRect(static_cast<float>(i % 3), static_cast<float>(i / 3), 1, 1);
    }
    EndCanvas();
  };
  paint();
  EXPECT_EQ(Drawn(), TBox{});  // nothing reached the back buffer
  // Three times as large both ways (rows copied down), and across only.
  for (auto [w, h] : {std::pair{9, 6}, {9, 2}}) {
    SCOPED_TRACE(h);
    Cls();
    DrawCanvas(*canvas, 5, 7, w, h);
    EXPECT_EQ(Drawn(), (TBox{5, 7, 5 + w - 1, 7 + h - 1}));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(Pixel(5 + x, 7 + y), colours[(y * 2 / h) * 3 + x / 3]) << x << "," << y;
  }
  // Reopened graphics take the canvas's pixels with them; it can be drawn again.
  CloseGraphics();
  ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
  paint();
  DrawCanvas(*canvas, 0, 0, 3, 2);
  EXPECT_EQ(Pixel(2, 1), colours[5]);
}

TEST(GraphicsModes, HeadlessRunsOfferSaneModes) {
  SetHeadlessRun(true);
  EXPECT_TRUE(GraphicsModeExists(640, 480, 16));
  EXPECT_FALSE(GraphicsModeExists(640, 480, 15));
  EXPECT_FALSE(GraphicsModeExists(0, 480, 32));
}

}  // namespace
