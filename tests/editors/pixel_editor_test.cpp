// The pixel editor driven by scripts at 640x480: strokes, fill, undo and
// redo, colour picking, the palette box, scrolling and zoom, the view kept
// between calls, and leaving with or without the save question.
#include "editors/pixel_editor.h"

#include <set>
#include <utility>

#include "platform/pixmap_io.h"
#include "ui/screen_fixture.h"

namespace {

// At 640x480 the picture area is 640x464 and the bar's row starts at 472.
constexpr int kBarY = 472;
constexpr uint32_t kAreaColour = 0x61569D;

// The centre of picture pixel (x, y) at zoom 8 without scrolling.
std::string At(int x, int y) { return std::to_string(8 * x + 4) + " " + std::to_string(8 * y + 4); }
// The centre of bar swatch i.
std::string Swatch(int i) { return std::to_string(16 + 8 * i + 4) + " " + std::to_string(kBarY + 4); }

std::string Repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step + "\n";
  return s;
}

// w x h, all pixels fill, a table of n opaque colours (0xFF000000 + 0x010305 * i + 0x204060).
TIndexedImagePtr Picture(int w, int h, int colours, uint8_t fill = 0) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (size_t i = 0; i < image->fColorTable.size(); ++i)
    image->fColorTable[i] = 0xFF204060u + 0x010305u * static_cast<uint32_t>(i);
  image->fPixels.assign(image->fPixels.size(), fill);
  return image;
}

std::set<std::pair<int, int>> PixelsWith(const TIndexedImage& image, uint8_t index) {
  std::set<std::pair<int, int>> points;
  for (int y = 0; y < image.fHeight; ++y)
    for (int x = 0; x < image.fWidth; ++x)
      if (image.Pixel(x, y) == index) points.insert({x, y});
  return points;
}

uint32_t Rgb(const TPixmapPtr& shot, int x, int y) { return shot->ReadPixel(x, y) & 0xFFFFFF; }

// Pixels of the colour inside a rectangle of a screenshot.
int Count(const TPixmapPtr& shot, int x0, int y0, int w, int h, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Rgb(shot, x, y) == rgb;
  return n;
}

class PixelEditorTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetPixelEditorView();
  }
  void TearDown() override {
    ResetPixelEditorView();
    ShellScreenTest::TearDown();
  }

  struct TEditRun {
    bool result = false;
    int frames = -1;           // passes used when EditImage returned
    bool closePassed = false;  // a close request was handed back
    bool timedOut = false;
  };
  TEditRun Edit(const TIndexedImagePtr& image, const std::string& steps, TSwatchBar bar = TSwatchBar::Sixteen,
                bool modified = false) {
    TEditRun r;
    TScriptResult script = Run(
        steps,
        [&] {
          OpenScreen();
          r.result = EditImage(image, bar, modified);
          r.frames = ScriptFrame();
          r.closePassed = AppTerminate();
        },
        dir + "shots");
    r.timedOut = script.timedOut;
    return r;
  }
  TPixmapPtr Shot(const std::string& name) const { return LoadPixmap(dir + "shots/" + name + ".png"); }
};

TEST_F(PixelEditorTest, FastStrokeSetsEveryPixelOfTheLine) {
  auto image = Picture(32, 16, 16);
  // Colour 5 from the bar, then one drag from (0, 0) to (10, 3) in a single pass.
  const auto run = Edit(image, "click right " + Swatch(5) + "\nmove " + At(0, 0) + "\npress left\nmove " + At(10, 3) +
                                   "\nrelease left\nkey Escape\nkey Return\n");
  ASSERT_TRUE(run.result);
  EXPECT_EQ(PixelsWith(*image, 5),
            (std::set<std::pair<int, int>>{
                {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}}));
}

