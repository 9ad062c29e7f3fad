#include <gtest/gtest.h>

#include "pictures/png_file.h"
#include "platform/files.h"
#include "sprite_test_support.h"
#include "sprites/sprite_file.h"
#include "support/test_support.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The i >> 3 term keeps the bytes from repeating every 256: byte 256 differs from byte 0 by 32.
  // Data copied from the wrong offset therefore shows up in the comparisons.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 13 + (i >> 3));
  return bytes;
}

// A loose game folder: sprite 0 with a 2x3 frame and a 1x1 frame behind a
// 4-byte gap, sprite 29 with a two-plane 2x1 frame, 5 trailing bytes.
struct TGameFolder {
  std::string dir = MakeTempDir();
  std::vector<uint8_t> info, data;
  TGameFolder() {
    // Sprites 1 to 28 stay without frames. In ACTORS.MNI a tile takes 40 bytes, or 16 when
    // two-plane, so the frames fill 0..239, 244..283 and 284..315.
    std::vector<std::vector<TTestFrame>> sprites(30);
    sprites[0] = {{2, 3, 0, 1, -1, 5}, {1, 1, 244}};
    sprites[29] = {{2, 1, 284}};
    info = MakeActorInfo(sprites);
    data = Pattern(284 + 32 + 5, 1);
    WriteFile(dir + "ACTRINFO.MNI", info);
    WriteFile(dir + "ACTORS.MNI", data);
  }
};

TEST(SpritesCli, ExportWritesEveryFrameAsIndexedPng) {
  TGameFolder game;
  // This subfolder does not exist yet; the export has to create it.
  std::string out = MakeTempDir() + "pics";
  auto r = RunCommand(Cli("sprites export " + ShellQuote(game.dir) + " " + ShellQuote(out)));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("exported 3 frames"), std::string::npos) << r.output;
  struct TCase {
    const char* name;
    int width, height;
    size_t offset;
    bool twoPlane;
    int sprite;
  } cases[] = {
      {"S0_F0.png", 16, 24, 0, false, 0}, {"S0_F1.png", 8, 8, 244, false, 0}, {"S29_F0.png", 16, 8, 284, true, 29}};
  for (const auto& c : cases) {
    auto image = LoadIndexedPNG(out + "/" + c.name);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->fWidth, c.width) << c.name;
    EXPECT_EQ(image->fHeight, c.height) << c.name;
    auto entry = std::make_shared<TDuke2ImageEntry>();
    entry->FWidth = static_cast<uint16_t>(c.width / 8);
    entry->FHeight = static_cast<uint16_t>(c.height / 8);
    // The size in tiles gives the length of the raw slice, e.g. 2 x 3 tiles x 40 = 240 bytes for
    // S0_F0. Decoding that slice here gives the pixels the PNG must hold.
    size_t size = static_cast<size_t>(entry->DataSize(c.twoPlane));
    entry->FRawData.assign(game.data.begin() + static_cast<long>(c.offset),
                           game.data.begin() + static_cast<long>(c.offset + size));
    auto expected = SE_SpriteToImage(entry, SpritePalette(c.sprite), c.twoPlane);
    EXPECT_EQ(image->fPixels, expected->fPixels) << c.name;
    EXPECT_EQ(image->fColorTable, expected->fColorTable) << c.name;
  }
  EXPECT_EQ(ListFolder(out).size(), 3u);
}

TEST(SpritesCli, ImportOfUnchangedPicturesRewritesTheSameFiles) {
  TGameFolder game;
  std::string pics = MakeTempDir();
  ASSERT_EQ(RunCommand(Cli("sprites export " + ShellQuote(game.dir) + " " + ShellQuote(pics))).status, 0);
  auto r = RunCommand(Cli("sprites import " + ShellQuote(game.dir) + " " + ShellQuote(pics)));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("imported 3 frames, 0 skipped, 0 without a picture kept as they were"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("frames in place"), std::string::npos) << r.output;
  // Gap and trailing bytes survive an in-place save.
  EXPECT_EQ(ReadFile(game.dir + "ACTORS.MNI"), game.data);
  EXPECT_EQ(ReadFile(game.dir + "ACTRINFO.MNI"), game.info);
}

