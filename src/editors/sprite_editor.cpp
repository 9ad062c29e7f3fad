#include "editors/sprite_editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "base/text_util.h"
#include "editors/pixel_editor.h"
#include "gamedata/actor_catalogue.h"
#include "graphics/palette.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/pixmap_io.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_pictures.h"
#include "sprites/sprite_set.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/kept_view.h"
#include "ui/menu_list.h"
#include "ui/menu_screen.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr int kCols = 70, kRows = 34;
constexpr int kMaxSprites = 1000, kMaxFrames = 100;
// A handle field holds -32768 whole, and a typed 99999 gets to the range check.
constexpr int kCountDigits = 6, kHandleDigits = 6, kHexDigits = 8;
constexpr uint32_t kGrey = 0x808080, kInputColour = 0x000080, kYellow = 0xFFFF00;
// Halving or doubling stops here: far beyond what the preview can show,
// and the shown percentage stays a plain number.
constexpr double kMinZoom = 1.0 / 64, kMaxZoom = 64;

// Positions inside the box.
constexpr int kSpriteHeadingY = 8, kFrameHeadingY = 40, kDrawIndexY = 48, kNoteY = 56;
// The selected sprite's frame count and catalogue name, on the free rows
// above the frame column: the sprite column is too narrow for them.
constexpr int kSpriteInfoY = 16, kSpriteNameY = 24, kSpriteNameLines = 2;
// These repeat where the lists put their text, column offset plus text column: 48 + 8 * 3 = 72 and
// 104 + 8 * 2 = 120. If a column moves, they must follow, or the edit fields miss the values.
constexpr int kFrameTextX = 72, kPropertyTextX = 120;
constexpr int kHandleXY = 80, kHandleYY = 88, kUnknownValueY = 104;
constexpr int kRuleY = 144, kWidthY = 160, kHeightY = 168, kZoomY = 184;
constexpr int kPreviewX = 240, kPreviewY = 72, kPreviewWidth = 320;
// The column separators: under the sprite heading and under the note.
constexpr int kSpriteRuleX = 48, kSpriteRuleTopY = 24, kFrameRuleX = 104, kFrameRuleTopY = 64;

// The values are positions in the properties list as Sync fills it, and Enter switches on them, so
// both orders must stay alike.
enum TProperty { kHandleX, kHandleY, kUnknown, kImport, kExport, kEdit };

const char* const kLoadError =
    "An error occured while loading the sprites!\n\nMake sure the extracted data files are in the\nDuke Nukem II "
    "folder you selected!";
const char* const kSaveQuestion = "The Sprites have been changed.\n\nSave changes before proceeding?";
const char* const kSpriteCountQuestion =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nModifying the number of sprites might cause the game to crash.\n\nAre "
    "you ABSOLUTELY SURE you want to modify the number of sprites?";
const char* const kFrameCountQuestion =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nModifying the number of frames might cause the game to crash.\n\nAre "
    "you ABSOLUTELY SURE you want to modify the number of frames?";
const char* const kTilesError = "ERROR: image must consist of 8x8 pixel tiles!";
const char* const kImportFilter = "Image Files (*.BMP *.GIF *.PNG):BMP,PNG,GIF";
const char* const kExportFilter =
    "Portable Network Graphics (*.PNG):PNG;Bitmap (*.BMP):BMP;Graphics Interchange Format (*.GIF):GIF";

// Takes one to eight hex digits without sign or prefix: "1F" gives 31, while "0x1F" fails on the
// x. Eight digits are just what 32 bits hold, so nothing is cut off. On failure the value is left
// alone.
bool ParseHex32(const std::string& text, uint32_t& value) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 8) return false;
  for (char c : t)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  value = static_cast<uint32_t>(ParseInteger("$" + t));
  return true;
}

// A new frame of one tile with every pixel colour 0 and nothing masked.
TDuke2ImageEntryPtr NewFrame(bool twoPlane) {
  auto entry = std::make_shared<TDuke2ImageEntry>();
  entry->FWidth = entry->FHeight = 1;
  // The data size depends on the sprite's coding, so the caller must pass the same two-plane
  // answer that later decoding uses.
  entry->FRawData.assign(static_cast<size_t>(FrameDataSize(1, 1, twoPlane)), 0);
  return entry;
}