TEST_F(PixelEditorTest, UndoAndRedoOfFillsAndStrokes) {
  // A wall of colour 1 at column 8; Shift and the left button fill the left side with colour 3.
  auto original = Picture(16, 8, 16);
  for (int y = 0; y < 8; ++y) original->SetPixel(8, y, 1);
  auto filled = original->Clone();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) filled->SetPixel(x, y, 3);
  auto filledAndDot = filled->Clone();
  filledAndDot->SetPixel(12, 2, 3);
  const std::string fill =
      "click right " + Swatch(3) + "\nmove " + At(2, 2) + "\ndown LShift\npress left\n" + "release left\nup LShift\n";
  const std::string dot = "click left " + At(12, 2) + "\n";
  const std::string undoLabel = "click left 164 476\n", redoLabel = "click left 204 476\n";
  const struct {
    const char* what;
    std::string steps;
    TIndexedImagePtr expected;
  } cases[] = {
      {"fill", fill, filled},
      {"fill, F3", fill + "key F3\n", original},
      {"fill, F3, F4", fill + "key F3\nkey F4\n", filled},
      {"fill, UNDO", fill + undoLabel, original},
      {"fill, UNDO, REDO", fill + undoLabel + redoLabel, filled},
      {"fill, dot, F3", fill + dot + "key F3\n", filled},
      {"fill, dot, F3, F3, F4, F4", fill + dot + "key F3\nkey F3\nkey F4\nkey F4\n", filledAndDot},
      {"fill, F3, dot, F4: the dot cleared the redo", fill + "key F3\n" + dot + "key F4\n",
       [&] {
         auto d = original->Clone();
         d->SetPixel(12, 2, 3);
         return d;
       }()},
  };
  for (const auto& c : cases) {
    auto image = original->Clone();
    const auto run = Edit(image, c.steps + "key Escape\nkey Return\n");
    EXPECT_TRUE(run.result) << c.what;
    EXPECT_EQ(image->fPixels, c.expected->fPixels) << c.what;
  }
}

TEST_F(PixelEditorTest, LeavingWithAndWithoutTheQuestion) {
  const std::string draw = "click left " + At(0, 0) + "\n";
  const struct {
    const char* what;
    bool modified;
    std::string steps;
    bool result, changed, closePassed;
    int frames;  // passes until EditImage returned
  } cases[] = {
      {"Escape, nothing drawn: no question", false, "key Escape\n", false, false, false, 1},
      {"close, nothing drawn: no question, handed back", false, "close\n", false, false, true, 1},
      {"drawn, Escape, Yes", false, draw + "key Escape\nkey Return\n", true, true, false, 3},
      {"drawn, Escape, No", false, draw + "key Escape\nkey Right\nkey Return\n", false, false, false, 4},
      {"drawn, Escape, Abort, Escape, Yes", false, draw + "key Escape\nkey Escape\nkey Escape\nkey Return\n", true,
       true, false, 5},
      {"modified by the caller, Escape, Yes", true, "key Escape\nkey Return\n", true, false, false, 2},
      {"drawn, close, Yes: handed back", false, draw + "close\nkey Return\n", true, true, true, 3},
      {"drawn, close, Abort, then Escape, No", false,
       draw + "close\nkey Left\nkey Return\nkey Escape\nkey Right\nkey Return\n", false, false, false, 7},
  };
  for (const auto& c : cases) {
    auto image = Picture(16, 8, 16, 2);
    const auto run = Edit(image, c.steps, TSwatchBar::Sixteen, c.modified);
    EXPECT_FALSE(run.timedOut) << c.what;
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_EQ(image->Pixel(0, 0) == 0, c.changed) << c.what;
    EXPECT_EQ(run.closePassed, c.closePassed) << c.what;
    EXPECT_EQ(run.frames, c.frames) << c.what;
  }
  EXPECT_FALSE(EditImage(nullptr, TSwatchBar::Sixteen, true));
}

