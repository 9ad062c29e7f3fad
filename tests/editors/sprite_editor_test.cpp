// The sprite editor driven by scripts at 640x480 over a small game folder:
// the three columns and their focus, the counts, draw index, handles and
// unknown value edited in place, frame pictures in and out, the pixel
// editor, the bulk export and import, saving, and close requests.
#include "editors/sprite_editor.h"

#include <functional>

#include "editors/pixel_editor.h"
#include "gamedata/actor_catalogue.h"
#include "graphics/graphics_test_support.h"
#include "graphics/palette.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_pictures.h"
#include "sprites/sprite_set.h"
#include "sprites/sprite_test_support.h"
#include "support/screenshots.h"
#include "ui/frame_loop.h"
#include "ui/screen_fixture.h"

namespace {

// The editor's box at 640x480: 70 x 34 cells at (40, 104).
constexpr int kLeft = 40, kTop = 104;
// More sprites than the sprite column can show at once (31 rows), so that the scrolling has
// something to do.
constexpr int kSprites = 40;
constexpr uint32_t kRed = 0xFF0000;
// In the order of the property column: each value is the number of Down presses from its first
// row, which is how ToProperty uses it.
enum { kHandleX, kHandleY, kUnknown, kImport, kExport, kEdit };

// From the editor as it opens (the sprite-count line).
std::string ToSprite(int sprite) { return Keys("Down", sprite + 1); }
std::string ToFrame(int sprite, int frame) { return ToSprite(sprite) + "key Return\n" + Keys("Down", frame + 2); }
std::string ToProperty(int sprite, int frame, int property) {
  return ToFrame(sprite, frame) + "key Return\n" + Keys("Down", property);
}
// Replaces the text of the open field, one character a pass, and takes it.
std::string Typed(const std::string& text) {
  std::string s = Keys("Backspace", 8);
  for (char c : text) s += std::string("type ") + c + "\n";
  return s + "key Return\n";
}
const std::string kYes = "key Left\nkey Return\n";  // a Yes/No box starts on No
const std::string kShot = "wait 1\nshot box\n";

// Dereferences the loaded set, so it needs a successful load first. A reset followed by a new load
// replaces the set; look frames up again rather than keeping references across runs.
TImageInfo& Sprites() { return *SpriteState().sprites; }
TDuke2ImageEntry& Frame(int sprite, int frame) { return *Sprites().Frame(sprite, frame); }

// w x h pixels, indices from a seed over 32 colours (16-31 transparent).
TIndexedImagePtr Picture(int w, int h, uint32_t seed) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  image->fColorTable = SpritePalette(0);
  // The same seed gives the same pixels, so a test can build a picture, save it and later compare
  // against it.
  const auto bytes = RandomBytes(static_cast<size_t>(w * h), seed);
  for (size_t i = 0; i < image->fPixels.size(); ++i) image->fPixels[i] = bytes[i] % 32;
  return image;
}

// Gives each test a game folder with 40 sprites and keeps the exact bytes of both files in info
// and data. Edit enters the editing screen directly, Menu goes through the sprite menu, and Alone
// produces the reference picture of a message box. Sprites, view and pixel editor state live
// outside the fixture, so tests that loop over cases call ResetSpriteState themselves.
class SpriteEditorTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetSpriteState();
    ResetPixelEditorView();
    game = dir + "game/";
    ASSERT_TRUE(CreateFolder(game));
    // Sprite 0: a frame of 2 x 3 tiles and one of 1 x 1; the others one frame of 1 x 1.
    std::vector<std::vector<TTestFrame>> sprites(kSprites, std::vector<TTestFrame>(1));
    sprites[0] = {{2, 3}, {1, 1}};
    uint32_t offset = 0;
    for (int s = 0; s < kSprites; ++s)
      for (auto& f : sprites[static_cast<size_t>(s)]) {
        // Frames lie back to back in ACTORS.MNI. An ordinary tile takes 40 bytes and a two-plane
        // one 16, so sprite 0 has its 2 x 3 frame at 0 (240 bytes) and its 1 x 1 frame at 240, and
        // sprite 1 starts at 280.
        f.offset = offset;
        // Differs from sprite to sprite, so a value read from the wrong sprite shows up: sprite 2
        // has 0x1236.
        f.something = 0x1234 + s;
        offset += static_cast<uint32_t>(FrameDataSize(f.width, f.height, IsTwoPlaneSprite(s)));
      }
    info = MakeActorInfo(sprites);
    // Exactly as long as the frames need: offset has run past the last one by now.
    data = RandomBytes(offset, 11);
    WriteFile(game + "ACTRINFO.MNI", info);
    WriteFile(game + "ACTORS.MNI", data);
    SetGameFolder(game, "NUKEM2.CMP");
  }
  void TearDown() override {
    ResetSpriteState();
    ResetPixelEditorView();
    ShellScreenTest::TearDown();
  }

  // The editing screen on the loaded folder; Escape from the sprite column ends it.
  TScriptResult Edit(const std::string& steps, const std::function<void()>& before = {}) {
    // Loads the sprites itself and skips the menu, so a script starts on the sprite-count line. If
    // the load fails, the lambda returns before the editor opens.
    return Run(
        steps,
        [&] {
          OpenScreen();
          ASSERT_TRUE(LoadSprites());
          if (before) before();
          SpriteEditor();
        },
        dir + "shots");
  }
  // Nothing is loaded beforehand: the script has to press Return on the menu's first entry, which
  // loads the sprites and opens the editor.
  TScriptResult Menu(const std::string& steps) {
    return Run(
        steps,
        [] {
          OpenScreen();
          SpriteEditorMenu(false);
        },
        dir + "shots");
  }
  TPixmapPtr Shot(const std::string& name = "box") const { return LoadPixmap(dir + "shots/" + name + ".png"); }
  // The frame a box shows on its own, as the box draws it over any screen.
  TPixmapPtr Alone(const std::function<void()>& box) {
    // This is a run of its own, and a run sets ended. Tests that check ended do so before they ask
    // for a reference box. The shot goes into a separate folder, away from those of the test's
    // script.
    Run(
        "wait 1\nshot alone\nkey Escape\n",
        [&] {
          OpenScreen();
          box();
        },
        dir + "alone");
    return LoadPixmap(dir + "alone/alone.png");
  }
  TPixmapPtr OkAlone(const std::string& text, bool error) {
    return Alone([&] { OkBox(text, error); });
  }
  TPixmapPtr QuestionAlone(const std::string& text) {
    return Alone([&] { YesNoBox(text, true); });
  }

  // The bytes of a frame in the fixture's ACTORS.MNI.
  std::vector<uint8_t> OldData(int sprite, int frame) const {
    // Reads the table from the fixture's copy and not from the folder, so the answer stays right
    // after a test has saved over the files.
    TBytesStream stream(info);
    const auto table = ReadActorInfo(stream);
    const auto entry = table->Frame(sprite, frame);
    // FOffset counts from the start of ACTORS.MNI; OldData(0, 1) is the 40 bytes from 240 on.
    const auto start = data.begin() + entry->FOffset;
    return {start, start + entry->DataSize(IsTwoPlaneSprite(sprite))};
  }

  std::string game;
  std::vector<uint8_t> info, data;
};

