#include "sprites/sprite_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/log.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "sprite_test_support.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"
#include "support/child_run.h"
#include "support/test_support.h"

namespace {

// The step of 7 is odd, so the values repeat only after 256 bytes: a block read from an offset
// wrong by less than that differs from the expected one. With seed 3 the bytes run 3, 10, 17 and
// so on, wrapping at 256.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Gives null when ReadActorInfo refuses the table, so the tests use the pointer itself as the
// verdict.
TImageInfoPtr ReadInfoBytes(const std::vector<uint8_t>& bytes) {
  TBytesStream stream(bytes);
  return ReadActorInfo(stream);
}

// --- the table ------------------------------------------------------------------

TEST(ActorInfo, ReadsRecordsAndFrameFields) {
  // The table is counted in 16-bit words. One offset word per sprite comes first, then each
  // sprite's record: two words of header and eight per frame. With 1, 0 and 2 frames the records
  // start at 3, 3 + 2 + 8 = 13 and 13 + 2 = 15. The unknown words 100, 101 and 102 are not in the
  // input here; MakeActorInfo numbers them by sprite.
  auto bytes =
      MakeActorInfo({{{2, 3, 0x1234, -1, -2, static_cast<int32_t>(0xDEADBEEF)}}, {}, {{1, 1, 240}, {4, 2, 248}}});
  auto set = ReadInfoBytes(bytes);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->FCount, 3);
  EXPECT_EQ(set->FOffsets, (std::vector<uint16_t>{3, 13, 15}));
  EXPECT_EQ(set->FUnknowns, (std::vector<int16_t>{100, 101, 102}));
  ASSERT_EQ(set->FImageEntries[0].size(), 1u);
  EXPECT_TRUE(set->FImageEntries[1].empty());
  const auto& e = *set->FImageEntries[0][0];
  EXPECT_EQ(e.FWidth, 2);
  EXPECT_EQ(e.FHeight, 3);
  EXPECT_EQ(e.FOffset, 0x1234);
  EXPECT_EQ(e.FOffX, -1);
  EXPECT_EQ(e.FOffY, -2);
  EXPECT_EQ(static_cast<uint32_t>(e.FSomething), 0xDEADBEEFu);
  EXPECT_TRUE(e.FRawData.empty());
  EXPECT_EQ(set->FImageEntries[2][1]->FWidth, 4);
  EXPECT_EQ(set->FImageEntries[2][1]->FOffset, 248);
}

// The first offset word doubles as the sprite count, since the first record follows directly after
// the offsets. A lone zero word is therefore a valid table without sprites, whereas a file of no
// bytes at all is refused in the next test.
TEST(ActorInfo, ZeroSpritesIsAnEmptySet) {
  auto set = ReadInfoBytes({0, 0});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->FCount, 0);
  EXPECT_TRUE(set->FImageEntries.empty());
}

// Each damaged table differs from the good one in a single respect, so a refusal points at one
// check. The good table is 30 words long: 2 offsets, a record of 10 words and one of 18.
TEST(ActorInfo, RefusesOddEmptyAndShortTables) {
  auto good = MakeActorInfo({{{1, 1, 0}}, {{1, 1, 40}, {1, 1, 80}}});
  auto odd = good;
  odd.push_back(0);
  // Two bytes go, not one, to keep the length even; otherwise the odd-length check would refuse
  // the table before the frame records were measured.
  auto cutRecord = std::vector<uint8_t>(good.begin(), good.end() - 2);  // last frame record short
  std::vector<uint8_t> offsetsPastEnd = {0x10, 0x00, 0x02, 0x00};       // 16 sprites in 4 bytes
  auto recordPastEnd = good;
  // Byte 2 is the low byte of the second offset word. Word 255 is byte 510, far past the 60 bytes
  // of the table.
  recordPastEnd[2] = 0xFF;  // sprite 1's record at word 255
  auto framesPastEnd = good;
  // With two sprites the first record starts at word 2, which is byte 4, and its first word is the
  // frame count. 64 frames of 16 bytes need 1024 bytes.
  framesPastEnd[2 * 2 + 0] = 0x40;  // sprite 0 announces 64 frames
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"empty file", {}},
               {"odd length", odd},
               {"last frame record cut", cutRecord},
               {"offset table longer than the file", offsetsPastEnd},
               {"record beyond the end", recordPastEnd},
               {"more frames than the file holds", framesPastEnd}};
  ASSERT_TRUE(ReadInfoBytes(good));
  for (const auto& c : cases) EXPECT_FALSE(ReadInfoBytes(c.bytes)) << c.what;
}

