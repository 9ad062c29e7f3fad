// The animation editor driven by scripts at 640x480: new animations from
// pictures and GIFs, loading and saving, the frame list's operations, the
// view, the exports, the refusals with their boxes and the close rule; and
// the real peers: ffmpeg decodes what it saves, Pillow reads what it exports
// and makes a GIF it imports.
#include "editors/animation_editor.h"

#include <functional>

#include "editors/frame_editor.h"
#include "editors/pixel_editor.h"
#include "graphics/graphics_test_support.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "support/screenshots.h"
#include "ui/screen_fixture.h"

namespace {

// The menu at 640x480: 40 x 10 cells at (160, 200), entry i at y 208 + 8i.
enum { kNew, kLoad, kSave, kSaveAs, kView, kExportGif, kEditMode, kBack };
std::string Entry(int i) { return "click left 200 " + std::to_string(212 + 8 * i) + "\n"; }
// The frame editor: 61 x 36 cells at (76, 96); list row r at y 104 + 8r,
// the picture at (244, 96), operation j at y 312 + 8j.
enum { kImport, kExportImage, kEditImage, kMoveUp, kMoveDown, kDelete, kInsert, kBackToList };
constexpr int kPictureX = 244, kPictureY = 96;
// A click on a name selects it and gives the operation menu the focus.
std::string Frame(int row) { return "click left 120 " + std::to_string(108 + 8 * row) + "\n"; }
std::string Op(int j) { return "click left 270 " + std::to_string(316 + 8 * j) + "\n"; }
const std::string kToMenuScreen = "key Escape\nkey Escape\n";  // from the operation menu
const std::string kListToMenuScreen = "key Escape\n";          // from the list, which has the focus at first
// Answers to "Save changes before proceeding?" (Yes is preselected).
const std::string kYes = "key Return\n", kNo = "key Right\nkey Return\n", kCancel = "key Escape\n";

std::string Load(const std::string& file) { return "answer-file " + file + "\n" + Entry(kLoad); }

uint32_t SixBitColour(int i) {
  auto up = [](int v) { return static_cast<uint32_t>((v * 4) | (v / 16)); };
  return 0xFF000000u | up(i % 64) << 16 | up((i * 7) % 64) << 8 | up((i * 13) % 64);
}

// 256 colours as loading gives them (none is the information box's pure
// green); frame f is blocks of 40 x 25 pixels in indices 5f + 1 to 5f + 3,
// with a stripe that moves, so each frame differs from every other.
TAnimFilePtr MakeAnim(int frames, uint16_t speed = 5) {
  auto anim = std::make_shared<TAnimFile>();
  anim->Width = 320;
  anim->Height = 200;
  anim->Depth = 8;
  anim->Flags = 3;
  anim->Speed = speed;
  anim->fNext = 11;
  anim->Frit = 12;
  for (int i = 0; i < 256; ++i) anim->Colors.push_back(SixBitColour(i));
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> frame(64000);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        frame[size_t(y) * 320 + size_t(x)] =
            (x + y + 3 * f) % 97 == 0 ? 250 : static_cast<uint8_t>((5 * f + 1 + (x / 40 + y / 25) % 3) % 256);
    anim->Frames.push_back(std::move(frame));
  }
  anim->FrameCount = static_cast<uint16_t>(frames);
  return anim;
}

// A 320x200 picture in a few of the palette's exact colours.
TIndexedImagePtr PaletteImage(uint32_t seed) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(320, 200);
  image->fColorTable.resize(16);
  for (int i = 0; i < 16; ++i) image->fColorTable[size_t(i)] = SixBitColour(40 + i);
  const auto bytes = RandomBytes(64000, seed);
  for (size_t i = 0; i < 64000; ++i) image->fPixels[i] = bytes[i] % 16;
  return image;
}
// Its pixels as the animation's indices: colour i of the picture is palette
// entry 40 + i (entries 64 and on repeat the first 64).
std::vector<uint8_t> InPalette(const TIndexedImage& image) {
  std::vector<uint8_t> pixels = image.fPixels;
  for (auto& p : pixels) p = static_cast<uint8_t>(p + 40);
  return pixels;
}

// Every frame of raw rgb24 against the animation's frames in its palette,
// compared in the six bits an FLI stores.
testing::AssertionResult SameRgbFrames(const std::vector<uint8_t>& raw, const TAnimFile& anim) {
  const size_t frameBytes = size_t{anim.Width} * anim.Height * 3;
  if (raw.size() < frameBytes * anim.FrameCount)
    return testing::AssertionFailure() << raw.size() / frameBytes << " frames for " << anim.FrameCount;
  for (int f = 0; f < anim.FrameCount; ++f) {
    const auto& frame = anim.Frames[size_t(f)];
    for (size_t i = 0; i < frame.size(); ++i) {
      const uint32_t c = anim.Colors[frame[i]];
      const uint8_t* p = &raw[size_t(f) * frameBytes + 3 * i];
      if ((p[0] >> 2) != ((c >> 18) & 63) || (p[1] >> 2) != ((c >> 10) & 63) || (p[2] >> 2) != ((c >> 2) & 63))
        return testing::AssertionFailure() << "frame " << f << " differs at pixel " << i;
    }
  }
  return testing::AssertionSuccess();
}

