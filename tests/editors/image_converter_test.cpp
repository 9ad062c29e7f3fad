// The image converter driven by scripts at 640x480: import by probe and by
// size with its boxes, the export choices with their questions and
// previews, Edit Image, the main-menu entry, and real peers (Pillow and
// ImageMagick) on both sides.
#include "editors/image_converter.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "editors/pixel_editor.h"
#include "graphics/graphics_test_support.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "pictures/bmp_file.h"
#include "pictures/png_file.h"
#include "platform/pixmap_io.h"
#include "platform/requesters.h"
#include "support/screenshots.h"
#include "ui/screen_fixture.h"

namespace {

// The converter's box at 640x480: 40 x 32 cells at (160, 112), the preview
// at (160, 168); the export box 40 x 34 cells at (160, 104), its previews
// at (160, 176).
constexpr int kPreviewX = 160, kPreviewY = 168, kExportPreviewY = 176;

std::string Import(const std::string& file) { return "answer-file " + file + "\nkey Return\n"; }
const std::string kOpenExport = "key Down\nkey Return\n";  // from "Import Image"

std::string Repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step + "\n";
  return s;
}

// 320x200 with indices from the seed and n distinct opaque colours.
TIndexedImagePtr Picture(int colours, uint32_t seed, bool sixBit = false) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 200);
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i) {
    int r = i & 63, g = i >> 2, b = (i * 5 + 7) & 63;
    if (!sixBit)
      r = 4 * r + 1, g = 4 * g + 2, b = 4 * b + 3;
    else
      r = SixToEightBit(r), g = SixToEightBit(g), b = SixToEightBit(b);
    image->fColorTable[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
  const auto bytes = RandomBytes(64000, seed);
  for (size_t i = 0; i < 64000; ++i) image->fPixels[i] = static_cast<uint8_t>(bytes[i] % colours);
  return image;
}

// A 16-colour picture file whose palette bytes are on the Duke scale as the game writes them.
std::vector<uint8_t> FullScreenFile(uint32_t seed) {
  auto bytes = RandomBytes(32048, seed);
  for (int i = 0; i < 16; ++i) {
    bytes[static_cast<size_t>(32000 + 3 * i)] = static_cast<uint8_t>(SixBitToDuke(4 * i));  // distinct reds
    bytes[static_cast<size_t>(32001 + 3 * i)] = static_cast<uint8_t>(SixBitToDuke(bytes[32001 + 3 * i] % 64));
    bytes[static_cast<size_t>(32002 + 3 * i)] = static_cast<uint8_t>(SixBitToDuke(bytes[32002 + 3 * i] % 64));
  }
  return bytes;
}

// The image as we hold it, for the Python side to compare (the format of
// tests/data/pictures/check_pictures.py).
void WriteDump(const TIndexedImage& image, const std::string& path) {
  TBytesStream out;
  out.WriteInt(1u);
  out.WriteInt(static_cast<uint32_t>(image.fWidth));
  out.WriteInt(static_cast<uint32_t>(image.fHeight));
  out.WriteInt(static_cast<uint32_t>(image.fColorTable.size()));
  for (uint32_t c : image.fColorTable) out.WriteInt(c);
  out.WriteVector(image.fPixels);
  WriteFile(path, out.Bytes());
}

TCommandResult CheckWithPillow(const std::string& folder, const std::vector<std::string>& names) {
  std::string argv = "['check_pictures.py', r'''" + folder + "'''";
  for (const auto& n : names) argv += ", '" + n + "'";
  return RunPython("import sys, runpy\nsys.argv = " + argv + "]\nrunpy.run_path(r'''" + SourceDir() +
                   "/tests/data/pictures/check_pictures.py''', run_name='__main__')\n");
}

class ImageConverterTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetImageConverter();
    ResetPixelEditorView();
    ResetGamePalette();
  }
  void TearDown() override {
    ResetImageConverter();
    ResetPixelEditorView();
    ResetGamePalette();
    ShellScreenTest::TearDown();
  }
  TScriptResult Convert(const std::string& steps) {
    return Run(
        steps,
        [] {
          OpenScreen();
          RunImageConverter();
        },
        dir + "shots");
  }
  TPixmapPtr Shot(const std::string& name) const { return LoadPixmap(dir + "shots/" + name + ".png"); }
  // The frame the OK box shows for the text on its own.
  TPixmapPtr BoxAlone(const std::string& text, bool error) {
    Run(
        "wait 1\nshot alone\nkey Return\n",
        [&] {
          OpenScreen();
          OkBox(text, error);
        },
        dir + "shots");
    return Shot("alone");
  }
  const TIndexedImagePtr& Current() { return ImageConverter().picture; }
};

