// The CZone editor driven by scripts at 640x480: its menu with and without a
// tileset, loading and saving (a failed save keeps the old file), new
// tilesets and imports, the pixel editor round trip with the question about
// transparent solid pixels, edit mode and the attribute dialog, export, and
// close requests wherever they come.
#include "editors/czone_editor.h"

#include <signal.h>
#include <sys/resource.h>

#include <csignal>

#include "editors/pixel_editor.h"
#include "editors/tile_attribute_dialog.h"
#include "graphics/palette.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "support/screenshots.h"
#include "support/small_game_fixture.h"

namespace {

// At 640x480. Menu: box (160, 196), entry i at y 204 + 8i. Edit mode: box
// (160, 108), tiles from y 124. Attribute dialog: box (224, 116), bit b on
// y 124 + 8b, OK and CANCEL on y 260, the enlarged tile at (248, 284) and
// the symbols at (328, 284).
constexpr int kEditLeft = 160, kEditTop = 108, kTilesTop = 124, kInfoY = 364;
constexpr int kDialogLeft = 224, kDialogTop = 116;
constexpr int kEnlargedTileX = 248, kEnlargedSymbolsX = 328, kEnlargedY = 284;
const std::string kClickOk = "click left 276 262\n", kClickCancel = "click left 360 262\n";
constexpr uint32_t kTileArea = 0x61569D;

// The menu's selection from entry `from` to `to`, the short way round.
std::string MenuTo(int from, int to) {
  const int down = (to - from + 9) % 9;
  return down > 4 ? Keys("Up", 9 - down) : Keys("Down", down);
}
// The passes a script takes: answers take none, "wait N" N, other steps one.
int Passes(const std::string& steps) {
  int passes = 0;
  size_t at = 0;
  while (at < steps.size()) {
    size_t end = steps.find('\n', at);
    if (end == std::string::npos) end = steps.size();
    const std::string line = steps.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.rfind("answer-", 0) == 0) continue;
    passes += line.rfind("wait ", 0) == 0 ? std::stoi(line.substr(5)) : 1;
  }
  return passes;
}
std::string ClickTile(int t) {
  return "click left " + std::to_string(kEditLeft + 8 * (t % 40) + 4) + " " +
         std::to_string(kTilesTop + 8 * (t / 40) + 4) + "\n";
}
// From menu entry `from`: "Back To Main Menu", answering No when asked.
std::string Leave(int from, bool asked) {
  return MenuTo(from, 8) + "key Return\n" + (asked ? "key Right\nkey Return\n" : "");
}

// The pixel editor at zoom 8: picture pixel (x, y), and colour 20 from the
// palette box that hovering the bar opens.
std::string PicturePixel(int x, int y) { return std::to_string(8 * x + 4) + " " + std::to_string(8 * y + 4); }
std::string PickColour(int k) {
  return "move 52 476\nmove " + std::to_string(16 + 8 * (k % 16) + 4) + " " + std::to_string(460 - 8 * (k / 16)) +
         "\npress right\nrelease right\n";
}

// F1 and the help viewer's Escape.
const std::string kHelpAndBack = "key F1\nwait 1\nshot help\nkey Escape\n";

class CZoneEditorTest : public SmallGameTest {
 protected:
  void SetUp() override {
    SmallGameTest::SetUp();
    ResetCZoneEditor();
    ResetPixelEditorView();
    tiles = game + "TILES.MNI";
  }
  void TearDown() override {
    ResetCZoneEditor();
    ResetPixelEditorView();
    SmallGameTest::TearDown();
  }

  void Open() {
    ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
    ASSERT_TRUE(LoadGlyphImages());
    SetColorRGB(kWhite);
    SetClsColorRGB(0);
  }
  // The editor's menu under the script, with `load` loaded first when given.
  TScriptResult Editor(const std::string& steps, const std::string& load = "", bool editMode = false,
                       const std::function<void()>& before = {}) {
    return Run(
        steps,
        [&] {
          Open();
          if (!load.empty()) {
            ASSERT_TRUE(LoadCZoneFile(load));
          }
          if (before) before();
          RunCZoneEditor(editMode);
        },
        dir + "shots");
  }
  TPixmapPtr Picture(const std::string& name) const { return LoadPixmap(Shot(name)); }
  // Whether the shot shows the error box with the text.
  bool ShowsErrorBox(const std::string& name, const std::string& text) {
    const TPixmapPtr shot = Picture(name);
    if (!shot) return false;
    if (!GraphicsOpen()) OpenScreen();
    const TBoxLayout box = LayoutBox(text, 4, 5);
    if ((shot->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF) != 0xFF0000) return false;
    for (size_t i = 0; i < box.lines.size(); ++i)
      if (!ShowsText(*shot, box.lines[i], box.left + 8, box.top + 8 + 8 * static_cast<int>(i))) return false;
    return true;
  }
  // The help viewer's footer.
  bool ShowsHelp(const std::string& name) {
    const TPixmapPtr shot = Picture(name);
    return shot && ShowsText(*shot, ": Scroll", 104, 464) && ShowsText(*shot, "ESCAPE: Exit", 472, 464);
  }
  bool ShowsEditMode(const std::string& name) {
    const TPixmapPtr shot = Picture(name);
    return shot && ShowsText(*shot, " Click on a tile to edit its attributes", kEditLeft, kEditTop);
  }
  TCZone& Tileset() { return *CZoneEditor().tileset; }
  // Every step was taken, and by the screens meant: a flow that went astray
  // leaves steps over or runs short of them.
  void ExpectEveryStepTaken(const TScriptResult& run, const std::string& steps, const std::string& what,
                            bool ends = false) {
    EXPECT_FALSE(run.timedOut) << what;
    EXPECT_EQ(ended, ends) << what;
    EXPECT_EQ(run.frames, Passes(steps)) << what;
  }