// ffmpeg's decoding of an FLI file, as rgb24 frames.
std::vector<uint8_t> FfmpegFrames(const std::string& fli, const std::string& dir) {
  // Named so that ffmpeg does not guess: the header's later fields can make its probe doubt.
  const auto r = RunCommand("ffmpeg -v error -y -f flic -i " + ShellQuote(fli) + " -f rawvideo -pix_fmt rgb24 " +
                            ShellQuote(dir + "ffmpeg.rgb"));
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadFile(dir + "ffmpeg.rgb");
}

class AnimationEditorTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    ResetAnimationEditor();
    ResetPixelEditorView();
  }
  void TearDown() override {
    ResetAnimationEditor();
    ResetPixelEditorView();
    ShellScreenTest::TearDown();
  }
  TScriptResult Edit(const std::string& steps, bool openFrameEditor = false) {
    return Run(
        steps,
        [&] {
          OpenScreen();
          AnimationEditor(openFrameEditor);
        },
        dir + "shots");
  }
  TPixmapPtr Shot(const std::string& name) const { return LoadPixmap(dir + "shots/" + name + ".png"); }
  // The frame the OK box shows for the text on its own.
  TPixmapPtr BoxAlone(const std::string& text, bool error = true) {
    Run(
        "wait 1\nshot alone\nkey Return\n",
        [&] {
          OpenScreen();
          OkBox(text, error);
        },
        dir + "shots");
    return Shot("alone");
  }
  void Save(const TAnimFile& anim, const std::string& name) { ASSERT_FALSE(anim.SaveAnimFile(dir + name)); }
  static TAnimationEditorState& State() { return AnimationEditorState(); }
};

TEST_F(AnimationEditorTest, FrameListOperationsKeepTheThreeArraysParallel) {
  const auto original = MakeAnim(3);
  Save(*original, "A.F1");
  Save(*MakeAnim(1), "ONE.F1");
  const auto inserted = PaletteImage(1);
  const struct {
    const char* what;
    const char* file;
    std::function<int()> op;
    int result;              // what the operation returns (moves), or -1
    std::vector<int> order;  // the original frame at each place; -1 the inserted one
    bool modified;
  } cases[] = {
      {"deleting the only frame", "ONE.F1", [] { return DeleteFrame(0), -1; }, -1, {0}, false},
      {"moving the first up", "A.F1", [] { return MoveFrameUp(0); }, 0, {0, 1, 2}, false},
      {"moving the last down", "A.F1", [] { return MoveFrameDown(2); }, 2, {0, 1, 2}, false},
      {"moving up", "A.F1", [] { return MoveFrameUp(2); }, 1, {0, 2, 1}, true},
      {"moving down", "A.F1", [] { return MoveFrameDown(0); }, 1, {1, 0, 2}, true},
      {"deleting the middle frame", "A.F1", [] { return DeleteFrame(1), -1; }, -1, {0, 2}, true},
      {"deleting past the end", "A.F1", [] { return DeleteFrame(3), -1; }, -1, {0, 1, 2}, false},
      {"inserting before the first",
       "A.F1",
       [&] { return InsertFrame(0, inserted, "new"), -1; },
       -1,
       {-1, 0, 1, 2},
       true},
      {"inserting before the last",
       "A.F1",
       [&] { return InsertFrame(2, inserted, "new"), -1; },
       -1,
       {0, 1, -1, 2},
       true},
      {"inserting past the end", "A.F1", [&] { return InsertFrame(3, inserted, "new"), -1; }, -1, {0, 1, 2}, false},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    std::vector<TImagePtr> images;
    int result = -1;
    Run("", [&] {
      OpenScreen();
      ASSERT_TRUE(LoadAnimation(dir + c.file));
      for (int i = 0; i < State().animation->FrameCount; ++i) images.push_back(AnimationFrameDrawable(i));
      result = c.op();
    });
    const auto& s = State();
    ASSERT_TRUE(s.animation) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(s.modified, c.modified) << c.what;
    ASSERT_EQ(s.animation->FrameCount, c.order.size()) << c.what;
    ASSERT_EQ(s.animation->Frames.size(), c.order.size()) << c.what;
    ASSERT_EQ(s.frameImages.size(), c.order.size()) << c.what;
    ASSERT_EQ(s.frameNames.size(), c.order.size()) << c.what;
    for (size_t i = 0; i < c.order.size(); ++i) {
      const int was = c.order[i];
      if (was < 0) {
        EXPECT_EQ(s.animation->Frames[i], inserted->fPixels) << c.what;
        EXPECT_EQ(s.frameNames[i], "new") << c.what;
        EXPECT_EQ(s.frameImages[i], nullptr) << c.what << ": made when first drawn";
      } else {
        EXPECT_EQ(s.animation->Frames[i], original->Frames[size_t(was)]) << c.what << " at " << i;
        EXPECT_EQ(s.frameNames[i], std::string(c.file) + ":00" + std::to_string(was)) << c.what << " at " << i;
        EXPECT_EQ(s.frameImages[i], images[size_t(was)]) << c.what << " at " << i;
      }
    }
  }
}

