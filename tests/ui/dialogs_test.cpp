#include "ui/dialogs.h"

#include <filesystem>

#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"
#include "support/screen_steps.h"
#include "support/test_support.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen_fixture.h"
#include "ui/text_viewer.h"

namespace {

const std::string kQuestion = "Do you want to go on with this question?";  // 40 characters: a 42-column box

struct TBoxCase {
  const char* steps;
  int result;
  int frame;  // the pass on which the box returned
};

// The frame colour of the box just shown: the middle of its top edge glyph.
uint32_t FrameColour(const TBoxLayout& box) {
  return GrabPixmap(box.left + 3, box.top - 8 + 3, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF;
}

TEST_F(ShellScreenTest, BoxLayoutFollowsTheScreen) {
  Run("", [] {
    OpenScreen();
    TBoxLayout box = LayoutBox(kQuestion, 13, 5);
    EXPECT_EQ(box.cols, 42);
    EXPECT_EQ(box.rows, 6);
    EXPECT_EQ(box.left, 152);
    EXPECT_EQ(box.top, 216);
    EXPECT_EQ(box.ButtonRowY(), 248);
    TBoxLayout small = LayoutBox("Hi", 24, 5);
    EXPECT_EQ(small.cols, 26);
    // Long texts wrap at (640 div 8) - 4 = 76 columns.
    TBoxLayout wrapped = LayoutBox(std::string(50, 'a') + " " + std::string(50, 'b'), 4, 5);
    EXPECT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.cols, 52);
    // A word wider than the screen is cut; more lines than the screen holds
    // end in "...": the frame stays on the screen either way.
    TBoxLayout path = LayoutBox("Cannot write " + std::string(200, 'p'), 4, 5);
    ASSERT_EQ(path.lines.size(), 4u);
    EXPECT_EQ(path.lines[0], "Cannot write");
    EXPECT_EQ(path.lines[1], std::string(76, 'p'));
    EXPECT_EQ(path.cols, 78);
    EXPECT_GE(path.left, 0);
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + "\n";
    TBoxLayout tall = LayoutBox(many, 4, 5);
    ASSERT_EQ(tall.lines.size(), 53u);  // 60 rows less the frame's two and the buttons' five
    EXPECT_EQ(tall.lines.back(), "line 52...");
    EXPECT_GE(tall.top - 8, 0);
    EXPECT_LE(tall.top + 8 * tall.rows + 8, 480);
  });
}

TEST_F(ShellScreenTest, YesNoBoxKeysAndMouse) {
  // Buttons start at 152 + 15 x 8 = 272, Yes columns 0-6, No 7-13; button row y 248..255.
  const TBoxCase cases[] = {
      {"key Escape", 0, 1},
      {"key Return", 0, 1},  // No is preselected
      {"key Left\nkey Return", 1, 2},
      {"key Right\nkey Return", 1, 2},  // wraps from No to Yes
      {"key Up\nkey Up\nkey Return", 0, 3},
      {"click left 280 250", 1, 1},
      {"click left 340 250", 0, 1},
      {"click left 400 250\nkey Left\nkey Return", 1, 3},              // right of No: ignored
      {"click left 280 240\nkey Return", 0, 2},                        // not the button row
      {"click left 100 250\nkey Return", 0, 2},                        // outside the box
      {"move 280 250\nkey Return", 1, 2},                              // hovering selects
      {"key Left\ndown RAlt\nkey Return\nup RAlt\nkey Return", 1, 5},  // Alt+Enter switches the screen instead
  };
  for (const auto& c : cases) {
    int result = -5, frame = -1;
    Run(c.steps, [&] {
      OpenScreen();
      result = YesNoBox(kQuestion, false) ? 1 : 0;
      frame = ScriptFrame();
    });
    EXPECT_EQ(result, c.result) << c.steps;
    EXPECT_EQ(frame, c.frame) << c.steps;
  }
}

TEST_F(ShellScreenTest, YesNoAbortBoxKeysAndMouse) {
  // Buttons start at 152 + 10 x 8 = 232: Yes 232..295, No 296..359, Abort 360..423.
  const TBoxCase cases[] = {
      {"key Return", 1, 1},  // Yes is preselected
      {"key Left\nkey Return", -1, 2},
      {"key Right\nkey Return", 0, 2},
      {"key Down\nkey Down\nkey Down\nkey Return", 1, 4},
      {"key Escape", -1, 1},
      {"click left 240 250", 1, 1},
      {"click left 300 250", 0, 1},
      {"click left 370 250", -1, 1},
      {"click left 430 250\nkey Return", 1, 2},  // column 24: nothing
  };
  for (const auto& c : cases) {
    int result = -5, frame = -1;
    Run(c.steps, [&] {
      OpenScreen();
      result = YesNoAbortBox(kQuestion, true);
      frame = ScriptFrame();
    });
    EXPECT_EQ(result, c.result) << c.steps;
    EXPECT_EQ(frame, c.frame) << c.steps;
  }
}

TEST_F(ShellScreenTest, OkBoxClosesOnEnterEscapeAndItsButton) {
  // The button starts at 152 + 19 x 8 = 304 and takes columns 0-7.
  const TBoxCase cases[] = {
      {"key Return", 0, 1},
      {"key Escape", 0, 1},
      {"click left 310 250", 0, 1},
      {"click left 366 250", 0, 1},
      {"click left 380 250\nwait 3\nkey Escape", 0, 5},
      {"key Left\nkey Down\nkey Return", 0, 3},
  };
  for (const auto& c : cases) {
    int frame = -1;
    Run(c.steps, [&] {
      OpenScreen();
      OkBox(kQuestion, false);
      frame = ScriptFrame();
    });
    EXPECT_EQ(frame, c.frame) << c.steps;
  }
}

TEST_F(ShellScreenTest, BoxesAreRedForWarningsAndGreenOtherwise) {
  uint32_t error = 0, info = 0, strip = 0;
  int stripFrame = -1;
  // A pass goes by in each box, so it is drawn whole before it closes.
  Run("wait 1\nkey Return\nwait 1\nkey Return", [&] {
    OpenScreen();
    TBoxLayout box = LayoutBox(kQuestion, 4, 5);
    OkBox(kQuestion, true);
    error = FrameColour(box);
    OkBox(kQuestion, false);
    info = FrameColour(box);
    MessageStrip(kQuestion);
    stripFrame = ScriptFrame();
    strip = FrameColour(LayoutBox(kQuestion, 4, 2));
  });
  EXPECT_EQ(error, 0xFF0000u);
  EXPECT_EQ(info, 0x00FF00u);
  EXPECT_EQ(strip, 0x00FF00u);
  EXPECT_EQ(stripFrame, 4);  // the strip took no step of its own
  EXPECT_FALSE(ended);
}

// A close request ends a box as cancelled and is handed back, so the screen
// that opened the box can ask about unsaved work instead of the program
// ending under it.
TEST_F(ShellScreenTest, CloseRequestCancelsABoxAndIsPassedOn) {
  struct TCase {
    const char* name;
    std::function<int()> open;  // the box's answer
    int cancelled;
  } cases[] = {
      {"yes/no", [] { return YesNoBox(kQuestion, false) ? 1 : 0; }, 0},
      {"yes/no/abort", [] { return YesNoAbortBox(kQuestion, true); }, -1},
      {"ok",
       [] {
         OkBox(kQuestion, false);
         return 0;
       },
       0},
      {"text input",
       [] {
         std::string text = "keep";
         return TextInput(text, 16, 16, 8, 0x000080) || text != "keep" ? 1 : 0;
       },
       0},
      {"viewer",
       [] {
         return TextViewer({"a", "b"});
       },
       0},
  };
  for (const auto& c : cases) {
    int answer = 99;
    bool passedOn = false;
    Run("close", [&] {
      OpenScreen();
      answer = c.open();
      passedOn = AppTerminate();
    });
    EXPECT_FALSE(ended) << c.name;
    EXPECT_EQ(answer, c.cancelled) << c.name;
    EXPECT_TRUE(passedOn) << c.name;
  }
}

TEST_F(ShellScreenTest, TextInputEditsOneLine) {
  struct TCase {
    const char* start;
    const char* steps;
    bool result;
    const char* text;
  } cases[] = {
      {"ab", "type cdefghijk\nwait 12\nkey Return", true, "abcdefgh"},  // maximum 8: the rest is ignored
      {"ab", "type xyz\nwait 4\nkey Escape", false, "ab"},
      {"ab", "key Backspace\nkey Return", true, "a"},
      {"", "key Backspace\nkey Backspace\ntype q\nwait 2\nkey Return", true, "q"},
      {"old", "key Return", true, "old"},
      {"", "type 99999\nkey Return", true, "99999"},  // typed in one pass, taken before the Enter after it
  };
  for (const auto& c : cases) {
    std::string text = c.start;
    bool result = !c.result;
    uint32_t colourAfter = 0;
    Run(c.steps, [&] {
      OpenScreen();
      SetColorRGB(0xFFFF00);
      result = TextInput(text, 16, 16, 8, 0x000080);
      colourAfter = GetColorRGB();
    });
    EXPECT_EQ(result, c.result) << c.steps;
    EXPECT_EQ(text, c.text) << c.steps;
    EXPECT_EQ(colourAfter, 0xFFFF00u);
  }
}

TEST_F(ShellScreenTest, TheMouseTravelWhileTextInputIsOpenIsNoHoverBehindIt) {
  // A list with hover selection behind the field: the pointer moves over
  // its third entry while the field is open, accepted or cancelled.
  for (const char* close : {"key Return", "key Escape"}) {
    int afterField = -1, afterMove = -1;
    Run(std::string("move 5 5\nwait 1\nmove 300 250\nmove 320 246\n") + close + "\nwait 2\nmove 321 246\nwait 1", [&] {
      OpenScreen();
      TMenuList menu = CenteredMenuList({"one", "two", "three", "four"}, 20);
      PollSystem();
      UpdateMenuList(menu);
      std::string text;
      TextInput(text, 16, 16, 8, 0x000080);
      for (int pass = 0; pass < 2; ++pass) {
        PollSystem();
        UpdateMenuList(menu);
      }
      afterField = menu.selected;
      PollSystem();
      UpdateMenuList(menu);
      afterMove = menu.selected;
    });
    EXPECT_EQ(afterField, 0) << close;
    EXPECT_EQ(afterMove, 2) << close;  // a move afterwards selects as before
  }
}

TEST_F(ShellScreenTest, TextViewerScrolls) {
  std::vector<std::string> many, few;
  for (int i = 0; i < 200; ++i) many.push_back("line " + std::to_string(i));
  for (int i = 0; i < 10; ++i) few.push_back("line " + std::to_string(i));
  // 58 rows at 480 pixels: 54 visible lines, the last top line 146.
  struct TCase {
    const std::vector<std::string>* lines;
    const char* steps;
    int top;
  } cases[] = {
      {&many, "key Down\nkey Down\nkey Escape", 2},
      {&many, "key End\nkey Escape", 146},
      {&many, "key End\nkey Up\nkey Escape", 145},
      {&many, "key End\nkey Home\nkey Escape", 0},
      {&many, "key PageDown\nkey PageDown\nkey Escape", 106},
      {&many, "key PageDown\nkey PageUp\nkey Up\nkey Escape", 0},
      {&many, "wheel -2\nkey Escape", 6},
      {&many, "wheel -1\nwheel 3\nkey Escape", 0},
      {&many, "down Down\nwait 25\nup Down\nkey Escape", 7},     // the hit, then every pass after 20
      {&few, "key End\nkey Down\nkey PageDown\nkey Escape", 0},  // fewer lines than fit: never scrolls
      {&many, "key Down\nclose", 1},                             // a close request only closes the viewer
      {&many, "down LAlt\nkey Return\nup LAlt\nkey Down\nkey Escape", 1},
  };
  for (const auto& c : cases) {
    int top = -1;
    Run(c.steps, [&] {
      OpenScreen();
      top = TextViewer(*c.lines);
    });
    EXPECT_EQ(top, c.top) << c.steps;
    EXPECT_FALSE(ended) << c.steps;
  }
}

TEST_F(ShellScreenTest, TextViewerWrapsLongLinesInsideItsFrame) {
  const std::string note =
      "NOTE: sprite 5 (Duke facing left) has 1 frame; the engine draws frames 0 to 38; the game may stop or crash";
  EXPECT_EQ(ViewerLines({"head", note, "tail"}),
            (std::vector<std::string>{"head", "NOTE: sprite 5 (Duke facing left) has 1 frame; the engine",
                                      "  draws frames 0 to 38; the game may stop or crash", "tail"}));
  int top = -1;
  Run(
      "wait 1\nshot wrapped\nkey End\nkey Escape",
      [&] {
        OpenScreen();
        std::vector<std::string> many(60, "x");
        many.push_back(note);
        top = TextViewer(many);
      },
      dir);
  EXPECT_EQ(top, 62 - 54);  // the end counts the note as its two pieces
  auto shot = LoadPixmap(dir + "wrapped.png");
  ASSERT_TRUE(shot);
  Run(
      "wait 1\nshot wrapped\nkey Escape",
      [&] {
        OpenScreen();
        TextViewer({"head", note});
      },
      dir);
  shot = LoadPixmap(dir + "wrapped.png");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(ShowsText(*shot, "NOTE: sprite 5", 88, 24));
  EXPECT_TRUE(ShowsText(*shot, "  draws frames 0 to 38", 88, 32));
  // Nothing right of the frame: its right edge is the 63rd column from left 80.
  int lit = 0;
  for (int y = 16; y < 48; ++y)
    for (int x = 80 + 8 * 63; x < 640; ++x) lit += (shot->ReadPixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_EQ(lit, 0);
}

TEST_F(ShellScreenTest, StatusNoteStandsAfterTheTitleForAFewSeconds) {
  std::vector<std::string> titles;
  Run("", [&] {
    OpenScreen();
    SetWindowTitle("Krantel");
    ShowStatusNote("Saved L1.MNI");
    titles.push_back(WindowTitle());
    bool redraw = true;
    for (int pass = 1; pass < kStatusNotePasses; ++pass) PresentOrIdle(redraw = true, [] {});
    titles.push_back(WindowTitle());  // the last pass of the note
    ShowStatusNote("Saved L2.MNI");   // a second note replaces the first after the same title
    titles.push_back(WindowTitle());
    for (int pass = 0; pass < kStatusNotePasses; ++pass) PresentOrIdle(redraw = true, [] {});
    titles.push_back(WindowTitle() + "|" + StatusNote());
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Krantel - Saved L1.MNI", "Krantel - Saved L1.MNI",
                                              "Krantel - Saved L2.MNI", "Krantel|"}));
}

TEST_F(ShellScreenTest, HelpViewerShowsTheBuiltInText) {
  std::vector<uint8_t> shot;
  Run(
      "wait 1\nshot help\nkey Escape",
      [] {
        OpenScreen();
        HelpViewer();
      },
      dir);
  auto pixmap = LoadPixmap(dir + "help.png");
  ASSERT_TRUE(pixmap);
  // The first text line sits at (left + 8, 16) = (88, 16): "ONLINE HELP" has white pixels there.
  int white = 0;
  for (int y = 16; y < 24; ++y)
    for (int x = 88; x < 88 + 88; ++x) white += (pixmap->ReadPixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 40);
}

TEST_F(ShellScreenTest, AskWrappersReturnTheAnswerAndKeepNoCrashNote) {
  std::string file, folder, cancelled = "x";
  Run("answer-file a.cmp\nanswer-dir cancel\nanswer-dir some/where\nwait 1", [&] {
    OpenScreen();
    PollSystem();  // takes the answers
    file = AskFile("Open", "All files:*", false, "");
    cancelled = AskFolder("Folder", "");
    folder = AskFolder("Folder", "");
  });
  EXPECT_EQ(file, dir + "a.cmp");
  EXPECT_EQ(cancelled, "");
  EXPECT_EQ(folder, dir + "some/where");
  LogLine("after");
  CloseLog();
  EXPECT_EQ(LoggedText().find("caused the program to crash"), std::string::npos);
}

// What a requester returns is checked before any screen tries it: a FIFO
// would block the reader (refused with a box), and a save into the game
// folder beside a name that differs only in case replaces that file (after
// a question), so the game is left one file to read.
TEST_F(ShellScreenTest, AskFileRefusesFifosAndFindsCaseTwinsInTheGameFolder) {
  std::filesystem::create_directories(dir + "game");
  std::filesystem::create_directories(dir + "other");
  WriteTextFile(dir + "game/CZONE1.MNI", "old");
  WriteTextFile(dir + "other/CZONE1.MNI", "old");
  ASSERT_EQ(RunCommand("mkfifo " + ShellQuote(dir + "pipe")).status, 0);
  SetGameFolder(dir + "game/", "NUKEM2.CMP");
  struct TCase {
    const char* what;
    const char* answer;
    bool save;
    const char* keys;  // the box's answer, if a box comes
    std::string returned;
    std::string box;  // "" when none
  } cases[] = {
      {"a FIFO to open", "pipe", false, "key Return\n", "",
       "pipe is a FIFO or a device, not a file: it cannot be opened."},
      {"a case twin, replaced", "game/czone1.mni", true, "key Left\nkey Return\n", dir + "game/CZONE1.MNI",
       "The game folder holds CZONE1.MNI, which the\ngame does not tell from czone1.mni.\n\nDo you want to "
       "replace CZONE1.MNI?"},
      {"a case twin, kept", "game/czone1.mni", true, "key Return\n", "",
       "The game folder holds CZONE1.MNI, which the\ngame does not tell from czone1.mni.\n\nDo you want to "
       "replace CZONE1.MNI?"},
      {"the exact name", "game/CZONE1.MNI", true, "", dir + "game/CZONE1.MNI", ""},
      {"a case twin elsewhere", "other/czone1.mni", true, "", dir + "other/czone1.mni", ""},
      {"a case twin to open", "game/czone1.mni", false, "", dir + "game/czone1.mni", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string returned = "unset";
    Run(
        std::string("answer-file ") + c.answer + "\nwait 2\nshot box\n" + c.keys + "wait 1\n",
        [&] {
          OpenScreen();
          PollSystem();  // takes the answer
          returned = AskFile("File", "All files:*", c.save, "");
        },
        dir + "shots");
    EXPECT_EQ(returned, c.returned);
    if (!c.box.empty()) {
      Run(
          "wait 1\nwait 1\nshot expected\nkey Return\n",
          [&] {
            OpenScreen();
            PollSystem();
            c.save ? (void)YesNoBox(c.box, true) : OkBox(c.box, true);
          },
          dir + "shots");
      auto shot = LoadPixmap(dir + "shots/box.png"), expected = LoadPixmap(dir + "shots/expected.png");
      ASSERT_TRUE(shot && expected);
      int differing = 0;
      for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width(); ++x) differing += shot->ReadPixel(x, y) != expected->ReadPixel(x, y);
      EXPECT_EQ(differing, 0);
    }
  }
  EXPECT_EQ(ListFolder(dir + "game").size(), 1u);
  ResetGameFileAccess();
}

}  // namespace

