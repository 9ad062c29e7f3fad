// The palette converter run headless: the menu and its questions, the edit
// view's layout, keys and mouse, value editing on the three scales, the
// palette and its changed flag across visits, close requests, and the
// exported files read back by readers of their own.
#include "editors/palette_converter.h"

#include <set>
#include <sstream>

#include "base/text_util.h"
#include "editors/palette_dialogs.h"
#include "ui/menu_list.h"
#include "ui/screen_fixture.h"

namespace {
using S = TColourScale;
using C = TColourChannel;

// The menu at 640x480: 40 x 7 cells from (160, 212), entry i at y 220 + 8i.
constexpr int kMenuLeft = 160, kMenuTop = 212;
enum { NEW, IMPORT, EXPORT, EDIT, BACK };
// The edit view: 18 cells wide from x 248, swatch rows + 14 cells high, centred.
constexpr int kViewLeft = 248;

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string Item(int entry) { return "click left " + At(200, kMenuTop + 12 + 8 * entry) + "\n"; }

int Rows(int colours) { return (colours + 15) / 16; }
int ViewTop(int colours) { return (480 - 8 * (Rows(colours) + 14)) / 2; }
int SwatchX(int i) { return kViewLeft + 8 + 8 * (i % 16); }
int SwatchY(int colours, int i) { return ViewTop(colours) + 8 + 8 * (i / 16); }
int ValueX(S scale) { return kViewLeft + 8 + 48 * static_cast<int>(scale); }
int ValueY(int colours, C channel) { return ViewTop(colours) + 8 * Rows(colours) + 48 + 8 * static_cast<int>(channel); }
std::string Swatch(int colours, int i) { return At(SwatchX(i) + 4, SwatchY(colours, i) + 4); }
std::string Value(int colours, S scale, C channel) { return At(ValueX(scale) + 20, ValueY(colours, channel) + 4); }

// Replaces the field's text and accepts it, one character a pass.
std::string Typed(const std::string& text) {
  std::string s = "key Backspace\nkey Backspace\nkey Backspace\n";
  for (char c : text) s += std::string("type ") + c + "\n";
  return s + "key Return\n";
}

const std::string kYes = "key Left\nkey Return\n", kNo = "key Return\n";  // "No" starts selected
// From value editing: back to colour selection, out of the view, and out of
// the converter, answering the question about the changed palette.
const std::string kLeave = "key Escape\nkey Escape\n" + Item(BACK) + kYes;

// n colours, all different; no red is 7 (the marker a test types).
TPalettePtr Colours(int n) {
  TColorTable table;
  for (int i = 0; i < n; ++i)
    table.push_back(0xFF000000u | static_cast<uint32_t>(((i * 37 + 11) & 0xFF) << 16) |
                    static_cast<uint32_t>(((i * 71 + 5) & 0xFF) << 8) | static_cast<uint32_t>((i * 13 + 200) & 0xFF));
  auto p = std::make_shared<TPalette>();
  p->LoadColorTable(table);
  return p;
}

struct TText {
  std::string text;
  int x, y;
};

class PaletteConverterTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetPaletteConverter();
  }
  void TearDown() override {
    ResetPaletteConverter();
    ShellScreenTest::TearDown();
  }
  TScriptResult RunScreen(const std::string& steps, bool openEditView = false) {
    returned = false;
    return Run(
        steps,
        [&] {
          OpenScreen();
          RunPaletteConverter(openEditView);
          returned = true;
        },
        dir + "shots");
  }
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
  TPaletteConverterState& P() { return PaletteConverter(); }

  // Whether the shot shows these texts where they are given: the white
  // pixels of each text's cells match the font's drawn alone on black.
  ::testing::AssertionResult ShowsTexts(const std::string& shot, const std::vector<TText>& texts) {
    Run(
        "shot reference\n",
        [&] {
          OpenScreen();
          Cls();
          for (const auto& t : texts) DrawFontText(t.text, t.x, t.y);
          Flip();
          PollSystem();
        },
        dir + "shots");
    auto got = LoadPixmap(shot), want = LoadPixmap(Shot("reference"));
    if (!got || !want) return ::testing::AssertionFailure() << "no picture " << shot;
    for (const auto& t : texts)
      for (int y = t.y; y < t.y + 8; ++y)
        for (int x = t.x; x < t.x + 8 * static_cast<int>(t.text.size()); ++x)
          if (((got->ReadPixel(x, y) & 0xFFFFFF) == 0xFFFFFF) != ((want->ReadPixel(x, y) & 0xFFFFFF) == 0xFFFFFF))
            return ::testing::AssertionFailure() << "\"" << t.text << "\" differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
  }
  // The lines of a box as the dialogs lay them out.
  TBoxLayout Box(const std::string& text, int minimumCols) {
    TBoxLayout box;
    Run("", [&] {
      OpenScreen();
      box = LayoutBox(text, minimumCols, 5);
    });
    return box;
  }
  std::vector<TText> BoxLines(const TBoxLayout& box) {
    std::vector<TText> lines;
    for (size_t i = 0; i < box.lines.size(); ++i)
      lines.push_back({box.lines[i], box.left + 8, box.top + 8 + 8 * static_cast<int>(i)});
    return lines;
  }
  static uint32_t Pixel(const std::string& shot, int x, int y) {
    auto p = LoadPixmap(shot);
    return p ? p->ReadPixel(x, y) & 0xFFFFFF : 0xDEADBEEF;
  }
  // The menu entry the cursor points at; -1 none, -3 more than one.
  static int MenuCursor(const std::string& shot) {
    auto p = LoadPixmap(shot);
    if (!p) return -2;
    int found = -1;
    for (int entry = 0; entry < 5; ++entry) {
      int white = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          white += (p->ReadPixel(kMenuLeft + 8 + x, kMenuTop + 8 + 8 * entry + y) & 0xFFFFFF) == 0xFFFFFF;
      if (white > 10) found = found == -1 ? entry : -3;
    }
    return found;
  }
  // The colours whose 8-bit red is 7.
  std::vector<int> MarkedColours() {
    std::vector<int> marked;
    for (int i = 0; i < P().palette->ColorCount; ++i)
      if (P().palette->EightBitVectors[i].Red == 7) marked.push_back(i);
    return marked;
  }

  bool returned = false;
};

