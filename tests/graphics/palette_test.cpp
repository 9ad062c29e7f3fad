#include "graphics/palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "support/test_support.h"

namespace {

// The documented expansion: the value times four within a byte, its top two
// bits repeated below.
int ExpectedSixToEight(int v) {
  // Only the low six bits count, so 64 gives 0 again. For 30 the result is 120 + 1 = 121, and 63
  // reaches the full 252 + 3 = 255.
  int m = v % 64;
  return 4 * m + m / 16;
}

TEST(ColorScales, SixToEightBitForEveryByte) {
  for (int v = 0; v < 256; ++v) EXPECT_EQ(SixToEightBit(v), ExpectedSixToEight(v)) << v;
  const int spots[][2] = {{63, 255}, {15, 60}, {30, 121}, {45, 182}, {60, 243}, {0, 0}};
  for (auto& s : spots) EXPECT_EQ(SixToEightBit(s[0]), s[1]) << s[0];
}

TEST(ColorScales, EightToSixBitForEveryByte) {
  for (int v = 0; v < 256; ++v) {
    int q = v / 4, expected = q;
    // Dividing by four is right unless the expansion lands more than 2 away. 3 gives q = 0, which
    // is 3 off, so it moves up to 1 (expansion 4); 252 gives q = 63, whose 255 is 3 off, so it
    // moves down to 62 (expansion 251). At a distance of exactly 2, as for 2 or 67, q stays.
    if (v - ExpectedSixToEight(q) > 2)
      expected = q + 1;
    else if (ExpectedSixToEight(q) - v > 2)
      expected = q - 1;
    int got = EightToSixBit(v);
    EXPECT_EQ(got, expected) << v;
    ASSERT_GE(got, 0);
    ASSERT_LE(got, 63);
    // Its expansion is as near to v as any 6-bit value's.
    int best = 1000;
    // Searches all 64 values, which checks the rounding without relying on the formula above. The
    // starting 1000 is larger than any possible distance.
    for (int c = 0; c < 64; ++c) best = std::min(best, std::abs(SixToEightBit(c) - v));
    EXPECT_EQ(std::abs(SixToEightBit(got) - v), best) << v;
  }
  const int spots[][2] = {{2, 0}, {3, 1}, {67, 16}, {255, 63}, {1, 0}};
  for (auto& s : spots) EXPECT_EQ(EightToSixBit(s[0]), s[1]) << s[0];
}

TEST(ColorScales, DukeScaleForEveryByte) {
  for (int v = 0; v < 256; ++v) {
    int b = v - 1;
    // The Duke scale starts at 1 and has spare steps, and b / 16 takes out one for every sixteen:
    // 17 gives 16 - 1 = 15 and 68 gives 67 - 4 = 63. 0 is handled apart and means black, as 1
    // does.
    EXPECT_EQ(DukeToSixBit(v), v == 0 ? 0 : b - b / 16) << v;
    // The reverse steps over the spare values: 14 gives 15 but 15 gives 17, and 45 gives 46 + 2 =
    // 48 while 46 gives 47 + 3 = 50.
    int duke = v < 15 ? v + 1 : v <= 30 ? v + 2 : v + 1 + (v - 1) / 15;
    EXPECT_EQ(SixBitToDuke(v), duke) << v;
    EXPECT_EQ(EightBitToDuke(v), SixBitToDuke(EightToSixBit(v))) << v;
    EXPECT_EQ(DukeToEightBit(v), SixToEightBit(DukeToSixBit(v))) << v;
  }
  // Only this direction is lossless. Starting from a Duke value, 16 becomes 15 and returns as 17.
  for (int v = 0; v < 64; ++v) EXPECT_EQ(DukeToSixBit(SixBitToDuke(v)), v) << v;
  const int toSix[][2] = {{0, 0}, {1, 0}, {17, 15}, {33, 30}, {49, 45}, {68, 63}};
  for (auto& s : toSix) EXPECT_EQ(DukeToSixBit(s[0]), s[1]) << s[0];
  const int toDuke[][2] = {{0, 1},   {14, 15}, {15, 17}, {30, 32}, {31, 34},
                           {45, 48}, {46, 50}, {60, 64}, {61, 66}, {63, 68}};
  for (auto& s : toDuke) EXPECT_EQ(SixBitToDuke(s[0]), s[1]) << s[0];
}

TEST(Palette, InitAndLoadColorTable) {
  TPalette p;
  EXPECT_EQ(p.ColorCount, 0);
  // The count is held to 256.
  p.Init(300);
  EXPECT_EQ(p.ColorCount, 256);
  EXPECT_EQ(p.Duke2Vectors.size(), 256u);

  p.LoadColorTable({0x80FF7F03, 0xFF000000});
  ASSERT_EQ(p.ColorCount, 2);
  EXPECT_EQ(p.RGB_Colors[0], 0x80FF7F03u);  // kept unchanged, alpha too
  EXPECT_EQ(p.EightBitVectors[0], (TVectorRGB{255, 127, 3}));
  // 127 becomes 31 on the 6-bit scale and 34 on the Duke scale. 31 would expand to 125, yet the
  // 8-bit vector keeps 127: the coarser scales are derived from it and never written back.
  EXPECT_EQ(p.SixBitVectors[0], (TVectorRGB{63, 31, 1}));
  EXPECT_EQ(p.Duke2Vectors[0], (TVectorRGB{68, 34, 2}));
  // Black is 1, not 0, when it is converted to the Duke scale.
  EXPECT_EQ(p.Duke2Vectors[1], (TVectorRGB{1, 1, 1}));

  p.LoadColorTable({});  // an empty table changes nothing
  EXPECT_EQ(p.ColorCount, 2);

  auto fresh = NewPalette();
  ASSERT_EQ(fresh->ColorCount, 16);
  EXPECT_EQ(fresh->RGB_Colors[6], 0xFFF3693Cu);
}

TEST(Palette, SetPaletteValueDerivesTheOtherScalesOfThatChannel) {
  using S = TColourScale;
  using C = TColourChannel;
  struct TCase {
    S scale;
    C channel;
    int typed;
    int eight, six, duke;  // the channel on each scale afterwards
  };
  // The typed scale keeps its value and the other two follow from it: Duke 34 gives 31, then 125.
  // Deriving the typed scale again would turn Duke 16 into 17.
  const TCase cases[] = {
      {S::EightBit, C::Red, 255, 255, 63, 68},  {S::Duke, C::Red, 34, 125, 31, 34},
      {S::SixBit, C::Green, 30, 121, 30, 32},   {S::Duke, C::Blue, 16, 60, 15, 16},    // 16 is kept as typed
      {S::EightBit, C::Blue, 300, 255, 63, 68}, {S::SixBit, C::Red, 64, 255, 63, 68},  // held to the scale
      {S::Duke, C::Green, 99, 255, 63, 68},     {S::EightBit, C::Green, -5, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TPalette p;
    // The two entries have different alpha bytes, and the second is never edited, so a change that
    // spills into the neighbour shows.
    p.LoadColorTable({0xAA102030, 0xFF405060});
    const TVectorRGB otherEight = p.EightBitVectors[1];
    ASSERT_TRUE(SetPaletteValue(p, 0, c.scale, c.channel, c.typed));
    EXPECT_EQ(PaletteValue(p, 0, S::EightBit, c.channel), c.eight);
    EXPECT_EQ(PaletteValue(p, 0, S::SixBit, c.channel), c.six);
    EXPECT_EQ(PaletteValue(p, 0, S::Duke, c.channel), c.duke);
    // The other channels keep what they were read as; the entry drops the alpha byte.
    TVectorRGB e = p.EightBitVectors[0];
    EXPECT_EQ(e.Red, c.channel == C::Red ? c.eight : 0x10);
    EXPECT_EQ(e.Green, c.channel == C::Green ? c.eight : 0x20);
    EXPECT_EQ(e.Blue, c.channel == C::Blue ? c.eight : 0x30);
    EXPECT_EQ(p.RGB_Colors[0], (uint32_t{e.Red} << 16) | (uint32_t{e.Green} << 8) | e.Blue);
    EXPECT_EQ(p.EightBitVectors[1], otherEight);
    EXPECT_EQ(p.RGB_Colors[1], 0xFF405060u);
  }
  TPalette p;
  p.Init(2);
  // An index outside the palette is refused on writing and reads as 0.
  EXPECT_FALSE(SetPaletteValue(p, 2, S::EightBit, C::Red, 1));
  EXPECT_FALSE(SetPaletteValue(p, -1, S::EightBit, C::Red, 1));
  EXPECT_EQ(PaletteValue(p, 2, S::Duke, C::Red), 0);
}

TEST(GamePalette, SetGetResetAndDefault) {
  // The palette outlives a test, so this one starts from the defaults and restores them at the
  // end.
  ResetGamePalette();
  ASSERT_EQ(GetGamePalette().size(), 16u);
  EXPECT_EQ(GetGamePalette()[0], 0xFF000000u);
  EXPECT_EQ(GetGamePalette()[11], 0xFF0000F3u);
  EXPECT_EQ(GetGamePalette()[15], 0xFFF3F3F3u);
  TColorTable t = {0xFF123456};
  SetGamePalette(t);
  t[0] = 0;  // a copy was taken
  EXPECT_EQ(GetGamePalette(), TColorTable{0xFF123456});
  ResetGamePalette();
  EXPECT_EQ(GetGamePalette(), DefaultGamePalette());
}

TEST(GamePalette, LoadPaletteFileReadsDukeScale) {
  std::vector<uint8_t> bytes = {0xFF, 68, 0, 34, 1, 1, 1};  // one byte before, then two colours
  TBytesStream s(bytes);
  s.Seek(1);
  TColorTable t = LoadPaletteFile(s);  // runs short: only what the stream holds
  // 68 means 255, 34 means 125 (0x7D), and both 0 and 1 mean 0. Reading starts at the current
  // position, so the leading 0xFF plays no part, and the entries come out opaque.
  EXPECT_EQ(t, (TColorTable{0xFFFF007D, 0xFF000000}));
  EXPECT_TRUE(LoadPaletteFile(MakeTempDir() + "/missing.pal").empty());
}

// Test data in which neighbouring bytes differ: colour 1 is made of bytes 3 to 5, which are 24, 31
// and 38. From byte 9 on, values above 63 occur, which is what makes 768 such bytes an ACT
// palette.
std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

// Builds a RIFF palette with a 24-byte header and four bytes per colour. The size fields follow
// the colours really written, while count is passed separately so that a case can claim more than
// the file holds. The 0x55 in each fourth byte must not reach the imported colour.
std::vector<uint8_t> Riff(const std::string& form, uint16_t count, int colours) {
  TBytesStream s;
  s.WriteString("RIFF");
  s.WriteInt(static_cast<uint32_t>(colours * 4 + 16));
  s.WriteString(form);
  s.WriteInt(static_cast<uint32_t>(colours * 4 + 4));
  s.WriteByte(0);
  s.WriteByte(3);
  s.WriteShort(count);
  for (int i = 0; i < colours; ++i) {
    s.WriteByte(static_cast<uint8_t>(10 * i));
    s.WriteByte(static_cast<uint8_t>(255 - i));
    s.WriteByte(static_cast<uint8_t>(i));
    s.WriteByte(0x55);
  }
  return s.Bytes();
}

// Read from a file and from a stream, which must agree; the stream is read
// from its start wherever it stands.
TPalettePtr Import(const std::vector<uint8_t>& bytes, const char* name = "in.pal") {
  std::string path = MakeTempDir() + name;
  WriteFile(path, bytes);
  TPalettePtr fromFile = ReadPaletteFile(path);
  TBytesStream stream(bytes);
  stream.Seek(static_cast<int64_t>(bytes.size() / 2));
  TPalettePtr fromStream = ReadPaletteFile(stream);
  EXPECT_EQ(fromStream == nullptr, fromFile == nullptr) << name;
  if (fromFile && fromStream) {
    EXPECT_EQ(fromStream->RGB_Colors, fromFile->RGB_Colors) << name;
    EXPECT_EQ(fromStream->Duke2Vectors, fromFile->Duke2Vectors) << name;
  }
  return fromFile;
}

// For a refused case the entry and the three vectors are not looked at.
struct TImportCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int count;  // -1: refused
  int entry;  // checked entry
  TVectorRGB eight, six, duke;
  uint32_t alpha = 0;  // top byte of RGB_Colors: a picture's table keeps its own
};

// Several formats share a length, so the order in which the rules are tried decides the result;
// these cases fix that order.
TEST(PaletteImport, RulesInOrder) {
  std::vector<uint8_t> act772 = Ramp(772);
  // Bytes 768 and 769 hold the colour count, high byte first, here 5.
  act772[768] = 0;
  act772[769] = 5;
  std::vector<uint8_t> actBig = Ramp(772);
  actBig[768] = 0x01;
  actBig[769] = 0x2C;  // 300: at most 256 are taken
  std::vector<uint8_t> duke(48, 0);
  duke[3] = 68, duke[4] = 0, duke[5] = 34;
  std::vector<uint8_t> picture16(32048, 0xAA);
  // The palette is the last 48 bytes, so colour 1 is the Duke values 3, 4, 5, which mean 2, 3, 4
  // on the 6-bit scale.
  for (int i = 32000; i < 32048; ++i) picture16[i] = static_cast<uint8_t>(i - 32000);
  std::vector<uint8_t> vga = Ramp(64768);
  std::vector<uint8_t> riffShort = Riff("PAL data", 9, 4);  // claims more colours than it holds
  std::vector<uint8_t> riff300 = Riff("PAL data", 300, 300);
  std::vector<uint8_t> riffOddSize = Riff("PAL data", 4, 4);
  riffOddSize.push_back(0);                              // size field no longer matches: no rule reads 41 bytes
  std::vector<uint8_t> riff48 = Riff("PAL data", 6, 6);  // as long as a game palette: RIFF comes first
  // A bitmap padded to an ACT's length is still read as a bitmap.
  std::vector<uint8_t> bmp768 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0,  0,  1,  0, 0,
                                 0,   1,   0, 0, 0, 1, 0, 1, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0,  0,  0, 0,
                                 0,   0,   0, 0, 2, 0, 0, 0, 0, 0, 0,  0, 1, 2, 3,  0, 40, 50, 60, 0};
  // The colour table stores blue first, so 40, 50, 60 must be read as red 60, green 50, blue 40.
  // The 'B' is 66, above 63, so by length alone these bytes would pass for an ACT palette.
  bmp768.resize(768, 0);
  std::vector<uint8_t> vga768(768);
  for (size_t i = 0; i < vga768.size(); ++i) vga768[i] = static_cast<uint8_t>(i % 64);
  std::vector<uint8_t> act768Dark = vga768;
  // Byte 767 was 63. This single change switches the reading of the whole file: colour 1 is now
  // taken as 8-bit 3, 4, 5 instead of being expanded to 12, 16, 20.
  act768Dark[767] = 64;  // one brighter value: an ACT file after all