TEST_F(AnimationEditorTest, NewAnimationFromEachKindOfPicture) {
  // 150 frames, each with its own marker pixel, shown for 20 hundredths.
  TIndexedImagePtr first, last;
  for (int f = 0; f < 150; ++f) {
    auto image = f == 0 ? PaletteImage(2) : last->Clone();
    image->SetPixel(f, f % 200, static_cast<uint8_t>(f % 16));
    image->fDelayHundredths = 20;
    (last ? last->fNextFrame : first) = image;
    last = image;
  }
  ASSERT_TRUE(SaveIndexedGIF(first, dir + "bouncing_ball_long.gif", true));
  const auto single = PaletteImage(3);
  ASSERT_TRUE(SaveIndexedBMP(single, dir + "still.bmp", 8, true));
  ASSERT_TRUE(SaveIndexedPNG(single, dir + "still.png", false));
  const struct {
    const char* file;
    int frames;
    uint16_t speed;  // 20 hundredths are 14 seventieths
    const char* name;
  } cases[] = {
      {"bouncing_ball_long.gif", 100, 14, "bouncing_bal"},
      {"still.bmp", 1, 0, "still.bmp"},
      {"still.png", 1, 0, "still.png"},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    const auto run =
        Edit("answer-file " + std::string(c.file) + "\n" + Entry(kNew) + "key Escape\n" + Entry(kBack) + kNo);
    EXPECT_TRUE(run.finished) << c.file;
    const auto& s = State();
    ASSERT_TRUE(s.animation) << c.file;
    const TAnimFile& anim = *s.animation;
    EXPECT_EQ(anim.FrameCount, c.frames) << c.file;
    ASSERT_EQ(anim.Frames.size(), size_t(c.frames)) << c.file;
    EXPECT_EQ(anim.Speed, c.speed) << c.file;
    EXPECT_EQ(anim.Depth, 8) << c.file;
    EXPECT_EQ(s.fileName, "") << c.file;
    EXPECT_TRUE(s.modified) << c.file;
    const TIndexedImage* picture = c.frames == 1 ? single.get() : first.get();
    for (int f = 0; f < c.frames; ++f, picture = picture->fNextFrame.get())
      ASSERT_EQ(anim.Frames[size_t(f)], picture->fPixels) << c.file << " frame " << f;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(anim.Colors[size_t(i)], single->fColorTable[size_t(i)]) << c.file;
    ASSERT_EQ(s.frameNames.size(), size_t(c.frames)) << c.file;
    EXPECT_EQ(s.frameNames[0], c.name) << c.file;
    if (c.frames > 1) {
      EXPECT_EQ(s.frameNames[99], std::string(c.name) + ":099");
    }
  }
}

TEST_F(AnimationEditorTest, NewAnimationFromTrueColourGetsItsOwnPalette) {
  // 256 colours a few hundred times each, and 44 that appear once, each a
  // step of blue from one of them: those are matched, and said so.
  auto base = [](int k) {
    return 0xFF000040u | (static_cast<uint32_t>(k) << 16) | (static_cast<uint32_t>(255 - k) << 8);
  };
  auto rgb = TPixmap::Create(320, 200, TPixelFormat::RGB24);
  std::vector<uint8_t> expected(64000);
  for (int i = 0; i < 64000; ++i) {
    const int k = i < 44 ? i : (i - 44) % 256;
    rgb->WritePixel(i % 320, i / 320, i < 44 ? base(k) ^ 1 : base(k));
    expected[static_cast<size_t>(i)] = static_cast<uint8_t>(k);
  }
  ASSERT_TRUE(SavePixmapPNG(*rgb, dir + "photo.png"));
  const auto run =
      Edit("answer-file photo.png\n" + Entry(kNew) + "wait 1\nshot box\nkey Return\nkey Escape\n" + Entry(kBack) + kNo);
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(
      SameFrame(Shot("box"), BoxAlone("44 pixels were matched to the nearest colour of the new palette", false)));
  ASSERT_TRUE(State().animation);
  EXPECT_EQ(State().animation->Frames[0], expected);
  for (int k = 0; k < 256; ++k)
    EXPECT_EQ(State().animation->Colors[static_cast<size_t>(k)] & 0xFFFFFF, base(k) & 0xFFFFFF);
}