// The coded pixels and size of a picture become the frame's; its offsets and
// other values stay.
void TakeOverPixels(TDuke2ImageEntry& frame, TDuke2ImageEntry& coded) {
  auto& state = SpriteState();
  // Has to come before the move below, which takes the coded data away. New pixels of the same
  // byte count leave the layout flag as it was; it is never lowered here.
  if (coded.FRawData.size() != frame.FRawData.size()) state.layoutChanged = true;
  frame.FRawData = std::move(coded.FRawData);
  frame.FWidth = coded.FWidth;
  frame.FHeight = coded.FHeight;
  state.spritesModified = true;
}

bool SpritesLoaded() { return SpriteState().sprites != nullptr; }
}  // namespace

TSpriteEditorView& SpriteEditorView() {
  // One view serves whichever screen exists, and constructing a screen resets it, so two screens
  // at a time would disturb each other.
  static TSpriteEditorView view;
  return view;
}

// The three columns as lists in one box, the preview, and what Enter does
// on each entry.
class TSpriteEditorScreen {
 public:
  TSpriteEditorScreen() {
    auto& v = KeepViewFor(SpriteEditorView(), SpriteState().sprites);
    left_ = (GraphicsWidth() - 8 * kCols) / 2;
    top_ = (GraphicsHeight() - 8 * kRows) / 2;
    // Sprite numbers from (16, 24), the count line at (16, 8).
    Column(sprites_, 0, 1, 2, 5, kSpriteRuleX);
    sprites_.headEntries = 1;
    sprites_.visibleRows = 31;
    // Frame numbers from (72, 64), the count and draw-index lines at (72, 40).
    Column(frames_, kSpriteRuleX, 5, 3, 6, kFrameRuleX - kSpriteRuleX);
    frames_.headEntries = 2;
    frames_.visibleRows = 26;
    // Rows 80, 88, 96, then 112, 120, 128 after the unknown value.
    Column(properties_, kFrameRuleX, 10, 2, 17, kPreviewX - kFrameRuleX);
    properties_.headEntries = 3;
    properties_.scrollArrows = false;
    sprites_.scrollTop = v.spriteScroll;
    frames_.scrollTop = v.frameScroll;
    Sync();
    RebuildPreview();
  }

  // One pass of the screen's loop; false when the user leaves it.
  bool Pass() {
    PollSystem();
    if (ScreenHelpKey(TScreenHelp::SpriteEditor)) redraw_ = true;
    auto& v = SpriteEditorView();
    TMenuEvent event = UpdateMenuColumns({&sprites_, &frames_, &properties_}, v.focus);
    ++passes_;
    if (v.focus == 0) JumpToTypedSprite();
    TakeSelection();
    const bool rightClick = MouseHit(MOUSE_RIGHT) > 0;
    if (KeyHit(KEY_NUMADD) > 0) SetZoom(v.zoom * 2);
    if (KeyHit(KEY_NUMSUBTRACT) > 0) SetZoom(v.zoom / 2);
    if (event == TMenuEvent::Chosen) {
      Enter();
    } else if (event == TMenuEvent::Cancelled || rightClick) {
      if (v.focus == 0) return false;
      --v.focus;
      redraw_ = true;
    }
    EndProgramOnCloseRequest(AskSaveSprites, redraw_);
    Sync();
    for (TMenuList* list : {&sprites_, &frames_, &properties_}) {
      redraw_ = redraw_ || list->redraw;
      list->redraw = false;
    }
    PresentOrIdle(redraw_, [this] { Draw(); });
    return true;
  }

