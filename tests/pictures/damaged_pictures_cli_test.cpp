// Damaged pictures are refused whole, naming the file, and a GIF of very
// many tiny frames costs memory by the frames kept, not by the frames held.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "graphics/picture_conversion.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "support/child_run.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRANTEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRANTEL_ASAN 1
#endif
#endif

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

TIndexedImagePtr Picture(int w, int h, int frames = 1) {
  TIndexedImagePtr first;
  TIndexedImage* last = nullptr;
  for (int f = 0; f < frames; ++f) {
    auto image = std::make_shared<TIndexedImage>();
    image->Init(w, h);
    image->fColorTable.resize(16);
    for (int i = 0; i < 16; ++i) image->fColorTable[static_cast<size_t>(i)] = 0xFF000000u | (i * 0x0F0F0Fu);
    for (size_t i = 0; i < image->fPixels.size(); ++i)
      image->fPixels[i] = static_cast<uint8_t>((i * 7 + i / 5 + f) % 16);
    if (last)
      last->fNextFrame = image;
    else
      first = image;
    last = image.get();
  }
  return first;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// One frame of a 1x1 pixel, its LZW data made by our encoder.
std::vector<uint8_t> TinyFrame(int x, int y, uint8_t index) {
  std::vector<uint8_t> b = {0x21,
                            0xF9,
                            4,
                            0,
                            1,
                            0,
                            0,
                            0,
                            0x2C,
                            static_cast<uint8_t>(x),
                            static_cast<uint8_t>(x >> 8),
                            static_cast<uint8_t>(y),
                            static_cast<uint8_t>(y >> 8),
                            1,
                            0,
                            1,
                            0,
                            0};
  TBytesStream s;
  TGIFLZWWriter lzw;
  lzw.Init(&s, 2, true);
  lzw.PutByte(index);
  lzw.Close();
  const auto& data = s.Bytes();
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 320x200 GIF with a 4-colour table, then the frames.
std::vector<uint8_t> GifOf(const std::vector<uint8_t>& frames, uint8_t minCodeSize = 2) {
  std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 0x40, 1, 200, 0, 0x81, 0, 0};
  for (int i = 0; i < 4; ++i) b.insert(b.end(), {uint8_t(i * 60), uint8_t(i * 30), uint8_t(i * 20)});
  b.insert(b.end(), frames.begin(), frames.end());
  if (minCodeSize != 2) b[13 + 12 + 8 + 10] = minCodeSize;  // the first frame's minimum code size
  b.push_back(0x3B);
  return b;
}

TEST(DamagedPictures, RefusedWithTheFileNamed) {
  const std::string dir = MakeTempDir();
  TBytesStream gif, png, bmp, rle;
  ASSERT_TRUE(SaveIndexedGIF(*Picture(320, 232), gif, true));
  ASSERT_TRUE(SaveIndexedPNG(*Picture(320, 232), png, false));
  ASSERT_TRUE(SaveIndexedBMP(*Picture(320, 232), bmp, 8, true));
  TBytesStream animation;
  ASSERT_TRUE(SaveIndexedGIF(*Picture(320, 200, 12), animation, true));
  std::vector<uint8_t> zeroWide = GifOf(TinyFrame(0, 0, 1));
  zeroWide[6] = zeroWide[7] = 0;
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;
  };
  const TCase cases[] = {
      {"cut.gif", Cut(gif.Bytes(), 300), "is damaged: its picture data ends early"},
      {"halfanim.gif", Cut(animation.Bytes(), animation.Bytes().size() / 2), "is damaged: its picture data ends early"},
      {"lzw0.gif", GifOf(TinyFrame(0, 0, 1), 0), "is damaged: an image's LZW minimum code size is 0"},
      {"lzw12.gif", GifOf(TinyFrame(0, 0, 1), 12), "is damaged: an image's LZW minimum code size is 12"},
      {"zero.gif", zeroWide, "is 0x200 pixels: a picture needs at least one"},
      {"cut.png", Cut(png.Bytes(), png.Bytes().size() - 40), "is damaged: its picture data ends early"},
      {"cut.bmp", Cut(bmp.Bytes(), bmp.Bytes().size() - 400), "is damaged: its picture data ends early"},
      {"jpeg.bmp",
       [&] {
         auto b = bmp.Bytes();
         b[30] = 4;  // compression: JPEG
         return b;
       }(),
       "uses JPEG compression, which is not supported"},
  };
  for (const auto& c : cases) {
    const std::string path = dir + c.name;
    WriteFile(path, c.bytes);
    testing::internal::CaptureStderr();
    const TPicture read = ReadPictureFile(path, -1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read.Read()) << c.name;
    EXPECT_EQ(PictureProblemMessage(path, read), std::string("ERROR: ") + c.name + " " + c.problem);
    // The batch commands refuse it too, and write nothing.
    const TCommandResult converted =
        RunCommand(Cli("image convert " + ShellQuote(path) + " " + ShellQuote(path + ".png")));
    EXPECT_EQ(converted.status, 1) << c.name;
    EXPECT_NE(converted.output.find(std::string(c.name) + " " + c.problem), std::string::npos) << converted.output;
    EXPECT_EQ(FileType(path + ".png"), TFileType::None) << c.name;
    if (std::string(c.name).find(".gif") != std::string::npos) {
      const TCommandResult anim =
          RunCommand(Cli("anim from-gif " + ShellQuote(path) + " " + ShellQuote(path + ".fli")));
      EXPECT_EQ(anim.status, 1) << c.name << anim.output;
      EXPECT_EQ(FileType(path + ".fli"), TFileType::None) << c.name;
    }
  }
  // A 320x232 picture cut short makes no tileset.
  const TCommandResult tiles =
      RunCommand(Cli("czone import " + ShellQuote(dir + "cut.gif") + " " + ShellQuote(dir + "T.MNI")));
  EXPECT_EQ(tiles.status, 1);
  EXPECT_NE(tiles.output.find("ERROR: cut.gif is damaged: its picture data ends early"), std::string::npos)
      << tiles.output;
  EXPECT_EQ(FileType(dir + "T.MNI"), TFileType::None);
}

