// The built-in font, icons and help text, checked for the roles the screens rely on.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <set>

#include "gamedata/actor_catalogue.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "support/test_support.h"

namespace {

// Gives null both when the resource is absent and when it does not decode, so each caller asserts
// the result before using it.
TPixmapPtr LoadResourcePixmap(const std::string& name) {
  auto stream = OpenResource(name);
  return stream ? LoadPixmap(*stream) : nullptr;
}

// The 64 pixels of frame n (16 frames a row), as 0xAARRGGBB.
std::vector<uint32_t> Frame(const TPixmap& p, int n) {
  // Frames are 8 by 8 pixels, numbered left to right and then down. Frame 28 is column 12 of row
  // 1, so its top left pixel is at (96, 8). The pixels are stored row by row, so two frames are
  // equal as vectors only if every pixel matches, alpha included.
  std::vector<uint32_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(p.ReadPixel((n % 16) * 8 + x, (n / 16) * 8 + y));
  return px;
}
int Count(const std::vector<uint32_t>& px, const std::function<bool(uint32_t)>& pred) {
  int n = 0;
  for (uint32_t p : px) n += pred(p);
  return n;
}
bool Transparent(uint32_t p) { return (p >> 24) == 0; }
bool White(uint32_t p) { return p == 0xFFFFFFFF; }
// Opaque, with red, green and blue each below 0x40. An exact black is not required, so the outline
// may be any very dark shade.
bool Dark(uint32_t p) {
  return (p >> 24) == 0xFF && (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40;
}

TEST(BuiltInFont, GlyphsHaveTheirRoles) {
  auto font = LoadResourcePixmap("chars.png");
  ASSERT_TRUE(font);
  ASSERT_EQ(font->Width(), 128);
  // 136 pixels are 17 rows of 16 frames, numbers 0 to 271. The first 16 rows cover the byte values
  // and the last row holds the symbols 256 to 271.
  ASSERT_EQ(font->Height(), 136);
  std::set<std::vector<uint32_t>> printable;
  for (int c = 33; c < 127; ++c) {
    auto px = Frame(*font, c);
    EXPECT_GE(Count(px, White), 3) << c;  // the apostrophe and the full stop are small
    // The two counts must add up to all 64 pixels, which rules out any other colour and any half
    // transparent edge.
    EXPECT_EQ(Count(px, White) + Count(px, Transparent), 64) << "white on transparent: " << c;
    printable.insert(px);
  }
  // A set drops duplicates, so two characters drawn alike would leave fewer than the 94 codes from
  // 33 to 126.
  EXPECT_EQ(printable.size(), 94u) << "every printable character looks different";
  EXPECT_EQ(Count(Frame(*font, 32), Transparent), 64);
  for (int c = 16; c <= 26; ++c) {
    auto px = Frame(*font, c);
    EXPECT_GT(Count(px, White), 8) << c;
    EXPECT_GT(Count(px, Dark), 8) << "dark outline: " << c;
  }
  for (int c = 28; c <= 31; ++c) EXPECT_GT(Count(Frame(*font, c), White), 10) << c;
  // The arrows point four different ways.
  EXPECT_EQ(
      (std::set<std::vector<uint32_t>>{Frame(*font, 28), Frame(*font, 29), Frame(*font, 30), Frame(*font, 31)}).size(),
      4u);
  auto block0 = Frame(*font, 0), block1 = Frame(*font, 1);
  // Each block is compared with its own first pixel, which proves one flat colour without fixing
  // which colour it is. The checks after it ask only that the two differ and hold more blue than
  // red.
  EXPECT_EQ(Count(block0, [&](uint32_t p) { return p == block0[0]; }), 64);
  EXPECT_EQ(Count(block1, [&](uint32_t p) { return p == block1[0]; }), 64);
  EXPECT_NE(block0[0], block1[0]);
  for (uint32_t p : {block0[0], block1[0]}) EXPECT_GT(p & 0xFF, (p >> 16) & 0xFF) << "blue: " << std::hex << p;
  EXPECT_EQ(Count(Frame(*font, 2), White), 32);
  // These codes must stay blank; 3, 15 and 27 lie just beside the ranges checked above, so a glyph
  // drawn one cell off shows up here.
  for (int c : {3, 15, 27, 128, 200, 255}) EXPECT_EQ(Count(Frame(*font, c), Transparent), 64) << c;
  std::set<std::vector<uint32_t>> symbols;
  for (int c = 256; c < 272; ++c) {
    auto px = Frame(*font, c);
    EXPECT_GT(64 - Count(px, Transparent), 5) << c;
    symbols.insert(px);
  }
  EXPECT_EQ(symbols.size(), 16u);
}

TEST(BuiltInIcons, OneDistinctIconPerCatalogueType) {
  auto icons = LoadResourcePixmap("icons.png");
  ASSERT_TRUE(icons);
  ASSERT_EQ(icons->Width(), 128);
  // 152 pixels are 19 rows of 16 icons, one for each of the types 0 to 303.
  ASSERT_EQ(icons->Height(), 152);
  // The catalogue is shared by the whole program. It is reset before loading so that nothing from
  // an earlier test remains, and again at the end. Only EXPECT checks stand in between, and they
  // let the test run on to that last reset.
  ResetActorCatalogue();
  LoadActorCatalogue();
  const auto& names = ActorCatalogue().names;
  std::set<std::vector<uint32_t>> seen;
  int catalogued = 0;
  for (int t = 0; t < 304; ++t) {
    auto px = Frame(*icons, t);
    EXPECT_GT(64 - Count(px, Transparent), 4) << t;
    // Only types with a name must be unique. The unnamed ones repeat by design, as the last checks
    // show, so they stay out of the set.
    if (!names[static_cast<size_t>(t)].empty()) {
      ++catalogued;
      EXPECT_TRUE(seen.insert(px).second) << "type " << t << " looks like another";
    }
  }
  EXPECT_EQ(catalogued, 157);
  // Types of one category share their tile colour (the pixel left of the digits).
  EXPECT_EQ(icons->ReadPixel(31 % 16 * 8 + 3, 31 / 16 * 8), icons->ReadPixel(32 % 16 * 8 + 3, 32 / 16 * 8));
  // The operators run from left to right: type 31 is column 15 of row 1, pixel (123, 8), and type
  // 1 is pixel (11, 0). Different categories need different tile colours.
  EXPECT_NE(icons->ReadPixel(31 % 16 * 8 + 3, 31 / 16 * 8), icons->ReadPixel(1 % 16 * 8 + 3, 1 / 16 * 8));
  // Without a catalogue line an icon shows the last hexadecimal digit: 2, 18 and 34 look alike.
  EXPECT_EQ(Frame(*icons, 2), Frame(*icons, 18));
  // In hexadecimal the three types are 02, 12 and 22, so they share the digit 2, while type 3 must
  // differ.
  EXPECT_EQ(Frame(*icons, 2), Frame(*icons, 34));
  EXPECT_NE(Frame(*icons, 2), Frame(*icons, 3));
  ResetActorCatalogue();
}

TEST(BuiltInHelp, ContentAndLineEnds) {
  auto stream = OpenResource("help.txt");
  ASSERT_TRUE(stream);
  std::string text = stream->ReadString(stream->Size());
  EXPECT_EQ(text.rfind("ONLINE HELP\r\n___________\r\n", 0), 0u);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "CR LF at " << i;
    }
  }
  for (const char* line : {
           " Arrow Keys : moves cursor in the menus\r\n",
           " Enter      : selects the current menu item\r\n",
           "NOTE: The mouse will now work in the menus, too!\r\n",
           "In the Level Editor, you can use the following keys:\r\n",
           " Arrow Keys : scrolls through the level\r\n",
           " Space Bar  : toggles side bar visibility (always/mouseover)\r\n",
           " Tab        : switches actor visualization (Sprites/Icons)\r\n              and toggles TileInfo "
           "drawing\r\n",
           " 1, 2 and 3 : changes active plane (SOLID, MASKED or ACTORS)\r\n",
           " Num + or - : zooms in or out (only affects level)\r\n",
           " Delete     : clears selection\r\n",
           " F1         : shows this help text\r\n",
           " F2         : shows a list of errors and warnings\r\n",
           " F3         : undo last action\r\n",
           " F4         : redo last undo\r\n",
           " F11        : playtests in RigelEngine, Duke starting\r\n              in the cell under the mouse\r\n",
           " F12        : preview level with in-game viewport\r\n",
           " Shift      : speeds up scrolling when held down,\r\n              activates flood fill\r\n",
           " Escape     : shows the menu\r\n",
           "Controls:\r\n---------\r\n",
           "Thanks:\r\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