TEST(ActorInfo, EncodeReproducesTheTable) {
  auto bytes = MakeActorInfo({{{2, 3, 7, -3, 4, -9}}, {}, {{1, 2, 240}, {3, 1, 99, 1, 1, 5}}});
  auto set = ReadInfoBytes(bytes);
  ASSERT_TRUE(set);
  // EncodeActorInfo asks the callback for every frame's data offset instead of taking FOffset
  // itself. Handing back the stored offsets must give the same bytes, including negative values
  // and the unknown words.
  auto again = EncodeActorInfo(*set, [&](int s, int f) {
    return static_cast<uint32_t>(set->FImageEntries[static_cast<size_t>(s)][static_cast<size_t>(f)]->FOffset);
  });
  EXPECT_EQ(again, bytes);
}

// --- frame data and its coding ------------------------------------------------------

TEST(SpriteFrames, DataSizesFollowTilesAndPlanes) {
  // A tile is 8 lines of one byte per plane: 5 planes make 40 bytes, 2 planes make 16. For 2 x 3
  // tiles that is 6 * 40 = 240 and 6 * 16 = 96.
  EXPECT_EQ(FrameDataSize(2, 3, false), 240);
  EXPECT_EQ(FrameDataSize(2, 3, true), 96);
  TDuke2ImageEntry entry;
  entry.FWidth = 2;
  entry.FHeight = 3;
  entry.FOffset = 4;
  auto bytes = Pattern(4 + 240, 1);
  TBytesStream stream(bytes);
  // ReadRawData goes to FOffset by itself, so the same stream can serve several reads in any
  // order. The two-plane read takes bytes 4 to 99, and the later five-plane read starts at 4
  // again.
  entry.ReadRawData(&stream, true);
  EXPECT_EQ(entry.FRawData, std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 100));
  entry.FRawData.clear();
  entry.ReadRawData(&stream, false);
  EXPECT_EQ(entry.FRawData, std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  // Not all there: nothing is read.
  entry.FRawData.clear();
  // The stream holds 244 bytes and the frame needs 240, so offset 4 just fits and offset 5 is one
  // byte too far. FRawData stays empty rather than holding part of a frame.
  entry.FOffset = 5;
  entry.ReadRawData(&stream, false);
  EXPECT_TRUE(entry.FRawData.empty());
  entry.ReadRawData(nullptr, false);
  EXPECT_TRUE(entry.FRawData.empty());
}

TEST(SpriteFrames, FivePlaneCodingPutsTheMaskFirst) {
  // One tile: pixel (0,0) colour 5, pixel (7,0) transparent over colour 1,
  // pixel (3,7) colour 15.
  auto image = std::make_shared<TIndexedImage>();
  image->Init(8, 8);
  // Bit 4 of a pixel value is the mask and the low four bits are the colour, so 16 + 1 is a
  // transparent pixel that still remembers colour 1. The colour under the mask has to survive the
  // round trip.
  image->SetPixel(0, 0, 5);
  image->SetPixel(7, 0, 16 + 1);
  image->SetPixel(3, 7, 15);
  auto entry = SE_ImageToSprite(image, false);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->FWidth, 1);
  EXPECT_EQ(entry->FHeight, 1);
  EXPECT_EQ(entry->FOffX, 0);
  EXPECT_EQ(entry->FOffset, 0);
  std::vector<uint8_t> expected(40, 0);
  expected[0] = 0x01;                                    // line 0 mask: the rightmost pixel
  expected[1] = 0x80 | 0x01;                             // colour bit 0: pixel 0 (5) and pixel 7 (1)
  expected[3] = 0x80;                                    // colour bit 2: pixel 0
  for (int p = 1; p <= 4; ++p) expected[35 + p] = 0x10;  // line 7: pixel 3 in all colour planes
  EXPECT_EQ(entry->FRawData, expected);

  TColorTable palette = SpritePalette(3);
  // 32 colours, because a pixel value runs to 31 once the mask bit is counted in. The two-plane
  // palette below needs only 4.
  ASSERT_EQ(palette.size(), 32u);
  auto decoded = SE_SpriteToImage(entry, palette, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->fPixels, image->fPixels);
  EXPECT_EQ(decoded->fColorTable, palette);
}