  void Draw() {
    Cls();
    DrawMenuBackdrop();
    DrawFrameBox(left_, top_, kCols, kRows, kWhite, 0);
    DrawSeparators();
    const auto& v = SpriteEditorView();
    TMenuList* lists[] = {&sprites_, &frames_, &properties_};
    for (int i = 0; i < 3; ++i) {
      lists[i]->textColour = v.focus == i ? kWhite : kGrey;
      DrawMenuList(*lists[i]);
    }
    DrawSpriteInfo();
    DrawFrameDetails();
    DrawPreview();
    SetColorRGB(kWhite);
  }

  // Works in two steps because the frame list belongs to a sprite: the first Sync fills it for the
  // new sprite, and only then can a frame be picked. The offsets skip the head lines, so sprite 4,
  // frame 0 means entries 5 and 2. The sprite must exist, as TakeSelection indexes the set with it
  // unchecked.
  void Select(int sprite, int frame) {
    sprites_.selected = sprite + 1;
    TakeSelection();
    Sync();
    frames_.selected = frame + 2;
    TakeSelection();
    Sync();
  }

 private:
  static void Column(TMenuList& list, int x, int firstRow, int textColumn, int cols, int hitWidth) {
    list.left = (GraphicsWidth() - 8 * kCols) / 2 + x;
    list.top = (GraphicsHeight() - 8 * kRows) / 2;
    list.cols = cols;
    list.rows = kRows;
    list.firstRow = firstRow;
    list.textColumn = textColumn;
    list.hitWidth = hitWidth;
    list.headGap = 1;
    list.framed = false;
    UsePickerBehaviour(list);
  }

  // The lists' entries from the sprite set and the view.
  void Sync() {
    const auto& set = SpriteState().sprites;
    auto& v = SpriteEditorView();
    const int count = set ? static_cast<int>(set->FImageEntries.size()) : 0;
    // The sprite numbers are rebuilt only when their count changes, while frames and properties
    // are refilled on every call.
    if (static_cast<int>(sprites_.entries.size()) != count + 1) {
      sprites_.entries.assign(1, "");
      for (int s = 0; s < count; ++s) sprites_.entries.push_back(std::to_string(s));
    }
    sprites_.entries[0] = "Sprites: " + std::to_string(set ? set->FCount : 0);
    // Without sprites the range is -1 to -1, which leaves just the count line.
    v.sprite = std::clamp(v.sprite, -1, count - 1);
    frames_.entries.clear();
    properties_.entries.clear();
    if (v.sprite >= 0) {
      const auto& frames = set->FImageEntries[static_cast<size_t>(v.sprite)];
      const int frameCount = static_cast<int>(frames.size());
      v.frame = std::clamp(v.frame, -2, frameCount - 1);
      frames_.entries = {"Frames: " + std::to_string(frameCount),
                         "Draw Index: " + std::to_string(set->FUnknowns[static_cast<size_t>(v.sprite)])};
      for (int f = 0; f < frameCount; ++f) frames_.entries.push_back(std::to_string(f));
      if (v.frame >= 0) {
        const TDuke2ImageEntry& e = *frames[static_cast<size_t>(v.frame)];
        properties_.entries = {"Handle X=" + std::to_string(e.FOffX),
                               "Handle Y=" + std::to_string(e.FOffY),
                               "Unknown Data:",
                               "Import Image",
                               "Export Image",
                               "Edit Image"};
      }
    }
    // A column without entries cannot hold the focus.
    if (v.focus == 2 && properties_.entries.empty()) v.focus = 1;
    // Tested after the properties column, so focus can fall from 2 to 1 and on to 0 in one call.
    if (v.focus == 1 && frames_.entries.empty()) v.focus = 0;
    sprites_.selected = v.sprite + 1;
    frames_.selected = v.frame + 2;
    properties_.selected = std::clamp(v.property, 0, 5);
    for (TMenuList* list : {&sprites_, &frames_, &properties_}) KeepSelectionInView(*list);
  }