namespace {

TEST_F(ShellScreenTest, DrawnRequestersWithoutADialogProgram) {
  std::filesystem::create_directories(dir + "data/sub");
  for (const char* f : {"a.cmp", "b.CMP", "c.txt"}) WriteTextFile(dir + "data/" + f, "x");
  const std::string data = dir + "data/";
  std::string picked, fromSub, typed, chosenFolder, cancelled = "x";
  bool yes = false, no = true;
  int notifyFrame = -1;
  // The file list of data/: "../", "sub/", "a.cmp", "b.CMP" (the filter hides c.txt).
  Run("key Down\nkey Down\nkey Return\n"
      "key Down\nkey Return\nkey Return\nkey End\nkey Return\n"
      "key Tab\ntype new.cmp\nwait 8\nkey Return\n"
      "key Down\nkey Down\nkey Return\nkey Return\n"
      "key Escape\n"
      "key Left\nkey Return\nkey Return\nkey Return\n",
      [&] {
        OpenScreen();
        InstallDrawnRequesters();
        SetScriptedRequesters(false);  // a headless run has no dialog program: the drawn ones answer
        picked = RequestFile("Open CMP file", "CMP Files (*.CMP):CMP", false, data);
        fromSub = RequestFile("Open CMP file", "CMP Files (*.CMP):CMP", false, data);  // into sub/ and back
        typed = RequestFile("Save as", "CMP Files (*.CMP):CMP", true, data);
        chosenFolder = RequestDir("Select destination:", data);
        cancelled = RequestDir("Select destination:", data);
        yes = Confirm("Extract all files?", false);
        no = Confirm("Extract all files?", true);
        Notify("Done", false);
        notifyFrame = ScriptFrame();
        SetScriptedRequesters(true);
      });
  EXPECT_EQ(picked, data + "a.cmp");
  EXPECT_EQ(fromSub, data + "b.CMP");
  EXPECT_EQ(typed, data + "new.cmp");
  EXPECT_EQ(chosenFolder, data + "sub/");
  EXPECT_EQ(cancelled, "");
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_EQ(notifyFrame, 28);
  EXPECT_FALSE(ended);
  SetFallbackRequesters({});
}

}  // namespace