TEST_F(ImageConverterTest, BackdropImportedAndExportedAsTilesIsTheSameFile) {
  const TColorTable palette = {0xFF000000, 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0,
                               0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444, 0xFF555555, 0xFF666666,
                               0xFF777777, 0xFF888888, 0xFF999999, 0xFFAAAAAA};
  SetGamePalette(palette);
  WriteFile(dir + "drop.mni", RandomBytes(32000, 3));
  const std::string tiles = Repeat("key Down", 2) + "key Return\n";
  Convert(Import("drop.mni") + kOpenExport + tiles + "key Left\nanswer-file out.mni\nkey Return\n" +
          // Again, answering No: nothing is asked or written.
          "key Return\n" + tiles + "answer-file refused.mni\nkey Return\nkey Escape\n");
  ASSERT_TRUE(Current());
  EXPECT_EQ(Current()->fColorTable, palette);  // shown in the game palette of the moment
  EXPECT_EQ(ReadFile(dir + "out.mni"), ReadFile(dir + "drop.mni"));
  EXPECT_EQ(FileType(dir + "refused.mni"), TFileType::None);
}

TEST_F(ImageConverterTest, ImportAndMenuFailuresShowTheirBoxes) {
  const auto good = Picture(16, 1);
  ASSERT_TRUE(SaveIndexedPNG(good, dir + "good.png", false));
  auto cut = ReadFile(dir + "good.png");
  cut.resize(cut.size() - 20);
  WriteFile(dir + "cut.png", cut);
  auto bigRgb = TPixmap::Create(640, 400, TPixelFormat::RGB24);
  ASSERT_TRUE(SavePixmapPNG(*bigRgb, dir + "bigrgb.png"));
  auto big = std::make_shared<TIndexedImage>();
  big->Init(640, 400);
  ASSERT_TRUE(SaveIndexedPNG(big, dir + "big.png", false));
  auto small = std::make_shared<TIndexedImage>();
  small->Init(320, 232);
  ASSERT_TRUE(SaveIndexedBMP(small, dir + "small.bmp", 8, true));
  WriteFile(dir + "junk.bin", RandomBytes(1000, 4));
  WriteFile(dir + "odd.mni", RandomBytes(32001, 5));
  const std::string sizeError = "\n\nImages must be sized 320x200 pixels.";
  const struct {
    const char* what;
    std::string steps;  // up to the box
    std::string text;
    bool error;
    bool loaded;  // good.png was imported first and must still be the picture
  } cases[] = {
      {"damaged PNG", Import("good.png") + Import("cut.png"), "ERROR: cut.png is damaged: its picture data ends early",
       true, true},
      {"indexed 640x400", Import("good.png") + Import("big.png"), "ERROR: Image is sized 640x400 pixels!" + sizeError,
       true, true},
      {"indexed 320x232 BMP", Import("small.bmp"), "ERROR: Image is sized 320x232 pixels!" + sizeError, true, false},
      {"true-colour 640x400", Import("good.png") + Import("bigrgb.png"),
       "ERROR: Image is sized 640x400 pixels!" + sizeError, true, true},
      {"unknown bytes", Import("good.png") + Import("junk.bin"), "ERROR: junk.bin is in unknown format!", true, true},
      {"no game size", Import("odd.mni"), "ERROR: odd.mni is in unknown format!", true, false},
      {"export without a picture", kOpenExport, "No image loaded!", true, false},
      {"edit without a picture", Repeat("key Down", 2) + "key Return\n", "No image loaded!", true, false},
  };
  for (const auto& c : cases) {
    ResetImageConverter();
    const auto run = Convert(c.steps + "wait 1\nshot box\nkey Return\nkey Escape\n");
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_TRUE(SameFrame(Shot("box"), BoxAlone(c.text, c.error))) << c.what;
    ASSERT_EQ(Current() != nullptr, c.loaded) << c.what;
    if (c.loaded) {
      EXPECT_EQ(Current()->fPixels, good->fPixels) << c.what;
    }
  }
}