TEST_F(PixelEditorTest, PickingColours) {
  // Every pixel 1, pixel (3, 3) colour 7; a click at (0, 0) shows the colour taken.
  const std::string paint = "click left " + At(0, 0) + "\n";
  const struct {
    const char* what;
    int colours;
    TSwatchBar bar;
    std::string steps;
    uint8_t painted;
  } cases[] = {
      {"from the picture", 16, TSwatchBar::Sixteen, "move " + At(3, 3) + "\npress right\nrelease right\n", 7},
      {"from the bar", 16, TSwatchBar::Sixteen, "click right " + Swatch(5) + "\n", 5},
      {"a bar swatch past the table", 4, TSwatchBar::Sixteen, "click right " + Swatch(5) + "\n", 0},
      // 32 colours: hovering the bar opens the box; row 1 of it holds colours 16 to 31.
      {"from the palette box", 32, TSwatchBar::Sixteen, "move " + Swatch(4) + "\nmove 52 452\npress right\n", 20},
      {"from the box's first row", 32, TSwatchBar::Sixteen, "move " + Swatch(4) + "\nmove 52 460\npress right\n", 4},
      {"the box must be open first", 32, TSwatchBar::Sixteen, "click right " + Swatch(9) + "\n", 0},
      {"two swatches", 2, TSwatchBar::Two, "click right " + Swatch(1) + "\n", 1},
      {"nothing past the two swatches", 16, TSwatchBar::Two, "click right " + Swatch(2) + "\n", 0},
  };
  for (const auto& c : cases) {
    auto image = Picture(16, 8, c.colours, 1);
    image->SetPixel(3, 3, 7);
    const auto run = Edit(image, c.steps + "release right\n" + paint + "key Escape\nkey Return\n", c.bar);
    ASSERT_TRUE(run.result) << c.what;
    EXPECT_EQ(image->Pixel(0, 0), c.painted) << c.what;
  }
}

TEST_F(PixelEditorTest, PaletteBoxAndTwoColourBarOnTheScreen) {
  auto many = Picture(16, 8, 32);
  Edit(many, "wait 1\nshot closed\nmove " + Swatch(4) + "\nshot open\nmove 52 452\nshot inside\nmove " + At(3, 3) +
                 "\nshot closed_again\nkey Escape\n");
  const auto closed = Shot("closed"), open = Shot("open"), inside = Shot("inside"), again = Shot("closed_again");
  ASSERT_TRUE(closed && open && inside && again);
  auto colour = [&](int i) { return many->fColorTable[static_cast<size_t>(i)] & 0xFFFFFF; };
  // 16 swatches in the bar, whatever the box does.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Rgb(closed, 19 + 8 * i, 476), colour(i)) << i;
  EXPECT_EQ(Rgb(closed, 19 + 8 * 16, 476), 0u);
  // The box: colours 0-15 just above the bar, 16-31 above them, framed.
  for (const auto& shot : {open, inside}) {
    EXPECT_EQ(Rgb(shot, 19, 460), colour(0));
    EXPECT_EQ(Rgb(shot, 19 + 8 * 15, 460), colour(15));
    EXPECT_EQ(Rgb(shot, 19 + 8 * 4, 452), colour(20));
    EXPECT_GT(Count(shot, 16, 440, 128, 8, kWhite), 0);  // the top edge
  }
  EXPECT_EQ(Rgb(closed, 19, 460), kAreaColour);
  EXPECT_EQ(Rgb(again, 19, 460), kAreaColour);

  auto two = Picture(16, 8, 2);
  Edit(two, "wait 1\nshot two\nmove " + Swatch(1) + "\nshot two_hover\nkey Escape\n", TSwatchBar::Two);
  const auto bar = Shot("two"), hover = Shot("two_hover");
  ASSERT_TRUE(bar && hover);
  EXPECT_EQ(Rgb(bar, 19, 476), two->fColorTable[0] & 0xFFFFFF);
  EXPECT_EQ(Rgb(bar, 27, 476), two->fColorTable[1] & 0xFFFFFF);
  EXPECT_EQ(Count(bar, 32, kBarY, 8, 8, 0), 64);         // nothing after the two swatches
  EXPECT_GT(Count(bar, 40, kBarY, 32, 8, 0x808080), 0);  // "UNDO" at 8N + 24, grey
  EXPECT_EQ(Rgb(hover, 19, 460), kAreaColour);           // two colours need no box
}