  const TImportCase cases[] = {
      {"ACT 768", Ramp(768), 256, 1, {24, 31, 38}, {6, 8, 9}, {7, 9, 10}},
      {"768 bytes, none above 63: 6-bit", vga768, 256, 1, {12, 16, 20}, {3, 4, 5}, {4, 5, 6}},
      {"768 bytes, one value 64: ACT", act768Dark, 256, 1, {3, 4, 5}, {1, 1, 1}, {2, 2, 2}},
      {"ACT 772, count 5", act772, 5, 4, {87, 94, 101}, {21, 23, 25}, {23, 25, 27}},
      {"ACT 772, count 300", actBig, 256, 255, {238, 245, 252}, {59, 61, 62}, {63, 66, 67}},
      {"game palette, 48 bytes", duke, 16, 1, {255, 0, 125}, {63, 0, 31}, {68, 0, 34}},
      {"16-colour picture", picture16, 16, 1, {8, 12, 16}, {2, 3, 4}, {3, 4, 5}},
      {"256-colour picture", vga, 256, 0, {12, 40, 69}, {3, 10, 17}, {4, 11, 19}},
      {"RIFF", Riff("PAL data", 4, 4), 4, 3, {30, 252, 3}, {7, 62, 1}, {8, 67, 2}},
      {"RIFF, 300 colours", riff300, 256, 255, {0xF6, 0, 255}, {61, 0, 63}, {66, 1, 68}},
      {"RIFF of 48 bytes", riff48, 6, 5, {50, 250, 5}, {12, 62, 1}, {13, 67, 2}},
      {"BMP of 768 bytes", bmp768, 2, 1, {60, 50, 40}, {15, 12, 10}, {17, 13, 11}, 0xFF000000},
      {"RIFF, wrong form", Riff("PAL date", 4, 4), -1, 0, {}, {}, {}},
      {"RIFF, count beyond the data", riffShort, -1, 0, {}, {}, {}},
      {"RIFF size mismatch", riffOddSize, -1, 0, {}, {}, {}},
      {"unknown size", Ramp(100), -1, 0, {}, {}, {}},
      {"empty file", {}, -1, 0, {}, {}, {}},
  };
  for (const auto& c : cases) {
    TPalettePtr p = Import(c.bytes);
    if (c.count < 0) {
      EXPECT_FALSE(p) << c.what;
      continue;
    }
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(p->ColorCount, c.count) << c.what;
    // Fatal, because the lines below index the palette with c.entry.
    ASSERT_EQ(p->RGB_Colors.size(), static_cast<size_t>(c.count)) << c.what;
    EXPECT_EQ(p->EightBitVectors[c.entry], c.eight) << c.what;
    EXPECT_EQ(p->SixBitVectors[c.entry], c.six) << c.what;
    EXPECT_EQ(p->Duke2Vectors[c.entry], c.duke) << c.what;
    EXPECT_EQ(p->RGB_Colors[c.entry],
              c.alpha | static_cast<uint32_t>(c.eight.Red << 16 | c.eight.Green << 8 | c.eight.Blue))
        << c.what;
  }
  EXPECT_FALSE(ReadPaletteFile(MakeTempDir() + "missing.act"));
}