  // The view follows what the keys and the mouse selected.
  void TakeSelection() {
    auto& v = SpriteEditorView();
    // Undoes the head-line offsets: sprite entry 0 becomes -1, and frame entries 0 and 1 become -2
    // and -1.
    const int sprite = sprites_.selected - 1, frame = frames_.selected - 2;
    v.property = properties_.selected;
    // A new sprite goes first, because frames_ still lists the old sprite's frames. The frame
    // number is kept where it fits: frame 7 becomes 2 in a sprite of three frames.
    if (sprite != v.sprite) {
      v.sprite = sprite;
      const auto& set = SpriteState().sprites;
      const int frameCount =
          set && sprite >= 0 ? static_cast<int>(set->FImageEntries[static_cast<size_t>(sprite)].size()) : 0;
      v.frame = std::clamp(v.frame, -2, frameCount - 1);
      frames_.selected = v.frame + 2;
      RebuildPreview();
    } else if (frame != v.frame) {
      v.frame = frame;
      RebuildPreview();
    }
    v.spriteScroll = sprites_.scrollTop;
    v.frameScroll = frames_.scrollTop;
  }

  // Digits typed in the sprite column select that sprite; a pause of a
  // second starts a new number.
  void JumpToTypedSprite() {
    const int count = static_cast<int>(sprites_.entries.size()) - 1;
    for (int c = GetChar(); c != 0; c = GetChar()) {
      if (c < '0' || c > '9') {
        typed_.clear();
        continue;
      }
      if (passes_ - typedAt_ > kTypingPasses || typed_.size() >= 4) typed_.clear();
      typedAt_ = passes_;
      typed_ += static_cast<char>(c);
      int number = std::stoi(typed_);
      if (number >= count) {
        typed_ = std::string(1, static_cast<char>(c));
        number = c - '0';
      }
      if (number < count) {
        sprites_.selected = number + 1;
        KeepSelectionInView(sprites_);
        redraw_ = true;
      }
    }
  }

  // The preview is a stored image, so this must be called whenever the selection or the frame's
  // pixels change, or the old picture stays on screen. The head lines have no preview.
  void RebuildPreview() {
    auto& v = SpriteEditorView();
    v.preview = v.sprite >= 0 && v.frame >= 0 ? SpriteFrameImage(v.sprite, v.frame) : nullptr;
    redraw_ = true;
  }

  // From 1, six doublings reach 64 and six halvings reach 1/64; further presses change nothing.
  void SetZoom(double zoom) {
    SpriteEditorView().zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    redraw_ = true;
  }

  // The property actions use the result unchecked. They run only with focus on the properties
  // column, which Sync allows only while a frame is selected.
  TDuke2ImageEntryPtr SelectedFrame() const {
    const auto& v = SpriteEditorView();
    return SpriteState().sprites ? SpriteState().sprites->Frame(v.sprite, v.frame) : nullptr;
  }

  // Head lines open an edit field, numbers move the focus one column to the right, and a property
  // runs its action. The redraw is requested up front because fields and dialogs may cover the
  // screen even when they are cancelled.
  void Enter() {
    auto& v = SpriteEditorView();
    redraw_ = true;
    if (v.focus == 0) {
      if (v.sprite < 0)
        EditSpriteCount();
      else
        v.focus = 1;
    } else if (v.focus == 1) {
      if (v.frame == -2)
        EditFrameCount();
      else if (v.frame == -1)
        EditDrawIndex();
      else
        v.focus = 2;
    } else {
      switch (v.property) {
        case kHandleX:
        case kHandleY:
          EditHandle(v.property == kHandleX);
          break;
        case kUnknown:
          EditUnknown();
          break;
        case kImport:
          ImportImage();
          break;
        case kExport:
          ExportImage();
          break;
        case kEdit:
          EditFrameImage();
          break;
      }
    }
  }

  // The value's text edited where it is shown; false when cancelled.
  bool EditInPlace(std::string& text, int x, int y, int maxLength) {
    Draw();
    Flip(false);  // the field stands on the screen as it is now
    return TextInput(text, left_ + x, top_ + y, maxLength, kInputColour);
  }

