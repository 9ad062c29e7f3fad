/*
 * Checks the FLIC animation code: the line and frame encoders, whole files, damaged input, and
 * conversion to and from chains of pictures. MakeAnim produces repeatable frames from a seed, and
 * RoundTrip writes them to memory and loads them again, after which tests compare frames, colours
 * or raw bytes. For input that the writer would not produce, a good file is patched or a new one
 * is written field by field, and the log text shows which problem the loader met. One test has
 * ffmpeg decode a saved file, so it needs that program installed.
 */
#include "sprites/anim_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/log.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> EncodeLine(const std::vector<uint8_t>& line) {
  TBytesStream out;
  EncodeByteRunLine(line.data(), static_cast<int>(line.size()), out);
  return out.Bytes();
}

// The first byte counts the packets. A positive packet byte repeats the next value and a negative
// one announces literals: 0xFD is -3, so 2, 2, 3 follow as they are. A run stops at 127, so 320
// equal pixels take 127 + 127 + 66.
TEST(AnimByteRun, EncodesRunsAndLiterals) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> line;
    std::vector<uint8_t> expected;
  };
  std::vector<uint8_t> equal320(320, 7);
  const TCase cases[] = {
      {"320 equal pixels", equal320, {3, 127, 7, 127, 7, 66, 7}},
      {"pair followed by a pair is a run", {1, 1, 2, 2, 3}, {2, 2, 1, 0xFD, 2, 2, 3}},
      {"pair followed by singles is literal", {1, 1, 2, 3}, {1, 0xFC, 1, 1, 2, 3}},
      {"literal then run", {5, 6, 9, 9, 9}, {2, 0xFE, 5, 6, 3, 9}},
      {"single pixel", {4}, {1, 0xFF, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeLine(c.line), c.expected) << c.what;
}

TEST(AnimDelta, IdenticalFramesGiveOneEmptyLine) {
  std::vector<uint8_t> frame(320 * 200, 3);
  TBytesStream out;
  EncodeDeltaFrame(frame, frame, 320, 200, out);
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 1, 0, 0}));
  // A frame of no lines reads nothing outside its (empty) pixels.
  TBytesStream none;
  EncodeDeltaFrame({}, {}, 320, 0, none);
  EXPECT_EQ(none.Bytes(), (std::vector<uint8_t>{0, 0, 1, 0, 0}));
}

// The pixel buffer is carried over from frame to frame, so successive frames differ in part and
// give the delta encoder both changes and gaps. No ring frame is added here.
TAnimFilePtr MakeAnim(int frames, uint32_t seed, bool structured) {
  auto anim = std::make_shared<TAnimFile>();
  anim->Width = 320;
  anim->Height = 200;
  anim->FrameCount = static_cast<uint16_t>(frames);
  anim->Speed = 5;
  anim->Depth = 8;
  anim->Colors.resize(256);
  // Six bits are widened to eight by repeating the top ones: 63 becomes 252 | 3 = 255 and 32
  // becomes 128 | 2 = 130. Colours of this form survive storage in six bits, which the exact
  // comparisons below need.
  for (int i = 0; i < 256; ++i) {
    // Colours as they come back from 6-bit values.
    auto up = [](int v) { return static_cast<uint32_t>((v * 4) | (v / 16)); };
    anim->Colors[size_t(i)] = 0xFF000000u | (up(i % 64) << 16) | (up((i * 7) % 64) << 8) | up((i * 13) % 64);
  }
  std::mt19937 rng(seed);
  std::vector<uint8_t> frame(320 * 200, 0);
  for (int f = 0; f < frames; ++f) {
    if (structured) {
      // Moving bars with runs, literals and untouched areas.
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
          if ((x + f * 3) % 40 < 10 && y > 20 + f) frame[size_t(y) * 320 + size_t(x)] = static_cast<uint8_t>(f + 1);
      for (int k = 0; k < 50; ++k) frame[rng() % frame.size()] = static_cast<uint8_t>(rng());
    } else {
      // About a third of the pixels are redrawn with one of four values, which makes for short
      // runs and many small packets.
      for (auto& p : frame)
        if (rng() % 3 == 0) p = static_cast<uint8_t>(rng() % 4);
    }
    anim->Frames.push_back(frame);
  }
  return anim;
}

