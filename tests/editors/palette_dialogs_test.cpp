#include "editors/palette_dialogs.h"

#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "platform/script.h"
#include "support/test_support.h"
#include "ui/screen.h"

namespace {

TScript Script(const std::string& text) {
  TScript s;
  std::string error;
  EXPECT_TRUE(ParseScript(text, s, error)) << error;
  return s;
}

// Runs body on an open 640x480 screen with the font loaded, under the
// script, after one pass (as the converter's menu makes before a command).
TScriptResult OnScreen(const std::string& script, const std::function<void()>& body) {
  return RunScripted(Script(script), [&] {
    ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
    ASSERT_TRUE(LoadGlyphImages());
    PollSystem();
    body();
  });
}

TEST(PaletteDialogs, ImportReplacesThePaletteOrShowsTheFailureBox) {
  std::string dir = MakeTempDir();
  std::vector<uint8_t> duke(48, 1);
  duke[0] = 68;
  WriteFile(dir + "GAME.PAL", duke);
  WriteFile(dir + "junk.bin", std::vector<uint8_t>(50, 0));

  TPalettePtr palette = NewPalette();
  bool imported = false;
  OnScreen("answer-file " + dir + "GAME.PAL\nwait 1\n", [&] { imported = ImportPalette(palette); });
  EXPECT_TRUE(imported);
  EXPECT_EQ(palette->Duke2Vectors[0], (TVectorRGB{68, 1, 1}));
  EXPECT_EQ(palette->RGB_Colors[0], 0xFF0000u);

  TPalettePtr kept = palette;
  // The failure box waits for its OK; the palette stays.
  auto result =
      OnScreen("answer-file " + dir + "junk.bin\nwait 2\nkey Return\n", [&] { imported = ImportPalette(palette); });
  EXPECT_TRUE(result.finished);
  EXPECT_FALSE(imported);
  EXPECT_EQ(palette, kept);

  OnScreen("answer-file cancel\nwait 1\n", [&] { imported = ImportPalette(palette); });
  EXPECT_FALSE(imported);
}

TEST(PaletteDialogs, ExportAsChosenFormat) {
  std::string dir = MakeTempDir();
  TPalettePtr palette = NewPalette();
  bool exported = false;
  // Third entry: RIFF Palette.
  auto result = OnScreen("wait 1\nkey Down\nkey Down\nanswer-file " + dir + "out.pal\nkey Return\n",
                         [&] { exported = ExportPalette(*palette); });
  EXPECT_TRUE(result.finished);
  EXPECT_TRUE(exported);
  EXPECT_EQ(ReadFile(dir + "out.pal"), EncodeRIFFPalette(*palette));

  // Escape at the choice writes nothing.
  OnScreen("wait 1\nkey Escape\n", [&] { exported = ExportPalette(*palette); });
  EXPECT_FALSE(exported);
  // A 20-colour palette as a game palette: the box first, then 48 bytes.
  TPalette wide;
  wide.Init(20);
  OnScreen("wait 1\nanswer-file " + dir + "game.pal\nkey Return\nwait 2\nkey Return\n",
           [&] { exported = ExportPalette(wide); });
  EXPECT_TRUE(exported);
  EXPECT_EQ(ReadFile(dir + "game.pal").size(), 48u);
}

TEST(PaletteDialogs, ChooseFromList) {
  // 640x480, items "one", "two", "a longer item": 16 x 5 cells from (256, 220).
  const std::vector<std::string> items = {"one", "two", "a longer item"};
  struct TCase {
    std::string steps;
    int chosen;
  };
  const std::vector<TCase> cases = {
      {"wait 1\nkey Return\n", 0},
      {"wait 1\nkey Up\nkey Return\n", 2},  // the selection wraps
      {"wait 1\nkey Down\nkey Down\nkey Down\nkey Return\n", 0},
      {"wait 1\nclick left 300 245\n", 2},              // item rows from 8 pixels below the top
      {"wait 1\nclick left 300 222\nkey Return\n", 0},  // the title row chooses nothing
      {"wait 1\ndown LAlt\nkey Return\nup LAlt\nkey Down\nkey Return\n", 1},
      {"wait 1\nkey Escape\n", -1},
      {"wait 1\nkey Down\nclick right 300 230\n", -1},
  };
  std::string dir = MakeTempDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    int chosen = -2;
    OnScreen(c.steps, [&] { chosen = ChooseFromList("Pick:", items); });
    EXPECT_EQ(chosen, c.chosen);
  }
  // A close request cancels and is handed back to the screen below.
  int chosen = -2;
  bool passedOn = false;
  OnScreen("wait 1\nclose\n", [&] {
    chosen = ChooseFromList("Pick:", items);
    passedOn = AppTerminate();
  });
  EXPECT_EQ(chosen, -1);
  EXPECT_TRUE(passedOn);
  OnScreen("wait 1\n", [&] { chosen = ChooseFromList("Pick:", {}); });
  EXPECT_EQ(chosen, -1);

  // The box is as wide as the longest item plus 3 cells, or the title plus 2;
  // the title on its first row, the cursor before the selected item.
  struct TShape {
    std::string title;
    int cols;
  };
  for (const TShape& shape : {TShape{"Pick:", 16}, TShape{"A title longer than any item", 30}}) {
    SCOPED_TRACE(shape.title);
    TScript script = Script("wait 1\nkey Down\nwait 1\nshot box\nkey Escape\n");
    TScriptOptions options;
    options.shotDir = dir;
    RunScripted(
        script,
        [&] {
          ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
          ASSERT_TRUE(LoadGlyphImages());
          PollSystem();
          ChooseFromList(shape.title, items);
        },
        options);
    auto shot = LoadPixmap(dir + "box.png");
    ASSERT_TRUE(shot);
    const int left = (640 - 8 * shape.cols) / 2, top = (480 - 40) / 2;
    auto whiteIn = [&](int x, int y, int w) {
      int n = 0;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < w; ++i) n += (shot->ReadPixel(x + i, y + j) & 0xFFFFFF) == 0xFFFFFF;
      return n;
    };
    EXPECT_GT(whiteIn(left - 8, top - 8, 8), 10);               // the frame's corner
    EXPECT_GT(whiteIn(left + 8 * shape.cols, top - 8, 8), 10);  // and the other one
    EXPECT_GT(whiteIn(left + 8, top, 8 * static_cast<int>(shape.title.size())), 30);
    EXPECT_EQ(whiteIn(left + 8, top + 8, 8), 0);          // no cursor on "one"
    EXPECT_GT(whiteIn(left + 8, top + 16, 8), 10);        // the cursor on "two"
    EXPECT_GT(whiteIn(left + 16, top + 24, 8 * 13), 50);  // "a longer item"
  }
}

}  // namespace