TEST(SpritesCli, ImportOfResizedFrameWritesActorsAnew) {
  TGameFolder game;
  std::string pics = MakeTempDir();
  // Only S0_F1, now 16x8 of colour 2 with its left half transparent.
  auto image = std::make_shared<TIndexedImage>();
  image->Init(16, 8);
  image->fColorTable = SpritePalette(0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image->SetPixel(x, y, x < 8 ? 16 + 2 : 2);
  ASSERT_TRUE(SaveIndexedPNG(image, pics + "S0_F1.png", true));
  auto r = RunCommand(Cli("sprites import " + ShellQuote(game.dir) + " " + ShellQuote(pics)));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("imported 1 frame, 0 skipped, 2 without a picture kept as they were"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("missing"), std::string::npos) << "a clean import has nothing missing";
  EXPECT_EQ(r.output.find("Skipped"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ACTORS.MNI written anew"), std::string::npos) << r.output;

  auto data = ReadFile(game.dir + "ACTORS.MNI");
  ASSERT_EQ(data.size(), 240u + 80u + 32u);  // no gap, no trailing bytes
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 240),
            std::vector<uint8_t>(game.data.begin(), game.data.begin() + 240));
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 320, data.end()),
            std::vector<uint8_t>(game.data.begin() + 284, game.data.begin() + 316));
  // Left tile: mask set, colour bit 1; right tile: colour bit 1 only.
  EXPECT_EQ(data[240 + 0], 0xFF);
  EXPECT_EQ(data[240 + 2], 0xFF);
  EXPECT_EQ(data[280 + 0], 0x00);
  EXPECT_EQ(data[280 + 2], 0xFF);
  TBytesStream table(ReadFile(game.dir + "ACTRINFO.MNI"));
  auto set = ReadActorInfo(table);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->FImageEntries[0][1]->FWidth, 2);
  EXPECT_EQ(set->FImageEntries[0][1]->FOffset, 240);
  EXPECT_EQ(set->FImageEntries[29][0]->FOffset, 320);
  EXPECT_EQ(set->FImageEntries[0][0]->FSomething, 5);
}

// A file of a frame's name that cannot be used is named with the reason,
// never counted as missing; an import that took nothing fails.
TEST(SpritesCli, ImportNamesWhatItSkippedAndWhy) {
  struct TCase {
    const char* what;
    const char* setup;  // shell commands in the picture folder, beside a good S29_F0.png
    const char* said;
  } cases[] = {
      {"an empty file", "touch S0_F0.png", "S0_F0.png is an empty file!"},
      {"a folder", "mkdir S0_F0.png", "S0_F0.png is a folder, not a picture!"},
      {"a FIFO", "mkfifo S0_F0.png", "S0_F0.png is not a regular file"},
      {"not a PNG", "echo text > S0_F0.png", "File S0_F0.png is not a PNG file!"},
  };
  for (bool withGood : {false, true}) {
    for (const auto& c : cases) {
      TGameFolder game;
      const std::string pics = MakeTempDir();
      ASSERT_EQ(RunCommand("cd " + ShellQuote(pics) + " && " + c.setup).status, 0) << c.what;
      if (withGood) {
        auto good = std::make_shared<TIndexedImage>();
        good->Init(16, 8);
        ASSERT_TRUE(SaveIndexedPNG(good, pics + "S29_F0.png", false));
      }
      auto r = RunCommand("timeout 20 " + Cli("sprites import " + ShellQuote(game.dir) + " " + ShellQuote(pics)));
      EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << c.what << ": " << r.output;
      EXPECT_EQ(r.output.find("missing"), std::string::npos) << c.what << ": " << r.output;
      EXPECT_EQ(r.output.find("No sprite images found"), std::string::npos) << c.what << ": " << r.output;
      if (withGood) {
        EXPECT_NE(r.output.find("imported 1 frame, 1 skipped, 1 without a picture kept as they were"),
                  std::string::npos)
            << c.what << ": " << r.output;
      } else {
        EXPECT_NE(r.output.find("ERROR: No sprite frame was imported from " + pics), std::string::npos) << r.output;
        EXPECT_EQ(ReadFile(game.dir + "ACTORS.MNI"), game.data) << c.what;
      }
    }
  }
}