// These texts must match the editor's to the letter and line break, because the boxes are compared
// as pictures.
const std::string kSpriteQuestion =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nModifying the number of sprites might cause the game to crash.\n\nAre "
    "you ABSOLUTELY SURE you want to modify the number of sprites?";
const std::string kFrameQuestion =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nModifying the number of frames might cause the game to crash.\n\nAre "
    "you ABSOLUTELY SURE you want to modify the number of frames?";
const std::string kSaveQuestion = "The Sprites have been changed.\n\nSave changes before proceeding?";

TEST_F(SpriteEditorTest, SpriteCountAsksAndStaysWithinAThousand) {
  const struct {
    const char* typed;
    std::string after;  // steps once the box is shot
    std::string box;    // "" when the screen shows no box
    bool question;
    int count;
  } cases[] = {
      {"1000", kYes, kSpriteQuestion, true, 1000},
      {"1001", "key Return\n", "ERROR: You cannot use more than 1000 sprites!", false, kSprites},
      {"12", "key Return\n", kSpriteQuestion, true, kSprites},  // answered No
      {"40", "", "", false, kSprites},                          // unchanged: nothing asked
      // Not a number or below 0: told, and nothing changes.
      {"4x", "key Return\n", "Sprite count must be 0..1000", false, kSprites},
      {"-3", "key Return\n", "Sprite count must be 0..1000", false, kSprites},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    const auto run = Edit("key Return\n" + Typed(c.typed) + kShot + c.after + "key Escape\n");
    ASSERT_TRUE(run.finished) << c.typed;
    if (!c.box.empty())
      EXPECT_TRUE(SameFrame(Shot(), c.question ? QuestionAlone(c.box) : OkAlone(c.box, true))) << c.typed;
    else
      EXPECT_EQ(CountColour(Shot(), kRed, 0, 0, 640, 480), 0) << c.typed << ": no box";
    EXPECT_EQ(Sprites().FCount, c.count) << c.typed;
    EXPECT_EQ(Sprites().FImageEntries.size(), static_cast<size_t>(c.count)) << c.typed;
    EXPECT_EQ(SpriteState().spritesModified, c.count != kSprites) << c.typed;
    EXPECT_EQ(SpriteState().layoutChanged, c.count != kSprites) << c.typed;
  }
  // The thousand: the old sprites as they were, the new ones empty.
  ResetSpriteState();
  Edit("key Return\n" + Typed("1000") + kYes + "key Escape\n");
  ASSERT_EQ(Sprites().FUnknowns.size(), 1000u);
  ASSERT_EQ(Sprites().FOffsets.size(), 1000u);
  EXPECT_EQ(Sprites().FUnknowns[39], 139);
  EXPECT_EQ(Sprites().FImageEntries[39].size(), 1u);
  EXPECT_EQ(Sprites().FUnknowns[999], 0);
  EXPECT_TRUE(Sprites().FImageEntries[999].empty());
}

// The same rules as for the sprite count, with a limit of 100 per sprite. Sprite 0 starts with two
// frames and sprite 29 with one, and sprite 29 also covers the smaller two-plane tiles.
TEST_F(SpriteEditorTest, FrameCountAsksOnlyWhenItChanges) {
  const struct {
    const char* what;
    int sprite;
    const char* typed;
    std::string after;
    std::string box;
    bool question;
    size_t frames;
  } cases[] = {
      {"unchanged", 0, "2", "", "", false, 2},
      {"more than 100", 0, "101", "key Return\n", "ERROR: You cannot use more than 100 frames!", false, 2},
      {"declined", 0, "5", "key Return\n", kFrameQuestion, true, 2},
      {"extended", 0, "4", kYes, kFrameQuestion, true, 4},
      {"cut", 0, "1", kYes, kFrameQuestion, true, 1},
      {"two-plane sprite extended", 29, "3", kYes, kFrameQuestion, true, 3},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    const auto run =
        Edit(ToFrame(c.sprite, -2) + "key Return\n" + Typed(c.typed) + kShot + c.after + "key Escape\nkey Escape\n");
    ASSERT_TRUE(run.finished) << c.what;
    if (!c.box.empty())
      EXPECT_TRUE(SameFrame(Shot(), c.question ? QuestionAlone(c.box) : OkAlone(c.box, true))) << c.what;
    else
      EXPECT_EQ(CountColour(Shot(), kRed, 0, 0, 640, 480), 0) << c.what << ": no box";
    const auto& frames = Sprites().FImageEntries[static_cast<size_t>(c.sprite)];
    ASSERT_EQ(frames.size(), c.frames) << c.what;
    // Two is the frame count sprite 0 starts with; the other sprites start with one.
    const bool changed = c.frames != (c.sprite == 0 ? 2u : 1u);
    EXPECT_EQ(SpriteState().spritesModified, changed) << c.what;
    EXPECT_EQ(SpriteState().layoutChanged, changed) << c.what;
    // Only the extended cases end above two frames, so the last frame here is one the editor
    // added. It must be a blank single tile.
    if (c.frames > 2) {
      const TDuke2ImageEntry& added = *frames.back();
      EXPECT_EQ(added.FWidth, 1) << c.what;
      EXPECT_EQ(added.FHeight, 1) << c.what;
      EXPECT_EQ(added.FOffX, 0) << c.what;
      EXPECT_EQ(added.FSomething, 0) << c.what;
      // One tile of zeros in the sprite's own format: 16 bytes for two-plane sprite 29, 40 for
      // sprite 0.
      EXPECT_EQ(added.FRawData, std::vector<uint8_t>(c.sprite == 29 ? 16 : 40, 0)) << c.what;
    }
  }
}

