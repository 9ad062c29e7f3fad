#include "editors/palette_dialogs.h"

#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "platform/graphics.h"
#include "platform/input.h"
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

}  // namespace