// Enter twice opens the field on the 8-bit red value of the selected colour.
const std::string kMarkSelected = "key Return\nkey Return\n" + Typed("7");

TEST_F(PaletteConverterTest, EditViewLayout) {
  P().palette = Colours(20);
  RunScreen(
      "wait 1\nshot view\n" + Keys("Right", 2) + "key Down\nkey Return\nkey Right\nkey Down\nwait 1\nshot value\n",
      true);
  const TPalette& p = *P().palette;
  const int top = ViewTop(20), rows = 2;
  ASSERT_EQ(top, 176);
  // The box and its frame, with the rule under the swatches.
  EXPECT_EQ(Pixel(Shot("view"), kViewLeft - 4, top - 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(Shot("view"), kViewLeft + 144 + 3, top + 8 * (rows + 14) + 3), 0xFFFFFFu);
  for (int i : {0, 5, 15, 16, 19}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Pixel(Shot("view"), SwatchX(i) + 3, SwatchY(20, i) + 4), p.RGB_Colors[i] & 0xFFFFFF);
  }
  // The selected swatch's edge in the complement of its colour.
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(0), SwatchY(20, 0) + 3), ~p.RGB_Colors[0] & 0xFFFFFF);
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(0) + 7, SwatchY(20, 0) + 7), ~p.RGB_Colors[0] & 0xFFFFFF);
  EXPECT_EQ(Pixel(Shot("value"), SwatchX(18), SwatchY(20, 18)), ~p.RGB_Colors[18] & 0xFFFFFF);
  EXPECT_EQ(Pixel(Shot("value"), SwatchX(18) + 3, SwatchY(20, 18) + 3), p.RGB_Colors[18] & 0xFFFFFF);
  // Behind the missing colours 20 to 31 the checker shows: two shades in one cell.
  auto cell = [&](int i) {
    std::set<uint32_t> shades;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) shades.insert(Pixel(Shot("view"), SwatchX(i) + x, SwatchY(20, i) + y));
    return shades.size();
  };
  EXPECT_EQ(cell(25), 2u);
  EXPECT_EQ(cell(31), 2u);
  EXPECT_EQ(cell(19), 1u);

  auto values = [&](int i) {
    std::vector<TText> texts = {
        {"8 bit", kViewLeft + 8, top + 8 * rows + 32},
        {"6 bit", kViewLeft + 56, top + 8 * rows + 32},
        {"Duke", kViewLeft + 102, top + 8 * rows + 32},
        {"0-255", kViewLeft + 8, top + 8 * rows + 80},
        {"0-63", kViewLeft + 56, top + 8 * rows + 80},
        {"0-68", kViewLeft + 104, top + 8 * rows + 80},
        {"i=" + std::to_string(i), kViewLeft + 8, top + 8 * (rows + 12)},
        {"RGB=" + HexDigits(p.RGB_Colors[i] & 0xFFFFFF, 6), kViewLeft + 56, top + 8 * (rows + 12)},
    };
    const char* names[] = {"R=", "G=", "B="};
    for (S scale : {S::EightBit, S::SixBit, S::Duke})
      for (C channel : {C::Red, C::Green, C::Blue})
        texts.push_back({names[static_cast<int>(channel)] + std::to_string(PaletteValue(p, i, scale, channel)),
                         ValueX(scale), ValueY(20, channel)});
    return texts;
  };
  EXPECT_TRUE(ShowsTexts(Shot("view"), values(0)));
  auto second = values(18);
  // In value editing the cursor stands before the value under the value cursor (6-bit green).
  second.push_back({"\x1E", ValueX(S::SixBit) - 8, ValueY(20, C::Green)});
  EXPECT_TRUE(ShowsTexts(Shot("value"), second));
  EXPECT_FALSE(P().changed);
}