TEST_F(SpriteEditorTest, DrawIndexHandlesAndUnknownValueInPlace) {
  const struct {
    const char* what;
    std::string to;  // the entry
    const char* typed;
    std::function<int64_t()> value;
    int64_t expected;
    bool modified;
    const char* told = "";  // the error box a refused value brings
  } cases[] = {
      {"draw index", ToFrame(3, -1), "-2", [] { return Sprites().FUnknowns[3]; }, -2, true},
      {"draw index beyond 16 bits", ToFrame(3, -1), "40000", [] { return Sprites().FUnknowns[3]; }, 103, false,
       "Draw index must be -32768..32767"},
      {"handle x", ToProperty(0, 1, kHandleX), "-7", [] { return Frame(0, 1).FOffX; }, -7, true},
      {"handle y", ToProperty(0, 1, kHandleY), "12", [] { return Frame(0, 1).FOffY; }, 12, true},
      {"handle x at its lowest", ToProperty(0, 1, kHandleX), "-32768", [] { return Frame(0, 1).FOffX; }, -32768, true},
      {"handle y unchanged", ToProperty(0, 1, kHandleY), "0", [] { return Frame(0, 1).FOffY; }, 0, false},
      {"draw index unchanged", ToFrame(3, -1), "103", [] { return Sprites().FUnknowns[3]; }, 103, false},
      {"handle y beyond 16 bits", ToProperty(0, 1, kHandleY), "99999", [] { return Frame(0, 1).FOffY; }, 0, false,
       "Handle Y must be -32768..32767"},
      {"handle y not a number", ToProperty(0, 1, kHandleY), "1-2", [] { return Frame(0, 1).FOffY; }, 0, false,
       "Handle Y must be -32768..32767"},
      {"unknown value", ToProperty(2, 0, kUnknown), "deadBEEF", [] { return Frame(2, 0).FSomething; },
       static_cast<int32_t>(0xDEADBEEF), true},
      {"unknown value not hexadecimal", ToProperty(2, 0, kUnknown), "12G", [] { return Frame(2, 0).FSomething; },
       0x1236, false, "The value must be 1 to 8 hexadecimal digits"},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    const auto run = Edit(c.to + "key Return\n" + Typed(c.typed) + kShot + Keys("Escape", 3));
    ASSERT_TRUE(run.finished) << c.what;
    if (*c.told) {
      EXPECT_TRUE(SameFrame(Shot(), OkAlone(c.told, true))) << c.what;
    }
    EXPECT_EQ(c.value(), c.expected) << c.what;
    EXPECT_EQ(SpriteState().spritesModified, c.modified) << c.what;
    EXPECT_FALSE(SpriteState().layoutChanged) << c.what;
  }
}

TEST_F(SpriteEditorTest, TypedDigitsSelectThatSprite) {
  const struct {
    const char* steps;
    int sprite;
  } cases[] = {
      {"type 35\n", 35}, {"type 3\nwait 70\ntype 7\n", 7},  // a pause starts a new number
      {"type 99\n", 9},                                     // beyond the last sprite: the digit alone
      {"type 2x5\n", 5},                                    // anything else starts anew
      {"type 12\n", 12},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    Edit(std::string(c.steps) + "wait 1\nshot typed\nclose\n");
    EXPECT_EQ(SpriteEditorView().sprite, c.sprite) << c.steps;
    EXPECT_EQ(SpriteEditorView().focus, 0) << c.steps;
  }
  // In the frame column digits do nothing to the sprite.
  ResetSpriteState();
  Edit(ToFrame(4, 0) + "type 7\nclose\n");
  EXPECT_EQ(SpriteEditorView().sprite, 4);
}

TEST_F(SpriteEditorTest, TheSelectedSpriteShowsItsFrameCountAndCatalogueName) {
  // A catalogue of the working folder: a name too long for one line.
  const std::string longName = "with a name that runs on beyond the sixty cells of one line and wraps";
  WriteTextFile(dir + "actors.txt", "0\tENEMY\treplicable droid\n3\tBOX\t" + longName + "\n");
  const int x = kLeft + 72, y = kTop + 16;  // above the frame column
  const struct {
    int sprite;
    std::string count;
    std::vector<std::string> name;  // its lines
  } cases[] = {
      {0, "Sprite 0: 2 frames", {"ENEMY  replicable droid"}},
      {2, "Sprite 2: 1 frame", {}},  // no line in the catalogue
      {3, "Sprite 3: 1 frame", {"BOX  with a name that runs on beyond the sixty cells of one", "line and wraps"}},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    ResetActorCatalogue();
    Edit(ToSprite(c.sprite) + kShot + "close\n");
    const auto shot = Shot();
    ASSERT_TRUE(shot) << c.sprite;
    EXPECT_TRUE(ShowsText(*shot, c.count, x, y)) << c.sprite;
    for (size_t i = 0; i < c.name.size(); ++i)
      EXPECT_TRUE(ShowsText(*shot, c.name[i], x, y + 8 + 8 * static_cast<int>(i))) << c.sprite << " " << i;
    if (c.name.empty()) {
      EXPECT_EQ(CountColour(shot, kWhite, x, y + 8, 480, 16), 0) << c.sprite;
    }
  }
  // The sprite-count line has no sprite to tell of.
  ResetSpriteState();
  Edit(kShot + "close\n");
  EXPECT_EQ(CountColour(Shot(), kWhite, x, y, 480, 24), 0);
}

