// F1 in every screen that takes keys: the viewer shows that screen's own
// text, and Escape returns to the screen as it was.
#include "ui/screen_help.h"

#include <algorithm>
#include <filesystem>

#include "demo/demo_game.h"
#include "editors/animation_document.h"
#include "editors/audiot_document.h"
#include "editors/image_converter.h"
#include "editors/imf_converter.h"
#include "editors/palette_converter.h"
#include "editors/pixel_editor.h"
#include "editors/sprite_editor.h"
#include "editors/voc_converter.h"
#include "leveleditor/level_editor.h"
#include "platform/pixmap_io.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"
#include "support/screenshots.h"
#include "ui/screen_fixture.h"
#include "ui/text_viewer.h"

namespace {

// The viewer's text at 640x480: column 0 at x 88, line 0 at y 16.
constexpr int kViewerTextX = 88, kViewerTextY = 16;

struct THelpCase {
  const char* name;
  TScreenHelp help;
  std::string steps;  // from the main menu to the screen
  const char* keyLine;
  const char* file = "";  // given on the command line
};

std::string Down(int n) { return Keys("Down", n); }

// Into the menu of main-menu entry n, and from there entry m run.
std::string Menu(int n) { return Down(n) + "key Return\nwait 1\n"; }
std::string Entry(int m) { return Down(m) + "key Return\nwait 2\n"; }

class ScreenHelpTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoGame(dir + "game", error)) << error;
    // An instrument bank of 128 unnamed, silent instruments.
    std::vector<uint8_t> bank = {'I', 'B', 'K', 0x1A};
    bank.resize(3204, 0);
    WriteFile(dir + "bank.ibk", bank);
  }
  // Each case starts the program afresh: nothing loaded, every view new.
  static void ResetEditors() {
    ResetShell();
    ResetLevelEditor();
    ResetSpriteState();
    ResetActorImages();
    SpriteEditorView() = TSpriteEditorView{};
    ResetAnimationEditor();
    ResetAudioTEditor();
    ResetPaletteConverter();
    ResetImageConverter();
    ResetVocConverter();
    ResetImfConverter();
    ResetPixelEditorView();
  }
  std::string Ini() const { return "[GAME]\ndir=" + dir + "game/\n[DOSBOX]\npath=*none*\n"; }
  TPixmapPtr Shot(const std::string& name) const { return LoadPixmap(dir + "shots/" + name + ".png"); }
};