  std::string tiles;  // the game folder's TILES.MNI
};

TEST_F(CZoneEditorTest, WithoutATilesetOnlyNewLoadAndBackWork) {
  // Entries 2 to 7 each answer with the box; Escape then leaves at once.
  std::string steps = "key Down\n";
  for (int entry = 2; entry <= 7; ++entry)
    steps += "key Down\nkey Return\nwait 1\nshot entry" + std::to_string(entry) + "\nkey Return\n";
  steps += "key Escape\n";
  TScriptResult run = Editor(steps);
  ExpectEveryStepTaken(run, steps, "boxes");
  for (int entry = 2; entry <= 7; ++entry)
    EXPECT_TRUE(ShowsErrorBox("entry" + std::to_string(entry), "No CZone loaded!")) << entry;
  EXPECT_FALSE(CZoneEditor().tileset);

  // "Back To Main Menu" leaves without a question.
  run = Editor("key Up\nkey Return\n");
  ExpectEveryStepTaken(run, "key Up\nkey Return\n", "back");
}

TEST_F(CZoneEditorTest, LoadRefusesWhatIsNoTilesetAndKeepsTheCurrentOne) {
  WriteFile(dir + "short.mni", std::vector<uint8_t>(kCZoneFileSize - 1, 0));
  ASSERT_TRUE(CreateFolder(dir + "folder.mni"));
  const std::vector<std::string> refused = {"short.mni", "folder.mni", "missing.mni"};
  std::vector<bool> results;
  TCZonePtr first;
  std::string steps = "answer-file cancel\n";
  for (const auto& name : refused) steps += "wait 1\nshot " + name + "\nkey Return\n";
  Run(
      steps,
      [&] {
        Open();
        ASSERT_TRUE(LoadCZoneFile(tiles));
        first = CZoneEditor().tileset;
        results.push_back(LoadCZoneFile(""));  // the requester cancelled
        for (const auto& name : refused) results.push_back(LoadCZoneFile(dir + name));
      },
      dir + "shots");
  EXPECT_EQ(results, std::vector<bool>(4, false));
  EXPECT_EQ(CZoneEditor().tileset, first);
  EXPECT_EQ(CZoneEditor().fileName, tiles);
  EXPECT_FALSE(CZoneEditor().changed);
  for (const auto& name : refused)
    EXPECT_TRUE(ShowsErrorBox(name, name + " is not a valid Duke Nukem II CZone file!")) << name;
  // The one load that happened.
  const std::string log = LoggedText();
  EXPECT_NE(log.find("Loading CZone from " + tiles + "\r\n\r\nCZone loaded.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Loading CZone from "), log.rfind("Loading CZone from ")) << log;
  EXPECT_EQ(Tileset().GetAttributes(5), 0x0001);
  EXPECT_EQ(Tileset().SolidImg->Pixel(40, 0), 1 + 5 % 15);  // tile 5's colour
}

TEST_F(CZoneEditorTest, EscapeAndTheStartFlag) {
  struct TCase {
    const char* what;
    bool load, changed, editMode;
    std::string steps;
    bool editModeShown;  // the shot "after" shows edit mode
  };
  const TCase cases[] = {
      // Escape from the menu goes to edit mode even with a changed tileset,
      // without a question; Escape there comes back to the menu.
      {"changed tileset", true, true, false, "key Escape\nwait 1\nshot after\nkey Escape\n" + Leave(0, true), true},
      {"unchanged tileset", true, false, false, "key Escape\nwait 1\nshot after\nkey Escape\n" + Leave(0, false), true},
      // The start flag opens edit mode first; without a tileset it does nothing.
      {"start in edit mode", true, false, true, "wait 1\nshot after\nkey Escape\n" + Leave(0, false), true},
      {"start flag, no tileset", false, false, true, "wait 1\nshot after\nkey Escape\n", false},
  };
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    const TScriptResult run =
        Editor(c.steps, c.load ? tiles : "", c.editMode, [&] { CZoneEditor().changed = c.changed; });
    ExpectEveryStepTaken(run, c.steps, c.what);
    EXPECT_EQ(ShowsEditMode("after"), c.editModeShown) << c.what;
  }
}