TEST_F(SpriteEditorTest, TheMouseCrossingTheListWhileAFieldIsOpenSelectsNothing) {
  // The Handle Y field of sprite 0's frame 1 is open while the pointer
  // crosses the sprite list (sprite 10 at y 208) and rests there.
  const std::string crossing = "move 60 140\nmove 60 180\nmove 60 212\n";
  ResetSpriteState();
  Edit(ToProperty(0, 1, kHandleY) + "key Return\n" + Keys("Backspace", 8) + crossing + "type 5\nkey Return\n" +
       "wait 2\nclose\n");
  EXPECT_EQ(Frame(0, 1).FOffY, 5);
  auto v = SpriteEditorView();
  EXPECT_EQ(v.focus, 2);
  EXPECT_EQ(v.sprite, 0);
  EXPECT_EQ(v.frame, 1);
  EXPECT_EQ(v.property, kHandleY);
  // Once the field is closed, moving over the list selects as before.
  ResetSpriteState();
  Edit(ToProperty(0, 1, kHandleY) + "key Return\n" + crossing + "key Escape\nmove 60 213\nwait 1\nclose\n");
  v = SpriteEditorView();
  EXPECT_EQ(v.focus, 0);
  EXPECT_EQ(v.sprite, 10);
}

TEST_F(SpriteEditorTest, TheViewStaysAcrossASaveAndTheNextVisit) {
  TSpriteEditorView first, second, reloaded;
  const auto run = Run(
      "type 12\nkey Return\nkey Down\nkey KP_Add\nkey Escape\nkey Escape\n"  // first visit
      "key Left\nkey Return\n"                                               // Yes to the save's question
      "key Return\n"                                                         // OK to the engine's warning
      "wait 1\nkey Escape\n"                                                 // after the save
      "wait 1\nkey Escape\n",                                                // after loading anew
      [&] {
        OpenScreen();
        ASSERT_TRUE(LoadSprites());
        SpriteEditor();
        first = SpriteEditorView();
        SpriteState().spritesModified = true;
        ASSERT_TRUE(SaveSprites());
        SpriteEditor();
        second = SpriteEditorView();
        ASSERT_TRUE(LoadSprites());
        SpriteEditor();
        reloaded = SpriteEditorView();
      },
      dir + "shots");
  ASSERT_TRUE(run.finished);
  ASSERT_FALSE(ended);
  EXPECT_EQ(first.sprite, 12);
  EXPECT_EQ(first.frame, -1);
  EXPECT_EQ(first.zoom, 2);
  EXPECT_EQ(second.sprite, 12);
  EXPECT_EQ(second.frame, -1);
  EXPECT_EQ(second.zoom, 2);
  EXPECT_EQ(reloaded.sprite, -1);  // a set loaded anew starts at the top
  EXPECT_EQ(reloaded.zoom, 1);
}

TEST_F(SpriteEditorTest, SaveSpritesInTheMenuOpensTheEditorOnTheSpriteBeingEdited) {
  // Sprite 35, so the list has scrolled; in the menu Save Sprites (Yes to its
  // question, OK to the engine's warning about the small set) opens the
  // editor there again. The menu keeps its entry.
  const auto run = Menu("key Return\ntype 35\nwait 1\nkey Escape\nkey Down\nkey Return\n" + kYes +
                        "key Return\nwait 1\nshot saved\nkey Escape\n" + Keys("Down", 4) + "key Return\n");
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(SpriteState().spritesModified);
  EXPECT_EQ(SpriteEditorView().sprite, 35);
  EXPECT_EQ(SpriteEditorView().spriteScroll, 6);
  // Sprite numbers from (16, 24) in the box, the cursor at x = 8: sprite 35
  // on the 30th row.
  const auto shot = Shot("saved");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ShowsText(*shot, "35", kLeft + 16, kTop + 24 + 8 * 29));
  EXPECT_TRUE(ShowsText(*shot, std::string(1, '\x1e'), kLeft + 8, kTop + 24 + 8 * 29));
  EXPECT_TRUE(ShowsText(*shot, "6", kLeft + 16, kTop + 24));
}

TEST_F(SpriteEditorTest, TrueColourPicturesAreMatchedToTheSpriteColours) {
  // Sprite colours, some a little off, and hidden pixels (alpha below 128)
  // that become the transparent copies.
  const TColorTable palette = SpritePalette(0);
  auto rgba = TPixmap::Create(16, 8, TPixelFormat::RGBA32);
  auto expected = std::make_shared<TIndexedImage>();
  expected->Init(16, 8);
  int off = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const int index = (x + y) % 16;
      const bool hidden = x == y, shifted = !hidden && x % 3 == 0;
      off += shifted;
      const uint32_t colour = (palette[static_cast<size_t>(index)] & 0xFFFFFF) ^ (shifted ? 0x000202u : 0);
      rgba->WritePixel(x, y, colour | (hidden ? 0x7F000000u : 0xFF000000u));
      expected->SetPixel(x, y, static_cast<uint8_t>(index + (hidden ? 16 : 0)));
    }
  ASSERT_TRUE(SavePixmapPNG(*rgba, dir + "rgba.png"));
  Edit(ToProperty(0, 0, kImport) + "answer-file rgba.png\nkey Return\n" + kShot + "key Return\n" + Keys("Escape", 3));
  EXPECT_TRUE(
      SameFrame(Shot(), OkAlone(std::to_string(off) + " pixels were matched to the nearest game colour", false)));
  EXPECT_EQ(Frame(0, 0).FRawData, SE_ImageToSprite(expected, false)->FRawData);
  EXPECT_TRUE(SpriteState().spritesModified);
}

// Tries both sides of each limit: -1 and 3 are the outermost values without the note, -2 and 4 the
// first ones with it.
TEST_F(SpriteEditorTest, DrawIndexOutsideWhatTheGameSpawnsShowsTheNote) {
  // The note's first letter at (72, 56) of the box, in yellow.
  auto noteShown = [&](const std::string& shot) {
    return CountColour(Shot(shot), 0xFFFF00, kLeft + 72, kTop + 56, 8, 8) > 0;
  };
  // After a value is taken the cursor is still on the draw index, so the next Return opens the
  // same field again and one run covers all four values.
  Edit(ToFrame(3, -1) + "key Return\n" + Typed("3") + "wait 1\nshot three\nkey Return\n" + Typed("4") +
       "wait 1\nshot four\nkey Return\n" + Typed("-1") + "wait 1\nshot minus_one\nkey Return\n" + Typed("-2") +
       "wait 1\nshot minus_two\nkey Escape\nkey Escape\n");
  EXPECT_FALSE(noteShown("three"));
  EXPECT_TRUE(noteShown("four"));
  EXPECT_FALSE(noteShown("minus_one"));
  EXPECT_TRUE(noteShown("minus_two"));
}

