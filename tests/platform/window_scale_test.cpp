#include "platform/window_scale.h"

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/platform_internal.h"
#include "platform/system.h"

namespace {

TEST(WindowScale, LargestWholeFactorThatFits) {
  struct TCase {
    int w, h, areaW, areaH, factor;
  } cases[] = {
      {640, 480, 640, 480, 1},    {640, 480, 1920, 1040, 2},  // a desktop less its task bar
      {640, 480, 3840, 2120, 4},  {640, 480, 1279, 960, 1},   // one pixel short across
      {640, 480, 1280, 959, 1},   {640, 480, 1280, 960, 2},
      {320, 200, 3840, 2160, 10}, {640, 480, 300, 200, 1},  // smaller than the screen: still 1
      {640, 480, 0, 0, 1},        {0, 0, 800, 600, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LargestWholeFactor(c.w, c.h, c.areaW, c.areaH), c.factor)
        << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
}

TEST(WindowScale, FirstWindowTakesTheAskedFactorElseTheDesktopFit) {
  EXPECT_EQ(FirstWindowFactor(3, 640, 480, 1366, 728), 3);  // asked for, even beyond the desktop
  EXPECT_EQ(FirstWindowFactor(1, 640, 480, 3840, 2120), 1);
  EXPECT_EQ(FirstWindowFactor(0, 640, 480, 3840, 2120), 4);
  EXPECT_EQ(FirstWindowFactor(-2, 640, 480, 1920, 1040), 2);
}

TEST(WindowScale, ScreenIsCentredOnTheBorder) {
  struct TCase {
    int windowW, windowH;
    TScreenPlacement want;
  } cases[] = {
      {640, 480, {0, 0, 1}},       {1300, 980, {10, 10, 2}}, {1920, 1080, {320, 60, 2}},
      {3840, 2160, {640, 120, 4}}, {641, 481, {0, 0, 1}},  // an odd pixel left over goes right and down
      {600, 480, {-20, 0, 1}},                             // narrower than the screen: cut off evenly
  };
  for (const auto& c : cases) {
    TScreenPlacement p = PlaceScreen(640, 480, c.windowW, c.windowH);
    EXPECT_EQ(p.factor, c.want.factor) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(p.x, c.want.x) << c.windowW << "x" << c.windowH;
    EXPECT_EQ(p.y, c.want.y) << c.windowW << "x" << c.windowH;
  }
}

TEST(WindowScale, WindowPixelsMapToScreenPixelsAndTheBorderClamps) {
  const TScreenPlacement p{10, 20, 3};  // a 64x48 screen in a window of 212x184
  struct TCase {
    int wx, wy, x, y;
    bool onScreen;
  } cases[] = {
      {10, 20, 0, 0, true},         {12, 22, 0, 0, true},  // the whole first block
      {13, 20, 1, 0, true},         {10 + 191, 20 + 143, 63, 47, true},
      {9, 20, 0, 0, false},         {7, 25, 0, 1, false},    // left of the screen: not column 0 by rounding
      {10 + 192, 30, 63, 3, false}, {50, 19, 13, 0, false},  // right of it, above it
      {0, 0, 0, 0, false},          {211, 183, 63, 47, false},
      {-500, 10000, 0, 47, false},
  };
  for (const auto& c : cases) {
    int x = -1, y = -1;
    EXPECT_EQ(WindowToScreen(p, 64, 48, c.wx, c.wy, x, y), c.onScreen) << c.wx << "," << c.wy;
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
}

// A headless window dragged larger, under the dummy driver.
class ResizedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnv("SDL_VIDEODRIVER", "dummy");
    SetHeadlessRun(true);
    ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
    SetViewport(0, 0, 64, 48);
    SetScale(1, 1);
    SetOrigin(0, 0);
    SetBlend(TBlend::Solid);
    SetClsColorRGB(0x202020);
  }
  void TearDown() override {
    CloseGraphics();
    // The drawing state outlives the window; later tests expect the start's.
    SetBlend(TBlend::Mask);
    SetColorRGB(0xFFFFFF);
    SetClsColorRGB(0);
  }

  // Grey screen, red top-left pixel, green bottom-right one.
  static void DrawMarks(uint32_t corner) {
    Cls();
    SetColorRGB(corner);
    DrawRect(0, 0, 1, 1);
    SetColorRGB(0x00FF00);
    DrawRect(63, 47, 1, 1);
  }
  static uint32_t At(const TPixmapPtr& p, int x, int y) { return p->ReadPixel(x, y) & 0xFFFFFF; }
};

TEST_F(ResizedWindow, ShowsTheScreenEnlargedOnBlackWhileShotsKeepItsSize) {
  DrawMarks(0xFF0000);
  Flip();
  platform_internal::ResizeWindow(200, 150);  // factor 3, the screen at (4, 3)
  TPixmapPtr window = platform_internal::WindowFrame();
  ASSERT_TRUE(window);
  ASSERT_EQ(window->Width(), 200);
  ASSERT_EQ(window->Height(), 150);
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(At(window, 4 + d, 3 + d), 0xFF0000u);              // one red 3x3 block
    EXPECT_EQ(At(window, 4 + 189 + d, 3 + 141 + d), 0x00FF00u);  // and one green
  }
  EXPECT_EQ(At(window, 7, 3), 0x202020u);
  EXPECT_EQ(At(window, 3, 3), 0u);  // the border is black, not the clear colour
  EXPECT_EQ(At(window, 4, 2), 0u);
  EXPECT_EQ(At(window, 196, 147), 0u);
  EXPECT_EQ(At(window, 100, 149), 0u);

  TPixmapPtr shot = platform_internal::PresentedFrame();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 64);
  EXPECT_EQ(shot->Height(), 48);
  EXPECT_EQ(At(shot, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(shot, 63, 47), 0x00FF00u);
}

TEST_F(ResizedWindow, RepaintShowsThePresentedFrameNotOneHalfDrawn) {
  platform_internal::ResizeWindow(128, 96);
  DrawMarks(0xFF0000);
  Flip();
  DrawMarks(0x0000FF);  // drawing of the next frame has begun
  platform_internal::RepaintWindow();
  TPixmapPtr window = platform_internal::WindowFrame();
  ASSERT_TRUE(window);
  EXPECT_EQ(At(window, 1, 1), 0xFF0000u);
  Flip();
  EXPECT_EQ(At(platform_internal::WindowFrame(), 1, 1), 0x0000FFu);
}

TEST_F(ResizedWindow, CannotShrinkBelowTheScreen) {
  DrawMarks(0xFF0000);
  Flip();
  platform_internal::ResizeWindow(30, 20);
  TPixmapPtr window = platform_internal::WindowFrame();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Width(), 64);
  EXPECT_EQ(window->Height(), 48);
  EXPECT_EQ(At(window, 63, 47), 0x00FF00u);
}

}  // namespace