TEST(SpriteFrames, TwoPlaneCodingOfSprite29) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(16, 8);
  for (int x = 0; x < 16; ++x) image->SetPixel(x, 2, static_cast<uint8_t>(x % 4));
  auto entry = SE_ImageToSprite(image, true);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->FRawData.size(), 32u);
  // Line 2 of each tile: values 0 1 2 3 0 1 2 3 -> mask 0 0 1 1 0 0 1 1, colour 0 1 0 1 ...
  EXPECT_EQ(entry->FRawData[4], 0x33);
  EXPECT_EQ(entry->FRawData[5], 0x55);
  EXPECT_EQ(entry->FRawData[16 + 4], 0x33);
  auto decoded = SE_SpriteToImage(entry, SpritePalette(29), true);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->fWidth, 16);
  EXPECT_EQ(decoded->fPixels, image->fPixels);
  EXPECT_EQ(decoded->fColorTable.size(), 4u);
}

TEST(SpriteFrames, RefusesWhatCannotBeCoded) {
  auto odd = std::make_shared<TIndexedImage>();
  // 12 pixels is one and a half tiles; widths have to be multiples of 8.
  odd->Init(12, 8);
  EXPECT_FALSE(SE_ImageToSprite(odd, false));
  EXPECT_FALSE(SE_ImageToSprite(nullptr, false));
  EXPECT_FALSE(SE_SpriteToImage(nullptr, SpritePalette(0), false));
  auto empty = std::make_shared<TDuke2ImageEntry>();
  empty->FWidth = empty->FHeight = 1;
  EXPECT_FALSE(SE_SpriteToImage(empty, SpritePalette(0), false));
  // A 1 x 1 frame needs 40 bytes. Both the frame with no data and this one with 39 must give null
  // instead of a partly decoded picture.
  empty->FRawData.assign(39, 0);  // one byte short of its tile
  EXPECT_FALSE(SE_SpriteToImage(empty, SpritePalette(0), false));
}

// --- loading ---------------------------------------------------------------------

TEST(LoadSprites, ReadsEveryFrameAndClearsTheFlags) {
  TSpriteTestFolder game;
  // 30 sprites so that sprite 29 is there with its two-plane frame.
  std::vector<std::vector<TTestFrame>> sprites(30);
  sprites[0] = {{2, 3, 0}};
  // Offset 240 is exactly where sprite 0's 2 x 3 frame ends, so the files have no gap and the log
  // carries no warning. The same 2 x 3 size takes only 96 bytes here, which is why the data is 240
  // + 96 bytes long.
  sprites[29] = {{2, 3, 240}};
  game.archive["ACTRINFO.MNI"] = MakeActorInfo(sprites);
  auto data = Pattern(240 + 96, 3);
  game.archive["ACTORS.MNI"] = data;
  // Both flags are raised first so that finding them down afterwards shows that LoadSprites
  // cleared them.
  SpriteState().spritesModified = SpriteState().layoutChanged = true;
  ASSERT_TRUE(LoadSprites());
  auto set = SpriteState().sprites;
  ASSERT_TRUE(set);
  EXPECT_FALSE(SpriteState().spritesModified);
  EXPECT_FALSE(SpriteState().layoutChanged);
  EXPECT_EQ(set->FImageEntries[0][0]->FRawData, std::vector<uint8_t>(data.begin(), data.begin() + 240));
  EXPECT_EQ(set->FImageEntries[29][0]->FRawData, std::vector<uint8_t>(data.begin() + 240, data.end()));
  EXPECT_EQ(Logged(), "Reading ACTRINFO.MNI ... OK\nOpening ACTORS.MNI ... OK\nReading data ... \ndone.\n");
}

TEST(LoadSprites, ReportsGapsOverlapsAndTrailingBytes) {
  TSpriteTestFolder game;
  // One 40-byte tile per frame. The first ends at 40 and the next starts at 50, a gap of 10. That
  // one ends at 90 and the next starts at 60, an overlap of 30. The last starts at 100, where its
  // predecessor ends, and draws no warning. It ends at 140 of 152 bytes, leaving 12 unused. None
  // of this stops the load.
  game.archive["ACTRINFO.MNI"] = MakeActorInfo({{{1, 1, 0}, {1, 1, 50}}, {{1, 1, 60}, {1, 1, 100}}});
  game.archive["ACTORS.MNI"] = Pattern(100 + 40 + 12, 0);
  ASSERT_TRUE(LoadSprites());
  EXPECT_EQ(Logged(),
            "Reading ACTRINFO.MNI ... OK\n"
            "Opening ACTORS.MNI ... OK\n"
            "Reading data ... \n"
            "  Warning: Image data for Sprite #0, Frame #1 starts 10 bytes after previous image data (at offset "
            "0x00000032). The bytes in between may be lost when a new Sprite file is written!\n"
            "  Warning: Image data for Sprite #1, Frame #0 starts 30 bytes before the end of previous image data (at "
            "offset 0x0000003C). The overlapping bytes in between may be duplicated when a new Sprite file is "
            "written!\n"
            "  Warning: 12 unused bytes at the end of ACTORS.MNI. These bytes may be lost when a new Sprite file "
            "is written!\n"
            "done.\n");
}