TEST_F(AnimationEditorTest, RefusalsShowTheirBoxAndKeepTheAnimation) {
  Save(*MakeAnim(3), "A.F1");
  // A good header whose second frame chunk is of another type.
  auto broken = ReadFile(dir + "A.F1");
  const size_t second = 128 + (broken[128] | broken[129] << 8 | broken[130] << 16 | size_t(broken[131]) << 24);
  broken[second + 4] = 0x34;
  WriteFile(dir + "BROKEN.F1", broken);
  WriteFile(dir + "junk.f2", RandomBytes(5000, 7));
  auto small = std::make_shared<TIndexedImage>();
  small->Init(64, 40);
  ASSERT_TRUE(SaveIndexedBMP(small, dir + "small.bmp", 8, true));
  WriteFile(dir + "junk.bmp", RandomBytes(2000, 8));
  const std::string sizeError = "ERROR: Image is sized 64x40 pixels!\n\nImages must be sized 320x200 pixels.";
  const std::string back = Entry(kBack);
  const struct {
    const char* what;
    std::string steps;  // up to the box
    std::string text;
    std::string after;  // from the box's OK to leaving the editor
    bool loaded;        // A.F1 was loaded first and is still the animation
  } cases[] = {
      {"not an animation", Load("A.F1") + kListToMenuScreen + Load("junk.f2"),
       "junk.f2 is not a valid Duke Nukem II Animation file!", back, true},
      {"a damaged animation", Load("A.F1") + kListToMenuScreen + Load("BROKEN.F1"),
       "An error occured while reading BROKEN.F1", back, true},
      {"a new animation of another size", Load("A.F1") + kListToMenuScreen + "answer-file small.bmp\n" + Entry(kNew),
       sizeError, back, true},
      {"a new animation from unknown bytes", "answer-file junk.bmp\n" + Entry(kNew),
       "ERROR: Image could not be loaded as indexed image.", back, false},
      {"a frame of another size", Load("A.F1") + "answer-file small.bmp\n" + Frame(0) + Op(kImport), sizeError,
       kToMenuScreen + back, true},
      {"a frame from unknown bytes", Load("A.F1") + "answer-file junk.bmp\n" + Frame(0) + Op(kImport),
       "ERROR: Image could not be loaded!", kToMenuScreen + back, true},
      {"saving without an animation", Entry(kSave), "No Animation loaded!", back, false},
      {"saving as without an animation", Entry(kSaveAs), "No Animation loaded!", back, false},
      {"viewing without an animation", Entry(kView), "No Animation loaded!", back, false},
      {"exporting without an animation", Entry(kExportGif), "No Animation loaded!", back, false},
      {"editing without an animation", Entry(kEditMode), "No Animation loaded!", back, false},
  };
  const auto good = LoadAnimFile(dir + "A.F1");
  for (const auto& c : cases) {
    ResetAnimationEditor();
    const auto run = Edit(c.steps + "wait 1\nshot box\nkey Return\n" + c.after);
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_TRUE(SameFrame(Shot("box"), BoxAlone(c.text))) << c.what;
    const auto& s = State();
    ASSERT_EQ(s.animation != nullptr, c.loaded) << c.what;
    if (!c.loaded) continue;
    EXPECT_EQ(s.fileName, dir + "A.F1") << c.what;
    EXPECT_FALSE(s.modified) << c.what;
    EXPECT_EQ(s.animation->Frames[0], good->Frames[0]) << c.what;
  }
}

TEST_F(AnimationEditorTest, FramesImportedEditedAndExported) {
  const auto anim = MakeAnim(3);
  Save(*anim, "A.F1");
  const auto picture = PaletteImage(4);
  ASSERT_TRUE(SaveIndexedBMP(picture, dir + "replacement_frame.bmp", 4, true));

  // Import Image replaces the frame and its name.
  auto run = Edit(Load("A.F1") + "answer-file replacement_frame.bmp\n" + Frame(1) + Op(kImport) + "wait 1\nshot " +
                  "imported\n" + kToMenuScreen + Entry(kBack) + kNo);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(State().animation->Frames[1], InPalette(*picture));
  EXPECT_EQ(State().frameNames[1], "replacement_");
  EXPECT_TRUE(State().modified);
  // The preview shows the new pixels.
  const auto imported = Shot("imported");
  EXPECT_EQ(Rgb(imported, kPictureX, kPictureY), anim->Colors[40 + picture->Pixel(0, 0)] & 0xFFFFFF);

  // Edit Image: the colour of picture pixel (40, 0), index 2, on pixel (0, 0), kept with Yes.
  ResetAnimationEditor();
  run = Edit(Load("A.F1") + Frame(0) + Op(kEditImage) + "click right 324 4\nclick left 4 4\nkey Escape\nkey Return\n" +
             "wait 1\nshot edited\n" + kToMenuScreen + Entry(kBack) + kNo);
  EXPECT_TRUE(run.finished);
  auto expected = anim->Frames[0];
  expected[0] = 2;
  EXPECT_EQ(State().animation->Frames[0], expected);
  EXPECT_EQ(Rgb(Shot("edited"), kPictureX, kPictureY), anim->Colors[2] & 0xFFFFFF);

  // Export Image by extension: BMP and PNG keep indices and palette, anything else writes nothing.
  const struct {
    const char* file;
    TIndexedImagePtr (*load)(const std::string&);
  } exports[] = {{"out.bmp", LoadIndexedBMP}, {"out.png", LoadIndexedPNG}, {"out.gif", nullptr}};
  for (const auto& e : exports) {
    ResetAnimationEditor();
    run = Edit(Load("A.F1") + "answer-file " + e.file + "\n" + Frame(2) + Op(kExportImage) + "wait 1\nshot box\n" +
               kToMenuScreen + Entry(kBack));
    EXPECT_TRUE(run.finished) << e.file;
    if (!e.load) {
      EXPECT_EQ(FileType(dir + e.file), TFileType::None) << e.file;
      EXPECT_GT(CountColour(Shot("box"), 0xFF0000), 0) << e.file << ": the error box says why";
      continue;
    }
    const auto written = e.load(dir + e.file);
    ASSERT_TRUE(written) << e.file;
    EXPECT_EQ(written->fPixels, anim->Frames[2]) << e.file;
    EXPECT_EQ(written->fColorTable, anim->Colors) << e.file;
  }
}