TAnimFilePtr RoundTrip(const TAnimFile& anim, std::vector<uint8_t>* bytes = nullptr) {
  TBytesStream out;
  anim.WriteAnim(out);
  if (bytes) *bytes = out.Bytes();
  TBytesStream in(out.Bytes());
  return LoadAnimFile(in);
}

// The loader keeps the ring frame, so 12 frames come back as 13 while FrameCount stays 12. Saving
// the loaded animation must give the same bytes again, so the writer must not count that extra
// entry as a picture.
TEST(AnimFile, RoundTripsExactly) {
  for (bool structured : {false, true}) {
    auto anim = MakeAnim(12, structured ? 1 : 2, structured);
    // An unchanged frame in the middle.
    anim->Frames[5] = anim->Frames[4];
    std::vector<uint8_t> bytes;
    auto back = RoundTrip(*anim, &bytes);
    ASSERT_TRUE(back) << LoggedText();
    EXPECT_EQ(back->FrameCount, anim->FrameCount);
    EXPECT_EQ(back->Speed, 5);
    EXPECT_EQ(back->Colors, anim->Colors);
    ASSERT_EQ(back->Frames.size(), size_t(13));
    for (int f = 0; f < 12; ++f) EXPECT_EQ(back->Frames[size_t(f)], anim->Frames[size_t(f)]) << "frame " << f;
    EXPECT_EQ(back->Frames[12], anim->Frames[0]) << "the ring frame leads back to the first";
    TBytesStream again;
    back->WriteAnim(again);
    EXPECT_EQ(again.Bytes(), bytes);
  }
}

TEST(AnimFile, PaletteScalesBothWays) {
  auto anim = MakeAnim(1, 3, true);
  std::vector<uint8_t> bytes;
  RoundTrip(*anim, &bytes);
  // The palette starts after the header, the frame header, the sub-chunk header and the packet word.
  const size_t palette = 128 + 16 + 6 + 4;
  // Red and green of colour 0 in six bits. They load as 255 and 130 and must be stored as 63 and
  // 32 again.
  bytes[palette] = 63;
  bytes[palette + 1] = 32;
  TBytesStream in(bytes);
  auto back = LoadAnimFile(in);
  ASSERT_TRUE(back);
  EXPECT_EQ((back->Colors[0] >> 16) & 0xFF, 255u);
  EXPECT_EQ((back->Colors[0] >> 8) & 0xFF, 130u);
  TBytesStream out;
  back->WriteAnim(out);
  EXPECT_EQ(out.Bytes()[palette], 63);
  EXPECT_EQ(out.Bytes()[palette + 1], 32);
}

TEST(AnimFile, ReportsDamage) {
  auto anim = MakeAnim(3, 4, true);
  std::vector<uint8_t> good;
  RoundTrip(*anim, &good);
  // A frame begins with its size in four bytes, so the first frame's size added to the 128-byte
  // header leads to the second. The type lies at +4 and the number of sub-chunks at +6.
  const size_t secondFrame = 128 + (good[128] | (good[129] << 8) | (good[130] << 16) | (size_t(good[131]) << 24));

  struct TCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool loads;
    const char* logged;
  };
  // A wrong total size is just a warning and the file still loads; the other cases end the load
  // with an error. The patched low bytes show up in the messages: 0xAF11 turns into $AF12 and
  // 0xF1FA into $F100.
  const TCase cases[] = {
      {"wrong size", [](std::vector<uint8_t>& b) { b[0] ^= 1; }, true, "WARNING: FLIC file has wrong size!"},
      {"two sub-chunks in a delta frame", [&](std::vector<uint8_t>& b) { b[secondFrame + 6] = 2; }, false,
       "ERROR: Expected to find 1 chunk, but found 2 chunks!"},
      {"wrong magic", [](std::vector<uint8_t>& b) { b[4] = 0x12; }, false,
       "ERROR: Expected to find MAIN chunk, but found UNKNOWN ($AF12) chunk!"},
      {"wrong frame type", [&](std::vector<uint8_t>& b) { b[secondFrame + 4] = 0; }, false,
       "ERROR: Expected to find SUB chunk, but found UNKNOWN ($F100) chunk!"},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 40); }, false, "ERROR: FLIC file ends inside"},
      {"absurd frame count", [](std::vector<uint8_t>& b) { b[6] = 0xFF, b[7] = 0xFF; }, false,
       "ERROR: FLIC header announces more than the file can hold!"},
  };
  for (const auto& c : cases) {
    // A fresh copy, so that one case's damage does not carry over into the next.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    ResetLog();
    TBytesStream in(bytes);
    auto back = LoadAnimFile(in);
    EXPECT_EQ(back != nullptr, c.loads) << c.what;
    EXPECT_NE(LoggedText().find(c.logged), std::string::npos) << c.what << "\n" << LoggedText();
  }
}

