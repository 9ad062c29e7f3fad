// The in-game preview through its screenshots: camera start and bounds, the
// arrow keys, the backdrop of each scrolling type, animated tiles, the draw
// lists with their order, substitute images, foreground tiles, the borders
// and panels, Tab, moving the player, and how it starts and ends.
#include "leveleditor/level_preview.h"

#include <cstdlib>
#include <map>

#include "graphics/palette.h"
#include "graphics/planar.h"
#include "leveleditor/edit_mode.h"
#include "platform/pixmap_io.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"
#include "sprites/sprite_test_support.h"
#include "support/small_game_fixture.h"

namespace {

constexpr int kSprites = 310;
constexpr int kPanelSprite = 77;

// Draw indices the tests rely on; every other sprite has 0 (list 1).
const std::map<int, int> kDrawIndices = {
    {10, -1}, {12, 4}, {24, 4}, {13, 5}, {15, 7}, {16, -2}, {117, 7}, {221, 7}, {233, 7}, {234, 7},
};

uint32_t Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  return h * 0x5bd1e995u;
}

// Noise, so that the backdrop's position shows to the pixel both ways.
void WriteNoiseBackdrop(const std::string& path) {
  TIndexedImage image;
  image.Init(320, 200);
  image.fColorTable = DefaultGamePalette();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.fPixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = static_cast<uint8_t>(Hash(x, y) >> 28);
  ASSERT_TRUE(SaveBackdropPicture(image, path));
}

