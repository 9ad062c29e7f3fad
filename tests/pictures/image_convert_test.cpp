/*
 * Runs the image convert command of the built command line tool and judges it by exit status,
 * printed text and the pictures it writes. One test saves a small two-frame picture as PNG, BMP
 * and GIF, converts each to each format and loads the results back to compare indices and colours.
 * The other passes bad arguments and bad files and expects a matching status and message. Each
 * test works in its own temporary directory.
 */
#include <gtest/gtest.h>

#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "support/test_support.h"

namespace {

// The arguments join the command line as they are, so callers must put paths through ShellQuote.
TCommandResult Convert(const std::string& args) {
  return RunCommand(std::string(KRANTEL_CLI_PATH) + " image convert " + args);
}

TEST(ImageConvertCommand, EveryFormatToEveryFormatKeepsIndices) {
  const std::string dir = MakeTempDir();
  auto image = std::make_shared<TIndexedImage>();
  image->Init(21, 11);
  image->fColorTable.resize(12);
  for (size_t i = 0; i < 12; ++i) image->fColorTable[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A1B2C);
  // 7 and 12 share no factor, so the pixels run through all 12 indices (0, 7, 2, 9, ...).
  for (size_t i = 0; i < image->fPixels.size(); ++i) image->fPixels[i] = static_cast<uint8_t>(i * 7 % 12);
  auto second = image->Clone();
  // Pixel 4 * 21 + 3 = 87 held 609 % 12 = 9, so 11 makes the two frames differ.
  second->SetPixel(3, 4, 11);
  image->fNextFrame = second;
  ASSERT_TRUE(SaveIndexedPNG(image, dir + "in.png", false));
  ASSERT_TRUE(SaveIndexedBMP(image, dir + "in.bmp", 4, true));
  ASSERT_TRUE(SaveIndexedGIF(image, dir + "in.gif", true));
  for (const std::string in : {"in.png", "in.bmp", "in.gif"})
    for (const std::string ext : {"png", "bmp", "gif", "PNG"}) {
      const std::string out = dir + "out_" + in + "." + ext;
      const TCommandResult r = Convert(ShellQuote(dir + in) + " " + ShellQuote(out));
      ASSERT_EQ(r.status, 0) << in << " " << ext << ": " << r.output;
      TIndexedImagePtr back = LoadIndexedPicture(out, -1);
      ASSERT_NE(back, nullptr) << out;
      EXPECT_EQ(back->fPixels, image->fPixels) << out;
      // Just the 12 entries set above are compared, so a longer table in the loaded picture is
      // accepted.
      for (size_t i = 0; i < 12; ++i) EXPECT_EQ(back->fColorTable[i], image->fColorTable[i]) << out << " " << i;
      // Only a GIF carries on the animation of a GIF.
      const bool animated = in == "in.gif" && ext == "gif";
      ASSERT_EQ(back->FrameCount(), animated ? 2 : 1) << out;
      if (animated) {
        EXPECT_EQ(back->fNextFrame->fPixels, second->fPixels);
      }
    }
}

TEST(ImageConvertCommand, FailuresAndUsage) {
  const std::string dir = MakeTempDir();
  WriteTextFile(dir + "text.png", "not a picture");
  auto image = std::make_shared<TIndexedImage>();
  image->Init(2, 2);
  ASSERT_TRUE(SaveIndexedPNG(image, dir + "ok.png", false));
  struct TCase {
    std::string args;
    int status;
    std::string says;
  };
  // Status 2 stands for an unusable command line, an unknown extension included; status 1 for a
  // file that cannot be read or written.
  const TCase cases[] = {
      {"", 2, "usage: krantel-cli image convert"},
      {ShellQuote(dir + "ok.png"), 2, "usage:"},
      {ShellQuote(dir + "ok.png") + " " + ShellQuote(dir + "out.tga"), 2, "Wrong extension: tga"},
      {ShellQuote(dir + "missing.png") + " " + ShellQuote(dir + "out.png"), 1, "cannot open"},
      {ShellQuote(dir + "text.png") + " " + ShellQuote(dir + "out.png"), 1, "not a BMP, GIF or PNG"},
      {ShellQuote(dir + "ok.png") + " " + ShellQuote(dir + "no/dir/out.png"), 1, "cannot write"},
      {ShellQuote(dir + "ok.png") + " " + ShellQuote(dir + "out.png") + " --bogus", 2, "usage:"},
  };
  for (const auto& c : cases) {
    const TCommandResult r = Convert(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
  // The same source converts here, so the failures above come from the other arguments.
  EXPECT_EQ(Convert(ShellQuote(dir + "ok.png") + " " + ShellQuote(dir + "ok.gif")).status, 0);
}

}  // namespace
