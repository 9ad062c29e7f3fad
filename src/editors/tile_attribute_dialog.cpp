#include "editors/tile_attribute_dialog.h"

#include <string>

#include "graphics/czone.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr int kBits = 16;
// The buttons continue the numbering of the bits, so an entry below kBits is also the number of
// the bit it toggles.
constexpr int kOk = 16, kCancel = 17, kEntries = 18;
// Box-relative pixels.
constexpr int kValueX = 144;
constexpr int kOkX = 48, kCancelX = 128;
constexpr int kLastOkColumn = 11;  // columns 0..11 of the button row take OK
constexpr int kPictureY = 168, kTileX = 24, kSymbolsX = 104;
constexpr float kEnlarged = 8;
constexpr uint32_t kTileAreaColour = 0x61569D;

class TTileAttributeDialog {
 public:
  TTileAttributeDialog(uint16_t word, const TImagePtr& tiles, int frame)
      : word_(word), tiles_(tiles), frame_(frame), layout_(TileAttributeLayout()) {}

  // One pass's keys and mouse; Act is Enter or a click on an entry.
  TDialogStep Update();
  // Enter on the selected entry; true when the dialog is done.
  bool Act() {
    redraw = true;
    if (selected_ < kBits) {
      // Flips just the selected bit: 0x0005 with entry 2 selected becomes 0x0001, and a second
      // Enter brings 0x0005 back.
      word_ ^= static_cast<uint16_t>(1u << selected_);
      return false;
    }
    // Both buttons end the dialog; the caller asks Confirmed which one it was.
    return true;
  }
  bool Confirmed() const { return selected_ == kOk; }
  uint16_t Word() const { return word_; }
  void Draw() const;
  void Zoom() const { ZoomBox(layout_.left, layout_.top, layout_.kCols, layout_.kRows, kWhite, 0); }

  bool redraw = true;

 private:
  // The entry under the mouse, or -1.
  int EntryAt(int x, int y) const;
  void Button(const std::string& label, int x, bool selected) const;

  uint16_t word_;
  TImagePtr tiles_;
  int frame_;
  TTileAttributeLayout layout_;
  int selected_ = 0;
};

int TTileAttributeDialog::EntryAt(int x, int y) const {
  const int mx = x - layout_.left, my = y - layout_.top;
  // Must come before the divisions: -3 / 8 is 0, so on the button row a pointer just left of the
  // box would pass for column 0 and take OK.
  if (mx < 0 || my < 0 || mx >= 8 * layout_.kCols || my >= 8 * layout_.kRows) return -1;
  const int row = my / 8;
  if (row >= 1 && row <= kBits) return row - 1;
  if (row == layout_.kButtonRow) return mx / 8 <= kLastOkColumn ? kOk : kCancel;
  return -1;
}

TDialogStep TTileAttributeDialog::Update() {
  if (ScreenHelpKey(TScreenHelp::TileAttributes)) redraw = true;
  // A close request ends the dialog as cancelled; edit mode, which opened
  // it, then asks about the tileset.
  return UpdateDialogRows(
      selected_, kEntries, [this](int x, int y) { return EntryAt(x, y); }, redraw);
}

void TTileAttributeDialog::Button(const std::string& label, int x, bool selected) const {
  const int y = layout_.ButtonY();
  DrawFontText(label, x, y);
  if (!selected) return;
  DrawGlyph(GLYPH_ARROW_RIGHT, x - 8, y);
  DrawGlyph(GLYPH_ARROW_LEFT, x + 8 * static_cast<int>(label.size()), y);
}

void TTileAttributeDialog::Draw() const {
  const int left = layout_.left, top = layout_.top;
  Cls();
  DrawMenuBackdrop();
  DrawFrameBox(left, top, layout_.kCols, layout_.kRows, kWhite, 0);
  const auto& labels = CZoneAttributeLabels();
  for (int b = 0; b < kBits; ++b) {
    DrawFontText(labels[static_cast<size_t>(b)], left + 16, layout_.LabelY(b));
    DrawFontText(word_ & (1u << b) ? "yes" : "no", left + kValueX, layout_.LabelY(b));
  }
  // With a button selected no row gets an arrow; Button draws the pair around its label instead.
  if (selected_ < kBits) DrawGlyph(GLYPH_ARROW_RIGHT, left + 8, layout_.LabelY(selected_));
  Button("OK", left + kOkX, selected_ == kOk);
  Button("CANCEL", left + kCancelX, selected_ == kCancel);

  // The tile over the colour edit mode shows it on, so its transparent
  // pixels look the same; the symbols of the working copy beside it.
  const float y = static_cast<float>(top + kPictureY);
  SetColorRGB(kTileAreaColour);
  DrawRect(static_cast<float>(left + kTileX), y, 8 * kEnlarged, 8 * kEnlarged);
  DrawRect(static_cast<float>(left + kSymbolsX), y, 8 * kEnlarged, 8 * kEnlarged);
  SetColorRGB(kWhite);
  SetScale(kEnlarged, kEnlarged);
  if (tiles_) DrawImage(*tiles_, static_cast<float>(left + kTileX), y, frame_);
  // The symbols of all set bits are drawn over one another at the same place, so the square shows
  // their combination.
  if (TImagePtr font = FontImage())
    for (int b = 0; b < kBits; ++b)
      if (word_ & (1u << b)) DrawImage(*font, static_cast<float>(left + kSymbolsX), y, GLYPH_ATTRIBUTES + b);
  SetScale(1, 1);
}
}  // namespace

TTileAttributeLayout TileAttributeLayout() {
  TTileAttributeLayout layout;
  layout.left = (GraphicsWidth() - 8 * layout.kCols) / 2;
  layout.top = (GraphicsHeight() - 8 * layout.kRows) / 2;
  return layout;
}

std::optional<uint16_t> TileAttributeDialog(uint16_t word, const TImagePtr& tiles, int frame) {
  TTileAttributeDialog dialog(word, tiles, frame);
  dialog.Zoom();
  // Input left from before the dialog must not count as its first action.
  FlushInput();
  std::optional<uint16_t> result;
  for (;;) {
    PollSystem();
    const auto step = dialog.Update();
    if (step == TDialogStep::Cancel) break;
    // Act runs only for an Act step, since it changes the word; a toggled bit returns false and
    // the loop goes on.
    if (step == TDialogStep::Act && dialog.Act()) {
      if (dialog.Confirmed()) result = dialog.Word();
      break;
    }
    PresentOrIdle(dialog.redraw, [&] { dialog.Draw(); });
  }
  FlushInput();
  return result;
}
