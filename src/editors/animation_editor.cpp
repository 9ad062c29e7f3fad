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
#include "ui/menu_screen.h"
#include "ui/screen.h"

namespace {
// Shows about ten frames a second.
constexpr int kViewFrameMs = 100;

TAnimFile* Current() { return AnimationEditorState().animation.get(); }
}  // namespace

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
    if (BoxCloseRequested()) break;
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
      frame = (frame + 1) % anim->FrameCount;
    } else {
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

namespace {
// An entry that may open the frame editor: the box opens again after it.
TMenuStep FrameEditorIf(bool open) {
  if (!open) return TMenuStep::Stay;
  FrameEditor();
  return TMenuStep::Reopen;
}

TMenuStep NewEntry() { return FrameEditorIf(AskSaveAnimation() && NewAnimationFromImage()); }
TMenuStep LoadEntry() { return FrameEditorIf(AskSaveAnimation() && LoadAnimation("")); }
TMenuStep SaveEntry() { return FrameEditorIf(SaveAnimation(AnimationEditorState().fileName)); }
TMenuStep SaveAsEntry() { return FrameEditorIf(SaveAnimation("")); }
void ExportEntry() { ExportAnimationGif(""); }
}  // namespace

void AnimationEditor(bool openFrameEditor) {
  if (openFrameEditor && Current()) FrameEditor();
  TMenuScreen screen;
  const char* const missing = "No Animation loaded!";
  // clang-format off
  screen.entries = {
      {"New Animation", NewEntry},
      {"Load Animation", LoadEntry},
      {"Save Animation", SaveEntry, missing},
      {"Save Animation As", SaveAsEntry, missing},
      {"View Animation", Stays<ViewAnimation>, missing},
      {"Export GIF", Stays<ExportEntry>, missing},
      {"Back To Edit Mode", Reopens<FrameEditor>, missing},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return Current() != nullptr; };
  screen.mayClose = AskSaveAnimation;
  screen.editScreen = FrameEditor;
  screen.help = TScreenHelp::AnimationMenu;
  screen.afterBox = TMenuStep::Stay;
  RunMenuScreen(screen, 40);
}