// Every sprite one 16x16 frame (its handle puts it on the actor's cell and
// the cell above, so neighbours overlap) in colour 1 + i % 15; the status
// panel sprite has three frames in colours of their own.
void WritePreviewSprites(const std::string& folder) {
  std::vector<std::vector<TTestFrame>> sprites;
  std::vector<int> drawIndices;
  std::vector<uint8_t> data;
  auto addFrame = [&](std::vector<TTestFrame>& frames, int colour) {
    frames.push_back(TTestFrame{2, 2, static_cast<uint32_t>(data.size()), 0, 0, 0});
    auto bytes = EncodeTileBits(std::vector<uint8_t>(256, static_cast<uint8_t>(colour)), 16, 16, 5, true);
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  for (int i = 0; i < kSprites; ++i) {
    std::vector<TTestFrame> frames;
    if (i == kPanelSprite) {
      for (int colour : {3, 9, 14}) addFrame(frames, colour);
    } else {
      addFrame(frames, 1 + i % 15);
    }
    sprites.push_back(frames);
    auto it = kDrawIndices.find(i);
    drawIndices.push_back(it == kDrawIndices.end() ? 0 : it->second);
  }
  WriteFile(folder + "ACTRINFO.MNI", MakeActorInfo(sprites, drawIndices));
  WriteFile(folder + "ACTORS.MNI", data);
}

std::shared_ptr<TDuke2Map> EmptyLevel(int width) {
  auto map = NewMap();
  map->CZoneName = "TILES.MNI";
  map->BackdropName = "DROP1.MNI";
  map->MusicName = "SONG.IMF";
  map->Width = static_cast<uint16_t>(width);
  map->Height = static_cast<uint16_t>(kMapCells / width);
  return map;
}

void Put(TDuke2Map& map, int plane, int x, int y, uint16_t value) {
  map.Planes[static_cast<size_t>(plane)][static_cast<size_t>(y) * map.Width + static_cast<size_t>(x)] = value;
}

// Every cell a solid tile picked by hash, so only the right camera shows
// every cell of the window as it should be.
std::shared_ptr<TDuke2Map> PatternLevel(int width) {
  auto map = EmptyLevel(width);
  for (int y = 0; y < map->Height; ++y)
    for (int x = 0; x < width; ++x) Put(*map, kPlaneSolid, x, y, static_cast<uint16_t>(1 + Hash(x, y) % 998));
  return map;
}

std::string Steps(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step + "\n";
  return s;
}

class PreviewTest : public LevelEditorTest {
 protected:
  void SetUp() override {
    LevelEditorTest::SetUp();
    WritePreviewSprites(game);
    WriteNoiseBackdrop(game + "DROP1.MNI");
  }

  // Runs the preview of the level at 640x400 (scale 2 both ways) under the
  // steps; before runs once the level and its graphics are in place.
  void Preview(const std::shared_ptr<TDuke2Map>& map, const std::string& steps,
               const std::function<void()>& before = {}, int height = 400) {
    Run(
        steps + "key Escape\n",
        [&] {
          ASSERT_TRUE(OpenWithLevel(640, height));
          LevelEditor().level = map;
          ASSERT_TRUE(LoadLevelAssets());
          if (before) before();
          PreviewLevel();
        },
        dir + "shots");
  }

  TPixmapPtr Picture(const std::string& name) {
    TPixmapPtr p = LoadPixmap(Shot(name));
    EXPECT_TRUE(p) << name;
    return p ? p : TPixmap::Create(640, 400);
  }
  // A pixel of the game screen in a 640x400 shot.
  static uint32_t At(const TPixmap& shot, int x, int y) { return shot.ReadPixel(2 * x + 1, 2 * y + 1) & 0xFFFFFF; }

  static TPixmapPtr FirstLayer(int type) {
    return ActorImages().layers[static_cast<size_t>(type)].at(0)->FramePixmap(0);
  }
  uint32_t TilePixel(int tile, int x, int y) {
    return LevelEditor().graphics.tileImage->FramePixmap(tile)->ReadPixel(x, y) & 0xFFFFFF;
  }

  // Pixels of the window (or the given part of it) where the shot does not
  // show the backdrop tiled from (x, y) + (8, 8).
  static int BackdropMismatches(const TPixmap& shot, const TPixmap& backdrop, int x, int y, int left = 8, int top = 8,
                                int width = 256, int height = 160) {
    int bad = 0;
    for (int vy = top; vy < top + height; ++vy)
      for (int vx = left; vx < left + width; ++vx) {
        const int bx = ((vx - x - 8) % 320 + 320) % 320, by = ((vy - y - 8) % 200 + 200) % 200;
        bad += At(shot, vx, vy) != (backdrop.ReadPixel(bx, by) & 0xFFFFFF);
      }
    return bad;
  }
  int BackdropMismatches(const TPixmap& shot, int x, int y) {
    return BackdropMismatches(shot, *LevelEditor().graphics.backdropImage->FramePixmap(0), x, y);
  }

  // Opaque pixels of an image that the shot does not show with their
  // top-left corner at (x, y) of the game screen.
  static int ImageMismatches(const TPixmap& shot, const TPixmap& image, int x, int y) {
    int bad = 0;
    for (int iy = 0; iy < image.Height(); ++iy)
      for (int ix = 0; ix < image.Width(); ++ix) {
        const uint32_t p = image.ReadPixel(ix, iy);
        if ((p >> 24) == 0xFF) bad += At(shot, x + ix, y + iy) != (p & 0xFFFFFF);
      }
    return bad;
  }
  // The same for the first layer of a type's actor image at a window cell.
  static int ActorMismatches(const TPixmap& shot, int type, int column, int row, int shownAs = -1) {
    const TImagePtr& layer = ActorImages().layers[static_cast<size_t>(shownAs >= 0 ? shownAs : type)].at(0);
    return ImageMismatches(shot, *layer->FramePixmap(0), 8 * (column + 1) - static_cast<int>(layer->HandleX()),
                           8 * (row + 1) - static_cast<int>(layer->HandleY()));
  }

  // Window cells of a pattern level that do not show their tile from this
  // camera; the cells the level's actors may cover are left out.
  int CameraMismatches(const TPixmap& shot, const TDuke2Map& level, TPreviewCamera camera) {
    int bad = 0;
    for (int r = 0; r < kPreviewRows; ++r)
      for (int c = 0; c < kPreviewColumns; ++c) {
        const int x = camera.x + c, y = camera.y + r;
        bool covered = false;
        for (int dy = 0; dy <= 1; ++dy)
          for (int dx = -1; dx <= 0; ++dx)
            if (x + dx >= 0 && y + dy < level.Height &&
                level.Planes[kPlaneActors][static_cast<size_t>(y + dy) * level.Width + static_cast<size_t>(x + dx)] !=
                    kNoActor)
              covered = true;
        if (covered) continue;
        const uint16_t tile = level.Planes[kPlaneSolid][static_cast<size_t>(y) * level.Width + static_cast<size_t>(x)];
        bad += At(shot, 8 * (c + 1) + 3, 8 * (r + 1) + 3) != TilePixel(tile, 3, 3);
      }
    return bad;
  }
};

TEST_F(PreviewTest, TheCameraStartsOnThePlayerWithinTheBounds) {
  struct TCase {
    std::vector<std::array<int, 3>> actors;  // type, x, y in cell order
    TPreviewCamera expected;
  };
  const TCase cases[] = {
      {{{5, 3, 40}}, {0, 22}},                 // left of the bounds
      {{{5, 60, 40}}, {32, 22}},               // 45 clamped to 64 - 32
      {{{6, 30, 5}}, {15, 0}},                 // above them
      {{{5, 30, 510}}, {15, 491}},             // the last row of 511
      {{}, {0, 0}},                            // no player
      {{{5, 3, 40}, {6, 40, 100}}, {25, 82}},  // the last player in cell order
      {{{6, 3, 40}, {31, 40, 100}}, {0, 22}},  // other actors do not count
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.expected.x << "," << c.expected.y);
    auto map = PatternLevel(64);
    for (const auto& a : c.actors) Put(*map, kPlaneActors, a[1], a[2], static_cast<uint16_t>(a[0]));
    Preview(map, "wait 1\nshot start\n");
    EXPECT_EQ(CameraMismatches(*Picture("start"), *map, c.expected), 0);
    // The neighbouring camera shows something else: the check can fail.
    EXPECT_GT(CameraMismatches(*Picture("start"), *map, {c.expected.x + 1, c.expected.y}), 500);
  }
}