TEST(PaletteImport, A768BytePaletteSaysWhichReadingItTook) {
  std::vector<uint8_t> dark(768, 63), bright(768, 63);
  bright[0] = 200;
  for (const auto& [bytes, line] : {std::pair{dark, "768-byte palette: no value above 63, read as a 6-bit VGA palette"},
                                    std::pair{bright, "768-byte palette: read as an ACT palette (8-bit values)"}}) {
    // Clears the log, so a line found afterwards comes from this import and not from the previous
    // one.
    ResetLog();
    ASSERT_TRUE(Import(bytes));
    EXPECT_NE(LoggedText().find(line), std::string::npos) << LoggedText();
  }
}

TEST(PaletteImport, PictureColourTables) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(8, 8);
  image->fColorTable = {0xFF102030, 0xFF405060, 0xFFFFFFFF};
  std::string dir = MakeTempDir();
  ASSERT_TRUE(SaveIndexedPNG(image, dir + "a.png", false));
  ASSERT_TRUE(SaveIndexedBMP(image, dir + "a.bmp", 8, true));
  ASSERT_TRUE(SaveIndexedGIF(image, dir + "a.gif", true));
  for (const char* name : {"a.png", "a.bmp", "a.gif"}) {
    TPalettePtr p = Import(ReadFile(dir + name), name);
    ASSERT_TRUE(p) << name;
    ASSERT_GE(p->ColorCount, 3) << name;
    EXPECT_EQ(p->RGB_Colors[1] & 0xFFFFFF, 0x405060u) << name;
    EXPECT_EQ(p->EightBitVectors[1], (TVectorRGB{0x40, 0x50, 0x60})) << name;
  }
  // A BMP that its reader refuses ends the import: no later rule guesses.
  std::vector<uint8_t> bmp = ReadFile(dir + "a.bmp");
  bmp[28] = 24;  // bits per pixel
  EXPECT_FALSE(Import(bmp, "bad.bmp"));
}