// Any failure leaves SpriteState without a set. The log shows how far the load came, and only a
// missing ACTORS.MNI also raises an error box; damaged contents are reported in the log alone.
TEST(LoadSprites, FailsOnMissingOrDamagedFiles) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> info;
    std::vector<uint8_t> data;
    bool hasData;
    std::string log;
  } cases[] = {
      {"odd table", {1, 0, 2}, {}, true, "Reading ACTRINFO.MNI ... ERROR\n"},
      {"no ACTORS.MNI",
       MakeActorInfo({{{1, 1, 0}}}),
       {},
       false,
       "Reading ACTRINFO.MNI ... OK\nOpening ACTORS.MNI ... ERROR\n"},
      {"frame past the end", MakeActorInfo({{{1, 1, 0}, {2, 1, 40}}}), Pattern(100, 0), true,
       "Reading ACTRINFO.MNI ... OK\nOpening ACTORS.MNI ... OK\nReading data ... \n"
       "ERROR: Image data for Sprite #0, Frame #1 runs past the end of ACTORS.MNI (at offset 0x00000028).\n"},
      {"offset far beyond the file", MakeActorInfo({{{1, 1, 0xFFFFFFF0u}}}), Pattern(100, 0), true,
       "Reading ACTRINFO.MNI ... OK\nOpening ACTORS.MNI ... OK\nReading data ... \n"
       "  Warning: Image data for Sprite #0, Frame #0 starts 4294967280 bytes after previous image data (at offset "
       "0xFFFFFFF0). The bytes in between may be lost when a new Sprite file is written!\n"
       "ERROR: Image data for Sprite #0, Frame #0 runs past the end of ACTORS.MNI (at offset 0xFFFFFFF0).\n"},
  };
  // The second frame of the third case covers bytes 40 to 119 of 100. In the last case the end has
  // to be computed in more than 32 bits: 0xFFFFFFF0 + 40 would wrap round to 24 and seem to lie
  // inside the file.
  for (const auto& c : cases) {
    TSpriteTestFolder game;
    game.archive["ACTRINFO.MNI"] = c.info;
    if (c.hasData) game.archive["ACTORS.MNI"] = c.data;
    EXPECT_FALSE(LoadSprites()) << c.what;
    EXPECT_FALSE(SpriteState().sprites) << c.what;
    EXPECT_EQ(Logged(), c.log) << c.what;
    EXPECT_EQ(game.errors,
              c.hasData ? std::vector<std::string>{} : std::vector<std::string>{"ERROR: could not read ACTORS.MNI"})
        << c.what;
  }
}

TEST(LoadSprites, NeedsTheGameFolder) {
  TSpriteTestFolder game;
  game.archive["ACTRINFO.MNI"] = MakeActorInfo({});
  ResetGameFileAccess();
  EXPECT_FALSE(LoadSprites());
  EXPECT_EQ(Logged(), "");
}

// --- saving ------------------------------------------------------------------------

const char* const kExperimental =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nSome parts of the Duke Nukem II Sprite format are still unknown.\n"
    "Modifying the sprite file might cause the game to crash.\n\nAre you ABSOLUTELY SURE you want to modify the "
    "sprite file?";

// Sprite 0: frames at 0 and 50 (a 10-byte gap); sprite 1: a frame that
// shares sprite 0's first frame, then one at 90; 6 trailing bytes.
struct TSharedLayout {
  // With one tile per frame the data is used as 0 to 39 (twice), 50 to 89 and 90 to 129; bytes 40
  // to 49 and 130 to 135 belong to no frame. An in-place save must keep these bytes, while a new
  // layout drops them.
  std::vector<uint8_t> info = MakeActorInfo({{{1, 1, 0}, {1, 1, 50}}, {{1, 1, 0, 2, 3, 77}, {1, 1, 90}}});
  std::vector<uint8_t> data = Pattern(136, 11);
};