TEST_F(PreviewTest, ArrowKeysMoveTheViewOneCellAStepWithinTheBounds) {
  auto map = PatternLevel(64);
  // A held key moves once at once, then from its 20th pass on once a pass:
  // 22 passes held move it three more times.
  Preview(map, "key Right\nshot right\n" + Steps("key Left", 2) + "shot left\n" + Steps("key Down", 3) +
                   "shot down\nkey Up\nshot up\ndown Right\nwait 22\nup Right\nshot held\n" + Steps("key Right", 40) +
                   "shot edge\n");
  EXPECT_EQ(CameraMismatches(*Picture("right"), *map, {1, 0}), 0);
  EXPECT_EQ(CameraMismatches(*Picture("left"), *map, {0, 0}), 0);
  EXPECT_EQ(CameraMismatches(*Picture("down"), *map, {0, 3}), 0);
  EXPECT_EQ(CameraMismatches(*Picture("up"), *map, {0, 2}), 0);
  EXPECT_EQ(CameraMismatches(*Picture("held"), *map, {4, 2}), 0);
  EXPECT_EQ(CameraMismatches(*Picture("edge"), *map, {32, 2}), 0);

  // A level as wide as the window cannot move sideways.
  auto narrow = PatternLevel(kPreviewColumns);
  Preview(narrow, "key Right\nkey Down\nshot narrow\n");
  EXPECT_EQ(CameraMismatches(*Picture("narrow"), *narrow, {0, 1}), 0);
}

TEST_F(PreviewTest, TheBackdropScrollsAsTheScrollingTypeSays) {
  // The camera goes to (5, 3) in eight passes; the shot in the ninth shows
  // the eighth frame, drawn with animation step 2 (the step grows after
  // the frames of passes 1 and 5). Four passes later the step is 3.
  struct TCase {
    uint8_t flags;
    int x2, y2;  // the offset at step 2
    int x3, y3;  // at step 3
  };
  const TCase cases[] = {
      {1, -20, -12, -20, -12},     // parallax both ways
      {0x21, -20, -12, -20, -12},  // the earthquake bit is not part of the type
      {2, -20, 0, -20, 0},         // sideways only
      {8, -4, 0, -6, 0},           // drifts 2 pixels left every fourth pass, camera or not
      {16, -20, 4, -20, 6},        // sideways, drifting down
      {0, 0, 0, 0, 0},
      {5, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.flags));
    auto map = EmptyLevel(64);
    map->Flags = c.flags;
    Preview(map, Steps("key Right", 5) + Steps("key Down", 3) + "shot two\nwait 4\nshot three\n");
    EXPECT_EQ(BackdropMismatches(*Picture("two"), c.x2, c.y2), 0);
    EXPECT_EQ(BackdropMismatches(*Picture("three"), c.x3, c.y3), 0);
    EXPECT_GT(BackdropMismatches(*Picture("three"), c.x3 + 2, c.y3), 10000);
  }
}