TEST_F(CZoneEditorTest, NewCZoneImportsOrKeepsThePreviousTileset) {
  // A good picture: 1160 tiles, the solid area with an index above 15.
  auto good = std::make_shared<TIndexedImage>();
  good->Init(320, 232);
  good->fColorTable = SpritePalette(-1);
  for (int i = 0; i < 320 * 232; ++i) good->fPixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 32);
  ASSERT_TRUE(SaveIndexedPNG(good, dir + "good.png", true));
  auto small = std::make_shared<TIndexedImage>();
  small->Init(320, 200);
  small->fColorTable = SpritePalette(-1);
  ASSERT_TRUE(SaveIndexedPNG(small, dir + "small.png", true));
  WriteFile(dir + "junk.png", std::vector<uint8_t>(100, 7));

  struct TCase {
    const char* answer;
    std::string box;  // the failure's box, "" for none
  };
  const TCase failing[] = {
      {"cancel", ""},
      {"junk.png", "ERROR: could not read junk.png as PNG image!"},
      {"small.png", "ERROR: image must consist of 1160 8x8 pixel tiles!"},
  };
  for (const TCase& c : failing) {
    ResetCZoneEditor();
    TCZonePtr before;
    TImagePtr solidBefore;
    // New, No to the question about the changed tileset, the import fails;
    // the changed tileset is still there and still asks.
    const std::string steps = std::string("answer-file ") + c.answer + "\nkey Return\nkey Right\nkey Return\n" +
                              (c.box.empty() ? "" : "wait 1\nshot box\nkey Return\n") + Leave(0, true);
    const TScriptResult run = Editor(steps, tiles, false, [&] {
      CZoneEditor().changed = true;
      before = CZoneEditor().tileset;
      solidBefore = CZoneEditor().solidTiles;
    });
    ExpectEveryStepTaken(run, steps, c.answer);
    EXPECT_EQ(CZoneEditor().tileset, before) << c.answer;
    EXPECT_EQ(CZoneEditor().solidTiles, solidBefore) << c.answer;
    EXPECT_EQ(CZoneEditor().fileName, tiles) << c.answer;
    EXPECT_TRUE(CZoneEditor().changed) << c.answer;
    EXPECT_EQ(Tileset().GetAttributes(5), 0x0001) << c.answer;
    if (!c.box.empty()) {
      EXPECT_TRUE(ShowsErrorBox("box", c.box)) << c.answer;
    }
  }

  // The good picture: a new tileset without a file, in edit mode.
  ResetCZoneEditor();
  const std::string steps =
      "answer-file good.png\nkey Return\nkey Right\nkey Return\nwait 1\nshot edit\nkey Escape\n" + Leave(0, true);
  const TScriptResult run = Editor(steps, tiles, false, [&] { CZoneEditor().changed = true; });
  ExpectEveryStepTaken(run, steps, "good picture");
  EXPECT_TRUE(ShowsEditMode("edit"));
  EXPECT_EQ(CZoneEditor().fileName, "");
  EXPECT_TRUE(CZoneEditor().changed);
  EXPECT_EQ(Tileset().GetAttributes(5), 0);  // a new tileset has no attributes
  EXPECT_EQ(Tileset().SolidImg->Pixel(20, 0), 20 & 15);
  EXPECT_EQ(Tileset().MaskedImg->Pixel(20, 0), (64000 + 20) % 32);
}