TEST_F(AnimationEditorTest, TrueColourFrameIsMatchedToThePalette) {
  const auto anim = MakeAnim(3);
  Save(*anim, "A.F1");
  // The picture's colours as true colour, every other pixel a step of blue off.
  const auto picture = PaletteImage(6);
  auto rgb = TPixmap::Create(320, 200, TPixelFormat::RGB24);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      rgb->WritePixel(x, y, picture->fColorTable[picture->Pixel(x, y)] ^ ((x + y) % 2 ? 1u : 0u));
  ASSERT_TRUE(SavePixmapPNG(*rgb, dir + "true_colour.png"));
  const auto run = Edit(Load("A.F1") + "answer-file true_colour.png\n" + Frame(1) + Op(kImport) +
                        "wait 1\nshot box\nkey Return\n" + kToMenuScreen + Entry(kBack) + kNo);
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(
      SameFrame(Shot("box"), BoxAlone("32000 pixels were matched to the nearest colour of the animation", false)));
  EXPECT_EQ(State().animation->Frames[1], InPalette(*picture));
  EXPECT_EQ(State().frameNames[1], "true_colour.");
}

TEST_F(AnimationEditorTest, InsertingThe128thFrameAsksFirst) {
  const auto picture = PaletteImage(5);
  ASSERT_TRUE(SaveIndexedBMP(picture, dir + "new.bmp", 8, true));
  Save(*MakeAnim(126), "F126.F1");
  Save(*MakeAnim(127), "F127.F1");
  const struct {
    const char* what;
    const char* file;
    std::string answer;
    bool asked;
    int frames;
    bool inserted;
  } cases[] = {
      {"the 127th", "F126.F1", "", false, 127, true},
      {"the 128th, Yes", "F127.F1", "key Left\nkey Return\n", true, 128, true},
      {"the 128th, No", "F127.F1", "key Return\n", true, 127, false},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    const auto run = Edit(Load(c.file) + "answer-file new.bmp\n" + Frame(0) + Op(kInsert) + "wait 1\nshot asked\n" +
                          c.answer + kToMenuScreen + Entry(kBack) + kNo);
    EXPECT_TRUE(run.finished) << c.what;
    // The question is the information box, framed in green.
    EXPECT_EQ(CountColour(Shot("asked"), 0x00FF00) > 0, c.asked) << c.what;
    const auto& s = State();
    ASSERT_EQ(s.animation->FrameCount, c.frames) << c.what;
    EXPECT_EQ(s.frameNames.size(), size_t(c.frames)) << c.what;
    // The new frame stands before the selected one.
    EXPECT_EQ(s.animation->Frames[0] == InPalette(*picture), c.inserted) << c.what;
    EXPECT_EQ(s.animation->Frames[c.inserted ? 1 : 0], MakeAnim(1)->Frames[0]) << c.what;
  }
}

TEST_F(AnimationEditorTest, DeletingAFrameAndSavingLeavesTheOthersByteForByte) {
  const auto original = MakeAnim(6, 9);
  const struct {
    const char* what;
    std::string steps;  // in the frame editor
    std::vector<int> order;
  } cases[] = {
      {"a middle frame", Frame(2) + Op(kDelete), {0, 1, 3, 4, 5}},
      // The selection falls back to the new last frame, which then moves up.
      {"the last frame", Frame(5) + Op(kDelete) + Op(kMoveUp), {0, 1, 2, 4, 3}},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    Save(*original, "CUT.F1");
    // Right clicks leave the operation menu and the list. Save Animation
    // writes under the file's own name and opens the frame editor again.
    const std::string rightClicks = "click right 300 150\nclick right 300 150\n";
    const auto run = Edit(Load("CUT.F1") + c.steps + rightClicks + Entry(kSave) + "key Escape\n" + Entry(kBack));
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_FALSE(State().modified) << c.what;
    EXPECT_NE(LoggedText().find("Saving Animation to " + dir + "CUT.F1\r\n\r\n"), std::string::npos) << c.what;
    TAnimFile expected = *MakeAnim(0, 9);
    for (int f : c.order) expected.Frames.push_back(original->Frames[size_t(f)]);
    expected.FrameCount = static_cast<uint16_t>(c.order.size());
    TBytesStream bytes;
    expected.WriteAnim(bytes);
    EXPECT_EQ(ReadFile(dir + "CUT.F1"), bytes.Bytes()) << c.what;
    EXPECT_TRUE(SameRgbFrames(FfmpegFrames(dir + "CUT.F1", dir), expected)) << c.what;
  }
}