TEST_F(ScreenHelpTest, F1ShowsTheScreensOwnKeysAndEscapeReturnsToTheScreenAsItWas) {
  const std::string level = "game/L1.MNI", tileset = "game/CZONE1.MNI";
  const std::string soundList = Menu(7) + "key Return\nwait 2\n" + Down(3);
  const std::string tile5 = "click left 204 128\nwait 1\n";
  const std::vector<THelpCase> cases = {
      {"main menu", TScreenHelp::MainMenu, Down(2), " Enter      : runs the selected entry"},
      {"level menu", TScreenHelp::LevelMenu, Menu(0) + Down(3),
       " Escape     : back to edit mode (to the main menu while"},
      {"level preview", TScreenHelp::LevelPreview, "wait 1\nkey F12\nwait 2\nkey Right\nkey Down\nwait 1\n",
       " Tab        : switches to the alternative backdrop and back", level.c_str()},
      {"map settings", TScreenHelp::MapSettings, "wait 1\nkey Escape\nwait 1\n" + Entry(6) + Down(3),
       " Space      : plays the music (on the Music row)", level.c_str()},
      {"tileset picker", TScreenHelp::FilePicker,
       "wait 1\nkey Escape\nwait 1\n" + Entry(6) + "key Down\nkey Return\nwait 2\nkey Down\n",
       " Enter      : takes the selected file", level.c_str()},
      {"music picker", TScreenHelp::FilePicker,
       "wait 1\nkey Escape\nwait 1\n" + Entry(6) + Down(3) + "key Return\nwait 2\n",
       " Space      : plays the selected music (in the music list)", level.c_str()},
      {"CZone menu", TScreenHelp::CZoneMenu, Menu(1), " Escape     : back to edit mode (to the main menu while"},
      {"CZone edit mode", TScreenHelp::CZoneEditMode, "wait 1\nkey Tab\nmove 204 128\nwait 1\n",
       " Tab        : shows or hides the attribute symbols", tileset.c_str()},
      {"tile attributes", TScreenHelp::TileAttributes, "wait 1\n" + tile5 + Down(2),
       " Enter      : switches the selected attribute on or off;", tileset.c_str()},
      {"pixel editor", TScreenHelp::PixelEditor, "wait 1\nkey Escape\nwait 1\n" + Entry(6) + "key KP_Add\nkey R\n",
       " R          : shows or hides the 8 x 8 grid", tileset.c_str()},
      {"sprite menu", TScreenHelp::SpriteMenu, Menu(3), " Escape     : back to edit mode (to the main menu while"},
      {"sprite editor", TScreenHelp::SpriteEditor, Menu(3) + "key Return\nwait 2\ntype 12\nkey Return\nkey Down\n",
       " PageUp     : moves the cursor a page up"},
      {"animation menu", TScreenHelp::AnimationMenu, Menu(2), " Escape     : back to the frame list (to the main menu"},
      {"animation frames", TScreenHelp::FrameEditor,
       Menu(2) + "answer-file game/NUKEM2.F1\n" + Entry(1) + Down(3) + "key Return\nkey Down\n",
       " Enter      : in the frame list: goes to the operations;"},
      {"AudioT menu", TScreenHelp::AudioTMenu, Menu(7), " Escape     : back to the sound list (to the main menu"},
      {"sound list", TScreenHelp::SoundList, soundList + "key Right\n",
       " X          : exports the selected sound as WAV"},
      {"PC sound editor", TScreenHelp::SoundEditor, soundList + "key Return\nwait 2\nkey Tab\nkey Right\n",
       " Tab        : switches between the settings and the graph"},
      {"instrument bank", TScreenHelp::InstrumentBank,
       soundList + "key Right\nkey Return\nwait 2\nanswer-file bank.ibk\n" + Keys("Up", 3) +
           "key Return\nwait 2\nkey Down\n",
       " Space      : plays the sound with the selected instrument"},
      {"palette menu", TScreenHelp::PaletteMenu, Menu(5), " Escape     : back to the palette (to the main menu while"},
      {"palette", TScreenHelp::PaletteView, Menu(5) + "key Return\nwait 2\nkey Right\nkey Right\n",
       " Enter      : edits the selected colour; while editing,"},
      {"image converter", TScreenHelp::ImageConverter, Menu(4) + "key Down\n", " Escape     : back to the main menu"},
      {"VOC converter", TScreenHelp::VocConverter, Menu(6) + "key Down\n", " Escape     : back to the main menu"},
      {"IMF converter", TScreenHelp::ImfConverter, Menu(8) + "key Down\n", " Escape     : back to the main menu"},
      {"rate dialog", TScreenHelp::RateDialog,
       Menu(8) + "answer-file game/CALM.IMF\nkey Return\nwait 2\n" + Entry(5) + "key Down\n",
       " Escape     : closes the box without converting"},
  };
  for (const THelpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Written to fit: a key line the viewer wrapped would run on under the key.
    for (const std::string& line : ScreenHelpLines(c.help))
      EXPECT_LE(line.size(), static_cast<size_t>(kViewerColumns)) << line;
    const std::vector<std::string> lines = ViewerLines(ScreenHelpLines(c.help));
    const auto key = std::find(lines.begin(), lines.end(), c.keyLine);
    ASSERT_NE(key, lines.end()) << "the text lacks: " << c.keyLine;
    ResetEditors();
    std::filesystem::remove_all(dir + "shots");
    std::vector<std::string> args;
    if (*c.file) args.emplace_back(c.file);
    RunProgram(Ini(), c.steps + "wait 2\nshot before\nkey F1\nwait 1\nshot help\nkey Escape\nwait 2\nshot after\n",
               args, dir + "shots");
    const TPixmapPtr before = Shot("before"), help = Shot("help"), after = Shot("after");
    ASSERT_TRUE(before && help && after);
    EXPECT_TRUE(ShowsText(*help, lines[0], kViewerTextX, kViewerTextY));
    EXPECT_TRUE(ShowsText(*help, *key, kViewerTextX, kViewerTextY + 8 * static_cast<int>(key - lines.begin())));
    EXPECT_TRUE(SameFrame(before, after)) << "the screen changed under the viewer";
    EXPECT_FALSE(SameFrame(before, help));
  }
}

}  // namespace