// Even colour 0 is not black (0x030201), so real entries can be told from zero padding.
TPalettePtr Palette(int count) {
  auto p = std::make_shared<TPalette>();
  p->Init(count);
  TColorTable table;
  for (int i = 0; i < count; ++i) table.push_back(static_cast<uint32_t>(i * 0x0B0D11 + 0x030201) & 0xFFFFFF);
  p->LoadColorTable(table);
  return p;
}

TEST(PaletteExport, EveryFormatRoundTrips) {
  auto p = Palette(20);
  std::string dir = MakeTempDir();
  for (const auto& f : PaletteFormats()) {
    // Each name joins the command-line name and the extension; the checks after the loop open
    // duke.PAL, act.ACT and riff.PAL by these names.
    std::string path = dir + f.cliName + "." + f.extension;
    ASSERT_TRUE(WritePaletteFile(*p, f.format, path)) << f.name;
    TPalettePtr back = ReadPaletteFile(path);
    ASSERT_TRUE(back) << f.name;
    // A GIF colour table holds a power of two colours.
    int expected = f.format == TPaletteFormat::Duke ? 16 : f.format == TPaletteFormat::GIF ? 32 : 20;
    EXPECT_EQ(back->ColorCount, expected) << f.name;
    ASSERT_GE(back->ColorCount, f.format == TPaletteFormat::Duke ? 16 : 20) << f.name;
    for (int i = 0; i < (f.format == TPaletteFormat::Duke ? 16 : 20); ++i) {
      // Duke files are compared on their own scale because 8-bit values are rounded there: the red
      // 3 of colour 0 is stored as 2 and reads back as 4.
      if (f.format == TPaletteFormat::Duke) {
        EXPECT_EQ(back->Duke2Vectors[i], p->Duke2Vectors[i]) << f.name << " " << i;
      } else {
        EXPECT_EQ(back->EightBitVectors[i], p->EightBitVectors[i]) << f.name << " " << i;
      }
    }
  }
  EXPECT_EQ(ReadFile(dir + "duke.PAL").size(), 48u);
  auto act = ReadFile(dir + "act.ACT");
  ASSERT_EQ(act.size(), 772u);
  // The trailer holds the count 20, high byte first, then two 0xFF bytes.
  EXPECT_EQ(std::vector<uint8_t>(act.begin() + 768, act.end()), (std::vector<uint8_t>{0, 20, 0xFF, 0xFF}));
  auto riff = ReadFile(dir + "riff.PAL");
  ASSERT_EQ(riff.size(), 20u * 4 + 24);
  // The file is 104 bytes long. The first size field leaves out the 8 bytes up to its own end,
  // giving 96, and the inner one covers the 4 bytes of version and count plus the colours, giving
  // 84. Both fit in the low byte checked here.
  EXPECT_EQ(riff[4], 20 * 4 + 16);
  EXPECT_EQ(riff[16], 20 * 4 + 4);
  EXPECT_EQ(riff[20], 0);
  EXPECT_EQ(riff[21], 3);
  EXPECT_EQ(riff[22], 20);
}