TEST(SaveSprites, InPlaceKeepsOffsetsGapsAndSharedData) {
  TSpriteTestFolder game;
  TSharedLayout layout;
  game.WriteLoose("ACTRINFO.MNI", layout.info);
  game.WriteLoose("ACTORS.MNI", layout.data);
  ASSERT_TRUE(LoadSprites());
  // Same size, new pixels for the last frame.
  auto& last = *SpriteState().sprites->FImageEntries[1][1];
  // The length stays at 40 bytes, so the frame still fits its old place and only spritesModified
  // is raised. A frame that changes size needs layoutChanged instead, as in the next test.
  last.FRawData.assign(40, 0xAB);
  SpriteState().spritesModified = true;
  ASSERT_TRUE(SaveSprites());
  EXPECT_EQ(game.questions, std::vector<std::string>{kExperimental});
  EXPECT_EQ(game.Loose("ACTRINFO.MNI"), layout.info);
  auto expected = layout.data;
  // Only bytes 90 to 129 may differ. Comparing the whole file shows that the gap, the trailing
  // bytes and the shared frame came through untouched.
  std::fill(expected.begin() + 90, expected.begin() + 130, 0xAB);
  EXPECT_EQ(game.Loose("ACTORS.MNI"), expected);
  EXPECT_FALSE(SpriteState().spritesModified);
  // Loading again: the two frames still share their data.
  ASSERT_TRUE(LoadSprites());
  EXPECT_EQ(SpriteState().sprites->FImageEntries[1][0]->FOffset, 0);
  EXPECT_EQ(SpriteState().sprites->FImageEntries[1][0]->FRawData, SpriteState().sprites->FImageEntries[0][0]->FRawData);
}

TEST(SaveSprites, LayoutChangeWritesFramesOneAfterAnother) {
  TSpriteTestFolder game;
  TSharedLayout layout;
  game.archive["ACTRINFO.MNI"] = layout.info;  // from the archive only
  game.archive["ACTORS.MNI"] = layout.data;
  ASSERT_TRUE(LoadSprites());
  auto set = SpriteState().sprites;
  // The last frame grows to two tiles.
  set->FImageEntries[1][1]->FWidth = 2;
  set->FImageEntries[1][1]->FRawData.assign(80, 0xCD);
  SpriteState().layoutChanged = true;
  ASSERT_TRUE(SaveSprites());
  EXPECT_FALSE(SpriteState().layoutChanged);
  const auto& d = layout.data;
  auto frame = [&](size_t at) {
    return std::vector<uint8_t>(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + 40));
  };
  // The shared frame is written out twice, once for each sprite that uses it, and the gap and
  // trailing bytes are gone. The offsets become 0, 40, 80 and 120, and the file is 200 bytes long.
  EXPECT_EQ(game.Loose("ACTORS.MNI"), Cat({frame(0), frame(50), frame(0), std::vector<uint8_t>(80, 0xCD)}));
  auto written = ReadInfoBytes(game.Loose("ACTRINFO.MNI"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->FImageEntries[0][0]->FOffset, 0);
  EXPECT_EQ(written->FImageEntries[0][1]->FOffset, 40);
  EXPECT_EQ(written->FImageEntries[1][0]->FOffset, 80);
  EXPECT_EQ(written->FImageEntries[1][1]->FOffset, 120);
  EXPECT_EQ(written->FImageEntries[1][1]->FWidth, 2);
  EXPECT_EQ(written->FImageEntries[1][0]->FOffX, 2);
  EXPECT_EQ(written->FImageEntries[1][0]->FSomething, 77);
  EXPECT_EQ(written->FUnknowns, (std::vector<int16_t>{100, 101}));
  // The set in memory takes the new offsets, so a later in-place save puts
  // every frame back where the new table says.
  EXPECT_EQ(set->FImageEntries[1][1]->FOffset, 120);
  EXPECT_EQ(set->FImageEntries[0][1]->FOffset, 40);
  set->FImageEntries[0][1]->FRawData.assign(40, 0xEF);
  // layoutChanged is down by now, so this save writes in place using the offsets in memory. With
  // the old value of 50 the new pixels would land across two frames; with 40 they replace just the
  // second.
  ASSERT_TRUE(SaveSprites());
  EXPECT_EQ(game.Loose("ACTORS.MNI"),
            Cat({frame(0), std::vector<uint8_t>(40, 0xEF), frame(0), std::vector<uint8_t>(80, 0xCD)}));
  EXPECT_EQ(ReadInfoBytes(game.Loose("ACTRINFO.MNI"))->FImageEntries[1][1]->FOffset, 120);
}