TEST_F(AnimationEditorTest, ExportedGifShowsEveryFrameInPillow) {
  const auto anim = MakeAnim(5, 7);  // 7/70 s: 10 hundredths
  Save(*anim, "A.F1");
  const auto run = Edit(Load("A.F1") + kListToMenuScreen + "answer-file out.gif\n" + Entry(kExportGif) + Entry(kBack));
  EXPECT_TRUE(run.finished);
  const auto pil = RunPython("from PIL import Image\nim = Image.open(" + ShellQuote(dir + "out.gif") +
                             ")\nraw = open(" + ShellQuote(dir + "pil.rgb") +
                             ", 'wb')\nfor i in range(im.n_frames):\n    im.seek(i)\n    print(im.info.get('duration'))"
                             "\n    raw.write(im.convert('RGB').tobytes())\n");
  EXPECT_EQ(pil.output, "100\n100\n100\n100\n100\n");
  // A GIF holds 8-bit colours: the six bits loading gave back are compared.
  EXPECT_TRUE(SameRgbFrames(ReadFile(dir + "pil.rgb"), *anim));
  EXPECT_NE(LoggedText().find("Exporting Animation to " + dir + "out.gif"), std::string::npos);
}

TEST_F(AnimationEditorTest, PillowGifBecomesAnFliThatFfmpegDecodesToTheSameFrames) {
  const auto made = RunPython(
      "from PIL import Image\n"
      "pal = []\n"
      "for i in range(256): pal += [(i * 4) % 256, (i * 7 + 3) % 256, 255 - i]\n"
      "frames = []\n"
      "for f in range(5):\n"
      "    im = Image.frombytes('P', (320, 200), bytes((x // 20 + (y // 20) * 3 + f * 11) % 256\n"
      "                                           for y in range(200) for x in range(320)))\n"
      "    im.putpalette(pal)\n"
      "    frames.append(im)\n"
      "frames[0].save(" +
      ShellQuote(dir + "pil.gif") +
      ", save_all=True, append_images=frames[1:], duration=200, loop=0, optimize=False)\n"
      "im = Image.open(" +
      ShellQuote(dir + "pil.gif") + ")\nraw = open(" + ShellQuote(dir + "pil.rgb") +
      ", 'wb')\nfor i in range(im.n_frames):\n    im.seek(i)\n    raw.write(im.convert('RGB').tobytes())\n"
      "print(im.n_frames)\n");
  ASSERT_EQ(made.output, "5\n");
  const auto run = Edit("answer-file pil.gif\n" + Entry(kNew) + "key Escape\nanswer-file out.f1\n" + Entry(kSave) +
                        "key Escape\n" + Entry(kBack));
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(State().fileName, dir + "out.f1");
  EXPECT_FALSE(State().modified);
  const auto saved = LoadAnimFile(dir + "out.f1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->FrameCount, 5);
  EXPECT_EQ(saved->Speed, 14);  // 200 ms
  // ffmpeg's frames are Pillow's, in the six bits the file keeps.
  const auto pillow = ReadFile(dir + "pil.rgb");
  auto decoded = FfmpegFrames(dir + "out.f1", dir);
  ASSERT_GE(decoded.size(), pillow.size());
  decoded.resize(pillow.size());
  for (auto& v : decoded) v >>= 2;
  std::vector<uint8_t> sixBit = pillow;
  for (auto& v : sixBit) v >>= 2;
  EXPECT_TRUE(decoded == sixBit);
  EXPECT_TRUE(SameRgbFrames(FfmpegFrames(dir + "out.f1", dir), *saved));
}

TEST_F(AnimationEditorTest, ViewShowsOneFrameAPassWhateverTheSpeedUntilStopped) {
  // Headless runs never sleep: each pass stands for the frame's 100 ms.
  const struct {
    const char* what;
    uint16_t speed;
    std::string stop;
    bool ended;
  } cases[] = {
      {"a key", 1, "key Space\n", false},
      {"a left click", 60, "click left 10 10\n", false},
      {"a right click", 5, "click right 10 10\n", false},
      {"a close request", 5, "close\n", true},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    Save(*MakeAnim(3, c.speed), "V.F1");
    // The mouse on View first, so the menu looks the same before and after.
    const auto run =
        Edit(Load("V.F1") + kListToMenuScreen + "move 200 244\nwait 1\nshot before\n" + Entry(kView) +
             "wait 1\nshot v0\nshot v1\nshot v2\nshot v3\n" + c.stop + "wait 1\nshot after\n" + Entry(kBack));
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_EQ(ended, c.ended) << c.what;
    // Virtual pixel (180, 110) of the 320x200 view, the middle of its block, in index 5f + 3.
    const auto anim = MakeAnim(3, c.speed);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Rgb(Shot("v" + std::to_string(i)), 361, 265), anim->Colors[5 * (i % 3) + 3] & 0xFFFFFF)
          << c.what << " at pass " << i;
    if (!c.ended) {
      EXPECT_TRUE(SameFrame(Shot("after"), Shot("before"))) << c.what << ": the menu at the screen's size";
    }
  }
}