TEST(PaletteExport, SwatchShapesAndDepths) {
  struct {
    int colours, height, bits;
  } cases[] = {{20, 16, 8}, {16, 8, 4}, {3, 8, 4}, {2, 8, 1}, {1, 8, 1}, {256, 128, 8}};
  // Height is 8 for each started row of 16 colours, and the bitmap takes the smallest of 1, 4 or 8
  // bits that holds the indexes: 2 colours fit in 1 bit, 3 need 4, 20 need 8.
  for (auto c : cases) {
    auto p = Palette(c.colours);
    auto swatch = PaletteSwatch(*p);
    EXPECT_EQ(swatch->fWidth, 128);
    EXPECT_EQ(swatch->fHeight, c.height) << c.colours;
    EXPECT_EQ(swatch->fColorTable, p->RGB_Colors);
    int last = c.colours - 1;
    // The bottom right pixel of the last cell: with 20 colours, index 19 is in column 3 of row 1,
    // so the pixel is (31, 15).
    EXPECT_EQ(swatch->Pixel((last % 16) * 8 + 7, (last / 16) * 8 + 7), last);
    if (c.colours % 16) {
      EXPECT_EQ(swatch->Pixel(127, c.height - 1), 0);  // past the last colour
    }
    std::string path = MakeTempDir() + "s.bmp";
    ASSERT_TRUE(WritePaletteFile(*p, TPaletteFormat::BMP, path));
    auto bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[28], c.bits) << c.colours;
    // The height is a signed little-endian number at byte 22. A BMP stored top row first has a
    // negative one, hence the absolute value.
    int32_t height = static_cast<int32_t>(bytes[22] | bytes[23] << 8 | bytes[24] << 16 | bytes[25] << 24);
    EXPECT_EQ(std::abs(height), c.height) << c.colours;
  }
  // Only the first 16 colours reach a game palette; the rest of the 16 are black.
  auto few = Palette(3);
  auto duke = EncodeDukePalette(*few);
  ASSERT_EQ(duke.size(), 48u);
  // Byte 9 is the red of colour 3, the first one missing. Padding is 0, while a converted black
  // would be 1.
  EXPECT_EQ(duke[9], 0);
  EXPECT_EQ(duke[3], few->Duke2Vectors[1].Red);
}