TEST(DamagedPictures, TinyFramesCostTheFramesKeptNotTheFramesHeld) {
  const std::string dir = MakeTempDir();
  std::vector<uint8_t> frames;
  for (int k = 0; k < 60000; ++k) {
    const auto f = TinyFrame(k % 320, (k / 320) % 200, static_cast<uint8_t>(k % 4));
    frames.insert(frames.end(), f.begin(), f.end());
  }
  const std::string path = dir + "tiny.gif";
  WriteFile(path, GifOf(frames));
  // In a child whose address space is limited to 1 GB (without the address
  // sanitizer, which reserves far more up front); its peak resident size
  // is checked as well. Each frame of the whole canvas would take 3.8 GB.
  TChildOptions options;
#ifndef KRANTEL_ASAN
  options.addressSpaceLimit = int64_t{1} << 30;
#endif
  const TChildResult child = RunInChild(options, [&] {
    std::string report;
    const TPicture keep100 = ReadPictureFile(path, -1, 100);  // anim from-gif and New Animation
    report +=
        std::to_string(keep100.frames) + " " + std::to_string(keep100.indexed ? keep100.indexed->FrameCount() : 0);
    const TConvertInput first = LoadConvertiblePicture(path, -1, 1);  // image convert to a one-frame picture
    report += " " + std::to_string(first.frames) + " " + std::to_string(first.image ? first.image->FrameCount() : 0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    report += usage.ru_maxrss < 600 * 1024 ? " small" : " peak " + std::to_string(usage.ru_maxrss) + " kB";
    return report;
  });
  ASSERT_EQ(child.skipReason, "");
  EXPECT_EQ(child.report, "60000 100 60000 1 small");

  // The batch commands under the same limit.
  std::string limit;
#ifndef KRANTEL_ASAN
  limit = "ulimit -v 1048576; ";
#endif
  const TCommandResult anim =
      RunCommand(limit + Cli("anim from-gif " + ShellQuote(path) + " " + ShellQuote(dir + "F1")));
  EXPECT_EQ(anim.status, 0) << anim.output;
  EXPECT_NE(anim.output.find("60000 frames; the first 100 are kept"), std::string::npos) << anim.output;
  const TCommandResult png =
      RunCommand(limit + Cli("image convert " + ShellQuote(path) + " " + ShellQuote(dir + "a.png")));
  EXPECT_EQ(png.status, 0) << png.output;
  EXPECT_NE(png.output.find("holds 60000 frames; only the first is written"), std::string::npos) << png.output;
  const TCommandResult gif =
      RunCommand(limit + Cli("image convert " + ShellQuote(path) + " " + ShellQuote(dir + "a.gif")));
  EXPECT_EQ(gif.status, 1) << gif.output;
  EXPECT_NE(gif.output.find("holds 60000 frames; at most 2000 are converted"), std::string::npos) << gif.output;
  EXPECT_EQ(FileType(dir + "a.gif"), TFileType::None);
}

}  // namespace
