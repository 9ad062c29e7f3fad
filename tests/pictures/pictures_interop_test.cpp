// Real peers: pictures made by Pillow and ImageMagick load as Pillow reads
// them, and Pillow and giflib read what we write.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "support/test_support.h"

namespace {

std::string Script(const std::string& name) { return SourceDir() + "/tests/data/pictures/" + name; }

// Runs the script inside a small Python program that sets sys.argv first and then executes it as
// __main__. Arguments become raw triple-quoted strings, so backslashes survive, but an argument
// must not contain three single quotes in a row or end in a quote or backslash.
TCommandResult RunScript(const std::string& name, const std::vector<std::string>& args) {
  std::string argv = "['" + name + "'";
  for (const auto& a : args) argv += ", r'''" + a + "'''";
  argv += "]";
  return RunPython("import sys, runpy\nsys.argv = " + argv + "\nrunpy.run_path(r'''" + Script(name) +
                   "''', run_name='__main__')\n");
}

// The image as we hold it, frame by frame, for the Python side to compare.
void WriteDump(const TIndexedImage& image, const std::string& path) {
  // The order of these writes is the dump's format: the frame count, then for each frame its
  // width, height, table size, colours and pixels. A change here needs the same change in the
  // reader.
  TBytesStream out;
  out.WriteInt(static_cast<uint32_t>(image.FrameCount()));
  for (const TIndexedImage* f = &image; f; f = f->fNextFrame.get()) {
    out.WriteInt(static_cast<uint32_t>(f->fWidth));
    out.WriteInt(static_cast<uint32_t>(f->fHeight));
    out.WriteInt(static_cast<uint32_t>(f->fColorTable.size()));
    for (uint32_t c : f->fColorTable) out.WriteInt(c);
    out.WriteVector(f->fPixels);
  }
  WriteFile(path, out.Bytes());
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  // Blank lines are dropped, as an empty name would make the caller try to load the directory
  // itself.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// With -1 an animation comes back as its whole chain of frames.
TIndexedImagePtr LoadAny(const std::string& path) { return LoadIndexedPicture(path, -1); }

TEST(PicturesInterop, PeerPicturesLoadAsPillowReadsThem) {
  const std::string dir = MakeTempDir();
  const TCommandResult made = RunScript("make_peer_pictures.py", {dir});
  ASSERT_EQ(made.status, 0) << made.output;
  const auto names = Lines(dir + "manifest.txt");
  // Without a lower bound, an empty manifest would let the test pass having compared nothing.
  ASSERT_GT(names.size(), 40u);
  for (const auto& name : names) {
    auto image = LoadAny(dir + name);
    ASSERT_NE(image, nullptr) << name;
    WriteDump(*image, dir + name + ".dump");
  }
  const TCommandResult checked = RunScript("check_pictures.py", {dir});
  EXPECT_EQ(checked.status, 0) << checked.output;
}

// The same seed gives the same picture on every platform, as the standard fixes the output of
// mt19937. Table and pixels draw from one sequence, so changing their order changes the picture. A
// non-zero used limits the indices without shortening the table: 20 colours with 16 used gives
// indices 0 to 15. Otherwise all colours are used, up to the 256 a byte can name. colours must be
// at least 1.
TIndexedImagePtr Random(int w, int h, int colours, uint32_t seed, int used = 0) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  std::mt19937 random(seed);
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (auto& c : image->fColorTable) c = random() | 0xFF000000u;
  const int m = used ? used : std::min(colours, 256);
  for (auto& p : image->fPixels) p = static_cast<uint8_t>(random() % m);
  return image;
}

// A chain of frames, each a copy of the last with a few blocks repainted;
// one frame repeats its predecessor exactly.
TIndexedImagePtr Animation(int w, int h, int frames, uint32_t seed) {
  auto first = Random(w, h, 64, seed);
  std::mt19937 random(seed + 1);
  TIndexedImage* last = first.get();
  for (int k = 1; k < frames; ++k) {
    auto next = last->Clone();
    // Frame 3, counted from 0, stays an exact copy of frame 2, which gives the GIF writer a frame
    // with no changed area.
    if (k != 3)
      for (int n = 0; n < 3; ++n) {
        // A block is up to 6 by 4 pixels and is cut at the edges: in a width of 64, x0 = 62 paints
        // columns 62 and 63.
        const int x0 = static_cast<int>(random() % w), y0 = static_cast<int>(random() % h);
        for (int y = y0; y < std::min(h, y0 + 4); ++y)
          for (int x = x0; x < std::min(w, x0 + 6); ++x) next->SetPixel(x, y, static_cast<uint8_t>(random() % 64));
      }
    last->fNextFrame = next;
    last = next.get();
  }
  return first;
}

TEST(PicturesInterop, PillowReadsWhatWeWrite) {
  const std::string dir = MakeTempDir();
  struct TCase {
    std::string name;
    TIndexedImagePtr image;
    std::function<bool(const TIndexedImagePtr&, const std::string&)> save;
  };
  // Each helper returns a closure with the saver's options copied in, so the table below can treat
  // all formats alike.
  auto bmp = [](int bits, bool promote) {
    return [=](const TIndexedImagePtr& i, const std::string& p) { return SaveIndexedBMP(i, p, bits, promote); };
  };
  auto png = [](bool t) {
    return [=](const TIndexedImagePtr& i, const std::string& p) { return SaveIndexedPNG(i, p, t); };
  };
  auto gif = [](const TIndexedImagePtr& i, const std::string& p) { return SaveIndexedGIF(i, p, true); };
  auto alpha = Random(19, 7, 40, 5);
  // Alpha runs from 0 for entry 0 to 39 * 6 = 234 for the last, so it stays within its byte.
  for (size_t i = 0; i < alpha->fColorTable.size(); ++i)
    alpha->fColorTable[i] = (alpha->fColorTable[i] & 0xFFFFFF) | (i * 6) << 24;
  // The cases sit around format limits: widths that do not fill a whole byte or row unit, 16
  // against 17 colours in a GIF, and 20 colours in a 4-bit BMP, once with indices that fit and
  // once with indices up to 19.
  const std::vector<TCase> cases = {
      {"w8.bmp", Random(37, 23, 256, 1), bmp(8, true)},
      {"w4.bmp", Random(33, 5, 16, 2), bmp(4, true)},
      {"w4_of_20.bmp", Random(9, 9, 20, 3, 16), bmp(4, true)},
      {"w4_promoted.bmp", Random(9, 9, 20, 3), bmp(4, true)},
      {"w1.bmp", Random(10, 3, 2, 4), bmp(1, true)},
      {"w1_wide.bmp", Random(45, 2, 2, 4), bmp(1, true)},
      {"w8.png", Random(41, 13, 256, 6), png(false)},
      {"w_alpha.png", alpha, png(true)},
      {"w_small.png", Random(1, 1, 3, 7), png(true)},
      {"w_320x232.png", Random(320, 232, 256, 8), png(false)},
      {"w256.gif", Random(37, 23, 256, 9), gif},
      {"w16.gif", Random(30, 20, 16, 10), gif},
      {"w17.gif", Random(30, 20, 17, 10), gif},
      {"w2.gif", Random(5, 5, 2, 11), gif},
      {"w_big.gif", Random(320, 232, 256, 12), gif},
      {"w_anim.gif", Animation(64, 48, 8, 13), gif},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) {
    ASSERT_TRUE(c.save(c.image, dir + c.name)) << c.name;
    // What the file should show: for a BMP the colours it can carry.
    auto expected = c.image;
    if (c.name.find(".bmp") != std::string::npos) {
      // The table is cut on a clone, so the picture in the case list stays whole.
      expected = c.image->Clone();
      // Byte 28 of a BMP with a 40-byte header is the low byte of its bits per pixel. It is read
      // from the file because promotion may have raised the depth asked for.
      const int bits = (*reinterpret_cast<const uint8_t*>(ReadFile(dir + c.name).data() + 28));
      // At 4 bits a table of 20 is cut to 16 entries; at 8 bits all 20 remain.
      const size_t count = std::min<size_t>(expected->fColorTable.size(), bits == 8 ? 256 : size_t{1} << bits);
      expected->fColorTable.resize(count);
    }
    WriteDump(*expected, dir + c.name + ".dump");
    names.push_back(c.name);
  }
  std::vector<std::string> args = {dir};
  args.insert(args.end(), names.begin(), names.end());
  const TCommandResult checked = RunScript("check_pictures.py", args);
  EXPECT_EQ(checked.status, 0) << checked.output;

  // ImageMagick takes every one of them without complaint.
  for (const auto& c : cases) {
    const TCommandResult im = RunCommand("identify " + ShellQuote(dir + c.name));
    EXPECT_EQ(im.status, 0) << c.name << "\n" << im.output;
  }

  // giflib: the same frames, the same colour map, and the composite picture.
  for (const auto& c : cases) {
    if (c.name.find(".gif") == std::string::npos) continue;
    // This script takes the full paths of one picture and its dump, so it runs once for each GIF.
    const TCommandResult gl = RunScript("check_gif_giflib.py", {dir + c.name, dir + c.name + ".dump"});
    EXPECT_EQ(gl.status, 0) << c.name << "\n" << gl.output;
  }
}

TEST(PicturesInterop, ConvertCommandKeepsIndicesForPillow) {
  const std::string dir = MakeTempDir();
  const TCommandResult made = RunScript("make_peer_pictures.py", {dir});
  ASSERT_EQ(made.status, 0) << made.output;
  std::vector<std::string> outputs;
  for (const std::string in : {"pil_p4.png", "im_rle8.bmp", "pil_anim.gif", "hand_p2_13x10_i.png", "im_os2.bmp"}) {
    auto source = LoadAny(dir + in);
    ASSERT_NE(source, nullptr) << in;
    for (const std::string ext : {"png", "bmp", "gif"}) {
      const std::string out = "conv_" + in + "." + ext;
      const TCommandResult r = RunCommand(std::string(KRANTEL_CLI_PATH) + " image convert " + ShellQuote(dir + in) +
                                          " " + ShellQuote(dir + out));
      ASSERT_EQ(r.status, 0) << in << " -> " << ext << "\n" << r.output;
      // A clone is a single frame, which is what PNG and BMP can hold of an animation; for a GIF
      // the whole chain is expected.
      auto expected = ext == "gif" ? source : source->Clone();
      // The dump comes from the source, not from the converted file, so Pillow's reading of the
      // output is held against the original indices.
      WriteDump(*expected, dir + out + ".dump");
      outputs.push_back(out);
    }
  }
  std::vector<std::string> args = {dir};
  args.insert(args.end(), outputs.begin(), outputs.end());
  const TCommandResult checked = RunScript("check_pictures.py", args);
  EXPECT_EQ(checked.status, 0) << checked.output;
}

}  // namespace