// A palette without colours would give a picture of no rows, which no
// reader opens: refused, and nothing written; the CLI says why.
TEST(PaletteExport, NoColoursNoSwatch) {
  const std::string dir = MakeTempDir();
  auto none = Palette(0);
  ASSERT_EQ(none->ColorCount, 0);
  // A RIFF palette of no colours, as another program may write one.
  const std::vector<uint8_t> riff = EncodeRIFFPalette(*none);
  WriteFile(dir + "none.pal", riff);
  for (auto [format, cliName] : {std::pair{TPaletteFormat::BMP, "bmp"}, std::pair{TPaletteFormat::PNG, "png"},
                                 std::pair{TPaletteFormat::GIF, "gif"}}) {
    const std::string path = dir + "swatch." + cliName;
    EXPECT_FALSE(WritePaletteFile(*none, format, path)) << cliName;
    EXPECT_EQ(FileType(path), TFileType::None) << cliName;
    TCommandResult r = RunCommand(std::string(KRANTEL_CLI_PATH) + " palette convert " + ShellQuote(dir + "none.pal") +
                                  " " + ShellQuote(path) + " --format " + cliName + " 2>&1");
    EXPECT_EQ(r.status, 1) << cliName << ": " << r.output;
    EXPECT_NE(r.output.find(kNoColoursMessage), std::string::npos) << r.output;
    EXPECT_EQ(FileType(path), TFileType::None) << cliName;
  }
  // The palette formats themselves still take it.
  EXPECT_TRUE(WritePaletteFile(*none, TPaletteFormat::RIFF, dir + "again.pal"));
}