TEST_F(CZoneEditorTest, ImportedPicturesKeepTheirIndicesOnlyInTheTilePalette) {
  // A foreign table holds the game colours in reverse order (entry i =
  // colour 15 - i), entry 9 transparent, the rest game colour 2.
  const TColorTable game = DefaultGamePalette();
  auto picture = [&](size_t colours, bool tilePalette) {
    auto image = std::make_shared<TIndexedImage>();
    image->Init(320, 232);
    if (tilePalette) {
      image->fColorTable = SpritePalette(-1);
    } else {
      image->fColorTable.assign(colours, game[2]);
      for (size_t i = 0; i < 16; ++i) image->fColorTable[i] = game[15 - i];
      image->fColorTable[9] &= 0x00FFFFFF;
    }
    image->SetPixel(0, 0, 1);
    image->SetPixel(0, 200, 9);  // the first masked tile
    image->SetPixel(1, 200, 3);
    if (colours > 16) image->SetPixel(2, 200, 20);
    return image;
  };
  struct TCase {
    size_t colours;
    bool tilePalette;
    int solid00, solid55, masked00, masked10, masked20;
  };
  const TCase cases[] = {
      // Matched to the tile palette: the colour decides, a transparent one
      // becomes its colour's transparent copy; how many colours the table
      // has does not matter.
      {16, false, 14, 15, 6 + 16, 12, 15},
      {32, false, 14, 15, 6 + 16, 12, 2},
      // In the tile palette: the indices as they are.
      {32, true, 1, 0, 9, 3, 20},
  };
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    const std::string name = "tiles" + std::to_string(c.colours) + (c.tilePalette ? "t" : "") + ".png";
    ASSERT_TRUE(SaveIndexedPNG(picture(c.colours, c.tilePalette), dir + name, true));
    const std::string steps =
        MenuTo(0, 4) + "answer-file " + name + "\nkey Return\nwait 1\nshot edit\nkey Escape\n" + Leave(4, true);
    ExpectEveryStepTaken(Editor(steps, tiles), steps, name);
    EXPECT_TRUE(ShowsEditMode("edit")) << name;
    EXPECT_TRUE(CZoneEditor().changed) << name;
    EXPECT_EQ(Tileset().SolidImg->Pixel(0, 0), c.solid00) << name;
    EXPECT_EQ(Tileset().SolidImg->Pixel(5, 5), c.solid55) << name;
    EXPECT_EQ(Tileset().MaskedImg->Pixel(0, 0), c.masked00) << name;
    EXPECT_EQ(Tileset().MaskedImg->Pixel(1, 0), c.masked10) << name;
    EXPECT_EQ(Tileset().MaskedImg->Pixel(2, 0), c.masked20) << name;
    EXPECT_EQ(Tileset().GetAttributes(5), 0x0001) << name;  // an import keeps the attributes
  }
}

TEST_F(CZoneEditorTest, EditTileGraphicsAndTheQuestionAboutTransparentSolidPixels) {
  // Pixel (2, 2) of tile 0 (colour 1) painted, then Escape and Yes to "Save changes?".
  const std::string paint20 = PickColour(20) + "click left " + PicturePixel(2, 2) + "\nkey Escape\nkey Return\n";
  const std::string paint4 = PickColour(4) + "click left " + PicturePixel(2, 2) + "\nkey Escape\nkey Return\n";
  const std::string yes = "key Left\nkey Return\n", no = "key Return\n";
  struct TCase {
    const char* what;
    std::string steps;  // in the pixel editor, back to the menu
    int stored;         // the pixel's index afterwards
    bool changed;
  };
  const TCase cases[] = {
      {"index 20, Yes", paint20 + yes, 4, true},
      // No: the pixel editor again, the picture still edited and counted
      // as modified: Escape asks at once.
      {"index 20, No, then Yes", paint20 + no + "key Escape\nkey Return\n" + yes, 4, true},
      {"index 20, No, then not saved", paint20 + no + "key Escape\nkey Right\nkey Return\n", 1, false},
      // Nothing above 15 in the solid tiles: no question.
      {"index 4", paint4, 4, true},
  };
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    ResetPixelEditorView();
    const std::string steps = MenuTo(0, 6) + "key Return\n" + c.steps + Leave(6, c.changed);
    ExpectEveryStepTaken(Editor(steps, tiles), steps, c.what);
    EXPECT_EQ(Tileset().SolidImg->Pixel(2, 2), c.stored) << c.what;
    EXPECT_EQ(Tileset().SolidImg->Pixel(3, 2), 1) << c.what;
    EXPECT_EQ(CZoneEditor().changed, c.changed) << c.what;
  }
}