TEST_F(SpriteEditorTest, ImportImageTakesPicturesOfWholeTiles) {
  const auto picture = Picture(16, 24, 5);
  ASSERT_TRUE(SaveIndexedPNG(picture, dir + "pic.png", true));
  const auto expected = SE_ImageToSprite(picture, false)->FRawData;
  // Into the 2 x 3 frame: the same length, the layout stays.
  Edit(ToProperty(0, 0, kImport) + "answer-file pic.png\nkey Return\n" + Keys("Escape", 3));
  EXPECT_EQ(Frame(0, 0).FRawData, expected);
  EXPECT_TRUE(SpriteState().spritesModified);
  EXPECT_FALSE(SpriteState().layoutChanged);
  // Into a 1 x 1 frame: its size and layout change, the rest of the frame stays.
  ResetSpriteState();
  Edit(ToProperty(0, 1, kImport) + "answer-file pic.png\nkey Return\n" + Keys("Escape", 3));
  EXPECT_EQ(Frame(0, 1).FRawData, expected);
  EXPECT_EQ(Frame(0, 1).FWidth, 2);
  EXPECT_EQ(Frame(0, 1).FHeight, 3);
  EXPECT_EQ(Frame(0, 1).FSomething, 0x1234);
  EXPECT_TRUE(SpriteState().layoutChanged);

  auto cut = ReadFile(dir + "pic.png");
  cut.resize(cut.size() - 30);
  WriteFile(dir + "cut.png", cut);
  WriteFile(dir + "junk.bin", RandomBytes(300, 2));
  ASSERT_TRUE(SaveIndexedPNG(Picture(12, 8, 3), dir + "odd.png", true));
  const struct {
    const char* file;
    std::string box;
  } failures[] = {
      {"cut.png", "ERROR: cut.png is damaged: its picture data ends early"},
      {"junk.bin", "ERROR: could not import image from junk.bin"},
      {"odd.png", "ERROR: image must consist of 8x8 pixel tiles!"},
  };
  for (const auto& c : failures) {
    ResetSpriteState();
    Edit(ToProperty(0, 1, kImport) + "answer-file " + c.file + "\nkey Return\n" + kShot + "key Return\n" +
         Keys("Escape", 3));
    EXPECT_TRUE(SameFrame(Shot(), OkAlone(c.box, true))) << c.file;
    EXPECT_EQ(Frame(0, 1).FRawData, OldData(0, 1)) << c.file;
    EXPECT_FALSE(SpriteState().spritesModified) << c.file;
  }
}

// The extension picks the format regardless of case, as out.BMP shows. An extension the editor
// doesn't know and a folder that doesn't exist each get their own message, the latter naming the
// file without its folder.
TEST_F(SpriteEditorTest, ExportImageWritesByExtension) {
  const struct {
    const char* file;
    std::string box;  // "" when the picture is written
  } cases[] = {
      {"out.png", ""},
      {"out.BMP", ""},
      {"out.gif", ""},
      {"out.jpg", "Wrong extension: jpg"},
      {"missing/out.png", "ERROR: could not write out.png"},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    Edit(ToProperty(0, 0, kExport) + "answer-file " + c.file + "\nkey Return\n" + kShot + "key Return\n" +
         Keys("Escape", 3));
    if (c.box.empty()) {
      const auto written = LoadIndexedPicture(dir + c.file);
      ASSERT_TRUE(written) << c.file;
      // The written file is read back and compared with the frame as decoded from the loaded set,
      // pixel index by pixel index, so a format that shifted the colours would be noticed.
      const auto frame = SE_SpriteToImage(Sprites().Frame(0, 0), SpritePalette(0), false);
      EXPECT_EQ(written->fWidth, 16) << c.file;
      EXPECT_EQ(written->fPixels, frame->fPixels) << c.file;
    } else {
      EXPECT_TRUE(SameFrame(Shot(), OkAlone(c.box, true))) << c.file;
      // A refused export must leave no file behind, not even an empty one.
      EXPECT_EQ(FileType(dir + c.file), TFileType::None) << c.file;
    }
    EXPECT_FALSE(SpriteState().spritesModified) << c.file;
  }
}

// Paints one pixel in a two-plane sprite and in an ordinary one, then leaves with Escape and
// answers Yes, the button the three-way box starts on. The frame must come back in the format of
// its sprite, with the same number of bytes, so its place in the file can stay.
TEST_F(SpriteEditorTest, EditImageUsesThePixelEditorWithTheSpritesBar) {
  // Pixel (0, 0) at zoom 8 lies under (3, 3); colour 0 is current when the editor opens.
  const std::string draw = "move 3 3\npress left\nrelease left\nwait 1\nshot pixels\nkey Escape\n" + kShot +
                           "key Return\n" + Keys("Escape", 3);
  const struct {
    int sprite;
    int bytesPerTile;
    uint32_t secondSwatch;  // the colour at x 27 of the bar
    bool twoColours;
  } cases[] = {{29, 16, 0xFFFFFF, true}, {5, 40, 0x3C3C3C, false}};
  for (const auto& c : cases) {
    ResetSpriteState();
    Edit(ToProperty(c.sprite, 0, kEdit) + "key Return\n" + draw);
    const auto shot = Shot("pixels");
    ASSERT_TRUE(shot) << c.sprite;
    EXPECT_EQ(Rgb(shot, 27, 476), c.secondSwatch) << c.sprite;
    // The cell after the second swatch is black throughout only if the bar stops at two colours;
    // the bar of an ordinary sprite goes on there.
    EXPECT_EQ(CountColour(shot, 0, 32, 472, 8, 8) == 64, c.twoColours) << c.sprite;
    EXPECT_TRUE(SameFrame(Shot(), Alone([] { YesNoAbortBox("The image has been modified.\n\nSave changes?", true); })))
        << c.sprite;
    const auto& frame = Frame(c.sprite, 0);
    ASSERT_EQ(frame.FRawData.size(), static_cast<size_t>(c.bytesPerTile)) << c.sprite;
    // Decoded again from the stored bytes, to show that the painted pixel survived the way back
    // into the sprite's format.
    const auto decoded = SE_SpriteToImage(Sprites().Frame(c.sprite, 0), SpritePalette(c.sprite), c.sprite == 29);
    EXPECT_EQ(decoded->Pixel(0, 0), 0) << c.sprite;
    EXPECT_TRUE(SpriteState().spritesModified) << c.sprite;
    EXPECT_FALSE(SpriteState().layoutChanged) << c.sprite;
  }
}