TEST_F(PixelEditorTest, ScrollingAndZoomKeepTheViewInsideThePicture) {
  // Colour 1, then a click at screen (1, 1): the pixel at the view's top-left corner.
  const std::string paint = "click right " + Swatch(1) + "\nclick left 1 1\n";
  const struct {
    const char* what;
    std::string keys;
    int x, y;  // the pixel painted
    float zoom;
  } cases[] = {
      // 232 rows at zoom 8 show 58 at a time: the bottom is row 174; at zoom 4, row 116.
      {"to the bottom, zoom out", Repeat("key Down", 30) + "key KP_Subtract\n", 0, 116, 4},
      {"to the right end, zoom out", Repeat("key Right", 40) + "key KP_Subtract\n", 160, 0, 4},
      {"to the bottom", Repeat("key Down", 30), 0, 174, 8},
      {"zoom in keeps the offsets", Repeat("key Down", 3) + "key KP_Add\n", 0, 24, 16},
      {"up past the top", Repeat("key Down", 2) + Repeat("key Up", 5), 0, 0, 8},
      {"zoomed out, steps of 64 / zoom", "key KP_Subtract\nkey Down\n", 0, 16, 4},
  };
  for (const auto& c : cases) {
    ResetPixelEditorView();
    auto image = Picture(320, 232, 16);
    const auto run = Edit(image, c.keys + paint + "key Escape\nkey Return\n");
    ASSERT_TRUE(run.result) << c.what;
    EXPECT_EQ(PixelsWith(*image, 1), (std::set<std::pair<int, int>>{{c.x, c.y}})) << c.what;
    EXPECT_EQ(PixelEditorView().zoom, c.zoom) << c.what;
  }
  // Halving stops at the limit instead of reaching 0.
  ResetPixelEditorView();
  auto image = Picture(320, 232, 16);
  Edit(image,
       Repeat("key KP_Subtract", 10) + "click right " + Swatch(1) + "\nclick left 9 9\nkey Escape\nkey Return\n");
  EXPECT_EQ(PixelEditorView().zoom, kMinPixelEditorZoom);
  EXPECT_EQ(PixelsWith(*image, 1), (std::set<std::pair<int, int>>{{36, 36}}));
}

TEST_F(PixelEditorTest, LayoutGridAndTransparencyKeptBetweenCalls) {
  // Colour 2 is fully transparent red; pixel (1, 0) has it.
  auto image = Picture(16, 16, 16, 4);
  image->fColorTable[2] = 0x00FF0000;
  image->SetPixel(1, 0, 2);
  const uint32_t four = image->fColorTable[4] & 0xFFFFFF;
  Edit(image, "wait 1\nshot start\nclick left " + At(5, 5) + "\nshot drawn\nkey R\nkey T\nshot toggled\nkey Escape\n" +
                  "key Right\nkey Return\n");
  Edit(image, "wait 1\nshot again\nkey Escape\n");
  const auto start = Shot("start"), drawn = Shot("drawn"), toggled = Shot("toggled"), again = Shot("again");
  ASSERT_TRUE(start && drawn && toggled && again);

  // The picture at zoom 8 from (0, 0), a white line along its right and bottom edges.
  EXPECT_EQ(Rgb(start, 20, 20), four);
  EXPECT_EQ(Rgb(start, 128, 10), kWhite);
  EXPECT_EQ(Rgb(start, 10, 128), kWhite);
  EXPECT_EQ(Rgb(start, 300, 300), kAreaColour);
  // The transparent pixel over the checker's greys; no grid.
  EXPECT_EQ(Count(start, 8, 0, 8, 8, 0xB4B4B4) + Count(start, 8, 0, 8, 8, 0x787878), 64);
  EXPECT_EQ(Rgb(start, 64, 20), four);
  // Undo is grey until something was drawn, then white; Redo stays grey.
  EXPECT_EQ(Count(start, 152, kBarY, 32, 8, kWhite), 0);
  EXPECT_GT(Count(start, 152, kBarY, 32, 8, 0x808080), 0);
  EXPECT_GT(Count(drawn, 152, kBarY, 32, 8, kWhite), 0);
  EXPECT_EQ(Count(drawn, 192, kBarY, 32, 8, kWhite), 0);
  // R and T: grid lines every 8 pixels, the transparent colour as its entry holds it.
  for (const auto& shot : {toggled, again}) {
    EXPECT_EQ(Count(shot, 8, 1, 8, 7, 0xFF0000), 56);  // row 0 holds a grid line
    EXPECT_EQ(Rgb(shot, 64, 20), 0x808080u);
    EXPECT_EQ(Rgb(shot, 20, 64), 0x808080u);
    EXPECT_EQ(Rgb(shot, 63, 20), four);
  }
  EXPECT_TRUE(PixelEditorView().grid);
  EXPECT_FALSE(PixelEditorView().transparency);
  EXPECT_EQ(image->Pixel(5, 5), 4);  // the dot was declined
}

}  // namespace