TEST_F(PreviewTest, AnimatedTilesStepEveryFourthPassSlowOnesEveryEighth) {
  auto map = EmptyLevel(64);
  Put(*map, kPlaneSolid, 2, 2, 500);    // animated
  Put(*map, kPlaneSolid, 4, 2, 600);    // animated slowly
  Put(*map, kPlaneMasked, 6, 2, 1010);  // an animated masked tile
  Put(*map, kPlaneSolid, 8, 2, 500);    // both planes: neither animates
  Put(*map, kPlaneMasked, 8, 2, 1010);
  // A shot every fourth pass, each showing the next animation step.
  std::string steps = "wait 1\n";
  for (int step = 0; step < 6; ++step) steps += "shot step" + std::to_string(step) + "\nwait 3\n";
  Preview(map, steps, [] {
    auto& tiles = *LevelEditor().graphics.tileset;
    tiles.SetAttributes(500, 0x10);
    tiles.SetAttributes(600, 0x410);
    tiles.SetAttributes(1010, 0x10);
  });
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    auto shot = Picture("step" + std::to_string(step));
    auto cell = [&](int column, int x, int y) { return At(*shot, 8 * (column + 1) + x, 8 * 3 + y); };
    EXPECT_EQ(cell(2, 3, 3), TilePixel(500 + step % 4, 3, 3));
    EXPECT_EQ(cell(4, 3, 3), TilePixel(600 + (step / 2) % 4, 3, 3));
    EXPECT_EQ(cell(6, 4, 3), TilePixel(1010 + step % 4, 4, 3));  // an opaque pixel of the masked tile
    EXPECT_EQ(cell(8, 3, 3), TilePixel(500, 3, 3));              // transparent in the masked tile
    EXPECT_EQ(cell(8, 4, 3), TilePixel(1010, 4, 3));
  }
}

TEST_F(PreviewTest, EachActorTypeGoesToItsDrawListOrNowhere) {
  struct TCase {
    int type;
    bool drawn;
  };
  const TCase cases[] = {
      {10, true},    // draw index -1: list 0
      {11, true},    // 0: list 1
      {12, true},    // 4: list 5
      {13, false},   // 5: beyond list 5
      {15, false},   // 7
      {16, false},   // -2
      {117, true},   // list 7 whatever its sprite says
      {221, true},   // list 6 likewise
      {233, true},   //
      {234, true},   //
      {302, false},  // markers, though they have sprites and images
      {303, false},
  };
  auto map = EmptyLevel(64);
  for (size_t i = 0; i < std::size(cases); ++i)
    Put(*map, kPlaneActors, 1 + 5 * static_cast<int>(i % 6), 4 + 8 * static_cast<int>(i / 6),
        static_cast<uint16_t>(cases[i].type));
  Preview(map, "wait 1\nshot lists\n");
  auto shot = Picture("lists");
  const TPixmapPtr backdrop = LevelEditor().graphics.backdropImage->FramePixmap(0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    const int column = 1 + 5 * static_cast<int>(i % 6), row = 4 + 8 * static_cast<int>(i / 6);
    const TImagePtr& layer = ActorImages().layers[static_cast<size_t>(cases[i].type)].at(0);
    const int x = 8 * (column + 1) - static_cast<int>(layer->HandleX()),
              y = 8 * (row + 1) - static_cast<int>(layer->HandleY());
    if (cases[i].drawn) {
      EXPECT_EQ(ActorMismatches(*shot, cases[i].type, column, row), 0);
    } else {
      EXPECT_EQ(BackdropMismatches(*shot, *backdrop, 0, 0, x, y, layer->Width(), layer->Height()), 0);
    }
  }

  // A type beyond the sprite table's sprites is not drawn either.
  auto beyond = EmptyLevel(64);
  Put(*beyond, kPlaneActors, 10, 10, 260);
  Preview(beyond, "wait 1\nshot beyond\n", [] {
    ASSERT_TRUE(LoadSprites());
    auto& sprites = *SpriteState().sprites;
    sprites.FCount = 250;
    sprites.FUnknowns.resize(250);
  });
  EXPECT_EQ(BackdropMismatches(*Picture("beyond"), *backdrop, 0, 0, 88, 80, 16, 16), 0);
}