TEST_F(PaletteConverterTest, ValueTypedOnOneScaleSetsTheOtherTwo) {
  struct TCase {
    const char* name;
    std::string steps;  // from colour selection on colour 0
    S scale;
    C channel;
    int eight, six, duke;
    bool told = false;  // the error box came, and the value stayed
  };
  const std::vector<TCase> cases = {
      {"red 8-bit by keys", "key Return\nkey Return\n" + Typed("255"), S::EightBit, C::Red, 255, 63, 68},
      {"red Duke by a click",
       "click left " + Swatch(16, 0) + "\nclick left " + Value(16, S::Duke, C::Red) + "\n" + Typed("34"), S::Duke,
       C::Red, 125, 31, 34},
      {"green 6-bit by keys", "key Return\nkey Right\nkey Down\nkey Return\n" + Typed("30"), S::SixBit, C::Green, 121,
       30, 32},
      // Beyond the scale: told, and the value stays as it was.
      {"blue Duke too high",
       "key Return\nkey Right\nkey Right\nkey Down\nkey Down\nkey Return\n" + Typed("99") +
           "wait 1\nshot told\nkey Return\n",
       S::Duke, C::Blue, 200, 49, 53, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    P().palette = Colours(16);
    P().changed = false;
    const TVectorRGB before = P().palette->EightBitVectors[0];
    RunScreen(c.steps + "wait 1\nshot typed\n" + kLeave, true);
    EXPECT_TRUE(returned);
    const TPalette& p = *P().palette;
    EXPECT_EQ(PaletteValue(p, 0, S::EightBit, c.channel), c.eight);
    EXPECT_EQ(PaletteValue(p, 0, S::SixBit, c.channel), c.six);
    EXPECT_EQ(PaletteValue(p, 0, S::Duke, c.channel), c.duke);
    TVectorRGB want = before;
    (c.channel == C::Red ? want.Red : c.channel == C::Green ? want.Green : want.Blue) = static_cast<uint8_t>(c.eight);
    EXPECT_EQ(p.EightBitVectors[0], want);
    if (!c.told) {
      EXPECT_EQ(p.RGB_Colors[0], (uint32_t{want.Red} << 16) | (uint32_t{want.Green} << 8) | want.Blue);
    }
    EXPECT_EQ(P().changed, !c.told);
    if (c.told) {
      // The error box's one line: 25 columns and 6 rows centred, the text a cell in.
      auto told = LoadPixmap(Shot("told"));
      ASSERT_TRUE(told);
      EXPECT_TRUE(ShowsText(*told, "The value must be 0..68", (640 - 8 * 25) / 2 + 8, (480 - 8 * 6) / 2 + 8));
    }
    // What was typed shows on all three scales at once.
    std::vector<TText> shown;
    const char* names[] = {"R=", "G=", "B="};
    for (S scale : {S::EightBit, S::SixBit, S::Duke})
      shown.push_back({names[static_cast<int>(c.channel)] + std::to_string(PaletteValue(p, 0, scale, c.channel)),
                       ValueX(scale), ValueY(16, c.channel)});
    EXPECT_TRUE(ShowsTexts(Shot("typed"), shown));
  }
  // Escape in the field keeps the value and the flag.
  P().palette = Colours(16);
  P().changed = false;
  TPalette before = *P().palette;
  RunScreen("key Return\nkey Return\nkey Backspace\ntype 9\nkey Escape\nkey Escape\nkey Escape\n" + Item(BACK), true);
  EXPECT_TRUE(returned);
  EXPECT_EQ(P().palette->EightBitVectors, before.EightBitVectors);
  EXPECT_FALSE(P().changed);
}

TEST_F(PaletteConverterTest, SelectionKeepsInsideThePalette) {
  struct TCase {
    std::string moves;
    int selected;
  };
  const std::vector<TCase> cases = {
      {Keys("Right", 3) + "key Down\n", 19},
      {Keys("Right", 5) + "key Down\n", 5},  // there is no colour 21
      {Keys("Right", 3) + "key Down\nkey Up\n", 3},
      {Keys("Right", 3) + "key Up\n", 3},
      {Keys("Right", 20), 15},  // Right stays within the row
      {"key Down\n" + Keys("Right", 6), 19},
      {"key Down\nkey Left\n", 16},
      {"key Left\n", 0},
      {"move " + Swatch(20, 17) + "\n", 17},                                                         // hovering selects
      {"move " + Swatch(20, 17) + "\nmove " + At(SwatchX(25) + 4, SwatchY(20, 25) + 4) + "\n", 17},  // no colour 25
      {"move " + At(kViewLeft + 100, 400) + "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    P().palette = Colours(20);
    RunScreen(c.moves + kMarkSelected + kLeave, true);
    EXPECT_TRUE(returned);
    EXPECT_EQ(MarkedColours(), std::vector<int>{c.selected});
  }
  // A click on a swatch selects it and starts value editing, where the
  // mouse no longer selects but a click still does.
  P().palette = Colours(20);
  RunScreen("click left " + Swatch(20, 18) + "\nmove " + Swatch(20, 2) + "\nkey Return\n" + Typed("7") + "click left " +
                Swatch(20, 4) + "\nkey Return\n" + Typed("7") + kLeave,
            true);
  EXPECT_EQ(MarkedColours(), (std::vector<int>{4, 18}));
}

TEST_F(PaletteConverterTest, ValueCursorKeysAndMouse) {
  struct TCase {
    std::string moves;  // in value editing, from 8-bit red
    S scale;
    C channel;
  };
  const std::vector<TCase> cases = {
      {"", S::EightBit, C::Red},
      {Keys("Down", 3), S::EightBit, C::Blue},  // stays in its column
      {"key Down\nkey Up\nkey Up\n", S::EightBit, C::Red},
      {Keys("Right", 3), S::Duke, C::Red},
      {"key Right\nkey Down\nkey Left\nkey Left\n", S::EightBit, C::Green},
      {"down LAlt\nkey Return\nup LAlt\nkey Down\n", S::EightBit, C::Green},       // Alt+Enter opens no field
      {"click left " + Value(16, S::SixBit, C::Blue) + "\n", S::SixBit, C::Blue},  // a click opens the field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    P().palette = Colours(16);
    TPalette before = *P().palette;
    bool clicked = c.moves.rfind("click", 0) == 0;
    RunScreen("key Return\n" + c.moves + (clicked ? "" : "key Return\n") + Typed("40") + kLeave, true);
    EXPECT_TRUE(returned);
    EXPECT_EQ(PaletteValue(*P().palette, 0, c.scale, c.channel), 40);
    for (S scale : {S::EightBit, S::SixBit, S::Duke})
      for (C channel : {C::Red, C::Green, C::Blue})
        if (channel != c.channel) {
          EXPECT_EQ(PaletteValue(*P().palette, 0, scale, channel), PaletteValue(before, 0, scale, channel));
        }
    for (int i = 1; i < 16; ++i) EXPECT_EQ(P().palette->Duke2Vectors[i], before.Duke2Vectors[i]);
  }
  // Escape and the right button go back to colour selection; there the right button leaves.
  P().palette = Colours(16);
  RunScreen("key Return\nkey Escape\nkey Right\nkey Return\nclick right " + At(10, 10) + "\nkey Right\n" +
                kMarkSelected + "key Escape\nclick right " + At(10, 10) +
                "\nwait 1\nshot menu\nkey Escape\nclick right " + At(10, 10) + "\n" + Item(BACK) + kYes,
            true);
  EXPECT_EQ(MarkedColours(), std::vector<int>{2});
  EXPECT_EQ(MenuCursor(Shot("menu")), NEW);
  EXPECT_TRUE(returned);
}

TEST_F(PaletteConverterTest, MenuWithoutAPalette) {
  const TBoxLayout box = Box("No Palette loaded!", 4);
  // Export and Back To Edit Mode need a palette; the box first, then the menu again.
  for (int entry : {EXPORT, EDIT}) {
    SCOPED_TRACE(entry);
    RunScreen("answer-file none.pal\n" + Item(entry) + "wait 1\nshot box\nkey Return\nwait 1\nshot menu\n" +
              Item(BACK));
    EXPECT_TRUE(returned);
    EXPECT_EQ(Pixel(Shot("box"), box.left + 3, box.top - 5), 0xFF0000u);  // the error frame
    EXPECT_TRUE(ShowsTexts(Shot("box"), BoxLines(box)));
    EXPECT_EQ(MenuCursor(Shot("menu")), entry);
  }
  EXPECT_EQ(FileType(dir + "none.pal"), TFileType::None);
  EXPECT_FALSE(P().palette);
  // Escape leaves without a palette to open.
  RunScreen("key Escape\n");
  EXPECT_TRUE(returned);
  // The start flag has nothing to open either: the menu comes first.
  RunScreen("wait 1\nshot start\nkey Escape\n", true);
  EXPECT_EQ(MenuCursor(Shot("start")), NEW);
}

TEST_F(PaletteConverterTest, NewImportAndExportOpenTheEditView) {
  WriteFile(dir + "game.pal", std::vector<uint8_t>(48, 34));
  WriteFile(dir + "junk.pal", std::vector<uint8_t>(50, 0));
  const std::string inView = "wait 1\nshot view\nkey Escape\n";
  // New: the default palette, the changed flag as it was.
  RunScreen(Item(NEW) + inView + Item(BACK));
  EXPECT_TRUE(returned);
  ASSERT_TRUE(P().palette);
  EXPECT_EQ(P().palette->RGB_Colors[6], 0xFFF3693Cu);
  EXPECT_FALSE(P().changed);
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(6) + 3, SwatchY(16, 6) + 3), 0xF3693Cu);

  // Import clears the flag (after the question) and shows what was read.
  P().changed = true;
  RunScreen("answer-file game.pal\n" + Item(IMPORT) + kYes + inView + Item(BACK));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(P().changed);
  EXPECT_EQ(P().palette->Duke2Vectors[0], (TVectorRGB{34, 34, 34}));
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(15) + 3, SwatchY(16, 15) + 3), 0x7D7D7Du);

  // A file no rule reads: the box, and the palette and its flag stay.
  auto kept = P().palette;
  P().changed = true;
  RunScreen("answer-file junk.pal\n" + Item(IMPORT) + kYes + "wait 1\nshot failed\nkey Return\nwait 1\nshot menu\n" +
            Item(BACK) + kYes);
  EXPECT_TRUE(ShowsTexts(Shot("failed"), BoxLines(Box("Could not import palette from junk.pal", 4))));
  EXPECT_EQ(MenuCursor(Shot("menu")), IMPORT);
  EXPECT_EQ(P().palette, kept);
  EXPECT_TRUE(P().changed);
  // No at the question asks for no file.
  RunScreen("answer-file game.pal\n" + Item(IMPORT) + kNo + Item(BACK) + kYes);
  EXPECT_EQ(P().palette, kept);

  // Export clears the flag and opens the view; a cancelled or failed one keeps it.
  RunScreen("answer-file cancel\n" + Item(EXPORT) + "key Return\n" + "answer-file nofolder/x.pal\n" + Item(EXPORT) +
            "key Return\nwait 1\nshot unwritten\nkey Return\nwait 1\nshot menu\n" + Item(BACK) + kYes);
  EXPECT_TRUE(returned);
  EXPECT_TRUE(P().changed);
  // A failed write says so, naming the file, as the other saves do.
  EXPECT_TRUE(ShowsTexts(Shot("unwritten"),
                         BoxLines(Box("An error occured while writing x.pal\n\nThe palette was NOT exported!", 4))));
  EXPECT_EQ(MenuCursor(Shot("menu")), EXPORT);
  RunScreen("answer-file out.pal\n" + Item(EXPORT) + "key Return\n" + inView + Item(BACK));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(P().changed);
  EXPECT_EQ(ReadFile(dir + "out.pal"), EncodeDukePalette(*kept));
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(0) + 3, SwatchY(16, 0) + 3), 0x7D7D7Du);

  // With a palette, Escape in the menu and the start flag open the view.
  RunScreen("key Escape\nwait 1\nshot view\nkey Escape\n" + Item(BACK));
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(0) + 3, SwatchY(16, 0) + 3), 0x7D7D7Du);
  RunScreen("wait 1\nshot view\nkey Escape\nwait 1\nshot menu\n" + Item(BACK), true);
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(0) + 3, SwatchY(16, 0) + 3), 0x7D7D7Du);
  EXPECT_EQ(MenuCursor(Shot("menu")), NEW);
}