TEST_F(CZoneEditorTest, EditModeShowsTilesOverlayAndTheTileUnderTheMouse) {
  // A shot holds what the pass before it drew: "plain" the tiles with the
  // mouse over tile 5, "overlay" the same after Tab, "outside" the mouse
  // away from the tiles.
  const std::string steps = "move " + std::to_string(kEditLeft + 8 * 5 + 2) + " " + std::to_string(kTilesTop + 2) +
                            "\nshot plain\nkey Tab\nshot overlay\nmove 10 10\nshot outside\n" + kHelpAndBack +
                            "key Escape\n" + Leave(0, false);
  ExpectEveryStepTaken(Editor(steps, tiles, true), steps, "edit mode");
  EXPECT_TRUE(CZoneEditView().attributeOverlay);  // kept for the next visit
  EXPECT_TRUE(ShowsHelp("help"));
  const TPixmapPtr plain = Picture("plain"), overlay = Picture("overlay"), outside = Picture("outside");
  ASSERT_TRUE(plain && overlay && outside);
  auto tileColour = [&](int t, int x, int y) {
    return DefaultGamePalette()[Tileset().SolidImg->Pixel(8 * (t % 40) + x, 8 * (t / 40) + y)] & 0xFFFFFF;
  };
  auto shown = [&](const TPixmapPtr& shot, int t, int x, int y) {
    return shot->ReadPixel(kEditLeft + 8 * (t % 40) + x, kTilesTop + 8 * (t / 40) + y) & 0xFFFFFF;
  };
  for (int t : {0, 5, 523, 999}) EXPECT_EQ(shown(plain, t, 3, 3), tileColour(t, 3, 3)) << t;
  // Masked tile 1000: its transparent pixels show the area's colour.
  EXPECT_EQ(shown(plain, 1000, 0, 0), kTileArea);
  EXPECT_EQ(shown(plain, 1000, 1, 0), DefaultGamePalette()[1 + 1000 % 15] & 0xFFFFFF);
  for (const auto& shot : {plain, overlay}) {
    EXPECT_TRUE(ShowsText(*shot, "Tile: 5", kEditLeft + 8, kInfoY));
    EXPECT_TRUE(ShowsText(*shot, "Attributes: 0001", kEditLeft + 104, kInfoY));
  }
  EXPECT_FALSE(ShowsText(*outside, "Tile: 5", kEditLeft + 8, kInfoY));
  // With the overlay, tile 5 (bit 0) carries the first symbol over its
  // picture; tile 6 (no bits) stays as it was.
  const TPixmapPtr sheet = LoadFontSheet();
  ASSERT_TRUE(sheet);
  int symbolPixels = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t glyph = sheet->ReadPixel(x, 128 + y);
      const bool opaque = (glyph >> 24) >= 128;
      symbolPixels += opaque;
      EXPECT_EQ(shown(overlay, 5, x, y), opaque ? glyph & 0xFFFFFF : tileColour(5, x, y)) << x << "," << y;
      EXPECT_EQ(shown(plain, 5, x, y), tileColour(5, x, y)) << x << "," << y;
      EXPECT_EQ(shown(overlay, 6, x, y), tileColour(6, x, y)) << x << "," << y;
    }
  EXPECT_GT(symbolPixels, 0);
}

TEST_F(CZoneEditorTest, TheArrowsMoveTheMarkAndEnterEditsTheMarkedTile) {
  const struct {
    std::string steps;
    int tile;
  } cases[] = {
      {"", -1},                                                 // no mark until one is chosen
      {"key Up\n", 0},                                          // any arrow puts it on the first tile
      {"key Right\nkey Right\nkey Down\n", 41},                 // a row is 40 tiles
      {"key Right\nkey Left\nkey Left\n", 0},                   // stops at the first tile
      {Keys("Down", 31) + "key Right\n", 1121},                 // Down stops on the last row
      {Keys("Down", 30) + Keys("Right", 50), kCZoneTiles - 1},  // Right stops at the last tile
      {ClickTile(39) + "key Escape\nkey Right\n", 40},          // a click marks its tile; Right goes on a row
  };
  for (const auto& c : cases) {
    ResetCZoneEditor();
    const std::string steps = "move 10 10\n" + c.steps + "key Escape\n" + Leave(0, false);
    ExpectEveryStepTaken(Editor(steps, tiles, true), steps, c.steps);
    EXPECT_EQ(CZoneEditView().selectedTile, c.tile) << c.steps;
  }

  // Enter edits the marked tile; the mark frames it without hiding any of
  // its pixels, and with the mouse away the line under the tiles tells of it.
  ResetCZoneEditor();
  const std::string steps = "move 10 10\nkey Return\n" + Keys("Right", 3) + Keys("Down", 2) +
                            "key Return\nkey Return\n" + kClickOk + "move 10 10\nwait 1\nshot marked\nkey Escape\n" +
                            Leave(0, true);
  ExpectEveryStepTaken(Editor(steps, tiles, true), steps, "Enter");
  EXPECT_EQ(Tileset().GetAttributes(82), 0x0001);
  EXPECT_EQ(Tileset().GetAttributes(0), 0) << "Enter without a mark edits nothing";
  const TPixmapPtr shot = Picture("marked");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ShowsText(*shot, "Tile: 82", kEditLeft + 8, kInfoY));
  EXPECT_TRUE(ShowsText(*shot, "Attributes: 0001", kEditLeft + 104, kInfoY));
  const int x = kEditLeft + 8 * 2, y = kTilesTop + 8 * 2;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Rgb(shot, x - 1, y + i), kWhite) << i;
    EXPECT_EQ(Rgb(shot, x + 8, y + i), kWhite) << i;
    EXPECT_EQ(Rgb(shot, x + i, y - 2), 0u) << i;
    EXPECT_EQ(Rgb(shot, x + i, y + 9), 0u) << i;
    for (int j = 0; j < 8; ++j)
      EXPECT_EQ(Rgb(shot, x + i, y + j), DefaultGamePalette()[Tileset().SolidImg->Pixel(16 + i, 16 + j)] & 0xFFFFFF);
  }
}

