/*
 * Checks the pictures the level editor shows for actor types. The fixture fills a fake game folder
 * with a made-up sprite table in which a frame's handle encodes its sprite and frame number, so a
 * test can tell which frame was picked without looking at pixels. Layers builds the shared image
 * set on first use, and Named turns the handles back into number pairs. The door and the water
 * pieces are put together from several tiles or glyphs and are checked by pixel colour instead.
 */
#include "sprites/actor_images.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "sprite_test_support.h"
#include "sprites/sprite_set.h"
#include "ui/screen.h"

namespace {

constexpr int kSprites = 280;
constexpr int kFrames = 13;

// A tile of one solid colour (no transparency).
std::vector<uint8_t> SolidTile(int colour) {
  std::vector<uint8_t> tile;
  // Five bytes a line, a zero mask byte and then one byte per colour plane, lowest bit first, make
  // 40 bytes a tile. Colour 3 sets planes 0 and 1 to 0xFF and leaves the other two 0.
  for (int line = 0; line < 8; ++line) {
    tile.push_back(0);
    for (int plane = 0; plane < 4; ++plane) tile.push_back((colour >> plane) & 1 ? 0xFF : 0x00);
  }
  return tile;
}

// Every frame is one tile whose handle names it: (8 * sprite, 8 * frame).
// Sprite 237 has 3 frames only; 59/0 is two tiles high with FOffY 1; the
// door's frames 128/i are solid tiles of colour i + 1.
class ActorImageSet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<TTestFrame>> sprites(kSprites);
    std::vector<uint8_t> data = SolidTile(3);
    // The frames start out sharing the tile of colour 3 at offset 0. Offsets of -s and -f move the
    // handle to 8 * s and 8 * f.
    for (int s = 0; s < kSprites; ++s) {
      int frames = s == 237 ? 3 : kFrames;
      for (int f = 0; f < frames; ++f) sprites[s].push_back({1, 1, 0, -s, -f});
    }
    for (int i = 0; i < 9; ++i) {
      // The offset must be taken before the tile is appended. The other fields stay as set above,
      // so the handle still names the frame.
      sprites[128][i].offset = static_cast<uint32_t>(data.size());
      auto tile = SolidTile(i + 1);
      data.insert(data.end(), tile.begin(), tile.end());
    }
    sprites[59][0] = {1, 2, static_cast<uint32_t>(data.size()), -59, 1};
    // Two tiles of 40 bytes for the frame that is two tiles high.
    data.resize(data.size() + 80, 0);
    game.archive["ACTRINFO.MNI"] = MakeActorInfo(sprites);
    game.archive["ACTORS.MNI"] = data;

    // Glyph 0 red, glyph 1 blue.
    auto font = TPixmap::Create(16, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) font->WritePixel(x, y, x < 8 ? 0xFFFF0000 : 0xFF0000FF);
    SetGlyphImages(TImage::FromPixmap(font, 8, 8, 2), nullptr);
  }
  void TearDown() override { ResetScreenState(); }

  // The set is built on the first call and reused afterwards, so a test that changes the game
  // files must do it before calling this. A type outside the table makes at() throw.
  const std::vector<TImagePtr>& Layers(int type) {
    if (!ActorImages().built) LoadLevelEditorSprites();
    EXPECT_TRUE(ActorImages().built);
    return ActorImages().layers.at(static_cast<size_t>(type));
  }

  // The (sprite, frame) each layer's handle names.
  std::vector<std::pair<int, int>> Named(int type) {
    std::vector<std::pair<int, int>> names;
    for (const auto& layer : Layers(type))
      names.emplace_back(static_cast<int>(layer->HandleX()) / 8, static_cast<int>(layer->HandleY()) / 8);
    return names;
  }

  TSpriteTestFolder game;
};

using TNames = std::vector<std::pair<int, int>>;

TEST_F(ActorImageSet, EachTypeShowsItsSpritesFirstFrame) {
  EXPECT_EQ(Named(1), (TNames{{1, 0}}));
  EXPECT_EQ(Named(279 - 1), (TNames{{278, 0}}));
  const auto& layer = Layers(1).at(0);
  EXPECT_EQ(layer->Width(), 8);
  EXPECT_EQ(layer->Height(), 8);
  EXPECT_EQ(layer->FramePixmap(0)->ReadPixel(4, 4), ActorImages().palette[3]);
  // Sprite 29 keeps its two-plane coding: its 16 bytes decode to an 8x8 image.
  ASSERT_EQ(Layers(29).size(), 1u);
  EXPECT_EQ(Layers(29)[0]->Height(), 8);
  // The message appears once despite the repeated calls above, so the set was built a single time.
  EXPECT_EQ(Logged(), "Loading sprites for level editor... done.\n");
}

TEST_F(ActorImageSet, TypesWithoutPictureOrSpriteAreEmpty) {
  for (int t : {82, 83, 102, 103, 104, 106, 116, 137, 138, 139, 142, 143, 250, 251})
    EXPECT_TRUE(Layers(t).empty()) << t;
  // Types from 280 up have no sprite in this fixture, yet they keep an empty entry, so lookup by
  // type works up to the last one.
  for (int t : {kSprites, 290, kActorTypeCount - 1}) EXPECT_TRUE(Layers(t).empty()) << t;
  EXPECT_EQ(ActorImages().layers.size(), static_cast<size_t>(kActorTypeCount));
}