  void EditSpriteCount() {
    auto& set = *SpriteState().sprites;
    std::string text = std::to_string(set.FCount);
    int64_t value = 0;
    if (!EditInPlace(text, 16 + 8 * 9, kSpriteHeadingY, kCountDigits)) return;
    if (!ParseWholeNumber(text, value) || value < 0) {
      TellNumberRange("Sprite count", 0, kMaxSprites);
      return;
    }
    if (value == set.FCount) return;
    if (value > kMaxSprites) {
      OkBox("ERROR: You cannot use more than 1000 sprites!", true);
      return;
    }
    if (!YesNoBox(kSpriteCountQuestion, true)) return;
    const auto count = static_cast<size_t>(value);
    set.FCount = static_cast<uint16_t>(value);
    set.FOffsets.resize(count, 0);
    set.FUnknowns.resize(count, 0);
    set.FImageEntries.resize(count);
    SpriteState().spritesModified = SpriteState().layoutChanged = true;
  }

  void EditFrameCount() {
    auto& v = SpriteEditorView();
    auto& frames = SpriteState().sprites->FImageEntries[static_cast<size_t>(v.sprite)];
    std::string text = std::to_string(frames.size());
    int64_t value = 0;
    if (!EditInPlace(text, kFrameTextX + 8 * 8, kFrameHeadingY, kCountDigits)) return;
    if (!ParseWholeNumber(text, value) || value < 0) {
      TellNumberRange("Frame count", 0, kMaxFrames);
      return;
    }
    if (value == static_cast<int64_t>(frames.size())) return;
    if (value > kMaxFrames) {
      OkBox("ERROR: You cannot use more than 100 frames!", true);
      return;
    }
    if (!YesNoBox(kFrameCountQuestion, true)) return;
    const bool twoPlane = IsTwoPlaneSprite(v.sprite);
    const auto count = static_cast<size_t>(value);
    if (count < frames.size()) frames.resize(count);
    while (frames.size() < count) frames.push_back(NewFrame(twoPlane));
    SpriteState().spritesModified = SpriteState().layoutChanged = true;
    v.frame = std::min(v.frame, static_cast<int>(count) - 1);
    RebuildPreview();
  }

  void EditDrawIndex() {
    auto& v = SpriteEditorView();
    int16_t& drawIndex = SpriteState().sprites->FUnknowns[static_cast<size_t>(v.sprite)];
    std::string text = std::to_string(drawIndex);
    if (!EditInPlace(text, kFrameTextX + 8 * 12, kDrawIndexY, kCountDigits)) return;
    const auto value = NumberInRange(text, "Draw index", INT16_MIN, INT16_MAX);
    if (!value || *value == drawIndex) return;
    drawIndex = static_cast<int16_t>(*value);
    SpriteState().spritesModified = true;
  }

  void EditHandle(bool horizontal) {
    auto frame = SelectedFrame();
    int16_t& handle = horizontal ? frame->FOffX : frame->FOffY;
    std::string text = std::to_string(handle);
    if (!EditInPlace(text, kPropertyTextX + 8 * 9, horizontal ? kHandleXY : kHandleYY, kHandleDigits)) return;
    const auto value = NumberInRange(text, horizontal ? "Handle X" : "Handle Y", INT16_MIN, INT16_MAX);
    if (!value || *value == handle) return;
    handle = static_cast<int16_t>(*value);
    SpriteState().spritesModified = true;
  }

  void EditUnknown() {
    auto frame = SelectedFrame();
    std::string text = HexDigits(static_cast<uint32_t>(frame->FSomething), kHexDigits);
    uint32_t value = 0;
    if (!EditInPlace(text, kPropertyTextX + 8 * 3, kUnknownValueY, kHexDigits)) return;
    if (!ParseHex32(text, value)) {
      OkBox("The value must be 1 to 8 hexadecimal digits", true);
      return;
    }
    frame->FSomething = static_cast<int32_t>(value);
    SpriteState().spritesModified = true;
  }

  void ImportImage() {
    const std::string path = AskFile("Import Sprite...", kImportFilter, false, "");
    if (path.empty()) return;
    const std::string name = StripDir(path);
    const TSpritePicture read = ReadSpritePicture(path, SpriteEditorView().sprite);
    if (!read.mapped.image) {
      const bool notPicture = read.problem == kNotAPictureFile || read.problem == kCannotOpenPicture;
      OkBox(notPicture ? "ERROR: could not import image from " + name : "ERROR: " + name + " " + read.problem, true);
      return;
    }
    if (TakeOverPicture(read.mapped.image, "SE_ImageToSprite failed!") && read.mapped.inexact > 0)
      OkBox(InexactPixelsMessage(read.mapped.inexact, "game colour"), false);
  }