TEST_F(CZoneEditorTest, EditModeKeepsItsPlaceAcrossASaveAndTheNextVisitWhileTheTilesetStays) {
  // Overlay and mark set; Save CZone opens edit mode again, and so does Back
  // To Edit Mode: both the same picture. Another tileset loaded starts
  // without either.
  const std::string steps = "move 10 10\n" + Keys("Right", 3) + Keys("Down", 2) + "key Tab\nkey Escape\n" +
                            MenuTo(0, 2) + "key Return\nwait 1\nshot saved\nkey Escape\n" + MenuTo(2, 7) +
                            "key Return\nwait 1\nshot again\nkey Escape\n" + MenuTo(7, 1) + "answer-file " + game +
                            "CZONE2.MNI\nkey Return\nwait 1\nshot other\nkey Escape\n" + Leave(1, false);
  ExpectEveryStepTaken(Editor(steps, tiles, true), steps, "visits");
  EXPECT_EQ(CZoneEditor().fileName, game + "CZONE2.MNI");
  EXPECT_EQ(CZoneEditView().selectedTile, -1);
  EXPECT_FALSE(CZoneEditView().attributeOverlay);
  const TPixmapPtr saved = Picture("saved"), again = Picture("again"), other = Picture("other");
  ASSERT_TRUE(saved && again && other);
  EXPECT_TRUE(SameFrame(saved, again));
  EXPECT_TRUE(ShowsText(*saved, "Tile: 82", kEditLeft + 8, kInfoY));
  EXPECT_EQ(Rgb(saved, kEditLeft + 8 * 2 - 1, kTilesTop + 8 * 2), kWhite) << "the mark";
  EXPECT_FALSE(ShowsText(*other, "Tile: 82", kEditLeft + 8, kInfoY));
  EXPECT_NE(Rgb(other, kEditLeft + 8 * 2 - 1, kTilesTop + 8 * 2), kWhite);
  // Tile 5's attribute symbol over it with the overlay; the other tileset's
  // tile 5 as it is.
  const TPixmapPtr sheet = LoadFontSheet();
  ASSERT_TRUE(sheet);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t glyph = sheet->ReadPixel(x, 128 + y);
      if ((glyph >> 24) >= 128) {
        EXPECT_EQ(Rgb(saved, kEditLeft + 40 + x, kTilesTop + y), glyph & 0xFFFFFF);
      }
      EXPECT_EQ(Rgb(other, kEditLeft + 40 + x, kTilesTop + y),
                DefaultGamePalette()[Tileset().SolidImg->Pixel(40 + x, y)] & 0xFFFFFF);
    }
}

TEST_F(CZoneEditorTest, AttributeDialogTogglesBitsAndStoresThemOnlyOnOK) {
  // Tile 5 has bit 0; in the dialog bit 0 goes off (Enter on the first
  // row) and bit 5 on (a click on its row).
  const std::string toggle =
      ClickTile(5) + "key Return\nclick left 240 " + std::to_string(kDialogTop + 8 + 40 + 4) + "\n";
  struct TCase {
    const char* what;
    std::string close;
    uint16_t stored;
    bool changed;
  };
  const TCase cases[] = {
      {"OK clicked", kClickOk, 0x0020, true},
      {"OK by the keys", Keys("Down", 11) + "key Return\n", 0x0020, true},
      {"Left wraps to CANCEL", Keys("Up", 5) + "key Left\nkey Return\n", 0x0001, false},
      {"CANCEL clicked", kClickCancel, 0x0001, false},
      {"Escape", "key Escape\n", 0x0001, false},
  };
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    const std::string steps = toggle + c.close + "key Escape\n" + Leave(0, c.changed);
    ExpectEveryStepTaken(Editor(steps, tiles, true), steps, c.what);
    EXPECT_EQ(Tileset().GetAttributes(5), c.stored) << c.what;
    EXPECT_EQ(CZoneEditor().changed, c.changed) << c.what;
    EXPECT_EQ(Tileset().GetAttributes(6), 0) << c.what;
  }
}

TEST_F(CZoneEditorTest, AttributeDialogShowsTheWordTheTileAndItsSymbolsEnlarged) {
  // Masked tile 1003 (word 0x0021): bit 5 turned off, then the shot.
  const std::string steps = ClickTile(1003) + kHelpAndBack + Keys("Down", 5) +
                            "key Return\nwait 1\nshot dialog\nkey Escape\nkey Escape\n" + Leave(0, false);
  ExpectEveryStepTaken(Editor(steps, tiles, true), steps, "dialog");
  EXPECT_TRUE(ShowsHelp("help"));
  const TPixmapPtr shot = Picture("dialog");
  ASSERT_TRUE(shot);
  const auto& labels = CZoneAttributeLabels();
  for (int b = 0; b < 16; ++b) {
    const int y = kDialogTop + 8 + 8 * b;
    EXPECT_TRUE(ShowsText(*shot, labels[static_cast<size_t>(b)], kDialogLeft + 16, y)) << b;
    EXPECT_TRUE(ShowsText(*shot, b == 0 ? "yes" : "no", kDialogLeft + 144, y)) << b;
  }
  // The tile: each of its pixels an 8x8 block; transparent ones in the area colour.
  const TIndexedImage& masked = *Tileset().MaskedImg;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t index = masked.Pixel(8 * 3 + x, y);
      const uint32_t expected = index >= 16 ? kTileArea : masked.fColorTable[index] & 0xFFFFFF;
      EXPECT_EQ(shot->ReadPixel(kEnlargedTileX + 8 * x + 4, kEnlargedY + 8 * y + 4) & 0xFFFFFF, expected)
          << x << "," << y;
    }
  // The symbols of the working copy: bit 0's glyph alone, enlarged.
  const TPixmapPtr sheet = LoadFontSheet();
  ASSERT_TRUE(sheet);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t glyph = sheet->ReadPixel(x, 128 + y);
      const uint32_t expected = (glyph >> 24) >= 128 ? glyph & 0xFFFFFF : kTileArea;
      EXPECT_EQ(shot->ReadPixel(kEnlargedSymbolsX + 8 * x + 4, kEnlargedY + 8 * y + 4) & 0xFFFFFF, expected)
          << x << "," << y;
    }
}

