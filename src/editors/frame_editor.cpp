#include "editors/frame_editor.h"

#include <algorithm>

#include "base/text_util.h"
#include "editors/animation_document.h"
#include "editors/pixel_editor.h"
#include "pictures/bmp_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/input.h"
#include "sprites/anim_frame_import.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/kept_view.h"
#include "ui/menu_list.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
// A box of 61 x 36 cells centred on the screen: the list 160 pixels wide on
// the left, the picture at (168, 0) in a frame of 40 x 25 cells, and under
// it the operation menu from (184, 216).
struct TFrameEditorLayout {
  int left = 0, top = 0;
};
constexpr int kFrameEditorCols = 61, kFrameEditorRows = 36;
constexpr int kFrameListVisibleRows = 34;
constexpr int kFramePictureX = 168, kFrameMenuY = 216;
// Inserting a frame into an animation of this many frames or more asks first.
constexpr int kFrameCountWarning = 127;
constexpr uint32_t kGrey = 0x808080;
constexpr int kListCols = 20;  // 160 pixels
constexpr int kPictureCols = 40, kPictureRows = 25;
// 208 pixels, or cell row 26: the picture takes rows 0 to 24 and the rule under it row 25.
constexpr int kMenuTop = kFrameMenuY - 8;  // the box under the picture

enum {
  OP_IMPORT,
  OP_EXPORT,
  OP_EDIT,
  OP_MOVE_UP,
  OP_MOVE_DOWN,
  OP_DELETE,
  OP_INSERT,
  OP_BACK,
};

TFrameEditorLayout FrameEditorLayout() {
  TFrameEditorLayout at;
  // The box measures 488 x 288 pixels, so a 640 x 480 screen would put it at (76, 96).
  at.left = (GraphicsWidth() - 8 * kFrameEditorCols) / 2;
  at.top = (GraphicsHeight() - 8 * kFrameEditorRows) / 2;
  return at;
}

// The frame list is the box's left part; its frame is the left half of the
// outer frame and the rule between list and picture.
TMenuList FrameList(const TFrameEditorLayout& at) {
  TMenuList list;
  list.left = at.left;
  list.top = at.top;
  list.cols = kListCols;
  list.rows = kFrameEditorRows;
  list.visibleRows = kFrameListVisibleRows;
  UsePickerBehaviour(list);
  list.entries = AnimationEditorState().frameNames;
  return list;
}

// The operation menu fills the box under the picture; its frame lies on the
// rules around it.
TMenuList OperationMenu(const TFrameEditorLayout& at) {
  TMenuList menu;
  menu.entries = {"Import Image", "Export Image", "Edit Image",       "Move Up",
                  "Move Down",    "Delete Frame", "Insert New Frame", "Back"};
  menu.left = at.left + kFramePictureX;
  menu.top = at.top + kMenuTop;
  menu.cols = kPictureCols;
  // 36 - 208 / 8 = 10 rows, which ends the menu level with the bottom of the list.
  menu.rows = kFrameEditorRows - kMenuTop / 8;
  return menu;
}

void DrawFrameEditor(const TFrameEditorLayout& at, const TMenuList& list, const TMenuList& menu, bool listFocus) {
  Cls();
  DrawMenuBackdrop();
  // Copies, so that greying the part without focus doesn't touch the menus the loop keeps.
  TMenuList shownList = list, shownMenu = menu;
  shownList.textColour = listFocus ? kWhite : kGrey;
  shownMenu.textColour = listFocus ? kGrey : kWhite;
  const int pictureX = at.left + kFramePictureX;
  DrawFrameBox(pictureX, at.top, kPictureCols, kPictureRows, kWhite, 0);
  // A frame without a drawable leaves the box black instead of failing.
  if (TImagePtr picture = AnimationFrameDrawable(list.selected)) DrawImage(*picture, pictureX, at.top);
  DrawMenuList(shownMenu);
  DrawMenuList(shownList);
  // Where the three frames meet.
  const int ruleX = pictureX - 8, rightX = at.left + 8 * kFrameEditorCols, ruleY = at.top + 8 * kPictureRows;
  // The junctions go on last, as they replace cells of the frames drawn above.
  DrawGlyph(GLYPH_T_DOWN, ruleX, at.top - 8);
  DrawGlyph(GLYPH_T_UP, ruleX, at.top + 8 * kFrameEditorRows);
  DrawGlyph(GLYPH_T_RIGHT, ruleX, ruleY);
  DrawGlyph(GLYPH_T_LEFT, rightX, ruleY);
}

void ExportFrame(int frame) {
  const std::string path =
      AskFile("Export Image...", "Bitmap (*.BMP):BMP;Portable Network Graphics (*.PNG):PNG", true, "");
  if (path.empty()) return;
  // Upper case, so that "bmp" and "BMP" choose the same writer; the message below shows the
  // extension as typed.
  const std::string ext = UpperCase(ExtractExt(path));
  TIndexedImagePtr image = AnimationFrameImage(frame);
  bool written = false;
  if (ext == "BMP") {
    written = SaveIndexedBMP(image, path, 8, true);
  } else if (ext == "PNG") {
    written = SaveIndexedPNG(image, path, false);
  } else {
    // Nothing is written, and the user is told why.
    OkBox("Wrong extension: " + ExtractExt(path), true);
    return;
  }
  if (!written) OkBox("An error occured while writing " + StripDir(path) + "\n\nThe image was NOT exported!", true);
}