TEST_F(ImageConverterTest, TrueColourPicturesAreMatchedToTheGameColours) {
  // Game colours, half of them a little off: those are the inexact pixels.
  const TColorTable game = GetGamePalette();
  auto rgb = TPixmap::Create(320, 200, TPixelFormat::RGB24);
  std::vector<uint8_t> expected(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int index = (x / 20) % 16;
      const uint32_t off = (x + y) % 2 ? 0x030000 : 0;
      rgb->WritePixel(x, y, (game[static_cast<size_t>(index)] | 0xFF000000u) ^ off);
      expected[static_cast<size_t>(y) * 320 + x] = static_cast<uint8_t>(index);
    }
  ASSERT_TRUE(SavePixmapPNG(*rgb, dir + "rgb.png"));
  const auto run = Convert(Import("rgb.png") + "wait 1\nshot box\nkey Return\nkey Escape\n");
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(SameFrame(Shot("box"), BoxAlone("32000 pixels were matched to the nearest game colour", false)));
  ASSERT_TRUE(Current());
  EXPECT_EQ(Current()->fPixels, expected);
  EXPECT_EQ(Current()->fColorTable, game);
}

TEST_F(ImageConverterTest, SixteenAndTwoHundredFiftySixColourImages) {
  const auto vga = Picture(256, 6, true);
  ASSERT_TRUE(SaveVGAPicture(*vga, dir + "vga.mni"));
  WriteFile(dir + "ega.mni", FullScreenFile(7));
  const std::string sixteen = Repeat("key Down", 3) + "key Return\n";
  const std::string twoFiftySix = Repeat("key Down", 4) + "answer-file out256.mni\nkey Return\n";
  Convert(Import("vga.mni") + kOpenExport + sixteen + "key Left\nanswer-file out16.mni\nkey Return\n" + "key Return\n" +
          twoFiftySix + "key Escape\n");
  // The picture is kept for the next visit. No: nothing is asked or written
  // (a requester would take the queued name).
  Convert(kOpenExport + sixteen + "answer-file refused.mni\nkey Return\nkey Escape\n");
  EXPECT_EQ(FileType(dir + "refused.mni"), TFileType::None);
  ClearScriptedAnswers();  // the name no requester took
  // 16 colours or fewer: no question.
  Convert(Import("ega.mni") + kOpenExport + "answer-file ega_out.mni\n" + sixteen + "key Escape\n");

  // After Yes: indices modulo 16 and the first 16 colours, on the Duke scale.
  const auto out = ReadFile(dir + "out16.mni");
  ASSERT_EQ(out.size(), 32048u);
  const auto back = LoadFullScreenPicture(dir + "out16.mni");
  ASSERT_TRUE(back);
  for (size_t i = 0; i < 64000; ++i) ASSERT_EQ(back->fPixels[i], vga->fPixels[i] & 15) << i;
  for (size_t i = 0; i < 16; ++i)
    for (int channel = 0; channel < 3; ++channel) {
      const int eight = static_cast<int>(vga->fColorTable[i] >> (16 - 8 * channel)) & 0xFF;
      EXPECT_EQ(out[32000 + 3 * i + static_cast<size_t>(channel)], SixBitToDuke(eight / 4)) << i << " " << channel;
    }
  EXPECT_EQ(ReadFile(dir + "out256.mni"), ReadFile(dir + "vga.mni"));
  EXPECT_EQ(ReadFile(dir + "ega_out.mni"), ReadFile(dir + "ega.mni"));
}