TEST_F(CZoneEditorTest, ASavedAttributeChangeChangesThatWordAndNoOtherByte) {
  const std::vector<uint8_t> before = ReadFile(tiles);
  // Masked tile 1001 uses word 1005: bit 14 ("Climbable") on, OK, then
  // "Save CZone" to the file it came from.
  const std::string steps = ClickTile(1001) + Keys("Down", 14) + "key Return\n" + kClickOk + "key Escape\n" +
                            MenuTo(0, 2) + "key Return\nkey Escape\n" + Leave(2, false);
  ExpectEveryStepTaken(Editor(steps, tiles, true), steps, "save");
  EXPECT_FALSE(CZoneEditor().changed);
  const std::vector<uint8_t> after = ReadFile(tiles);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i == 2 * 1005 + 1) {
      EXPECT_EQ(after[i], before[i] | 0x40);
    } else {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  TCZonePtr reloaded = LoadCZone(tiles);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->GetAttributes(1001), 0x4000);
  EXPECT_EQ(reloaded->Attributes, Tileset().Attributes);
  EXPECT_NE(LoggedText().find("Saving CZone to " + tiles + "\r\n\r\n"), std::string::npos);
}

TEST_F(CZoneEditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  const std::vector<uint8_t> before = ReadFile(tiles);
  const std::vector<std::string> namesBefore = ListFolder(game);
  // The disk holds less than a tileset: the write stops with EFBIG.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  bool saved = true;
  Run(
      "wait 1\nshot failed\nkey Return\n",
      [&] {
        Open();
        ASSERT_TRUE(LoadCZoneFile(tiles));
        Tileset().SetAttributes(5, 0x00FF);
        CZoneEditor().changed = true;
        rlimit full = oldLimit;
        full.rlim_cur = kCZoneFileSize / 2;
        setrlimit(RLIMIT_FSIZE, &full);
        saved = SaveCZoneFile(tiles);
        setrlimit(RLIMIT_FSIZE, &oldLimit);
      },
      dir + "shots");
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(tiles), before);
  EXPECT_EQ(ListFolder(game), namesBefore);  // nothing half-written left beside it
  EXPECT_TRUE(CZoneEditor().changed);
  EXPECT_EQ(CZoneEditor().fileName, tiles);
  EXPECT_TRUE(ShowsErrorBox("failed", "An error occured while writing TILES.MNI\n\nCZone was NOT saved!"));
  EXPECT_NE(LoggedText().find("ERROR: could not write " + tiles), std::string::npos) << LoggedText();
}