TEST(SpritesCli, ImportReportsUnusablePicturesAndEmptyFolders) {
  TGameFolder game;
  std::string pics = MakeTempDir();
  auto r = RunCommand(Cli("sprites import " + ShellQuote(game.dir) + " " + ShellQuote(pics)));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("ERROR: No sprite images found in " + pics), std::string::npos) << r.output;

  auto odd = std::make_shared<TIndexedImage>();
  odd->Init(12, 8);
  ASSERT_TRUE(SaveIndexedPNG(odd, pics + "S0_F0.png", false));
  WriteFile(pics + "S0_F1.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  auto good = std::make_shared<TIndexedImage>();
  good->Init(16, 8);
  ASSERT_TRUE(SaveIndexedPNG(good, pics + "S29_F0.png", false));
  r = RunCommand(Cli("sprites import " + ShellQuote(game.dir) + " " + ShellQuote(pics)));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("File S0_F0.png does not consist of 8x8 pixel tiles!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("File S0_F1.png is damaged: its picture data ends early"), std::string::npos) << r.output;
  // The usable picture was still taken (in place: same size).
  auto data = ReadFile(game.dir + "ACTORS.MNI");
  ASSERT_EQ(data.size(), game.data.size());
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 284, data.begin() + 316), std::vector<uint8_t>(32, 0));

  r = RunCommand(Cli("sprites export " + ShellQuote(pics + "nothing-here") + " " + ShellQuote(pics)));
  EXPECT_EQ(r.status, 1);
}

// NUKEM2.CMP holding the files: a 200-entry directory, then the files whole.
std::vector<uint8_t> BuildArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  TBytesStream out;
  // A directory entry is 20 bytes: a 12-byte name, then offset and size of 4 bytes each. The first
  // file thus starts at 4000, and after the 228 bytes of ACTRINFO.MNI the next one starts at 4228.
  uint32_t offset = 200 * 20;
  for (const auto& [name, bytes] : files) {
    std::string field = name;
    // Shorter names are padded with zeros; ACTRINFO.MNI fills all 12 bytes and has no terminator.
    field.resize(12, '\0');
    out.WriteString(field);
    out.WriteInt(offset);
    out.WriteInt(static_cast<uint32_t>(bytes.size()));
    offset += static_cast<uint32_t>(bytes.size());
  }
  out.Bytes().resize(200 * 20, 0);
  // Resizing leaves the write position behind the last entry used, so without this the contents
  // would overwrite the empty entries.
  out.Seek(200 * 20);
  for (const auto& file : files) out.WriteVector(file.second);
  return out.Bytes();
}

TEST(SpritesCli, ArchiveOnlyFolderGetsNewLooseFiles) {
  TGameFolder loose;
  std::string dir = MakeTempDir();
  WriteFile(dir + "NUKEM2.CMP", BuildArchive({{"ACTRINFO.MNI", loose.info}, {"ACTORS.MNI", loose.data}}));
  std::string pics = MakeTempDir();
  auto r = RunCommand(Cli("sprites export " + ShellQuote(dir) + " " + ShellQuote(pics)));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ListFolder(pics).size(), 3u);
  r = RunCommand(Cli("sprites import " + ShellQuote(dir) + " " + ShellQuote(pics)));
  ASSERT_EQ(r.status, 0) << r.output;
  // Nothing changed size, but there is no loose ACTORS.MNI to patch.
  EXPECT_NE(r.output.find("ACTORS.MNI written anew"), std::string::npos) << r.output;
  // The same frames without the gap and the trailing bytes.
  const auto& d = loose.data;
  std::vector<uint8_t> expected(d.begin(), d.begin() + 240);
  // The last two frames lie back to back, so one range covers both: 40 + 32 bytes.
  expected.insert(expected.end(), d.begin() + 244, d.begin() + 316);
  EXPECT_EQ(ReadFile(dir + "ACTORS.MNI"), expected);
}

TEST(SpritesCliInterop, PillowReadsExportedFrames) {
  TGameFolder game;
  std::string out = MakeTempDir();
  ASSERT_EQ(RunCommand(Cli("sprites export " + ShellQuote(game.dir) + " " + ShellQuote(out))).status, 0);
  auto ours = LoadIndexedPNG(out + "S0_F0.png");
  ASSERT_TRUE(ours);
  auto r = RunPython(
      "from PIL import Image\n"
      "im = Image.open('" +
      out +
      "S0_F0.png')\n"
      "print(im.mode, im.size[0], im.size[1], len(im.getpalette()) // 3)\n"
      "print(' '.join(str(v) for v in im.getdata()))\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // Mode P is a palette image. Its 32 entries leave room for the transparent indices 16 and up.
  std::string expected = "P 16 24 32\n";
  for (size_t i = 0; i < ours->fPixels.size(); ++i) expected += (i ? " " : "") + std::to_string(ours->fPixels[i]);
  EXPECT_EQ(r.output, expected + "\n");
}

}  // namespace