TEST_F(ImageConverterTest, PreviewsUnderTheMenus) {
  auto picture = Picture(40, 8);
  picture->fColorTable[21] = 0xFF123456;
  picture->SetPixel(0, 0, 21);
  ASSERT_TRUE(SaveIndexedPNG(picture, dir + "p.png", false));
  Convert("wait 1\nshot empty\n" + Import("p.png") + "wait 1\nshot loaded\n" + kOpenExport + "wait 1\nshot bitmap\n" +
          Repeat("key Down", 2) + "shot tiles\nkey Down\nshot sixteen\nkey Down\nshot vga\nkey Down\nshot cancel\n" +
          "key Escape\nkey Escape\n");
  const auto empty = Shot("empty"), loaded = Shot("loaded"), bitmap = Shot("bitmap"), tiles = Shot("tiles"),
             sixteen = Shot("sixteen"), vga = Shot("vga"), cancel = Shot("cancel");
  ASSERT_TRUE(empty && loaded && bitmap && tiles && sixteen && vga && cancel);
  // "no preview available" 80 right of and 96 below the preview's corner; a row of frame glyphs above it.
  EXPECT_GT(CountColour(empty, kWhite, kPreviewX + 80, kPreviewY + 96, 160, 8), 0);
  EXPECT_EQ(CountColour(empty, kWhite, kPreviewX, kPreviewY, 80, 96), 0);
  EXPECT_GT(CountColour(empty, kWhite, kPreviewX, kPreviewY - 8, 320, 8), 100);
  EXPECT_GT(CountColour(cancel, kWhite, kPreviewX + 80, kExportPreviewY + 96, 160, 8), 0);
  auto six = [](uint32_t c) {  // what a 6-bit palette shows of a colour
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
      const uint32_t v = (c >> s) & 0xFF;
      out |= ((v & 0xFC) | (v >> 6)) << s;
    }
    return out;
  };
  const TColorTable game = DefaultGamePalette();
  for (int y = 0; y < 200; y += 37)
    for (int x = 0; x < 320; x += 41) {
      const uint8_t index = picture->Pixel(x, y);
      const uint32_t colour = picture->fColorTable[index] & 0xFFFFFF;
      EXPECT_EQ(Rgb(loaded, kPreviewX + x, kPreviewY + y), colour) << x << "," << y;
      EXPECT_EQ(Rgb(bitmap, kPreviewX + x, kExportPreviewY + y), colour);
      EXPECT_EQ(Rgb(tiles, kPreviewX + x, kExportPreviewY + y), game[index & 15] & 0xFFFFFF);
      EXPECT_EQ(Rgb(sixteen, kPreviewX + x, kExportPreviewY + y), six(picture->fColorTable[index & 15] & 0xFFFFFF));
      EXPECT_EQ(Rgb(vga, kPreviewX + x, kExportPreviewY + y), six(colour));
    }
  EXPECT_EQ(Rgb(vga, kPreviewX, kExportPreviewY), 0x103455u);  // 0x123456 on the 6-bit scale
}

TEST_F(ImageConverterTest, EditImageRetouchesThePictureAndItsPreview) {
  const auto picture = Picture(16, 9);
  picture->SetPixel(0, 0, 5);
  picture->SetPixel(1, 0, 5);
  ASSERT_TRUE(SaveIndexedPNG(picture, dir + "p.png", false));
  const std::string edit = Repeat("key Down", 2) + "key Return\n";
  // Colour 3 from the bar, a dot at (0, 0) (zoom 8), kept; then a dot at (1, 0), declined.
  Convert(Import("p.png") + edit + "click right 44 476\nclick left 4 4\nkey Escape\nkey Return\nwait 1\nshot kept\n" +
          "key Return\nclick right 44 476\nclick left 12 4\nkey Escape\nkey Right\nkey Return\nkey Escape\n");
  ASSERT_TRUE(Current());
  EXPECT_EQ(Current()->Pixel(0, 0), 3);
  EXPECT_EQ(Current()->Pixel(1, 0), picture->Pixel(1, 0));
  EXPECT_EQ(Current()->fColorTable, picture->fColorTable);
  const auto kept = Shot("kept");
  ASSERT_TRUE(kept);
  EXPECT_EQ(Rgb(kept, kPreviewX, kPreviewY), picture->fColorTable[3] & 0xFFFFFF);
}