// The column shows 31 sprites and keeps one row visible below the cursor. Sprite 29 therefore
// still fits with sprite 30 under it, while sprite 30 scrolls by one. On sprite 39 nothing is left
// to show below, so the scroll stops at 40 - 31 = 9.
TEST_F(SpriteEditorTest, ColumnsFocusScrollingAndZoom) {
  // The sprite column takes x 40-87: its count line at y 112, sprite i at
  // 128 + 8i. The frame column x 88-143: frame f at 168 + 8f. Properties
  // from x 144: rows 184, 192, 200, (the value at 208), 216, 224, 232.
  const struct {
    const char* what;
    std::string steps;
    // focus is 0 for the sprites, 1 for the frames and 2 for the properties. A sprite of -1 is the
    // count line; a frame of -2 is the frame count and -1 the draw index. Mouse rows follow the
    // same numbers: y 136 is sprite (136 - 128) / 8 = 1, and y 176 is frame (176 - 168) / 8 = 1.
    int focus, sprite, frame, property, spriteScroll;
    // Each KP_Add doubles it from 1, so eight presses would give 256 without the limit of 64. Two
    // up and one down leave 2.
    double zoom;
    // Eight pixels to a tile whatever the zoom: 16 for sprite 0's first frame, 8 for its second.
    int previewWidth;  // -1: none
  } cases[] = {
      {"opens on the count line", "", 0, -1, -2, 0, 0, 1, -1},
      {"one row off the last shown", ToSprite(29), 0, 29, -2, 0, 0, 1, -1},
      {"scrolls to keep a row below", ToSprite(30), 0, 30, -2, 0, 1, 1, -1},
      {"End", "key End\n", 0, 39, -2, 0, 9, 1, -1},
      {"no wrapping at either end", "key Up\nkey End\nkey Down\n", 0, 39, -2, 0, 9, 1, -1},
      {"Home", "key End\nkey Home\n", 0, -1, -2, 0, 0, 1, -1},
      {"frames stop at the last", ToFrame(0, 1) + Keys("Down", 3), 1, 0, 1, 0, 0, 1, 8},
      {"a frame shows its preview", ToFrame(0, 0), 1, 0, 0, 0, 0, 1, 16},
      {"another sprite clamps the frame", ToFrame(0, 1) + "move 60 136\n", 0, 1, 0, 0, 0, 1, 8},
      {"hovering the frame column focuses it", ToSprite(0) + "move 100 176\n", 1, 0, 1, 0, 0, 1, 8},
      {"a click acts like Enter", "click left 60 128\n", 1, 0, -2, 0, 0, 1, -1},
      {"properties stop at Edit Image", ToProperty(0, 0, 5) + "key Down\n", 2, 0, 0, 5, 0, 1, 16},
      {"the unknown value's row selects nothing", ToProperty(0, 0, 4) + "move 150 208\n", 2, 0, 0, 4, 0, 1, 16},
      {"Escape goes one column left", ToProperty(0, 0, 1) + "key Escape\n", 1, 0, 0, 1, 0, 1, 16},
      {"so does a right click", ToProperty(0, 0, 1) + "click right 600 400\n", 1, 0, 0, 1, 0, 1, 16},
      {"zoom doubles and halves", "key KP_Add\nkey KP_Add\nkey KP_Subtract\n", 0, -1, -2, 0, 0, 2, -1},
      {"zoom stops at 64", Keys("KP_Add", 8), 0, -1, -2, 0, 0, 64, -1},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    // With nothing changed, a close request ends the run from any column without a question, so
    // the view is read just as the steps left it. An Escape would move the focus first.
    Edit(c.steps + "close\n");
    EXPECT_TRUE(ended) << c.what << ": nothing changed, so the close request ends the program";
    const auto& v = SpriteEditorView();
    EXPECT_EQ(v.focus, c.focus) << c.what;
    EXPECT_EQ(v.sprite, c.sprite) << c.what;
    EXPECT_EQ(v.frame, c.frame) << c.what;
    EXPECT_EQ(v.property, c.property) << c.what;
    EXPECT_EQ(v.spriteScroll, c.spriteScroll) << c.what;
    EXPECT_EQ(v.zoom, c.zoom) << c.what;
    EXPECT_EQ(v.preview ? v.preview->Width() : -1, c.previewWidth) << c.what;
  }
}

TEST_F(SpriteEditorTest, BulkExportAndImportSayWhatTheyDidInTheTitle) {
  ASSERT_TRUE(CreateFolder(dir + "out"));
  std::string exported, imported;
  Run("", [&] {
    OpenScreen();
    ASSERT_TRUE(LoadSprites());
    ExportAllSprites(dir + "out");
    exported = StatusNote();
    ImportAllSprites(dir + "out");
    imported = StatusNote();
  });
  EXPECT_EQ(exported, "Exported " + std::to_string(kSprites + 1) + " pictures into " + dir + "out");
  EXPECT_EQ(imported, "Imported " + std::to_string(kSprites + 1) + " pictures from " + dir + "out");
}