TEST_F(ActorImageSet, CompositionsLayerFramesInOrder) {
  struct TCase {
    int type;
    TNames layers;  // bottom first
  } cases[] = {
      {0, {{0, 0}, {0, 9}}},
      {45, {{44, 0}, {45, 0}}},
      {48, {{44, 0}, {48, 0}}},
      {213, {{107, 0}, {213, 0}, {110, 0}}},
      {216, {{107, 0}, {216, 3}, {110, 0}}},  // replaced first, then wrapped
      {220, {{107, 0}, {220, 0}, {110, 0}}},
      {50, {{51, 1}}},
      {68, {{68, 2}, {68, 8}}},
      {93, {{93, 1}, {93, 3}}},
      {98, {{98, 5}}},
      {115, {{115, 0}, {115, 4}}},
      {119, {{119, 0}, {119, 1}, {119, 2}}},
      {150, {{150, 1}}},
      {171, {{159, 6}}},
      {200, {{200, 0}, {200, 2}}},
      {209, {{209, 0}, {209, 5}}},
      {217, {{159, 12}}},
      {227, {{226, 0}}},
      {237, {{237, 1}, {237, 2}}},  // frames 3 and 4 do not exist
      {279, {{279, 0}, {279, 1}}},
      {201, {{202, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Named(c.type), c.layers) << "type " << c.type;
}

// On its own, 59/0 would sit at 8 * (2 - 1 - 1) = 0, and raising it by two tiles gives 16. The
// upper layer keeps its normal handle.
TEST_F(ActorImageSet, ScoreboardRaisesItsLowerLayer) {
  const auto& layers = Layers(58);
  ASSERT_EQ(layers.size(), 2u);
  // 59/0: two tiles high, FOffY 1: normally at y 0, raised by two tiles.
  EXPECT_EQ(layers[0]->Height(), 16);
  EXPECT_EQ(layers[0]->HandleX(), 8 * 59);
  EXPECT_EQ(layers[0]->HandleY(), 8 * (2 - 1 + 1));
  EXPECT_EQ(layers[1]->HandleX(), 8 * 58);
  EXPECT_EQ(layers[1]->HandleY(), 0);
}

// Nine tiles become one image of 9 * 8 = 72 rows, with frame 0 at y = 64 and frame 8 at y = 0. The
// image has a handle of its own, not the 8 * 128 of a single frame.
TEST_F(ActorImageSet, DoorStacksNineFramesBottomUp) {
  const auto& layers = Layers(128);
  ASSERT_EQ(layers.size(), 1u);
  const auto& door = layers[0];
  EXPECT_EQ(door->Width(), 8);
  EXPECT_EQ(door->Height(), 72);
  EXPECT_EQ(door->HandleX(), 0);
  EXPECT_EQ(door->HandleY(), 56);
  auto pixmap = door->FramePixmap(0);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(pixmap->ReadPixel(0, 8 * (8 - i)), ActorImages().palette[i + 1]) << "frame " << i;
    EXPECT_EQ(pixmap->ReadPixel(7, 8 * (8 - i) + 7), ActorImages().palette[i + 1]) << "frame " << i;
  }
}

TEST_F(ActorImageSet, WaterPiecesAreBuiltFromGlyphs) {
  struct TCase {
    int type;
    std::vector<std::string> rows;  // R glyph 0, B glyph 1, one letter per 8x8 cell
  } cases[] = {{221, {"BB", "BB"}}, {233, {"RR", "BB"}}, {234, {"RRRR", "BBBB", "BBBB", "BBBB"}}};
  // One pixel inside each cell is enough, because a glyph here has one colour throughout.
  for (const auto& c : cases) {
    const auto& layers = Layers(c.type);
    ASSERT_EQ(layers.size(), 1u) << c.type;
    const auto& image = layers[0];
    EXPECT_EQ(image->Width(), 8 * static_cast<int>(c.rows[0].size())) << c.type;
    EXPECT_EQ(image->Height(), 8 * static_cast<int>(c.rows.size())) << c.type;
    EXPECT_EQ(image->HandleX(), 0) << c.type;
    EXPECT_EQ(image->HandleY(), 0) << c.type;
    auto pixmap = image->FramePixmap(0);
    for (size_t y = 0; y < c.rows.size(); ++y)
      for (size_t x = 0; x < c.rows[y].size(); ++x)
        EXPECT_EQ(pixmap->ReadPixel(8 * static_cast<int>(x) + 3, 8 * static_cast<int>(y) + 5),
                  c.rows[y][x] == 'R' ? 0xFFFF0000u : 0xFF0000FFu)
            << c.type << " cell " << x << "," << y;
  }
}

TEST_F(ActorImageSet, MissingFilesLeaveTheSetUnbuilt) {
  game.archive.erase("ACTORS.MNI");
  // Called directly, because Layers would fail its own check and then index an empty table.
  LoadLevelEditorSprites();
  EXPECT_FALSE(ActorImages().built);
  EXPECT_TRUE(ActorImages().layers.empty());
  EXPECT_EQ(Logged(), "WARNING: could not load sprites for level editor!\n");
  EXPECT_EQ(ActorFrameImage(1, 0), nullptr);
}

// Clearing built forces a second build. Entry 3 colours the shared tile, so a palette loaded
// afresh by that build would bring the old colour back and fail the comparison.
TEST_F(ActorImageSet, KeepsThePaletteOfItsFirstBuild) {
  Layers(1);
  TColorTable first = ActorImages().palette;
  ASSERT_EQ(first.size(), 32u);
  ActorImages().palette[3] = 0xFF123456;
  ActorImages().built = false;
  EXPECT_EQ(Layers(1).at(0)->FramePixmap(0)->ReadPixel(0, 0), 0xFF123456u);
}

}  // namespace