// A retouched picture stays for the next visit, but the program may end
// before then: leaving and closing ask while it has not been exported, and
// a failed export says so and keeps it counted as changed.
TEST_F(ImageConverterTest, UnexportedChangesAreAskedAboutAndFailedExportsSaySo) {
  ASSERT_TRUE(SaveIndexedPNG(Picture(16, 9), dir + "p.png", false));
  const std::string edit =
      Repeat("key Down", 2) + "key Return\nclick right 44 476\nclick left 4 4\nkey Escape\nkey Return\n";
  const std::string exportPng = "key Up\nkey Return\nkey Down\n";  // from "Edit Image" to the PNG choice
  // A box in warning style has a red frame; nothing else on these screens is pure red.
  auto redPixels = [&](const std::string& name) {
    const auto shot = Shot(name);
    return shot ? CountColour(shot, 0xFF0000) : -1;
  };
  // Escape and a close request ask (No stays); the export into a missing
  // folder fails with its box; Escape asks again and Yes leaves.
  Convert(Import("p.png") + edit + "key Escape\nwait 1\nshot asked\nkey Return\nclose\nwait 1\nshot closing\n" +
          "key Return\n" + exportPng + "answer-file missing/x.png\nkey Return\nwait 1\nshot failed\nkey Return\n" +
          "key Escape\nkey Left\nkey Return\n");
  EXPECT_FALSE(ended);
  EXPECT_TRUE(ImageConverter().changed);
  EXPECT_EQ(FileType(dir + "missing/x.png"), TFileType::None);
  for (const char* shot : {"asked", "closing", "failed"}) EXPECT_GT(redPixels(shot), 100) << shot;
  // A successful export counts as saved: Escape leaves at once.
  ResetImageConverter();
  Convert(Import("p.png") + edit + exportPng + "answer-file ok.png\nkey Return\nkey Escape\nwait 1\nshot left\n");
  EXPECT_FALSE(ImageConverter().changed);
  EXPECT_EQ(FileType(dir + "ok.png"), TFileType::File);
  EXPECT_EQ(Shot("left"), nullptr);  // the converter had ended: no pass took the shot
}

