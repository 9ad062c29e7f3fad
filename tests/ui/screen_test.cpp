#include "ui/screen.h"

#include <SDL.h>

#include <csignal>

#include "platform/pixmap.h"
#include "ui/screen_fixture.h"

namespace {

// The bounding box of the pixels that are not black.
struct TBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
TBox Drawn(int x, int y, int w, int h) {
  TBox b;
  auto p = GrabPixmap(x, y, w, h);
  for (int j = 0; j < p->Height(); ++j)
    for (int i = 0; i < p->Width(); ++i)
      if (p->ReadPixel(i, j) & 0xFFFFFF) {
        b.x0 = std::min(b.x0, x + i), b.y0 = std::min(b.y0, y + j);
        b.x1 = std::max(b.x1, x + i), b.y1 = std::max(b.y1, y + j);
      }
  return b;
}
bool Lit(int x, int y, int w = 8, int h = 8) { return Drawn(x, y, w, h).x1 >= 0; }

TEST_F(ShellScreenTest, KeyRepeatWhileHeld) {
  std::vector<int> hits;
  Run("down Down\nwait 39", [&] {
    for (int pass = 1; pass <= 40; ++pass) {
      PollSystem();
      if (KeyRepeat(KEY_DOWN, 20, 4)) hits.push_back(pass);
    }
  });
  // The hit, then 20 frames later, then every 4.
  EXPECT_EQ(hits, (std::vector<int>{1, 21, 25, 29, 33, 37}));
}

TEST_F(ShellScreenTest, KeyRepeatWhenTheHitWasTakenElsewhere) {
  std::vector<int> hits;
  Run("down Up\nwait 25\nup Up\nwait 3", [&] {
    for (int pass = 1; pass <= 30; ++pass) {
      PollSystem();
      if (pass == 1) {
        EXPECT_GT(KeyHit(KEY_UP), 0);
      }
      if (KeyRepeat(KEY_UP, 20, 1)) hits.push_back(pass);
    }
  });
  // Down with a zero counter counts at once, again 20 frames later, then
  // every frame (rate 1) until the key is released.
  EXPECT_EQ(hits, (std::vector<int>{1, 21, 22, 23, 24, 25, 26}));
}

TEST_F(ShellScreenTest, FlushKeyRepeatAndAnyKeyHit) {
  std::vector<int> hits;
  bool any = false, anyAfter = true;
  Run("down Down\nwait 10\nkey A\nwait 2", [&] {
    for (int pass = 1; pass <= 14; ++pass) {
      PollSystem();
      if (pass == 12) {
        any = AnyKeyHit();
        anyAfter = AnyKeyHit();  // the hit was consumed
      }
      if (pass == 5) FlushKeyRepeat();  // forgets the held key too
      if (KeyRepeat(KEY_DOWN, 3, 1)) hits.push_back(pass);
    }
  });
  EXPECT_TRUE(any);
  EXPECT_FALSE(anyAfter);
  EXPECT_EQ(hits, (std::vector<int>{1, 4}));
}

TEST_F(ShellScreenTest, MouseMovedComparesWithTheLastCall) {
  std::vector<bool> moved;
  Run("move 10 10\nwait 1\nmove 10 11\nmove 10 11", [&] {
    for (int pass = 0; pass < 4; ++pass) {
      PollSystem();
      moved.push_back(MouseMoved());
    }
  });
  EXPECT_EQ(moved, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ShellScreenTest, FontTextAndFrames) {
  Run("", [] {
    OpenScreen();
    Cls();
    DrawFontText("A\nB", 16, 16);
    EXPECT_TRUE(Lit(16, 16));  // A
    EXPECT_TRUE(Lit(16, 24));  // B, 8 pixels below at the same x
    EXPECT_FALSE(Lit(24, 16, 16, 16));
    Cls();
    DrawFontText("A\nB", 16, 16, true);  // vertical: the line feed is a glyph (empty) and B comes third
    EXPECT_TRUE(Lit(16, 16));
    EXPECT_FALSE(Lit(16, 24));
    EXPECT_TRUE(Lit(16, 32));
    Cls();
    DrawFontText(std::string(1, static_cast<char>(0xC1)), 16, 16);  // 8-bit codes: frame 193 is empty
    EXPECT_FALSE(Lit(16, 16));

    Cls();
    DrawFrameBox(100, 100, 0, 0, kWhite, 0xFF0000);  // only the four corners
    TBox corners = Drawn(80, 80, 40, 40);
    EXPECT_GE(corners.x0, 92);
    EXPECT_LE(corners.x1, 107);
    EXPECT_EQ(GetColorRGB(), kWhite);
    Cls();
    DrawFrameBox(100, 100, 3, 2, 0x00FF00, 0x0000FF);
    EXPECT_EQ(GrabPixmap(100, 100, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF, 0x0000FFu);  // fill
    EXPECT_EQ(GrabPixmap(123, 115, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF, 0x0000FFu);  // last fill pixel
    EXPECT_EQ(GrabPixmap(103, 95, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF, 0x00FF00u);   // top edge, tinted
    EXPECT_EQ(GrabPixmap(127, 119, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF, 0x00FF00u);  // right edge
    TBox box = Drawn(80, 80, 80, 80);
    EXPECT_EQ(box.x0, 92);
    EXPECT_EQ(box.y0, 92);
    EXPECT_EQ(box.x1, 131);
    EXPECT_EQ(box.y1, 123);
  });
}

TEST_F(ShellScreenTest, ZoomBoxTakesNoInput) {
  int frame = -1;
  Run("key Escape\nwait 1", [&] {
    OpenScreen();
    ZoomBox(100, 100, 20, 10, kWhite, 0);
    frame = ScriptFrame();
    PollSystem();
    EXPECT_GT(KeyHit(KEY_ESCAPE), 0);  // the first step is still there for the box loop
  });
  EXPECT_EQ(frame, 0);
}

TEST_F(ShellScreenTest, MenuBackdropDarkensAScene) {
  Run("", [] {
    OpenScreen();
    SetColorRGB(0x808080);
    DrawRect(0, 0, 640, 480);
    DrawMenuBackdrop();  // no scene: black
    EXPECT_EQ(GrabPixmap(5, 5, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF, 0u);
    SetMenuBackdropScene([] {
      SetColorRGB(0xFF8040);
      DrawRect(0, 0, 640, 480);
      return true;
    });
    DrawMenuBackdrop();
    uint32_t p = GrabPixmap(5, 5, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF;
    EXPECT_NEAR((p >> 16) & 0xFF, 0x80, 1);
    EXPECT_NEAR((p >> 8) & 0xFF, 0x40, 1);
    EXPECT_NEAR(p & 0xFF, 0x20, 1);
    EXPECT_EQ(GetColorRGB(), kWhite);
    EXPECT_EQ(GetBlend(), TBlend::Mask);
  });
}

TEST_F(ShellScreenTest, VirtualResolutionScalesPositions) {
  Run("", [] {
    OpenScreen();
    Cls();
    SetVirtualResolution(320, 200);
    float sx = 0, sy = 0;
    GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 2.0f);
    EXPECT_FLOAT_EQ(sy, 2.4f);
    int vx, vy, vw, vh;
    GetViewport(vx, vy, vw, vh);
    EXPECT_EQ(vw, 640);
    EXPECT_EQ(vh, 480);
    SetColorRGB(kWhite);
    VirtualDrawRect(10, 10, 5, 5);  // at (20, 24), enlarged to 10 x 12
    SetScale(1, 1);
    TBox b = Drawn(0, 0, 100, 100);
    EXPECT_EQ(b.x0, 20);
    EXPECT_EQ(b.y0, 24);
    EXPECT_EQ(b.x1, 29);
    EXPECT_EQ(b.y1, 35);
  });
}

TEST_F(ShellScreenTest, VirtualTileImageCoversTheView) {
  Run("", [] {
    OpenScreen();
    Cls();
    // A 16x16 image with one lit pixel in its top-left corner.
    auto pixmap = TPixmap::Create(16, 16);
    pixmap->WritePixel(0, 0, 0xFFFFFFFF);
    auto image = TImage::FromPixmap(pixmap, 16, 16, 1);
    SetVirtualResolution(64, 48);  // scale 10
    SetColorRGB(kWhite);
    VirtualTileImage(*image, 5 + 16 * 7, 3 - 16 * 2, 0);  // whole widths away from (5, 3)
    SetScale(1, 1);
    int lit = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) lit += Lit(x * 10, y * 10, 1, 1);
    EXPECT_EQ(lit, 4 * 3);  // copies start at x = 5, 21, 37, 53 and y = 3, 19, 35
    EXPECT_TRUE(Lit(50, 30, 1, 1));
    EXPECT_TRUE(Lit(530, 350, 1, 1));
    EXPECT_FALSE(Lit(40, 30, 1, 1));
  });
}

}  // namespace

namespace {

// Window events as SDL delivers them; IdleWait polls while the window is in
// the background.
void PushFocus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

TEST_F(ShellScreenTest, IdleWaitAfterTheBackgroundAsksForARedrawAndFlushes) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SetHeadlessRun(true);
  ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
  PollSystem();
  ResetInput();
  EXPECT_FALSE(IdleWait(16));  // in front: nothing to redraw
  PushFocus(false);
  PollSystem();
  ASSERT_TRUE(AppSuspended());
  InjectKey(KEY_A, true);
  InjectMouseButton(MOUSE_LEFT, true);
  InjectWheel(2);
  PushFocus(true);  // taken by the poll inside IdleWait
  EXPECT_TRUE(IdleWait(16));
  EXPECT_FALSE(AppSuspended());
  // What happened meanwhile does not leak into the screen.
  EXPECT_EQ(KeyHit(KEY_A), 0);
  EXPECT_FALSE(KeyDown(KEY_A));
  EXPECT_EQ(MouseHit(MOUSE_LEFT), 0);
  EXPECT_EQ(MouseZ(), 0);
  EXPECT_FALSE(IdleWait(16));
  CloseGraphics();
  ResetInput();
}

// A close request, and SIGTERM (SDL turns it into one), reach a screen whose
// window is in the background: the wait ends at once and leaves the request
// for the screen to take.
TEST_F(ShellScreenTest, IdleWaitInTheBackgroundEndsOnACloseRequest) {
  struct TCase {
    const char* name;
    std::function<void()> request;
  } cases[] = {
      {"close",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
      {"SIGTERM", [] { raise(SIGTERM); }},
  };
  for (const auto& c : cases) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SetHeadlessRun(true);
    ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
    PollSystem();
    ResetInput();
    PushFocus(false);
    PollSystem();
    ASSERT_TRUE(AppSuspended()) << c.name;
    c.request();
    EXPECT_TRUE(IdleWait(16)) << c.name;
    EXPECT_TRUE(AppSuspended()) << c.name;  // still in the background
    EXPECT_TRUE(AppTerminate()) << c.name;
    CloseGraphics();
    ResetInput();
  }
}

}  // namespace