TEST_F(PaletteConverterTest, ChangedPaletteKeptAcrossVisitsAndAskedAboutOnLeaving) {
  P().palette = Colours(20);
  RunScreen(Item(EDIT) + Keys("Right", 3) + "key Down\n" + kMarkSelected + "key Escape\nkey Escape\n" + Item(BACK) +
            "wait 1\nshot question\n" + kNo + "wait 1\nshot stayed\n" + Item(BACK) + kYes);
  EXPECT_TRUE(returned);
  const TBoxLayout question = Box("Palette has been changed.\n\nProceed anyway?", 13);
  EXPECT_EQ(Pixel(Shot("question"), question.left + 3, question.top - 5), 0xFF0000u);
  EXPECT_TRUE(ShowsTexts(Shot("question"), BoxLines(question)));
  EXPECT_EQ(MenuCursor(Shot("stayed")), BACK);
  EXPECT_TRUE(P().changed);

  // The next visit shows the same palette, still changed: leaving asks again.
  auto palette = P().palette;
  RunScreen("wait 1\nshot menu\n" + Item(EDIT) + Keys("Right", 3) + "key Down\nwait 1\nshot view\nkey Escape\n" +
            Item(BACK) + kNo + "key Escape\nkey Escape\n" + Item(BACK) + kYes);
  EXPECT_TRUE(returned);
  EXPECT_EQ(P().palette, palette);
  EXPECT_EQ(MarkedColours(), std::vector<int>{19});
  EXPECT_TRUE(P().changed);
  EXPECT_EQ(MenuCursor(Shot("menu")), NEW);  // each visit starts on the first entry
  EXPECT_TRUE(ShowsTexts(Shot("view"), {{"R=7", ValueX(S::EightBit), ValueY(20, C::Red)}, {"i=19", 256, 176 + 112}}));

  // New Palette asks too; No keeps the edited one.
  RunScreen(Item(NEW) + kNo + Item(BACK) + kYes);
  EXPECT_EQ(P().palette, palette);
  RunScreen(Item(NEW) + kYes + "key Escape\n" + Item(BACK) + kYes);
  EXPECT_NE(P().palette, palette);
  EXPECT_TRUE(P().changed);  // a new palette leaves the flag as it was
}