TEST(SaveSprites, RecomputesRecordOffsetsAfterFramesChange) {
  TSpriteTestFolder game;
  game.archive["ACTRINFO.MNI"] = MakeActorInfo({{{1, 1, 0}}, {{1, 1, 40}}, {}});
  game.archive["ACTORS.MNI"] = Pattern(80, 0);
  ASSERT_TRUE(LoadSprites());
  auto set = SpriteState().sprites;
  auto extra = std::make_shared<TDuke2ImageEntry>();
  extra->FWidth = extra->FHeight = 1;
  extra->FRawData.assign(40, 1);
  set->FImageEntries[0].push_back(extra);
  SpriteState().layoutChanged = true;
  ASSERT_TRUE(SaveSprites());
  // Before the extra frame the records started at 3, 13 and 23. Sprite 0 now takes 2 + 2 * 8 = 18
  // words, which moves the others to 21 and 31. The set in memory is updated along with the file.
  EXPECT_EQ(set->FOffsets, (std::vector<uint16_t>{3, 21, 31}));
  auto written = ReadInfoBytes(game.Loose("ACTRINFO.MNI"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->FOffsets, set->FOffsets);
  EXPECT_EQ(written->FImageEntries[0].size(), 2u);
}

TEST(SaveSprites, AnswerNoWritesNothingAndArchiveOnlyDataIsWrittenAnew) {
  TSharedLayout layout;
  {
    TSpriteTestFolder game;
    game.archive["ACTRINFO.MNI"] = layout.info;
    game.archive["ACTORS.MNI"] = layout.data;
    ASSERT_TRUE(LoadSprites());
    game.answers = {false};
    SpriteState().spritesModified = true;
    EXPECT_FALSE(SaveSprites());
    EXPECT_TRUE(SpriteState().spritesModified);
    EXPECT_TRUE(game.LooseFiles().empty());
    // Yes: the archive's ACTORS.MNI cannot be updated in place, so a loose
    // one is written anew, frames one after another.
    game.answers = {true};
    game.questions.clear();
    EXPECT_TRUE(SaveSprites());
    EXPECT_TRUE(game.errors.empty());
    EXPECT_FALSE(SpriteState().spritesModified);
    std::vector<uint8_t> packed;
    for (const auto& frames : SpriteState().sprites->FImageEntries)
      for (const auto& frame : frames) packed.insert(packed.end(), frame->FRawData.begin(), frame->FRawData.end());
    EXPECT_EQ(game.Loose("ACTORS.MNI"), packed);
  }
}

TEST(SaveSprites, AFailedTableSaveLeavesTheDataAsItWas) {
  TSpriteTestFolder game;
  TSharedLayout layout;
  game.archive["ACTRINFO.MNI"] = layout.info;
  game.WriteLoose("ACTORS.MNI", layout.data);
  ASSERT_TRUE(LoadSprites());
  // A folder in the table's place: its temporary file cannot be renamed over it.
  ASSERT_TRUE(CreateFolder(game.folder + "ACTRINFO.MNI"));
  SpriteState().layoutChanged = true;
  EXPECT_FALSE(SaveSprites());
  EXPECT_EQ(game.Loose("ACTORS.MNI"), layout.data);
  EXPECT_EQ(game.LooseFiles(), (std::vector<std::string>{"ACTORS.MNI", "ACTRINFO.MNI"}));  // no temporary files left
  EXPECT_TRUE(SpriteState().layoutChanged);
}

#ifndef _WIN32  // a child process without root rights
TEST(SaveSprites, WhatCannotBeWrittenIsNamedInTheErrorBox) {
  struct TCase {
    const char* what;
    mode_t folderMode, tableMode;
    const char* error;
    std::string logged;  // the reason, in the log
  } cases[] = {
      {"a folder that cannot be written", 0555, 0644, "ERROR: could not write ACTORS.MNI",
       "ERROR: cannot make a file in the folder GAME (Permission denied)"},
      {"a write-protected table", 0755, 0444, "ERROR: could not write ACTRINFO.MNI",
       "ERROR: GAME/ACTRINFO.MNI is write-protected"},
  };
  TSharedLayout layout;
  for (const auto& c : cases) {
    // Root may write anything: the save runs as a user who is not.
    TChildFolder folder;
    const std::string game = folder.Path() + "game";
    ASSERT_TRUE(CreateFolder(game));
    WriteFile(game + "/ACTRINFO.MNI", layout.info);
    WriteFile(game + "/ACTORS.MNI", layout.data);
    chmod((game + "/ACTRINFO.MNI").c_str(), c.tableMode);
    folder.HandOver();
    chmod(game.c_str(), c.folderMode);
    TSpriteTestFolder sprites;
    sprites.MoveTo(game + "/");
    TChildResult r = RunInChild({true, -1}, [&] {
      if (!LoadSprites()) return std::string("not loaded");
      SpriteState().layoutChanged = true;
      std::string report = SaveSprites() ? "saved" : "not saved";
      for (const std::string& e : sprites.errors) report += "\n" + e;
      std::string log = Logged();
      size_t at = log.find("ERROR: ");
      return report + "\n" + (at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at));
    });
    if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
    std::string logged = c.logged;
    logged.replace(logged.find("GAME"), 4, game);
    EXPECT_EQ(r.report, std::string("not saved\n") + c.error + "\n" + logged) << c.what;
    EXPECT_EQ(ReadFile(game + "/ACTORS.MNI"), layout.data) << c.what;
    EXPECT_EQ(ReadFile(game + "/ACTRINFO.MNI"), layout.info) << c.what;
    EXPECT_EQ(ListFolder(game).size(), 2u) << c.what;
  }
}
#endif