TEST_F(PreviewTest, ListsDrawInOrderUnderForegroundTilesUnderListSeven) {
  auto map = EmptyLevel(64);
  // A list 5 actor before a list 0 actor in cell order, overlapping it:
  // the lists decide, the later list is on top.
  Put(*map, kPlaneActors, 2, 4, 12);
  Put(*map, kPlaneActors, 3, 4, 10);
  // List 6 over list 5.
  Put(*map, kPlaneActors, 6, 4, 221);
  Put(*map, kPlaneActors, 7, 6, 24);
  // An actor under a foreground tile (300) and beside a background one (301).
  Put(*map, kPlaneActors, 12, 4, 11);
  Put(*map, kPlaneSolid, 12, 4, 300);
  Put(*map, kPlaneSolid, 13, 4, 301);
  // A solid tile under a foreground masked tile over an actor: the masked
  // tile's holes show the actor, not the solid tile.
  Put(*map, kPlaneActors, 16, 4, 11);
  Put(*map, kPlaneSolid, 16, 4, 301);
  Put(*map, kPlaneMasked, 16, 4, 1002);
  // List 7 over a foreground tile.
  Put(*map, kPlaneActors, 20, 4, 117);
  Put(*map, kPlaneSolid, 20, 4, 300);
  Preview(map, "wait 1\nshot layers\n", [] { LevelEditor().graphics.tileset->SetAttributes(300, 0x20); });
  auto shot = Picture("layers");
  auto cell = [&](int column, int row, int x, int y) { return At(*shot, 8 * (column + 1) + x, 8 * (row + 1) + y); };
  const uint32_t list0 = FirstLayer(10)->ReadPixel(0, 0) & 0xFFFFFF, list5 = FirstLayer(12)->ReadPixel(0, 0) & 0xFFFFFF;
  ASSERT_NE(list0, list5);
  EXPECT_EQ(cell(3, 4, 4, 4), list5);                                          // the overlap
  EXPECT_EQ(cell(4, 4, 4, 4), list0);                                          // list 0's other half
  EXPECT_EQ(cell(7, 5, 4, 4), FirstLayer(221)->ReadPixel(12, 12) & 0xFFFFFF);  // list 6 over list 5
  EXPECT_EQ(cell(8, 5, 4, 4), FirstLayer(24)->ReadPixel(12, 4) & 0xFFFFFF);
  const uint32_t actor = FirstLayer(11)->ReadPixel(0, 0) & 0xFFFFFF;
  EXPECT_EQ(cell(12, 4, 3, 3), TilePixel(300, 3, 3));  // in front
  EXPECT_EQ(cell(13, 4, 3, 3), actor);                 // behind
  EXPECT_EQ(cell(16, 4, 4, 3), TilePixel(1002, 4, 3));
  EXPECT_EQ(cell(16, 4, 3, 3), actor);
  EXPECT_EQ(cell(20, 4, 3, 3), FirstLayer(117)->ReadPixel(3, 11) & 0xFFFFFF);

  // The black borders, and the three panels.
  for (auto [x, y] : {std::pair{160, 0}, {100, 7}, {0, 100}, {7, 199}, {312, 100}, {319, 7}})
    EXPECT_EQ(At(*shot, x, y), 0u) << x << "," << y;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    TImagePtr panel = SpriteFrameImage(kPanelSprite, frame);
    ASSERT_TRUE(panel);
    const int x[] = {264, 8, 232}, y[] = {8, 168, 168};
    EXPECT_EQ(ImageMismatches(*shot, *panel->FramePixmap(0), x[frame], y[frame]), 0);
  }
}

TEST_F(PreviewTest, ItemsInBoxesShowAsTheirBox) {
  const std::vector<std::pair<int, std::vector<int>>> boxes = {
      {161, {37, 53, 114, 121}},
      {162, {19, 20, 22, 23}},
      {163, {42, 168, 174, 201}},
      {164, {28, 155, 156, 157, 158, 160, 172, 173, 181, 182, 183, 184, 185, 186, 187, 274, 275}},
      {14, {75}},
  };
  auto map = EmptyLevel(64);
  std::vector<std::array<int, 4>> placed;  // type, box, column, row
  for (const auto& [box, types] : boxes)
    for (int type : types) {
      const int k = static_cast<int>(placed.size());
      placed.push_back({type, box, 1 + 3 * (k % 10), 2 + 6 * (k / 10)});
      Put(*map, kPlaneActors, placed.back()[2], placed.back()[3], static_cast<uint16_t>(type));
    }
  Preview(map, "wait 1\nshot boxes\n");
  auto shot = Picture("boxes");
  for (const auto& [type, box, column, row] : placed) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ActorMismatches(*shot, type, column, row, box), 0);
    EXPECT_GT(ActorMismatches(*shot, type, column, row), 0);  // its own image differs
  }
}

