/*
 * Runs the animation menu and the two things done from it without the frame editor: playing the
 * animation and exporting it as a GIF. The animation itself lives in the shared document state, so
 * the menu, the viewer and the frame editor all work on the same one. After a successful new, load
 * or save the menu passes control to the frame editor and zooms open again when that returns.
 * Actions that would drop the animation go through AskSaveAnimation first.
 */
#include "editors/animation_editor.h"

#include <algorithm>

#include "base/log.h"
#include "editors/frame_editor.h"
#include "pictures/gif_file.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"

namespace {
// Shows about ten frames a second.
constexpr int kViewFrameMs = 100;

// In the order of the labels in AnimationEditor: the menu's selected index is compared with these
// values directly, so a label added or moved there needs the same change here.
enum {
  ENTRY_NEW,
  ENTRY_LOAD,
  ENTRY_SAVE,
  ENTRY_SAVE_AS,
  ENTRY_VIEW,
  ENTRY_EXPORT,
  ENTRY_EDIT,
  ENTRY_BACK,
};

TAnimFile* Current() { return AnimationEditorState().animation.get(); }
}  // namespace

// Plays the frames in a loop until a key, a click or a request to close. The virtual resolution is
// set to the animation's size meanwhile, so every way out of the loop must reach the lines that
// set it back.
void ViewAnimation() {
  const TAnimFile* anim = Current();
  if (!anim || anim->FrameCount == 0) return;
  SetVirtualResolution(anim->Width, anim->Height);
  FlushInput();
  int frame = 0;
  uint64_t shownAt = 0;
  bool first = true;
  for (;;) {
    PollSystem();
    if (AppTerminate()) {
      // The viewer just stops; the request is passed on so that the menu loop can still offer to
      // save before the program ends.
      PassOnCloseRequest();
      break;
    }
    // Both buttons are read before the test, as a short-circuited condition could leave the second
    // one unread.
    const bool clicked = MouseHit(MOUSE_LEFT) > 0;
    const bool rightClicked = MouseHit(MOUSE_RIGHT) > 0;
    if (AnyKeyHit() || clicked || rightClicked) break;
    // Headless runs never sleep: there every pass shows the next frame.
    const uint64_t now = Millisecs();
    if (first || HeadlessRun() || now - shownAt >= kViewFrameMs) {
      first = false;
      // Frames not drawn yet are shown without keeping their images.
      TImagePtr image = AnimationEditorState().frameImages[static_cast<size_t>(frame)];
      if (!image) image = TImage::FromPixmap(anim->FrameToPixmap(frame));
      Cls();
      if (image) VirtualDrawImage(*image, 0, 0, 0);
      Flip();
      shownAt = now;
      // Wraps round: after frame 11 of 12 comes frame 0.
      frame = (frame + 1) % anim->FrameCount;
    } else {
      // Sleeps 10 ms at most, so input is noticed quickly, and less when the next frame is nearly
      // due: after 95 ms it waits 5. The subtraction cannot go below zero, because this branch
      // runs only while less than kViewFrameMs has passed.
      Delay(static_cast<int>(std::min<uint64_t>(10, kViewFrameMs - (now - shownAt))));
    }
  }
  SetVirtualResolution(GraphicsWidth(), GraphicsHeight());
  FlushInput();
}

// An empty name asks for one. Exporting leaves the document's file name and modified flag alone,
// so it does not count as saving.
void ExportAnimationGif(const std::string& requested) {
  const TAnimFile* anim = Current();
  if (!anim) return;
  std::string path = requested;
  if (path.empty()) path = AskFile("Export GIF Animation...", "Graphics Interchange Format:GIF", true, "");
  if (path.empty()) return;
  MessageStrip("Exporting Animation...");
  LogLine("Exporting Animation to " + path);
  LogBlankLine();
  if (!SaveIndexedGIF(AnimToImageChain(*anim), path, true))
    OkBox("An error occured while writing " + StripDir(path) + "\n\nThe GIF was NOT exported!", true);
}

// With openFrameEditor set and an animation present, the frame editor runs first and the menu
// appears once it is left.
void AnimationEditor(bool openFrameEditor) {
  if (openFrameEditor && Current()) FrameEditor();
  TMenuList menu = CenteredMenuList({"New Animation", "Load Animation", "Save Animation", "Save Animation As",
                                     "View Animation", "Export GIF", "Back To Edit Mode", "Back To Main Menu"},
                                    40);
  OpenMenuList(menu);
  for (;;) {
    PollSystem();
    const TMenuEvent event = UpdateMenuList(menu);
    bool reopen = false;
    if (event == TMenuEvent::Cancelled) {
      // Cancelling the menu leads back to the frame editor while there is an animation, so Back To
      // Main Menu is then the menu's way out. Without one there is nothing to save and the editor
      // ends.
      if (Current()) {
        FrameEditor();
        reopen = true;
      } else {
        break;
      }
    } else if (event == TMenuEvent::Chosen) {
      const int entry = menu.selected;
      if (entry == ENTRY_BACK) {
        if (AskSaveAnimation()) break;
      } else if (entry == ENTRY_NEW || entry == ENTRY_LOAD) {
        // The order matters: the question about unsaved changes comes first, and a refusal there
        // skips the file box altogether.
        if (AskSaveAnimation() && (entry == ENTRY_NEW ? NewAnimationFromImage() : LoadAnimation(""))) {
          FrameEditor();
          reopen = true;
        }
      } else if (!Current()) {
        // New, Load and Back were dealt with above; the entries from here on need an animation.
        OkBox("No Animation loaded!", true);
      } else if (entry == ENTRY_SAVE || entry == ENTRY_SAVE_AS) {
        // Save on an animation that has no file name yet passes an empty one and so asks, just
        // like Save As.
        if (SaveAnimation(entry == ENTRY_SAVE ? AnimationEditorState().fileName : "")) {
          FrameEditor();
          reopen = true;
        }
      } else if (entry == ENTRY_VIEW) {
        ViewAnimation();
      } else if (entry == ENTRY_EXPORT) {
        ExportAnimationGif("");
      } else {
        FrameEditor();
        reopen = true;
      }
      // Drops keys and clicks left over from the action, which the menu would otherwise take as a
      // new choice.
      FlushInput();
    }
    if (reopen) ZoomMenuList(menu);
    if (event != TMenuEvent::None) menu.redraw = true;
    EndProgramOnCloseRequest(AskSaveAnimation, menu.redraw);
    PresentMenuScreen(menu);
  }
  FlushInput();
}