TEST_F(AnimationEditorTest, CloseRequestsAskAboutChangesEverywhere) {
  const auto original = MakeAnim(3);
  const auto newFrame = PaletteImage(6);
  ASSERT_TRUE(SaveIndexedBMP(newFrame, dir + "new.bmp", 8, true));
  WriteFile(dir + "junk.bmp", RandomBytes(2000, 9));
  const std::string change = Load("C.F1") + Frame(1) + Op(kMoveUp);  // frames 1 0 2, the menu has the focus
  const struct {
    const char* what;
    std::string steps;
    std::vector<int> saved;  // C.F1's frames afterwards; -1 new.bmp's
  } cases[] = {
      {"Yes in the frame editor saves", change + "close\n" + kYes, {1, 0, 2}},
      {"No in the frame editor discards", change + "close\n" + kNo, {0, 1, 2}},
      {"Cancel stays and the work goes on", change + "close\n" + kCancel + Op(kDelete) + "close\n" + kYes, {0, 2}},
      {"in the menu screen", change + kToMenuScreen + "close\n" + kYes, {1, 0, 2}},
      {"in the help viewer", change + "key F1\nclose\n" + kYes, {1, 0, 2}},
      {"in the pixel editor", change + Op(kEditImage) + "close\n" + kYes, {1, 0, 2}},
      {"in an error box", change + "answer-file junk.bmp\n" + Op(kImport) + "close\n" + kYes, {1, 0, 2}},
      {"in the view", change + kToMenuScreen + Entry(kView) + "close\n" + kNo, {0, 1, 2}},
      // The new animation has no name yet: Yes asks for one.
      {"Yes with the name not given stays",
       change + kToMenuScreen + "answer-file new.bmp\n" + Entry(kNew) + kNo + "close\nanswer-file cancel\n" + kYes +
           "wait 1\nclose\nanswer-file C.F1\n" + kYes,
       {-1}},
      {"Yes with a failed save stays",
       change + kToMenuScreen + "answer-file new.bmp\n" + Entry(kNew) + kNo + "close\nanswer-file nowhere/x.f1\n" +
           kYes + "key Return\nwait 1\nclose\nanswer-file C.F1\n" + kYes,
       {-1}},
      {"Back To Main Menu asks, Cancel stays",
       change + kToMenuScreen + Entry(kBack) + kCancel + "close\n" + kYes,
       {1, 0, 2}},
  };
  for (const auto& c : cases) {
    ResetAnimationEditor();
    Save(*original, "C.F1");
    const auto run = Edit(c.steps);
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_TRUE(ended) << c.what << ": each ends the program at last";
    const auto saved = LoadAnimFile(dir + "C.F1");
    ASSERT_TRUE(saved) << c.what;
    ASSERT_EQ(saved->FrameCount, c.saved.size()) << c.what;
    for (size_t i = 0; i < c.saved.size(); ++i)
      EXPECT_EQ(saved->Frames[i], c.saved[i] < 0 ? newFrame->fPixels : original->Frames[size_t(c.saved[i])])
          << c.what << " at " << i;
    EXPECT_EQ(FileType(dir + "nowhere"), TFileType::None) << c.what;
  }
}

TEST_F(AnimationEditorTest, TheSideWithoutTheFocusIsGrey) {
  Save(*MakeAnim(2), "A.F1");
  const auto run =
      Edit(Load("A.F1") + "wait 1\nshot list\nkey Return\nwait 1\nshot menu\nkey Escape\nkey Escape\n" + Entry(kBack));
  EXPECT_TRUE(run.finished);
  // The names between the frames (x 84 to 236), the operations inside theirs (x from 248, y from 304).
  auto count = [](const TPixmapPtr& shot, bool names, uint32_t rgb) {
    int n = 0;
    for (int y = 100; y < 380; ++y)
      for (int x = 84; x < 560; ++x)
        if (names ? x < 236 : x >= 248 && y >= 304) n += Rgb(shot, x, y) == rgb;
    return n;
  };
  const struct {
    const char* shot;
    bool listFocus;
  } cases[] = {{"list", true}, {"menu", false}};
  for (const auto& c : cases) {
    const auto shot = Shot(c.shot);
    ASSERT_TRUE(shot) << c.shot;
    EXPECT_GT(count(shot, true, c.listFocus ? kWhite : 0x808080), 0) << c.shot;
    EXPECT_EQ(count(shot, true, c.listFocus ? 0x808080 : kWhite), 0) << c.shot;
    EXPECT_GT(count(shot, false, c.listFocus ? 0x808080 : kWhite), 0) << c.shot;
    EXPECT_EQ(count(shot, false, c.listFocus ? kWhite : 0x808080), 0) << c.shot;
  }
}