TEST_F(SpriteEditorTest, BulkExportAndImportWithTheirMessages) {
  // "some" holds every picture but two, one not of whole tiles, one not
  // indexed, and one of a new size; "none" holds nothing.
  ASSERT_TRUE(LoadSprites());
  for (const char* folder : {"out", "some", "none"}) ASSERT_TRUE(CreateFolder(dir + folder));
  ASSERT_EQ(ExportSpritePictures(Sprites(), dir + "some").written, kSprites + 1);
  ASSERT_TRUE(DeleteFile(dir + "some/S7_F0.png") && DeleteFile(dir + "some/S0_F1.png"));
  ASSERT_TRUE(SaveIndexedPNG(Picture(12, 8, 3), dir + "some/S3_F0.png", true));
  // A PNG cut short is refused.
  auto cut = ReadFile(dir + "some/S4_F0.png");
  cut.resize(cut.size() / 2);
  WriteFile(dir + "some/S4_F0.png", cut);
  const auto wide = Picture(16, 8, 9);
  ASSERT_TRUE(SaveIndexedPNG(wide, dir + "some/S5_F0.png", true));
  const auto loaded = SpriteState().sprites;
  ResetSpriteState();

  Menu("key Return\nkey Escape\n" + Keys("Down", 3) + "answer-dir out\nkey Return\n" + "key Up\nanswer-dir some\n" +
       "key Return\nwait 1\nshot some\nkey Return\n" + "answer-dir none\nkey Return\nwait 1\nshot none\nkey Return\n" +
       "close\nkey Right\nkey Return\n");
  EXPECT_TRUE(ended);
  // Every frame out, each as its sprite's indexed picture.
  for (int s = 0; s < kSprites; ++s) {
    const auto picture = LoadIndexedPNG(SpritePictureName(dir + "out", s, 0));
    ASSERT_TRUE(picture) << s;
    EXPECT_EQ(picture->fPixels, SE_SpriteToImage(loaded->Frame(s, 0), SpritePalette(s), s == 29)->fPixels) << s;
  }
  EXPECT_EQ(FileType(SpritePictureName(dir + "out", 0, 1)), TFileType::File);
  EXPECT_TRUE(SameFrame(Shot("some"), OkAlone("Imported " + std::to_string(kSprites - 3) +
                                                  " frames.\n\nSkipped:"
                                                  "\nFile S3_F0.png does not consist of 8x8 pixel tiles!"
                                                  "\nFile S4_F0.png is damaged: its picture data ends early"
                                                  "\n\n2 frames have no picture in the folder\nand stay as before.",
                                              true)));
  EXPECT_TRUE(SameFrame(Shot("none"), OkAlone("ERROR: No sprite images found in " + dir + "none", true)));
  EXPECT_EQ(Frame(5, 0).FRawData, SE_ImageToSprite(wide, false)->FRawData);
  EXPECT_EQ(Frame(5, 0).FWidth, 2);
  EXPECT_EQ(Frame(3, 0).FRawData, OldData(3, 0)) << "refused pictures leave their frames";
  EXPECT_TRUE(SpriteState().spritesModified);
  EXPECT_TRUE(SpriteState().layoutChanged);
  EXPECT_EQ(ReadFile(game + "ACTORS.MNI"), data) << "declined on closing: nothing saved";
}

// Saves twice. First a frame keeps its length, so only its own bytes in ACTORS.MNI may differ.
// Then sprite 1 grows from one tile to six, 40 to 240 bytes, which leaves no room in place, and
// all other frames must survive the rewrite.
TEST_F(SpriteEditorTest, AFrameImportedAndSavedChangesOnlyItsBytes) {
  const auto picture = Picture(16, 24, 21);
  ASSERT_TRUE(SaveIndexedPNG(picture, dir + "pic.png", true));
  const auto coded = SE_ImageToSprite(picture, false)->FRawData;
  // Three Escapes lead from the property column to the menu, Down and Return choose the save
  // entry, and kYes confirms it.
  const auto save = Keys("Escape", 3) + "key Down\nkey Return\n" + kYes + "key Escape\n";
  // Into the 2 x 3 frame at offset 0: written in place, the table as it was.
  Run(
      "key Return\n" + ToProperty(0, 0, kImport) + "answer-file pic.png\nkey Return\n" + save,
      [] {
        OpenScreen();
        // Must come before the save: only images that are already built can show whether saving
        // refreshes them.
        LoadLevelEditorSprites();  // the level editor's actors, drawn with the old frame
        SpriteEditorMenu(false);
      },
      dir + "shots");
  EXPECT_TRUE(ended);
  auto expected = data;
  // The frame starts at offset 0, so its 240 new bytes replace the first 240 of the file.
  std::copy(coded.begin(), coded.end(), expected.begin());
  EXPECT_EQ(ReadFile(game + "ACTORS.MNI"), expected);
  EXPECT_EQ(ReadFile(game + "ACTRINFO.MNI"), info);
  EXPECT_FALSE(SpriteState().spritesModified);
  // The level editor draws actor 0 with the new frame at once.
  ASSERT_TRUE(ActorImages().built);
  ASSERT_FALSE(ActorImages().layers[0].empty());
  const auto shown = ActorImages().layers[0][0]->FramePixmap(0);
  const auto wanted = picture->Clone();
  // The level editor draws with palette -1, not the one the picture was made with, so the expected
  // image has to use it too.
  wanted->fColorTable = SpritePalette(-1);
  const auto wantedPixmap = wanted->ToImage(true)->FramePixmap(0);
  ASSERT_TRUE(shown && wantedPixmap);
  EXPECT_TRUE(SameFrame(shown, wantedPixmap));

  // Into sprite 1's 1 x 1 frame: ACTORS.MNI anew, every other frame's bytes as they were.
  ResetSpriteState();
  // The first half has saved over ACTORS.MNI; OldData describes the original, so both files are
  // put back first.
  WriteFile(game + "ACTORS.MNI", data);
  WriteFile(game + "ACTRINFO.MNI", info);
  Menu("key Return\n" + ToProperty(1, 0, kImport) + "answer-file pic.png\nkey Return\n" + save);
  EXPECT_TRUE(ended);
  TBytesStream table(ReadFile(game + "ACTRINFO.MNI"));
  const auto saved = ReadActorInfo(table);
  const auto bytes = ReadFile(game + "ACTORS.MNI");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->FCount, kSprites);
  for (int s = 0; s < kSprites; ++s)
    for (size_t f = 0; f < saved->FImageEntries[static_cast<size_t>(s)].size(); ++f) {
      const auto& now = *saved->FImageEntries[static_cast<size_t>(s)][f];
      const auto size = static_cast<size_t>(now.DataSize(s == 29));
      // Checked before the copy, as an offset past the end would make the iterators below invalid.
      ASSERT_LE(now.FOffset + size, bytes.size());
      const std::vector<uint8_t> got(bytes.begin() + now.FOffset, bytes.begin() + now.FOffset + size);
      if (s == 1)
        EXPECT_EQ(got, coded);
      else
        EXPECT_EQ(got, OldData(s, static_cast<int>(f))) << s << "/" << f;
    }
}