// These tests change settings and the game folder, which other tests share. TearDown also runs
// after a failed ASSERT has left the test early, so nothing leaks into the next one.
class SpritePaletteTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetSettings();
    ResetGameFileAccess();
  }
};

TEST_F(SpritePaletteTest, SettingsChooseTheColours) {
  TColorTable plain = SpritePalette(-1);
  ASSERT_EQ(plain.size(), 32u);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 16, DefaultGamePalette().begin()));
  // The second 16 colours are transparent partners of the first: entry 16 + n belongs to colour n.
  // Black's partner is the tint itself, not an average with it.
  EXPECT_EQ(plain[16], 0x0061569Du);
  // White averaged with 0x61569D, transparent.
  EXPECT_EQ(plain[31], 0x00AAA4C8u);
  // Averages round down: red is (60 + 97) / 2 = 78, or 0x4E. Likewise for entry 31, whose colour
  // is 0xF3F3F3: (243 + 97) / 2 = 170, or 0xAA.
  EXPECT_EQ(plain[17], 0x004E496Cu);  // 0x3C3C3C with the tint

  Settings().SetIniValue("SPRITE PALETTES", "-1", "*endpal*");
  TColorTable red = SpritePalette(-1);
  EXPECT_EQ(red[1], 0xFF690000u);
  EXPECT_EQ(red[15], 0xFFE70000u);
  EXPECT_EQ(red[16], 0x0061569Du);
  EXPECT_EQ(SpritePalette(5), plain);  // other keys keep the default

  Settings().SetIniValue("SPRITE PALETTES", "7", "NOSUCHFILE.PAL");
  // A file that cannot be found leaves the default colours in place.
  EXPECT_EQ(SpritePalette(7), plain);

  // Game files: a 32048-byte picture's palette sits behind its planes; a
  // short file replaces only the colours it holds.
  std::string game = MakeTempDir();
  std::vector<uint8_t> picture(32048, 0);
  for (int i = 0; i < 48; ++i) picture[32000 + i] = 68;
  WriteFile(game + "TITLE1.MNI", picture);
  // Six bytes make two colours, red and green. The setting spells the name in lower case, so the
  // lookup must ignore case.
  WriteFile(game + "TWO.PAL", {68, 1, 1, 1, 68, 1});
  SetGameFolder(game, "NUKEM2.CMP");
  Settings().SetIniValue("SPRITE PALETTES", "3", "TITLE1.MNI");
  Settings().SetIniValue("SPRITE PALETTES", "4", "two.pal");
  TColorTable fromPicture = SpritePalette(3);
  ASSERT_EQ(fromPicture.size(), 32u);
  EXPECT_EQ(fromPicture[0], 0xFFFFFFFFu);
  EXPECT_EQ(fromPicture[15], 0xFFFFFFFFu);
  EXPECT_EQ(fromPicture[16], 0x0061569Du);
  TColorTable two = SpritePalette(4);
  ASSERT_EQ(two.size(), 32u);
  EXPECT_EQ(two[0], 0xFFFF0000u);
  EXPECT_EQ(two[1], 0xFF00FF00u);
  // From the third colour on, the default palette shows through.
  EXPECT_EQ(two[2], DefaultGamePalette()[2]);

  Settings().SetIniValue("SPRITE PALETTES", "29", "*ENDPAL*");
  // This table has two opaque colours and their two partners instead of 16 and 16. White's partner
  // is averaged from 255 here: (255 + 97) / 2 = 176, or 0xB0.
  EXPECT_EQ(SpritePalette(29), (TColorTable{0xFF000000, 0xFFFFFFFF, 0x0061569D, 0x00B0AACE}));
}

}  // namespace