TEST_F(PreviewTest, TabSwapsToTheAlternativeBackdropAndBack) {
  auto map = EmptyLevel(64);
  map->AltBackdrop = 2;  // DROP2.MNI
  Preview(map, "wait 1\nshot own\nkey Tab\nshot other\nkey Tab\nshot back\n");
  auto alternative = LevelEditor().graphics.altBackdropImage->FramePixmap(0);
  EXPECT_EQ(BackdropMismatches(*Picture("own"), 0, 0), 0);
  EXPECT_EQ(BackdropMismatches(*Picture("other"), *alternative, 0, 0), 0);
  EXPECT_EQ(BackdropMismatches(*Picture("back"), 0, 0), 0);

  // Without one, Tab changes nothing.
  Preview(EmptyLevel(64), "key Tab\nshot none\n");
  EXPECT_EQ(BackdropMismatches(*Picture("none"), 0, 0), 0);
}

TEST_F(PreviewTest, F1ShowsTheHelpOverTheDimmedPreviewAndEscapeReturnsToIt) {
  Preview(EmptyLevel(64), "wait 1\nshot own\nkey F1\nwait 1\nshot help\nkey Escape\nwait 1\nshot back\n");
  const TPixmapPtr own = Picture("own"), help = Picture("help");
  // Left of the viewer's frame (window x 72) the backdrop shows the preview at half light.
  int bad = 0;
  for (int y = 8; y < 168; ++y)
    for (int x = 8; x < 32; ++x) {
      const uint32_t lit = At(*own, x, y), dim = At(*help, x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const int expected = static_cast<int>((lit >> shift) & 0xFF) * 128 / 255;
        bad += std::abs(static_cast<int>((dim >> shift) & 0xFF) - expected) > 1;
      }
    }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(BackdropMismatches(*Picture("back"), 0, 0), 0);
}

TEST_F(PreviewTest, AClickMovesThePlayerOnTheStretchedScreenNotInTheLevel) {
  // 640x480 stretches the game screen by 2 across and 2.4 down.
  auto map = PatternLevel(64);
  Put(*map, kPlaneActors, 3, 40, 6);  // camera (0, 22)
  auto screen = [](int x, int y) {
    return std::to_string(static_cast<int>((x + 0.5) * 2)) + " " + std::to_string(static_cast<int>((y + 0.5) * 2.4));
  };
  // Window cell (10, 5) at (88, 48) of the game screen, then the right panel.
  Preview(
      map,
      "click left " + screen(8 * 11 + 4, 8 * 6 + 4) + "\nshot moved\nclick left " + screen(290, 100) + "\nshot panel\n",
      {}, 480);
  auto shot = LoadPixmap(Shot("moved"));
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->Height(), 480);
  auto at = [&](int x, int y) {
    return shot->ReadPixel(static_cast<int>((x + 0.5) * 2), static_cast<int>((y + 0.5) * 2.4)) & 0xFFFFFF;
  };
  const uint32_t player = FirstLayer(6)->ReadPixel(0, 0) & 0xFFFFFF;
  // The sprite covers the cell and the one above it; its old place shows tiles.
  EXPECT_EQ(at(8 * 11 + 4, 8 * 6 + 4), player);
  EXPECT_EQ(at(8 * 12 + 4, 8 * 5 + 4), player);
  const uint16_t oldTile = map->Planes[kPlaneSolid][40 * 64 + 3];
  EXPECT_EQ(at(8 * 4 + 3, 8 * 19 + 3), TilePixel(oldTile, 3, 3));
  // The stretched frame reaches the window's last row and column.
  EXPECT_EQ(shot->ReadPixel(639, 240) & 0xFFFFFF, 0u);
  EXPECT_EQ(shot->ReadPixel(2 * 240, 479) & 0xFFFFFF,
            LevelEditor().graphics.backdropImage->FramePixmap(0)->ReadPixel(240 - 8, 199 - 8) & 0xFFFFFF);
  // A click outside the window leaves the player where it was.
  auto panel = LoadPixmap(Shot("panel"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->ReadPixel(static_cast<int>((8 * 11 + 4.5) * 2), static_cast<int>((8 * 6 + 4.5) * 2.4)) & 0xFFFFFF,
            player);
  // The level itself never changed.
  EXPECT_EQ(LevelEditor().level->Planes[kPlaneActors][40 * 64 + 3], 6);
  EXPECT_EQ(LevelEditor().level->Planes[kPlaneActors][27 * 64 + 10], kNoActor);
  EXPECT_FALSE(LevelEditor().modified);
}