// Sends a close request from the editor, a text field and the pixel editor. The question starts on
// Yes; Right picks No, and Escape cancels. Yes leads to a second box that starts on No, and
// declining that keeps the program open just like cancelling.
TEST_F(SpriteEditorTest, CloseRequestsNeverLoseChangedSprites) {
  // A handle is stored only in the table, so a save shows in ACTRINFO.MNI while ACTORS.MNI stays
  // the same in every case.
  const std::string change = ToProperty(0, 0, kHandleY) + "key Return\n" + Typed("5");
  const std::string no = "key Right\nkey Return\n";
  const struct {
    const char* what;
    std::string steps;
    // After No the program ends with modified still true: the changes are not written, but the set
    // in memory isn't rolled back.
    bool ended, saved, modified;
  } cases[] = {
      {"nothing changed", "close\n", true, false, false},
      {"saved", change + "close\nkey Return\n" + kYes, true, true, false},
      {"discarded", change + "close\n" + no, true, false, true},
      {"cancelled", change + "close\nkey Escape\n" + Keys("Escape", 3), false, false, true},
      {"the save declined", change + "close\nkey Return\nkey Return\n" + Keys("Escape", 3), false, false, true},
      {"in the text input", change + "key Up\nkey Return\ntype 7\nclose\n" + no, true, false, true},
      {"in the pixel editor",
       ToProperty(5, 0, kEdit) + "key Return\nmove 3 3\npress left\nrelease left\nclose\n" + "key Return\n" + no, true,
       false, true},
  };
  for (const auto& c : cases) {
    ResetSpriteState();
    // The case that saves rewrites the table, and the next ones need the original to load and to
    // compare with.
    WriteFile(game + "ACTRINFO.MNI", info);
    Edit(c.steps);
    EXPECT_EQ(ended, c.ended) << c.what;
    EXPECT_EQ(ReadFile(game + "ACTRINFO.MNI") != info, c.saved) << c.what;
    EXPECT_EQ(SpriteState().spritesModified, c.modified) << c.what;
    EXPECT_EQ(ReadFile(game + "ACTORS.MNI"), data) << c.what;
  }
  // What the close found in the text input and the pixel editor was kept or taken as the boxes said.
  EXPECT_NE(Frame(5, 0).FRawData, OldData(5, 0));
}

// Goes through the menu without sprites, with a load that fails, and with unsaved changes. The
// entries run from Load at 0 to going back at 5, and the four between need loaded sprites.
TEST_F(SpriteEditorTest, MenuBoxes) {
  const std::string notLoaded = "Sprites not loaded!";
  const std::string loadError =
      "An error occured while loading the sprites!\n\nMake sure the extracted data files are in the\nDuke Nukem II "
      "folder you selected!";
  for (int entry = 1; entry <= 4; ++entry) {
    const auto run = Menu(Keys("Down", entry) + "key Return\n" + kShot + "key Return\nkey Escape\n");
    EXPECT_TRUE(run.finished) << entry << ": Escape without sprites leaves";
    EXPECT_TRUE(SameFrame(Shot(), OkAlone(notLoaded, true))) << entry;
  }
  // With one of the two files gone, the load reports the unreadable file first and the general
  // advice second, each in a box that wants its own Return.
  ASSERT_TRUE(DeleteFile(game + "ACTORS.MNI"));
  Menu("key Return\nwait 1\nshot first\nkey Return\nwait 1\nshot second\nkey Return\nkey Escape\n");
  EXPECT_TRUE(SameFrame(Shot("first"), OkAlone("ERROR: could not read ACTORS.MNI", true)));
  EXPECT_TRUE(SameFrame(Shot("second"), OkAlone(loadError, true)));
  EXPECT_FALSE(SpriteState().sprites);
  WriteFile(game + "ACTORS.MNI", data);

  // With changes, going back asks; Abort stays, No leaves.
  const auto run = Menu("key Return\n" + ToFrame(2, -1) + "key Return\n" + Typed("1") + Keys("Escape", 2) +
                        Keys("Down", 5) + "key Return\n" + kShot + "key Escape\nkey Return\nkey Right\nkey Return\n");
  // Escape in the question returns to the menu with the cursor where it was, so the next Return
  // asks again, and Right with Return then answers No.
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(SameFrame(Shot(), Alone([&] { YesNoAbortBox(kSaveQuestion, true); })));
  // Leaving without saving keeps the typed draw index in memory.
  EXPECT_EQ(Sprites().FUnknowns[2], 1);
}

TEST_F(SpriteEditorTest, TheMainMenuOpensTheSpriteEditor) {
  // The main menu's fourth entry, then Load Sprites.
  RunProgram(
      "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*NONE*\n",
      Keys("Down", 3) + "key Return\nkey Return\nwait 1\nshot editor\nkey Escape\nkey Escape\nwait 1\nshot again\n", {},
      dir + "shots");
  // Checked first because Sprites() dereferences this pointer.
  ASSERT_TRUE(SpriteState().sprites);
  EXPECT_EQ(Sprites().FCount, kSprites);
  // The editor's box at (40, 104) with "Sprites: 40" in its first row; Escape
  // in the menu with sprites loaded opens the editor again.
  for (const char* name : {"editor", "again"}) {
    const auto shot = Shot(name);
    ASSERT_TRUE(shot) << name;
    // The box's frame is drawn one cell outside its 70 x 34 cells, so its corner lies 8 pixels up
    // and left of the origin.
    EXPECT_GT(CountColour(shot, kWhite, kLeft - 8, kTop - 8, 8, 8), 0) << name << ": the top-left corner";
    EXPECT_GT(CountColour(shot, kWhite, kLeft + 16, kTop + 8, 8, 8), 5) << name;
  }
}

}  // namespace