TEST_F(CZoneEditorTest, ExportWritesTheCombinedPictureByExtension) {
  for (const std::string ext : {"png", "bmp", "gif"}) {
    ResetCZoneEditor();
    const std::string name = "export." + ext;
    const std::string steps = MenuTo(0, 5) + "answer-file " + name + "\nkey Return\n" + Leave(5, false);
    ExpectEveryStepTaken(Editor(steps, tiles), steps, ext);
    const TIndexedImagePtr written = LoadIndexedPicture(dir + name);
    ASSERT_TRUE(written) << ext;
    const TIndexedImagePtr expected = Tileset().ExportImage();
    EXPECT_EQ(written->fWidth, 320) << ext;
    EXPECT_EQ(written->fHeight, 232) << ext;
    EXPECT_EQ(written->fPixels, expected->fPixels) << ext;
    // Read back as tiles, the picture gives the same tileset.
    TCZone again;
    EXPECT_EQ(ImportTilePicture(again, dir + name).result, TTileImport::Imported) << ext;
    again.Attributes = Tileset().Attributes;
    EXPECT_EQ(again.Encode(), Tileset().Encode()) << ext;
  }
  // The masked tiles' holes are transparent in the PNG.
  const TPixmapPtr png = LoadPixmap(dir + "export.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->ReadPixel(0, 200) >> 24, 0u);
  EXPECT_EQ(png->ReadPixel(1, 200) >> 24, 0xFFu);
  // Into a folder that does not exist: nothing written, and the box says so.
  const std::string steps =
      MenuTo(0, 5) + "answer-file nowhere/export.png\nkey Return\nwait 1\nshot failed\nkey Return\n" + Leave(5, false);
  ExpectEveryStepTaken(Editor(steps, tiles), steps, "nowhere");
  EXPECT_EQ(FileType(dir + "nowhere"), TFileType::None);
  EXPECT_TRUE(ShowsErrorBox("failed", "An error occured while writing export.png"));
}

TEST_F(CZoneEditorTest, CloseRequestsAskAboutAChangedTilesetWhereverTheyCome) {
  const std::string toggle = ClickTile(5) + "key Return\n" + kClickOk;  // bit 0 off, stored
  struct TCase {
    const char* what;
    std::string steps;  // from edit mode
    bool ended;
    bool saved;      // TILES.MNI holds the change
    uint16_t word5;  // tile 5's word in the editor afterwards
  };
  const TCase cases[] = {
      {"edit mode, Yes saves and ends", toggle + "close\nkey Return\n", true, true, 0},
      {"edit mode, No ends", toggle + "close\nkey Right\nkey Return\n", true, false, 0},
      {"edit mode, Abort stays", toggle + "close\nkey Left\nkey Return\nkey Escape\n" + Leave(0, true), false, false,
       0},
      {"menu, Yes saves and ends", toggle + "key Escape\nclose\nkey Return\n", true, true, 0},
      // The dialog ends as cancelled and hands the request on: nothing was
      // changed, so nothing is asked.
      {"attribute dialog", ClickTile(5) + "key Return\nclose\n", true, false, 1},
      // The pixel editor asks about its picture, puts it in the tileset,
      // and the menu then asks about the tileset.
      {"pixel editor",
       "key Escape\n" + MenuTo(0, 6) + "key Return\n" + PickColour(4) + "click left " + PicturePixel(2, 2) +
           "\nclose\nkey Return\nkey Return\n",
       true, true, 1},
  };
  const std::vector<uint8_t> original = ReadFile(tiles);
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    ResetPixelEditorView();
    WriteFile(tiles, original);
    ExpectEveryStepTaken(Editor(c.steps, tiles, true), c.steps, c.what, c.ended);
    EXPECT_EQ(Tileset().GetAttributes(5), c.word5) << c.what;
    EXPECT_EQ(ReadFile(tiles) != original, c.saved) << c.what;
    if (c.saved) {
      TCZonePtr onDisk = LoadCZone(tiles);
      ASSERT_TRUE(onDisk);
      EXPECT_EQ(onDisk->Encode(), Tileset().Encode()) << c.what;
    }
  }
}

// The whole program: a level that names its tileset in lower case, the
// tileset saved from the CZone editor under the file's own name, or another.
TEST_F(CZoneEditorTest, SavingTheLevelsTilesetReloadsTheLevelGraphics) {
  auto level = MakeLevel();
  level->CZoneName = "tiles.mni";
  ASSERT_EQ(level->SaveMap(game + "L2.MNI"), kSaveOk);
  const std::string ini = "[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n";
  struct TCase {
    const char* what;
    std::string save;  // steps in the menu, on "Save CZone"
    bool reloaded;
  };
  const TCase cases[] = {
      {"its own file", "key Return\n", true},
      {"another file", "key Down\nanswer-file game/OTHER.MNI\nkey Return\n", false},
  };
  const std::vector<uint8_t> original = ReadFile(tiles);
  for (const TCase& c : cases) {
    ResetCZoneEditor();
    ResetLevelEditor();
    WriteFile(tiles, original);
    TCZonePtr levelTilesetBefore;
    // The level editor opens in edit mode: Escape, "Back To Main Menu";
    // "CZone Editor", "Load CZone" opens edit mode; tile 5's bit 0 off, OK;
    // Escape, "Save CZone" (edit mode again), Escape; back and "Quit".
    const std::string steps =
        "key Escape\nkey Up\nkey Return\nkey Down\nkey Return\nkey Down\nanswer-file "
        "game/TILES.MNI\nkey Return\n" +
        ClickTile(5) + "key Return\n" + kClickOk + "key Escape\nkey Down\n" + c.save + "key Escape\n" +
        Leave(c.save == "key Return\n" ? 2 : 3, false) + "key Up\nkey Up\n" + "key Return\n";
    const int status = RunProgram(ini, steps, {game + "L2.MNI"});
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_FALSE(lastRun.timedOut) << c.what;
    EXPECT_EQ(lastRun.frames, Passes(steps)) << c.what;
    ASSERT_TRUE(LevelEditor().graphics.tileset) << c.what;
    EXPECT_FALSE(CZoneEditor().changed) << c.what;
    EXPECT_EQ(LevelEditor().graphics.tileset->GetAttributes(5), c.reloaded ? 0 : 1) << c.what;
  }
}

}  // namespace