// Three runs of 100 claim 300 pixels where 4 * 2 = 8 fit. The loader fills the eight, logs the
// excess and still returns the animation; the zero sizes and the frame count of 0 do not stop it
// either.
TEST(AnimFile, DamagedPacketsNeverWritePastTheFrame) {
  // A first frame whose only line claims far more pixels than a 4x2 frame holds.
  TBytesStream f;
  f.WriteInt(0);
  f.WriteShort(0xAF11);
  f.WriteShort(0);
  f.WriteShort(4);
  f.WriteShort(2);
  f.WriteVector(std::vector<uint8_t>(128 - 12, 0));
  f.WriteInt(0);
  f.WriteShort(0xF1FA);
  f.WriteShort(2);
  f.WriteVector(std::vector<uint8_t>(8, 0));
  // 778 is 6 bytes of chunk head, 4 for the packet word and 256 * 3 colour bytes. The word 1 reads
  // as one packet that skips 0 entries and has a count of 0, which stands for 256.
  f.WriteInt(778);
  f.WriteShort(11);
  f.WriteInt(1);
  f.WriteVector(std::vector<uint8_t>(768, 0));
  f.WriteInt(0);
  f.WriteShort(15);
  f.WriteByte(3);
  for (int i = 0; i < 3; ++i) f.WriteByte(100), f.WriteByte(9);
  f.WriteByte(0);
  ResetLog();
  TBytesStream in(f.Bytes());
  auto anim = LoadAnimFile(in);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->Frames[0], std::vector<uint8_t>(8, 9));
  EXPECT_NE(LoggedText().find("runs past the end of the frame"), std::string::npos);
}

TEST(AnimFileInterop, FfmpegDecodesOurFramesExactly) {
  auto anim = MakeAnim(10, 5, true);
  anim->Frames[6] = anim->Frames[5];
  std::string dir = MakeTempDir();
  // A true result means that the save failed.
  ASSERT_FALSE(anim->SaveAnimFile(dir + "a.fli"));
  auto r = RunCommand("ffmpeg -v error -i " + ShellQuote(dir + "a.fli") + " -f rawvideo -pix_fmt rgb24 " +
                      ShellQuote(dir + "out.rgb"));
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<uint8_t> raw = ReadFile(dir + "out.rgb");
  const size_t frameBytes = 320 * 200 * 3;
  // At least ten frames and not exactly ten, since the decoder may put out the ring frame as well.
  ASSERT_GE(raw.size(), frameBytes * 10);
  for (int f = 0; f < 10; ++f) {
    auto pixmap = anim->FrameToPixmap(f);
    size_t mismatches = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // Red, green and blue start at bits 16, 8 and 0, so shifts of 18, 10 and 2 leave the top
        // six bits of each.
        uint32_t c = pixmap->ReadPixel(x, y);
        size_t i = size_t(f) * frameBytes + (size_t(y) * 320 + size_t(x)) * 3;
        // ffmpeg widens 6-bit values by shifting; compare the six bits we store.
        if ((raw[i] >> 2) != ((c >> 18) & 63) || (raw[i + 1] >> 2) != ((c >> 10) & 63) ||
            (raw[i + 2] >> 2) != ((c >> 2) & 63))
          ++mismatches;
      }
    EXPECT_EQ(mismatches, 0u) << "frame " << f;
  }
}

}  // namespace