// Sprites whose last record starts at the given word, frames without data.
TImageInfoPtr SetWithLastRecordAt(int sprites, int framesOfFirst) {
  auto set = std::make_shared<TImageInfo>();
  set->FCount = static_cast<uint16_t>(sprites);
  set->FImageEntries.resize(static_cast<size_t>(sprites));
  // Only sprite 0 gets frames, so for two or more sprites the last record starts at sprites + (2 +
  // 8 * framesOfFirst) + 2 * (sprites - 2). FOffsets is not filled in here; RecomputeOffsets or a
  // save does that. At least one sprite is needed if there are frames.
  for (int f = 0; f < framesOfFirst; ++f) set->FImageEntries[0].push_back(std::make_shared<TDuke2ImageEntry>());
  return set;
}

TEST(SaveSprites, TableSizeLimits) {
  const char* const kLarge =
      "WARNING: The ACTRINFO.MNI file will become larger than 131070 bytes!\n\nAre you ABSOLUTELY SURE you want to "
      "save the sprite file?";
  struct TCase {
    const char* what;
    int sprites, framesOfFirst;
    int64_t lastStart;
    std::vector<bool> answers;
    bool saved;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
  } cases[] = {
      // 3 + (2 + 8 * 8191) + 2 = 65535: the last record starts at 65535 words.
      {"65535 saves after the size question", 3, 8191, 65535, {true, true}, true, {kExperimental, kLarge}, {}},
      {"65535 and no", 3, 8191, 65535, {true, false}, false, {kExperimental, kLarge}, {}},
      // 6 + 8 * 8190 + 2 * 5 = 65536.
      {"65536 is refused",
       6,
       8190,
       65536,
       {true},
       false,
       {kExperimental},
       {"ERROR: Too many sprites or frames!\n\nThe sprites cannot be saved."}},
      // Total 5 + 2 + 8 * 8190 + 2 * 4 = 65535 words: no size question.
      {"small enough to ask nothing more", 5, 8190, 65533, {true}, true, {kExperimental}, {}},
  };
  for (const auto& c : cases) {
    TSpriteTestFolder game;
    auto set = SetWithLastRecordAt(c.sprites, c.framesOfFirst);
    int64_t lastStart = 0;
    set->RecomputeOffsets(&lastStart);
    ASSERT_EQ(lastStart, c.lastStart) << c.what;
    SpriteState().sprites = set;
    SpriteState().layoutChanged = true;
    game.answers = c.answers;
    EXPECT_EQ(SaveSprites(), c.saved) << c.what;
    EXPECT_EQ(game.questions, c.questions) << c.what;
    EXPECT_EQ(game.errors, c.errors) << c.what;
    if (c.saved) {
      auto table = game.Loose("ACTRINFO.MNI");
      auto written = ReadInfoBytes(table);
      ASSERT_TRUE(written) << c.what;
      EXPECT_EQ(written->FOffsets.back(), c.lastStart) << c.what;
      EXPECT_EQ(written->FImageEntries[0].size(), static_cast<size_t>(c.framesOfFirst)) << c.what;
      EXPECT_TRUE(game.Loose("ACTORS.MNI").empty()) << c.what;
    } else {
      EXPECT_TRUE(game.LooseFiles().empty()) << c.what;
    }
  }
}