void EditFrame(int frame) {
  TIndexedImagePtr image = AnimationFrameImage(frame);
  // The frame is replaced just when the pixel editor reports a result to keep, and under its old
  // name, since retouching is no new import.
  if (image && EditImage(image, TSwatchBar::Sixteen, false))
    ReplaceFrame(frame, image, AnimationEditorState().frameNames[static_cast<size_t>(frame)]);
}

void InsertNewFrame(int frame) {
  // The count is taken before the insertion: 126 frames go straight to the file dialog, 127 bring
  // up the question first.
  if (AnimationFrameCount() >= kFrameCountWarning &&
      !YesNoBox("This animation has a large number of frames.\nIt is unknown whether the game supports such\na large "
                "number of frames.\n\nDo you want to add a new frame anyway?",
                false))
    return;
  std::string name;
  if (TIndexedImagePtr image = ImportFrameImage(&name)) InsertFrame(frame, image, name);
}

// Acts on the selected frame; the selection follows it. False for "Back".
bool Operate(int operation, int& frame) {
  switch (operation) {
    case OP_IMPORT: {
      std::string name;
      if (TIndexedImagePtr image = ImportFrameImage(&name)) ReplaceFrame(frame, image, name);
      break;
    }
    case OP_EXPORT:
      ExportFrame(frame);
      break;
    case OP_EDIT:
      EditFrame(frame);
      break;
    case OP_MOVE_UP:
      // The move returns the index where the frame ended up, so the selection stays on the same
      // picture and the user can move it several steps in a row.
      frame = MoveFrameUp(frame);
      break;
    case OP_MOVE_DOWN:
      frame = MoveFrameDown(frame);
      break;
    case OP_DELETE:
      DeleteFrame(frame);
      // Deleting the last of five frames gives min(4, 3) = 3, the new last one. Further up the
      // index stays and now means the frame that followed.
      frame = std::min(frame, AnimationFrameCount() - 1);
      break;
    case OP_INSERT:
      InsertNewFrame(frame);
      break;
    default:
      // OP_BACK has no case of its own and ends here; a new operation needs a case, or it would
      // act as "Back".
      return false;
  }
  return true;
}
}  // namespace

TIndexedImagePtr ImportFrameImage(std::string* name) {
  const auto& s = AnimationEditorState();
  if (!s.animation) return nullptr;
  const std::string path = AskFile("Import Image...", "Image Files (*.BMP *.GIF *.PNG):BMP,PNG,GIF", false, "");
  if (path.empty()) return nullptr;
  MessageStrip("Importing...");
  const TFramePicture picture = LoadFramePicture(path, *s.animation);
  if (picture.result == TFramePictureResult::NotLoaded) {
    const bool notPicture = picture.problem == kNotAPictureFile || picture.problem == kCannotOpenPicture;
    OkBox(notPicture ? std::string("ERROR: Image could not be loaded!")
                     : "ERROR: " + StripDir(path) + " " + picture.problem,
          true);
    return nullptr;
  }
  if (picture.result == TFramePictureResult::WrongSize) {
    OkBox(FrameSizeError(picture.width, picture.height), true);
    return nullptr;
  }
  MessageStrip("Converting to current palette...");
  if (name) *name = ImportedFrameName(path);
  if (picture.inexact > 0) OkBox(InexactPixelsMessage(picture.inexact, "colour of the animation"), false);
  return picture.image;
}

TFrameEditorView& FrameEditorView() {
  static TFrameEditorView view;
  return view;
}

void FrameEditor() {
  if (AnimationFrameCount() == 0) return;
  const TFrameEditorLayout at = FrameEditorLayout();
  TMenuList list = FrameList(at);
  TMenuList menu = OperationMenu(at);
  TFrameEditorView& view = KeepViewFor(FrameEditorView(), AnimationEditorState().animation);
  // Frames may have gone since the last visit.
  list.selected = std::clamp(view.frame, 0, AnimationFrameCount() - 1);
  list.scrollTop = view.scroll;
  KeepSelectionInView(list);
  menu.selected = std::clamp(view.operation, 0, static_cast<int>(menu.entries.size()) - 1);
  bool listFocus = true, redraw = true;
  ZoomBox(at.left, at.top, kFrameEditorCols, kFrameEditorRows, kWhite, 0);
  FlushInput();
  for (;;) {
    PollSystem();
    const bool rightClick = MouseHit(MOUSE_RIGHT) > 0;
    if (ScreenHelpKey(TScreenHelp::FrameEditor)) redraw = true;
    if (listFocus) {
      const TMenuEvent event = UpdateMenuList(list);
      if (event == TMenuEvent::Cancelled || rightClick) break;
      if (event == TMenuEvent::Chosen) listFocus = false, redraw = true;
    } else {
      const TMenuEvent event = UpdateMenuList(menu);
      if (event == TMenuEvent::Cancelled || rightClick) {
        listFocus = true, redraw = true;
      } else if (event == TMenuEvent::Chosen) {
        int frame = list.selected;
        if (!Operate(menu.selected, frame)) listFocus = true;
        list.entries = AnimationEditorState().frameNames;
        list.selected = std::clamp(frame, 0, AnimationFrameCount() - 1);
        KeepSelectionInView(list);
        redraw = true;
      }
    }
    EndProgramOnCloseRequest(AskSaveAnimation, redraw);
    redraw = redraw || list.redraw || menu.redraw;
    list.redraw = menu.redraw = false;
    PresentOrIdle(redraw, [&] { DrawFrameEditor(at, list, menu, listFocus); });
  }
  view.frame = list.selected;
  view.scroll = list.scrollTop;
  view.operation = menu.selected;
  FlushInput();
}