TEST_F(ImageConverterTest, ExportsReadByPeers) {
  WriteFile(dir + "ega.mni", FullScreenFile(10));
  const auto vga = Picture(256, 11, true);
  ASSERT_TRUE(SaveVGAPicture(*vga, dir + "vga.mni"));
  const std::string bitmap = "answer-file %s\nkey Return\n", png = "key Down\nanswer-file %s\nkey Return\n";
  auto as = [](std::string steps, const std::string& file) { return steps.replace(steps.find("%s"), 2, file); };
  TIndexedImagePtr ega16, vga256;
  Run(Import("ega.mni") + kOpenExport + as(bitmap, "ega.bmp") + "key Return\n" + as(png, "ega.png") + "key Escape\n" +
          Import("vga.mni") + kOpenExport + as(bitmap, "vga.bmp") + "key Return\n" + as(png, "vga.png") +
          "key Escape\nkey Escape\n",
      [&] {
        OpenScreen();
        RunImageConverter();
        ega16 = ImageConverter().picture;
        RunImageConverter();
        vga256 = ImageConverter().picture;
      });
  ASSERT_TRUE(ega16 && vga256);
  ASSERT_EQ(ega16->fColorTable.size(), 16u);
  const struct {
    std::string name;
    TIndexedImagePtr picture;
    int bmpBits;
  } cases[] = {{"ega.bmp", ega16, 4}, {"ega.png", ega16, 0}, {"vga.bmp", vga256, 8}, {"vga.png", vga256, 0}};
  std::vector<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    const auto bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 54u);
    WriteDump(*c.picture, path + ".dump");
    names.push_back(c.name);
    if (c.bmpBits) {
      EXPECT_EQ(bytes[28], c.bmpBits);  // bits per pixel in the info header
    } else {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("tRNS"), std::string::npos);  // no transparency
    }
    // ImageMagick: its colour map is ours in order, and every pixel has its index's colour.
    const TCommandResult identify = RunCommand("identify -verbose " + ShellQuote(path));
    ASSERT_EQ(identify.status, 0) << identify.output;
    std::istringstream lines(identify.output.substr(identify.output.find("Colormap:")));
    std::string line;
    std::getline(lines, line);
    const std::regex entry(R"(^\s+(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)\))");
    size_t entries = 0;
    for (std::smatch m; std::getline(lines, line) && std::regex_search(line, m, entry); ++entries) {
      const uint32_t want = entries < c.picture->fColorTable.size() ? c.picture->fColorTable[entries] & 0xFFFFFF : 0;
      const uint32_t got = static_cast<uint32_t>(std::stoi(m[2]) << 16 | std::stoi(m[3]) << 8 | std::stoi(m[4]));
      ASSERT_EQ(got, want) << "colour " << entries;
    }
    EXPECT_GE(entries, c.picture->fColorTable.size());
    const TCommandResult raw = RunCommand("convert " + ShellQuote(path) + " -depth 8 rgb:" + ShellQuote(path + ".rgb"));
    ASSERT_EQ(raw.status, 0) << raw.output;
    const auto rgb = ReadFile(path + ".rgb");
    ASSERT_EQ(rgb.size(), 3u * 64000u);
    for (size_t i = 0; i < 64000; ++i) {
      const uint32_t want = c.picture->fColorTable[c.picture->fPixels[i]];
      ASSERT_EQ(static_cast<uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]), want & 0xFFFFFF)
          << "pixel " << i;
    }
  }
  // Pillow: the same indices and colours.
  const TCommandResult checked = CheckWithPillow(dir, names);
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(ImageConverterTest, PeerPicturesImport) {
  const TCommandResult made = RunPython(R"(import random, subprocess, sys
from PIL import Image
out = r''')" + dir + R"('''
rng = random.Random(17)
def picture(colours):
    im = Image.new("P", (320, 200))
    im.putpalette([rng.randrange(256) for _ in range(3 * colours)])
    im.putdata([rng.randrange(colours) for _ in range(64000)])
    return im
picture(256).save(out + "/pil.png")
picture(256).save(out + "/pil.bmp")
picture(200).save(out + "/pil.gif")
picture(256).save(out + "/src256.png")
picture(16).save(out + "/src16.png")
subprocess.run(["convert", out + "/src256.png", "PNG8:" + out + "/im.png"], check=True)
subprocess.run(["convert", out + "/src256.png", out + "/im.gif"], check=True)
subprocess.run(["convert", out + "/src16.png", "-type", "Palette", "BMP3:" + out + "/im.bmp"], check=True)
)");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::vector<std::string> names = {"pil.png", "pil.bmp", "pil.gif", "im.png", "im.gif", "im.bmp"};
  std::string steps;
  for (const auto& name : names) steps += Import(name) + "key Escape\n";
  std::vector<TIndexedImagePtr> imported;
  testing::internal::CaptureStdout();  // the GIF reader reports the extensions it skips
  Run(steps, [&] {
    OpenScreen();
    for (size_t i = 0; i < names.size(); ++i) {
      RunImageConverter();
      imported.push_back(ImageConverter().picture);
      ResetImageConverter();
    }
  });
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(imported.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(imported[i]) << names[i];
    WriteDump(*imported[i], dir + names[i] + ".dump");
  }
  const TCommandResult checked = CheckWithPillow(dir, names);
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(ImageConverterTest, MainMenuEntryAndCloseRequests) {
  WriteFile(dir + "drop.mni", RandomBytes(32000, 12));
  const std::string ini = "[GAME]\ndir=" + dir + "game\n[DOSBOX]\npath=*none*\n";
  const std::string enter = Repeat("key Down", 4) + "key Return\n";
  const struct {
    const char* what;
    std::string steps;
    bool loaded;
  } cases[] = {
      {"in the menu", enter + Import("drop.mni") + "close\n", true},
      {"in the export box", enter + Import("drop.mni") + kOpenExport + "close\n", true},
      {"in the size box", enter + Import("bad.bin") + "close\n", false},
      {"in the pixel editor", enter + Import("drop.mni") + Repeat("key Down", 2) + "key Return\nclose\n", true},
      {"back in the main menu", enter + "key Escape\n" + Repeat("key Up", 5) + "key Return\n", false},  // "Quit"
  };
  WriteFile(dir + "bad.bin", RandomBytes(100, 13));
  for (const auto& c : cases) {
    ResetImageConverter();
    const std::string steps = c.steps;
    EXPECT_EQ(RunProgram(ini, steps), 0) << c.what;
    EXPECT_TRUE(lastRun.finished) << c.what;
    // The program ended at the close request or "Quit", not at the script's end.
    EXPECT_LE(lastRun.frames, static_cast<int>(std::count(steps.begin(), steps.end(), '\n'))) << c.what;
    EXPECT_EQ(Current() != nullptr, c.loaded) << c.what;
  }
}

}  // namespace