TEST(SaveSprites, RebuildsABuiltActorImageSet) {
  TSpriteTestFolder game;
  game.WriteLoose("ACTRINFO.MNI", MakeActorInfo({{{1, 1, 0}}, {{1, 1, 40}}}));
  game.WriteLoose("ACTORS.MNI", std::vector<uint8_t>(80, 0));
  // This builds the level editor's pictures, but the test still calls LoadSprites before it edits
  // SpriteState. Since nothing reloads the pictures after the save, the change in width from 8 to
  // 3 * 8 = 24 must come from SaveSprites itself.
  LoadLevelEditorSprites();
  ASSERT_TRUE(ActorImages().built);
  ASSERT_EQ(ActorImages().layers[1].size(), 1u);
  EXPECT_EQ(ActorImages().layers[1][0]->Width(), 8);
  ASSERT_TRUE(LoadSprites());
  auto& frame = *SpriteState().sprites->FImageEntries[1][0];
  frame.FWidth = 3;
  frame.FRawData.assign(120, 0);
  SpriteState().layoutChanged = true;
  ASSERT_TRUE(SaveSprites());
  ASSERT_EQ(ActorImages().layers[1].size(), 1u);
  EXPECT_EQ(ActorImages().layers[1][0]->Width(), 24);
}

TEST(SpriteFrameImage, DecodesTheCurrentSetWithTransparency) {
  TSpriteTestFolder game;
  std::vector<uint8_t> tile(40, 0);
  tile[0] = 0x80;  // pixel (0,0) masked
  tile[1] = 0x40;  // pixel (1,0) colour 1
  game.archive["ACTRINFO.MNI"] = MakeActorInfo({{{1, 1, 0}}});
  game.archive["ACTORS.MNI"] = tile;
  EXPECT_FALSE(SpriteFrameImage(0, 0));  // nothing loaded
  ASSERT_TRUE(LoadSprites());
  auto image = SpriteFrameImage(0, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 8);
  auto pixmap = image->FramePixmap(0);
  TColorTable palette = SpritePalette(0);
  // The mask alone decides transparency. Pixel 2 has no bits set in any plane and still shows
  // palette entry 0, so colour 0 is a colour like the others.
  EXPECT_EQ(pixmap->ReadPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pixmap->ReadPixel(1, 0), palette[1]);
  EXPECT_EQ(pixmap->ReadPixel(2, 0), palette[0]);
  // A frame or sprite number out of range, negative ones included, gives null rather than reading
  // past the set.
  EXPECT_FALSE(SpriteFrameImage(0, 1));
  EXPECT_FALSE(SpriteFrameImage(1, 0));
  EXPECT_FALSE(SpriteFrameImage(-1, 0));
}

}  // namespace

namespace {

TEST(PackSpriteFiles, PackedFilesLoadBackWithoutLayoutWarnings) {
  TSpriteTestFolder game;
  auto set = std::make_shared<TImageInfo>();
  set->FCount = 30;
  set->FImageEntries.resize(30);
  for (int s : {0, 29}) {
    for (int f = 0; f < 2; ++f) {
      auto image = std::make_shared<TIndexedImage>();
      image->Init(8 * (f + 1), 8);
      // Stepping by 5, which shares no factor with 32 or 4, runs through every value the coding
      // can hold, masked pixels included. Sprite 29 is kept below 4 because it has only two
      // planes.
      for (int i = 0; i < image->PixelCount(); ++i)
        image->fPixels[size_t(i)] = uint8_t((i * 5 + s) % (s == 29 ? 4 : 32));
      auto entry = SE_ImageToSprite(image, IsTwoPlaneSprite(s));
      ASSERT_TRUE(entry);
      entry->FOffX = static_cast<int16_t>(-f);
      set->FImageEntries[size_t(s)].push_back(entry);
    }
  }
  std::vector<uint8_t> info, data;
  ASSERT_TRUE(PackSpriteFiles(*set, info, data));
  // Frame f is f + 1 tiles wide: 40 and 80 bytes for sprite 0, 16 and 32 for sprite 29, 168 in all
  // with nothing in between. A gap, an overlap or spare bytes would each put a warning in the log.
  EXPECT_EQ(data.size(), 40u + 80u + 16u + 32u);
  TBytesStream infoStream(info), dataStream(data);
  auto loaded = LoadSpriteSet(&infoStream, &dataStream);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Logged().find("Warning"), std::string::npos) << Logged();
  for (int s : {0, 29})
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(loaded->Frame(s, f)->FRawData, set->Frame(s, f)->FRawData) << s << "/" << f;
      EXPECT_EQ(loaded->Frame(s, f)->FOffX, -f);
    }
  // Its last record would start at word 65536, one past what an offset word can hold, so packing
  // refuses it just as SaveSprites does.
  auto tooMany = SetWithLastRecordAt(6, 8190);
  EXPECT_FALSE(PackSpriteFiles(*tooMany, info, data));
}

}  // namespace