TEST_F(PaletteConverterTest, CloseRequestAsksAboutAChangedPalette) {
  struct TCase {
    const char* where;
    std::string steps;  // the close request comes after them, in that place
    bool inView;        // where the user stays after answering No
  };
  const std::vector<TCase> cases = {
      {"menu", "wait 1\n", false},
      {"colour selection", "key Escape\n", true},
      {"value editing", "key Escape\nkey Return\n", true},
      {"value field", "key Escape\nkey Return\nkey Return\n", true},
      {"export choice", Item(EXPORT), false},
      {"question", Item(BACK), false},
  };
  for (const auto& c : cases) {
    for (bool changed : {false, true}) {
      SCOPED_TRACE(std::string(c.where) + (changed ? ", changed" : ""));
      P().palette = Colours(16);
      P().changed = changed;
      DeleteFile(Shot("stayed"));
      std::string steps = c.steps;
      if (std::string(c.where) == "question") steps += changed ? kNo : "";  // unchanged: Back left at once
      if (changed) {
        // No keeps the user in the converter, until the next close is answered Yes.
        steps += "close\n" + kNo + "wait 1\nshot stayed\nclose\n" + kYes;
      } else {
        steps += "close\n";
      }
      RunScreen(steps);
      if (!changed && std::string(c.where) == "question") {
        EXPECT_TRUE(returned);
        continue;
      }
      EXPECT_TRUE(ended);
      EXPECT_FALSE(returned);
      if (!changed) continue;
      if (c.inView) {
        EXPECT_EQ(Pixel(Shot("stayed"), SwatchX(5) + 3, SwatchY(16, 5) + 3), P().palette->RGB_Colors[5] & 0xFFFFFF);
      } else {
        EXPECT_GE(MenuCursor(Shot("stayed")), 0);
      }
    }
  }
  // The box without a palette hands the close request back, and the menu ends the program.
  ResetPaletteConverter();
  RunScreen(Item(EXPORT) + "close\n");
  EXPECT_TRUE(ended);
}