  // A picture of whole tiles coded into the selected frame.
  bool TakeOverPicture(const TIndexedImagePtr& image, const char* codingError) {
    const int sprite = SpriteEditorView().sprite;
    if (image->fWidth % 8 != 0 || image->fHeight % 8 != 0) {
      OkBox(kTilesError, true);
      return false;
    }
    TDuke2ImageEntryPtr coded = SE_ImageToSprite(image, IsTwoPlaneSprite(sprite));
    if (!coded) {
      OkBox(codingError, true);
      return false;
    }
    TakeOverPixels(*SelectedFrame(), *coded);
    RebuildPreview();
    return true;
  }

  TIndexedImagePtr DecodeSelected() const {
    const int sprite = SpriteEditorView().sprite;
    // Palette and coding both depend on the sprite number; TakeOverPicture must code with the same
    // two-plane answer used here.
    return SE_SpriteToImage(SelectedFrame(), SpritePalette(sprite), IsTwoPlaneSprite(sprite));
  }

  void ExportImage() {
    const std::string path = AskFile("Export Sprite", kExportFilter, true, "");
    if (path.empty()) return;
    TIndexedImagePtr image = DecodeSelected();
    if (!image) {
      OkBox("SE_SpriteToImage failed!", true);
      return;
    }
    // The extension in the chosen path decides the format, in upper or lower case; its own
    // spelling is kept for the error message.
    const std::string extension = ExtractExt(path);
    const std::string format = UpperCase(extension);
    bool written = false;
    if (format == "PNG") {
      written = SaveIndexedPNG(image, path, true);
    } else if (format == "BMP") {
      written = SaveIndexedBMP(image, path, 8, true);
    } else if (format == "GIF") {
      written = SaveIndexedGIF(image, path, true);
    } else {
      OkBox("Wrong extension: " + extension, true);
      return;
    }
    if (!written) OkBox("ERROR: could not write " + StripDir(path), true);
  }

  void EditFrameImage() {
    const int sprite = SpriteEditorView().sprite;
    TIndexedImagePtr image = DecodeSelected();
    if (!image) {
      OkBox("SE_SpriteToImage failed!", true);
      return;
    }
    // The picture has just been decoded, hence false: leaving without drawing asks nothing. When
    // the editor returns false, the frame is not coded again and no flag is raised.
    if (!EditImage(image, IsTwoPlaneSprite(sprite) ? TSwatchBar::Two : TSwatchBar::Sixteen, false)) return;
    TakeOverPicture(image, "SE_ImageToSprite faled!");
  }

  void DrawSeparators() const {
    const int bottom = top_ + 8 * kRows;
    for (int y = top_ + kSpriteRuleTopY; y < bottom; y += 8) DrawGlyph(GLYPH_VERTICAL, left_ + kSpriteRuleX, y);
    for (int y = top_ + kFrameRuleTopY; y < bottom; y += 8) DrawGlyph(GLYPH_VERTICAL, left_ + kFrameRuleX, y);
    DrawGlyph(GLYPH_T_UP, left_ + kSpriteRuleX, bottom);
    DrawGlyph(GLYPH_T_UP, left_ + kFrameRuleX, bottom);
  }