TEST_F(AnimationEditorTest, TheFrameEditorKeepsItsPlaceAcrossASaveAndTheNextVisit) {
  Save(*MakeAnim(50), "P.F1");
  Save(*MakeAnim(3), "Q.F1");
  const auto colours = MakeAnim(1)->Colors;
  // Frame 46 (the list scrolled to show the last 34) and the operation menu's
  // fourth entry; Save Animation opens the frame editor again, and so does
  // the next visit.
  EXPECT_TRUE(Edit(Load("P.F1") + "key End\n" + Keys("Up", 3) + "key Return\n" + Keys("Down", 3) + kToMenuScreen +
                   Entry(kSave) + "wait 1\nshot saved\n" + kListToMenuScreen + Entry(kBack))
                  .finished);
  EXPECT_TRUE(Edit("wait 1\nshot again\n" + kListToMenuScreen + Entry(kBack), true).finished);
  EXPECT_EQ(FrameEditorView().frame, 46);
  EXPECT_EQ(FrameEditorView().scroll, 16);
  EXPECT_EQ(FrameEditorView().operation, kMoveUp);
  const auto saved = Shot("saved");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(SameFrame(saved, Shot("again")));
  // Frame f's first pixel has index 5f + 1.
  EXPECT_EQ(Rgb(saved, kPictureX, kPictureY), colours[5 * 46 + 1] & 0xFFFFFF);
  EXPECT_TRUE(ShowsText(*saved, "P.F1:016", 92, 104));
  EXPECT_TRUE(ShowsText(*saved, "P.F1:046", 92, 104 + 8 * 30));

  // Another animation starts at its first frame.
  EXPECT_TRUE(Edit(Load("Q.F1") + "wait 1\nshot other\n" + kListToMenuScreen + Entry(kBack)).finished);
  EXPECT_EQ(FrameEditorView().frame, 0);
  EXPECT_EQ(FrameEditorView().scroll, 0);
  EXPECT_EQ(FrameEditorView().operation, 0);
  const auto other = Shot("other");
  ASSERT_TRUE(other);
  EXPECT_EQ(Rgb(other, kPictureX, kPictureY), colours[250] & 0xFFFFFF);
  EXPECT_TRUE(ShowsText(*other, "Q.F1:000", 92, 104));
}

TEST_F(AnimationEditorTest, AnFliAnnouncingNoFramesOpensWithItsPicture) {
  const auto anim = MakeAnim(1);
  Save(*anim, "Z.F1");
  auto bytes = ReadFile(dir + "Z.F1");
  bytes[6] = bytes[7] = 0;  // the frame count
  WriteFile(dir + "Z.F1", bytes);
  const auto run = Edit(Load("Z.F1") + kListToMenuScreen + Entry(kSave) + "key Escape\n" + Entry(kBack));
  EXPECT_TRUE(run.finished);
  const auto saved = LoadAnimFile(dir + "Z.F1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->FrameCount, 1);
  EXPECT_EQ(saved->Frames[0], anim->Frames[0]);
}

TEST_F(AnimationEditorTest, MainMenuEntryAndTheAnimationKeptBetweenVisits) {
  Save(*MakeAnim(4), "M.F1");
  const std::string ini = "[GAME]\ndir=" + dir + "\n[DOSBOX]\npath=*none*\n";
  // Into the editor, load, back to the main menu (which keeps its place); in
  // again, where Escape opens the kept animation's frame editor; then Quit.
  const std::string enter = "key Down\nkey Down\nkey Return\n";
  EXPECT_EQ(RunProgram(ini,
                       enter + Load("M.F1") + "key Escape\n" + Entry(kBack) + "key Return\n" +
                           "key Escape\nwait 1\nshot frames\nkey Escape\n" + Entry(kBack) + "key Up\nkey Return\n",
                       {}, dir + "shots"),
            0);
  EXPECT_TRUE(lastRun.finished);
  ASSERT_TRUE(State().animation);
  EXPECT_EQ(State().fileName, dir + "M.F1");
  const auto frames = Shot("frames");
  ASSERT_TRUE(frames);
  EXPECT_EQ(Rgb(frames, kPictureX, kPictureY), MakeAnim(1)->Colors[250] & 0xFFFFFF) << "frame 0 shown";

  // Opened for its frames, the editor starts in the frame editor.
  const auto run = Edit("wait 1\nshot first\nkey Escape\n" + Entry(kBack), true);
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(SameFrame(Shot("first"), frames));
}

}  // namespace