TEST_F(PaletteConverterTest, ExportedFilesReadByReadersOfTheirOwn) {
  P().palette = Colours(20);
  // An edited colour must reach every file: colour 17's blue typed on the Duke scale.
  std::string steps = Item(EDIT) + "key Down\nkey Right\nkey Return\n" + Keys("Right", 2) + Keys("Down", 2) +
                      "key Return\n" + Typed("34") + "key Escape\nkey Escape\n";
  const char* files[] = {"duke.pal", "out.act", "riff.pal", "out.bmp", "out.png", "out.gif"};
  for (int format = 0; format < 6; ++format)
    steps += "answer-file " + std::string(files[format]) + "\n" + Item(EXPORT) + Keys("Down", format) +
             (format == 0 ? "key Return\nkey Return\n" : "key Return\n") + "key Escape\n";  // the 16-colour box
  RunScreen(steps + Item(BACK));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(P().changed);
  const TPalette& p = *P().palette;
  ASSERT_EQ(PaletteValue(p, 17, S::EightBit, C::Blue), 125);
  std::ostringstream want, duke;
  for (int i = 0; i < 20; ++i) {
    const TVectorRGB& c = p.EightBitVectors[i];
    want << "(" << int{c.Red} << "," << int{c.Green} << "," << int{c.Blue} << "),";
    const TVectorRGB& d = p.Duke2Vectors[i];
    if (i < 16) duke << "(" << int{d.Red} << "," << int{d.Green} << "," << int{d.Blue} << "),";
  }
  auto r = RunPython("import struct\nfrom PIL import Image\nd = '" + dir + "'\nwant = [" + want.str() + "]\nduke = [" +
                     duke.str() +
                     "]\n"
                     "game = open(d + 'duke.pal', 'rb').read()\n"
                     "assert [tuple(game[3 * i:3 * i + 3]) for i in range(16)] == duke and len(game) == 48\n"
                     "act = open(d + 'out.act', 'rb').read()\n"
                     "assert len(act) == 772\n"
                     "count, flag = struct.unpack('>HH', act[768:])\n"
                     "assert (count, flag) == (20, 0xFFFF), (count, flag)\n"
                     "got = [struct.unpack_from('3B', act, 3 * i) for i in range(256)]\n"
                     "assert got[:20] == want and set(got[20:]) == {(0, 0, 0)}, got\n"
                     "riff = open(d + 'riff.pal', 'rb').read()\n"
                     "tag, size, form, chunk, csize, version, n = struct.unpack_from('<4sI4s4sIHH', riff)\n"
                     "assert (tag, form, chunk) == (b'RIFF', b'PAL ', b'data'), (tag, form, chunk)\n"
                     "assert size == len(riff) - 8 and csize == len(riff) - 20 and version == 0x300 and n == 20\n"
                     "got = [struct.unpack_from('4B', riff, 24 + 4 * i) for i in range(n)]\n"
                     "assert [g[:3] for g in got] == want and all(g[3] == 0 for g in got), got\n"
                     "for name in ('out.bmp', 'out.png', 'out.gif'):\n"
                     "    im = Image.open(d + name)\n"
                     "    assert im.mode == 'P' and im.size == (128, 16), (name, im.mode, im.size)\n"
                     "    pal = im.getpalette()\n"
                     "    for k, c in enumerate(want):\n"
                     "        assert tuple(pal[3 * k:3 * k + 3]) == c, (name, k)\n"
                     "        assert im.getpixel(((k % 16) * 8 + 5, (k // 16) * 8 + 2)) == k, (name, k)\n"
                     "    assert im.getpixel((127, 15)) == 0, name\n"
                     "bmp = open(d + 'out.bmp', 'rb').read()\n"
                     "assert struct.unpack_from('<H', bmp, 28)[0] == 8\n"
                     "print('ok')\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "ok\n");
  EXPECT_EQ(PaletteValue(p, 17, S::Duke, C::Blue), 34);
}

TEST_F(PaletteConverterTest, PaletteWithoutColours) {
  // A RIFF palette may hold no colours at all: the view shows none and
  // has no value to edit.
  std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'P', 'A', 'L', ' ',
                               'd', 'a', 't', 'a', 4,  0, 0, 0, 0,   3,   0,   0};
  WriteFile(dir + "empty.pal", riff);
  RunScreen("answer-file empty.pal\n" + Item(IMPORT) + "key Down\nkey Right\nkey Return\nkey Return\nclick left " +
            At(kViewLeft + 20, ValueY(0, C::Red) + 4) + "\nwait 1\nshot view\nkey Escape\n" + Item(BACK));
  EXPECT_TRUE(returned);
  ASSERT_TRUE(P().palette);
  EXPECT_EQ(P().palette->ColorCount, 0);
  EXPECT_FALSE(P().changed);
  // No value after "R=", no cursor before it, no colour in the last row.
  const int top = ViewTop(0);
  EXPECT_TRUE(ShowsTexts(Shot("view"), {{" R=   ", ValueX(S::EightBit) - 8, ValueY(0, C::Red)},
                                        {"0-68", kViewLeft + 104, top + 80},
                                        {"                ", kViewLeft + 8, top + 8 * 12}}));
}