  void DrawSpriteInfo() const {
    const auto& v = SpriteEditorView();
    const auto& set = SpriteState().sprites;
    if (!set || v.sprite < 0) return;
    const size_t frames = set->FImageEntries[static_cast<size_t>(v.sprite)].size();
    SetColorRGB(v.focus == 0 ? kWhite : kGrey);
    const int x = left_ + kFrameTextX;
    DrawFontText(
        "Sprite " + std::to_string(v.sprite) + ": " + std::to_string(frames) + (frames == 1 ? " frame" : " frames"), x,
        top_ + kSpriteInfoY);
    const int width = kCols - 1 - kFrameTextX / 8;
    const auto lines = WrapText(ActorName(v.sprite), width);
    for (size_t i = 0; i < lines.size() && i < kSpriteNameLines; ++i)
      DrawFontText(lines[i].substr(0, static_cast<size_t>(width)), x, top_ + kSpriteNameY + 8 * static_cast<int>(i));
    SetColorRGB(kWhite);
  }

  // The unknown value, the frame's size, the zoom and the draw-index note.
  void DrawFrameDetails() const {
    const auto& v = SpriteEditorView();
    const auto& set = SpriteState().sprites;
    if (set && v.sprite >= 0) {
      const int drawIndex = set->FUnknowns[static_cast<size_t>(v.sprite)];
      // Draw index 4 or -2 brings up the note, while -1 and 3 do not.
      if (drawIndex < kFirstSpawnedDrawIndex || drawIndex > kLastSpawnedDrawIndex) {
        SetColorRGB(kYellow);
        DrawFontText(kDrawIndexNote, left_ + kFrameTextX, top_ + kNoteY);
      }
    }
    const TDuke2ImageEntryPtr frame = SelectedFrame();
    if (!frame) return;
    SetColorRGB(v.focus == 2 ? kWhite : kGrey);
    const int x = left_ + kPropertyTextX;
    DrawFontText(" 0x" + HexDigits(static_cast<uint32_t>(frame->FSomething), kHexDigits), x, top_ + kUnknownValueY);
    DrawFontText("------------", x, top_ + kRuleY);
    DrawFontText("Width  = " + std::to_string(frame->FWidth), x, top_ + kWidthY);
    DrawFontText("Height = " + std::to_string(frame->FHeight), x, top_ + kHeightY);
    // The fraction is cut off, so the smallest zoom, 1.5625 percent, reads as 1%.
    DrawFontText("Zoom: " + std::to_string(static_cast<int64_t>(v.zoom * 100)) + "%", x, top_ + kZoomY);
    SetColorRGB(kWhite);
  }

  // The frame at the zoom, clipped to its area, inside a one-pixel frame.
  void DrawPreview() const {
    const auto& v = SpriteEditorView();
    if (!v.preview) return;
    const int x = left_ + kPreviewX, y = top_ + kPreviewY;
    const int areaHeight = 8 * kRows - kPreviewY;
    const auto zoom = static_cast<float>(v.zoom);
    const int width = std::clamp(static_cast<int>(std::ceil(v.preview->Width() * zoom)), 1, kPreviewWidth);
    const int height = std::clamp(static_cast<int>(std::ceil(v.preview->Height() * zoom)), 1, areaHeight);
    SetColorRGB(kWhite);
    DrawOutline(x, y, width, height);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GetViewport(vx, vy, vw, vh);
    SetViewport(x, y, width, height);
    SetScale(zoom, zoom);
    SetBlend(TBlend::Alpha);
    SetAlpha(1);
    DrawImage(*v.preview, static_cast<float>(x), static_cast<float>(y));
    SetBlend(TBlend::Mask);
    SetScale(1, 1);
    SetViewport(vx, vy, vw, vh);
  }

  static constexpr int kTypingPasses = 60;

  TMenuList sprites_, frames_, properties_;
  int left_ = 0, top_ = 0;
  bool redraw_ = true;
  std::string typed_;  // the sprite number being typed
  int passes_ = 0, typedAt_ = 0;
};

TSpriteEditorFrame::TSpriteEditorFrame() : screen_(std::make_unique<TSpriteEditorScreen>()) {}
// Defined here, where the screen class is complete; unique_ptr cannot delete the type that the
// header only declares.
TSpriteEditorFrame::~TSpriteEditorFrame() = default;
void TSpriteEditorFrame::Select(int sprite, int frame) { screen_->Select(sprite, frame); }
void TSpriteEditorFrame::Draw() { screen_->Draw(); }