TEST_F(PreviewTest, EditModeF12AndTheMenuOpenIt) {
  // The right panel shows in a shot only while the preview runs.
  auto panelShown = [&](const std::string& name) {
    auto shot = LoadPixmap(Shot(name));
    return shot && ImageMismatches(*shot, *SpriteFrameImage(kPanelSprite, 0)->FramePixmap(0), 264, 8) == 0;
  };
  Run(
      "key F12\nwait 1\nshot f12\nkey Escape\nwait 1\nshot edit\nkey Escape\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel(640, 400));
        EditMode();
      },
      dir + "shots");
  EXPECT_TRUE(panelShown("f12"));
  EXPECT_FALSE(panelShown("edit"));
  // The menu's "Preview Level", and back to the menu.
  Run(
      Steps("key Down", 8) + "key Return\nwait 1\nshot menu\nkey Escape\nwait 1\nshot back\n" + Steps("key Down", 4) +
          "key Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel(640, 400));
        LevelEditorMenu(false);
      },
      dir + "shots");
  EXPECT_FALSE(ended);
  EXPECT_TRUE(panelShown("menu"));
  EXPECT_FALSE(panelShown("back"));
}

TEST_F(PreviewTest, ACloseRequestEndsItAndTheEditorAsksAboutTheChanges) {
  struct TCase {
    std::string answer;  // keys in the Yes/No/Abort box
    bool ended;
  };
  const TCase cases[] = {{"key Right\nkey Right\nkey Return\n", false}, {"key Right\nkey Return\n", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ended);
    Run("key F12\nwait 2\nclose\n" + c.answer + "key Escape\n", [&] {
      ASSERT_TRUE(OpenWithLevel(640, 400));
      LevelEditor().modified = true;
      EditMode();
    });
    EXPECT_EQ(ended, c.ended);
    EXPECT_TRUE(LevelEditor().modified);
  }
}

TEST_F(PreviewTest, WithoutSpritesItSaysSoAndDoesNotStart) {
  const std::string game2 = dir + "nosprites/";
  WriteGameFolder(game2, false);
  SetGameFolder(game2, "NUKEM2.CMP");
  levelPath = game2 + "L1.MNI";
  const std::string message = "ERROR: Could not load sprites!\n\nThe level preview is pointless\nwithout sprites.";
  // Loading the level says once that the sprites cannot be read (the
  // second load, below, shows no box).
  Run(
      "wait 1\nshot loaded\nkey Return\nwait 1\nshot preview\nkey Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel(640, 400));
        PreviewLevel();
      },
      dir + "shots");
  Run(
      "wait 1\nshot box\nkey Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel(640, 400));
        OkBox(message, true);
      },
      dir + "shots");
  Run(
      "wait 1\nshot loadbox\nkey Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel(640, 400));
        OkBox(
            "ERROR: Could not load sprites!\n\nACTRINFO.MNI or ACTORS.MNI cannot be read.\nActors are drawn as icons.",
            true);
      },
      dir + "shots");
  auto differing = [&](const std::string& a, const std::string& b) {
    auto one = LoadPixmap(Shot(a)), other = LoadPixmap(Shot(b));
    if (!one || !other) return -1;
    int n = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x) n += one->ReadPixel(x, y) != other->ReadPixel(x, y);
    return n;
  };
  EXPECT_EQ(differing("preview", "box"), 0);
  EXPECT_EQ(differing("loaded", "loadbox"), 0);
  EXPECT_FALSE(ActorImages().built);
}

}  // namespace