TEST_F(PaletteConverterTest, MainMenuEntryFive) {
  const std::string ini = "[GAME]\ndir=" + dir + "\n[DOSBOX]\npath=*none*\n";
  int status = RunProgram(ini,
                          Keys("Down", 5) + "key Return\n" + Item(NEW) + "wait 1\nshot view\nkey Escape\n" +
                              Item(BACK) + "wait 1\nshot main\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Pixel(Shot("view"), SwatchX(6) + 3, SwatchY(16, 6) + 3), 0xF3693Cu);
  EXPECT_EQ(MainMenuCursorRow(Shot("main")), 5);  // the main menu keeps its place
}

TEST_F(PaletteConverterTest, ImportsThePalettesOfTheDemoGame) {
  ASSERT_EQ(RunCommand(std::string(KRANTEL_CLI_PATH) + " demo " + ShellQuote(dir + "demo") + " >/dev/null").status, 0);
  ASSERT_EQ(RunCommand(std::string(KRANTEL_CLI_PATH) + " cmp extract " + ShellQuote(dir + "demo/NUKEM2.CMP") + " " +
                       ShellQuote(dir + "game") + " >/dev/null")
                .status,
            0);
  struct TCase {
    const char* file;
    int colours;
    std::string moves;  // then the selected colour is marked
    int selected;
  };
  const TCase cases[] = {
      {"GAMEPAL.PAL", 16, "key Down\n", 0},
      {"TITLE1.MNI", 16, Keys("Right", 9), 9},  // the palette behind the picture
      {"PICTURE.MNI", 256, Keys("Down", 15) + Keys("Right", 10) + "key Down\n", 250},
      {"PICTURE.MNI", 256, Keys("Down", 20) + "key Up\n", 224},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ResetPaletteConverter();
    RunScreen("answer-file game/" + std::string(c.file) + "\n" + Item(IMPORT) + "wait 1\nshot view\n" + c.moves +
              kMarkSelected + kLeave);
    EXPECT_TRUE(returned);
    ASSERT_TRUE(P().palette);
    EXPECT_EQ(P().palette->ColorCount, c.colours);
    EXPECT_EQ(MarkedColours(), std::vector<int>{c.selected});
    // Each swatch shows its colour as read.
    TPalettePtr read = ReadPaletteFile(dir + "game/" + c.file);
    ASSERT_TRUE(read);
    for (int i = 0; i < c.colours; i += 5)
      EXPECT_EQ(Pixel(Shot("view"), SwatchX(i) + 4, SwatchY(c.colours, i) + 4), read->RGB_Colors[i] & 0xFFFFFF) << i;
  }
}

}  // namespace