void SpriteEditor() {
  if (!SpritesLoaded()) return;
  TSpriteEditorScreen screen;
  // Input is flushed on both sides of the loop so that the key that opened or closed the screen
  // does not act again in the next one.
  FlushInput();
  while (screen.Pass()) {
  }
  FlushInput();
}

bool AskSaveSprites() {
  if (!SpriteState().spritesModified) return true;
  const int answer = YesNoAbortBox(kSaveQuestion, true);
  // Without a game folder nothing is saved, and a failed save counts as staying, so the caller
  // does not go on and lose the changes.
  if (answer == 1) return EnsureGameFolder() && SaveSprites();
  // 0 means discard and lets the caller go on; any other answer is a cancel.
  return answer == 0;
}

void ExportAllSprites(const std::string& folder) {
  if (!SpritesLoaded()) return;
  MessageStrip("Exporting Sprites...");
  const TSpriteExportResult result = ExportSpritePictures(*SpriteState().sprites, folder);
  for (size_t i = 0; i < result.undecodable.size(); ++i) OkBox("SE_SpriteToImage failed!", true);
  // One box for a folder that takes no files, not one per frame.
  if (!result.unwritable.empty()) {
    const size_t others = result.unwritable.size() - 1;
    OkBox("ERROR: could not write " + StripDir(result.unwritable[0]) +
              (others == 0 ? std::string() : " and " + std::to_string(others) + " other pictures"),
          true);
  }
  if (result.written > 0) ShowStatusNote("Exported " + std::to_string(result.written) + " pictures into " + folder);
}

void ImportAllSprites(const std::string& folder) {
  if (!SpritesLoaded()) return;
  MessageStrip("Importing Sprites...");
  auto& state = SpriteState();
  const TSpriteImportResult result = ImportSpritePictures(*state.sprites, folder);
  for (size_t i = 0; i < result.encodeFailures.size(); ++i) OkBox("SE_ImageToSprite failed!", true);
  if (result.imported > 0) {
    state.spritesModified = true;
    ShowStatusNote("Imported " + std::to_string(result.imported) + " pictures from " + folder);
  }
  if (result.layoutChanged) state.layoutChanged = true;
  OkBox(SpriteImportMessage(result, folder), result.imported == 0 || !result.notes.empty());
  if (result.inexact > 0) OkBox(InexactPixelsMessage(result.inexact, "game colour"), false);
}

namespace {
// Every entry opens the box again: the edit screen or a requester covered it.
TMenuStep LoadEntry() {
  if (!AskSaveSprites()) return TMenuStep::Reopen;
  if (EnsureGameFolder() && LoadSprites())
    SpriteEditor();
  else
    OkBox(kLoadError, true);
  return TMenuStep::Reopen;
}

TMenuStep SaveEntry() {
  if (EnsureGameFolder() && SaveSprites()) {
    ShowStatusNote("Saved ACTRINFO.MNI and ACTORS.MNI");
    SpriteEditor();
  }
  return TMenuStep::Reopen;
}

template <void (*action)(const std::string&)>
TMenuStep FolderEntry(const char* title) {
  const std::string folder = AskFolder(title, "");
  if (!folder.empty()) action(folder);
  return TMenuStep::Reopen;
}
}  // namespace

void SpriteEditorMenu(bool openEditor) {
  TMenuScreen screen;
  const char* const missing = "Sprites not loaded!";
  // clang-format off
  screen.entries = {
      {"Load Sprites", LoadEntry},
      {"Save Sprites", SaveEntry, missing},
      {"Import All Images", [] { return FolderEntry<ImportAllSprites>("Select Import Directory"); }, missing},
      {"Export All Images", [] { return FolderEntry<ExportAllSprites>("Select Export Directory"); }, missing},
      {"Back To Edit Mode", Reopens<SpriteEditor>, missing},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = SpritesLoaded;
  screen.mayClose = AskSaveSprites;
  screen.editScreen = SpriteEditor;
  screen.help = TScreenHelp::SpriteMenu;
  if (openEditor && SpritesLoaded()) SpriteEditor();
  RunMenuScreen(screen, 40);
}