namespace {
// A file made by a separate, literal-only encoder (the fuzz seed).
TEST(AnimFile, ReadsLiteralOnlyFiles) {
  TBytesStream in(ReadFile(SourceDir() + "/fuzz/corpus/anim/small.fli"));
  // The same stream is loaded next, so this test must leave it where loading can begin.
  ASSERT_TRUE(IsAnimFile(in) == false) << "8x4 is not a game animation";
  auto anim = LoadAnimFile(in);
  ASSERT_TRUE(anim);
  ASSERT_EQ(anim->FrameCount, 2);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(anim->Frames[0][size_t(i)], i % 5);
    EXPECT_EQ(anim->Frames[1][size_t(i)], (i * 3) % 7);
    EXPECT_EQ(anim->Frames[2][size_t(i)], i % 5);
  }
  EXPECT_EQ(anim->Colors[1], 0xFF0C1014u);  // 6-bit 3, 4, 5
}
}  // namespace

namespace {
// A 4x2 animation of one delta frame, written by hand: the first frame's
// image chunk carries two spare bytes, and the delta's one line has a packet
// that ends past the width followed by one more packet (never applied).
TEST(AnimFile, WarnsOfWideLinesAndLeftoverBytes) {
  TBytesStream f;
  f.WriteInt(0);
  f.WriteShort(0xAF11);
  f.WriteShort(1);
  f.WriteShort(4);
  f.WriteShort(2);
  f.WriteVector(std::vector<uint8_t>(128 - 12, 0));
  const int64_t first = f.Pos();
  // This frame covers 16 + 778 + 12 + 2 = 808 bytes, while its image chunk below states 12. The
  // two spare bytes therefore lie inside the frame but outside the chunk.
  f.WriteInt(16 + 778 + 6 + 2 * 3 + 2);
  f.WriteShort(0xF1FA);
  f.WriteShort(2);
  f.WriteVector(std::vector<uint8_t>(8, 0));
  f.WriteInt(778);
  f.WriteShort(11);
  f.WriteInt(1);
  f.WriteVector(std::vector<uint8_t>(768, 0));
  f.WriteInt(6 + 2 * 3);
  f.WriteShort(15);
  // One packet a line, the value 1 four times, fills the width exactly.
  for (int y = 0; y < 2; ++y) f.WriteByte(1), f.WriteByte(4), f.WriteByte(1);
  f.WriteByte(0xEE), f.WriteByte(0xEE);  // the spare bytes
  ASSERT_EQ(f.Pos() - first, 16 + 778 + 6 + 2 * 3 + 2);
  f.WriteInt(16 + 6 + 4 + 1 + 4 + 3);
  f.WriteShort(0xF1FA);
  f.WriteShort(1);
  f.WriteVector(std::vector<uint8_t>(8, 0));
  f.WriteInt(6 + 4 + 1 + 4 + 3);
  f.WriteShort(12);
  f.WriteShort(0);
  f.WriteShort(1);
  f.WriteByte(2);                                                  // two packets
  f.WriteByte(3), f.WriteByte(2), f.WriteByte(7), f.WriteByte(8);  // skip 3, two literals: x = 5
  f.WriteByte(0), f.WriteByte(1), f.WriteByte(9);                  // left unread
  std::vector<uint8_t> bytes = f.Bytes();
  // The total is known only now and is patched into the first four bytes. A wrong one would add a
  // warning and break the exact comparison of the log.
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = static_cast<uint8_t>(size >> (8 * i));

  ResetLog();
  TBytesStream in(bytes);
  auto anim = LoadAnimFile(in);
  ASSERT_TRUE(anim) << LoggedText();
  std::string logged = LoggedText();
  // Dropping carriage returns lets the expected text match with either kind of line ending.
  logged.erase(std::remove(logged.begin(), logged.end(), '\r'), logged.end());
  EXPECT_EQ(logged,
            "Loading FLIC Animation...\n\tWidth : 4\n\tHeight: 2\n\tDepth : 0\n\tFlags : 0\n\tSpeed : 0\n"
            "\tNext  : 0\n\tFrit  : 0\n\n"
            "  WARNING: 2 unused bytes in Image-Chunk!\n"
            "WARNING: x is larger than image width in frame 1 at line 0!\n"
            "  WARNING: 3 unused bytes in Frame-Chunk\n");
  EXPECT_EQ(anim->Frames[0], std::vector<uint8_t>(8, 1));
  // Pixel 3 of line 0, then the first pixel of line 1 (the line runs on).
  EXPECT_EQ(anim->Frames[1], (std::vector<uint8_t>{1, 1, 1, 7, 8, 1, 1, 1}));
}
TEST(AnimFile, SpeedAndGifDelayConvertBothWays) {
  struct TCase {
    uint16_t speed, hundredths;
  };
  // 1/70 s to 1/100 s, rounded to the nearest.
  const TCase cases[] = {{0, 0}, {1, 1}, {5, 7}, {7, 10}, {9, 13}, {70, 100}, {45874, 65534}, {65535, 65535}};
  // Speed 9 is 9 * 100 / 70 = 12.86, stored as 13. Speed 65535 would need 93621, so the delay is
  // held at 65535, the largest 16-bit value.
  for (const auto& c : cases) EXPECT_EQ(AnimSpeedToGifDelay(c.speed), c.hundredths) << c.speed;
  EXPECT_EQ(GifDelayToAnimSpeed(13), 9);
  EXPECT_EQ(GifDelayToAnimSpeed(65535), 45875);
  int lost = 0;
  // Rounding to 1/100 s errs by at most half a step, which is 0.35 of a 1/70 s step, so rounding
  // back finds the same speed. 45874 is the last speed whose delay, 65534, stays below the
  // ceiling.
  for (uint32_t speed = 0; speed <= 45874; ++speed)
    lost += GifDelayToAnimSpeed(AnimSpeedToGifDelay(static_cast<uint16_t>(speed))) != speed;
  EXPECT_EQ(lost, 0);
}

TEST(AnimFile, ImageChainCarriesFramesColoursAndSpeed) {
  auto anim = MakeAnim(3, 7, true);
  // Speed 9 travels as a delay of 13 on each picture and must come back as 9.
  anim->Speed = 9;
  auto chain = AnimToImageChain(*anim);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->FrameCount(), 3);
  int f = 0;
  for (const TIndexedImage* image = chain.get(); image; image = image->fNextFrame.get(), ++f) {
    EXPECT_EQ(image->fPixels, anim->Frames[size_t(f)]) << f;
    EXPECT_EQ(image->fColorTable, anim->Colors) << f;
    EXPECT_EQ(image->fDelayHundredths, 13) << f;
  }
  // The second argument limits the frames taken, here two of the chain's three.
  auto back = AnimFromImageChain(*chain, 2);
  EXPECT_EQ(back->FrameCount, 2);
  EXPECT_EQ(back->Width, 320);
  EXPECT_EQ(back->Height, 200);
  EXPECT_EQ(back->Speed, 9);
  EXPECT_EQ(back->Colors, anim->Colors);
  EXPECT_EQ(back->Frames[1], anim->Frames[1]);
  // A picture's see-through colours come in opaque: the file has no alpha.
  chain->fColorTable[4] = 0x00123456;
  EXPECT_EQ(AnimFromImageChain(*chain, 1)->Colors[4], 0xFF123456u);
  // An animation without frames has no first picture to return, so the result is null.
  TAnimFile none;
  EXPECT_EQ(AnimToImageChain(none), nullptr);
}
}  // namespace
