#include "editors/palette_converter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "editors/palette_dialogs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/menu_screen.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr int kMenuCols = 40;
constexpr int kViewCols = 18;
constexpr int kSwatchesPerRow = 16;
constexpr int kScaleSpacing = 48;  // pixels between the columns of the three scales
constexpr int kValueDigits = 3;
constexpr uint32_t kInputColour = 0x000080;
constexpr uint32_t kCheckerColour = 0x808080;
const char* const kNoPaletteMessage = "No Palette loaded!";

// The value cursor runs down each scale's column: cursor = 3 * scale + channel.
constexpr TColourScale kScales[3] = {TColourScale::EightBit, TColourScale::SixBit, TColourScale::Duke};
constexpr TColourChannel kChannels[3] = {TColourChannel::Red, TColourChannel::Green, TColourChannel::Blue};
const char* const kHeadings[3] = {"8 bit", "6 bit", "Duke"};
constexpr int kHeadingX[3] = {8, 56, 102};
const char* const kRanges[3] = {"0-255", "0-63", "0-68"};
const char* const kChannelNames[3] = {"R=", "G=", "B="};

// Where the edit view puts things; everything hangs off the swatch rows.
struct TViewLayout {
  int colours, rows, boxRows, left, top;

  // Computed once from the colour count and the current screen size. Rows round up, so 17 colours
  // give (17 + 15) / 16 = 2 rows and an empty palette gives none. The 14 further rows hold the
  // rule, headings, values and info line; 256 colours make 30 rows, 240 pixels.
  explicit TViewLayout(int count)
      : colours(count),
        rows((count + kSwatchesPerRow - 1) / kSwatchesPerRow),
        boxRows(rows + 14),
        left((GraphicsWidth() - 8 * kViewCols) / 2),
        top((GraphicsHeight() - 8 * boxRows) / 2) {}

  int SwatchX(int i) const { return left + 8 + 8 * (i % kSwatchesPerRow); }
  int SwatchY(int i) const { return top + 8 + 8 * (i / kSwatchesPerRow); }
  int RuleY() const { return top + 8 * (rows + 2); }
  int HeadingY() const { return top + 8 * rows + 32; }
  int ValueX(int scale) const { return left + 8 + kScaleSpacing * scale; }
  int ValueY(int channel) const { return top + 8 * rows + 48 + 8 * channel; }
  int RangeY() const { return top + 8 * rows + 80; }
  int InfoY() const { return top + 8 * (rows + 12); }

  int SwatchAt(int x, int y) const {
    // Points left of or above the swatches must be refused before dividing: integer division
    // truncates towards zero, so an offset of -5 would give column 0.
    if (x < left + 8 || y < top + 8) return -1;
    int column = (x - left - 8) / 8, row = (y - top - 8) / 8;
    if (column >= kSwatchesPerRow || row >= rows) return -1;
    int i = row * kSwatchesPerRow + column;
    return i < colours ? i : -1;
  }
  // The value cursor position of the "R=255" text under (x, y), or -1.
  int ValueAt(int x, int y) const {
    // Each target is five glyphs, 40 pixels, wide in a 48-pixel column, which leaves 8 pixels
    // between columns that hit nothing. The second column's third row returns 3 * 1 + 2 = 5.
    for (int scale = 0; scale < 3; ++scale)
      for (int channel = 0; channel < 3; ++channel)
        if (x >= ValueX(scale) && x < ValueX(scale) + 8 * (2 + kValueDigits) && y >= ValueY(channel) &&
            y < ValueY(channel) + 8)
          return 3 * scale + channel;
    return -1;
  }
};

// Edits the palette through a reference, so the palette must outlive the view and keep its colour
// count, since box_ is laid out only once.
class TPaletteEditView {
 public:
  explicit TPaletteEditView(TPalette& palette) : palette_(palette), box_(palette.ColorCount) {}
  void Run();

 private:
  // Returns true when the view is left.
  bool SelectColour(bool enter, bool click, bool back, int swatch);
  void EditValues(bool enter, bool click, bool back, int swatch);
  void TypeValue();
  void Draw() const;
  void DrawSwatches() const;

  TPalette& palette_;
  TViewLayout box_;
  int selected_ = 0;
  int cursor_ = 0;
  bool editing_ = false;
  bool redraw_ = true;
};

void TPaletteEditView::Run() {
  ZoomBox(box_.left, box_.top, kViewCols, box_.boxRows, kWhite, 0);
  FlushInput();
  for (;;) {
    PollSystem();
    if (ScreenHelpKey(TScreenHelp::PaletteView)) redraw_ = true;
    bool enter = KeyHit(KEY_RETURN) > 0;
    bool click = MouseHit(MOUSE_LEFT) > 0;
    bool rightClick = MouseHit(MOUSE_RIGHT) > 0;
    bool back = KeyHit(KEY_ESCAPE) > 0 || rightClick;
    bool moved = MouseMoved();
    int swatch = moved || click ? box_.SwatchAt(MouseX(), MouseY()) : -1;
    if (AltEnterToggled(enter)) {
      enter = false;
      redraw_ = true;
    }
    if (!editing_) {
      if (SelectColour(enter, click, back, swatch)) break;
    } else {
      EditValues(enter, click, back, swatch);
    }
    EndProgramOnCloseRequest(ConfirmDiscardPalette, redraw_);
    PresentOrIdle(redraw_, [this] { Draw(); });
  }
  FlushInput();
}

bool TPaletteEditView::SelectColour(bool enter, bool click, bool back, int swatch) {
  const int count = palette_.ColorCount, old = selected_;
  // Up and Down keep to the palette: there may be no colour 16 further on.
  if (KeyRepeat(KEY_UP, 20, 4) && selected_ >= kSwatchesPerRow) selected_ -= kSwatchesPerRow;
  // With 20 colours, Down from 3 reaches 19, while Down from 4 stays because 4 + 16 is not below
  // 20.
  if (KeyRepeat(KEY_DOWN, 20, 4) && selected_ + kSwatchesPerRow < count) selected_ += kSwatchesPerRow;
  if (KeyRepeat(KEY_LEFT, 20, 4) && selected_ % kSwatchesPerRow > 0) --selected_;
  if (KeyRepeat(KEY_RIGHT, 20, 4) && selected_ % kSwatchesPerRow < kSwatchesPerRow - 1 && selected_ + 1 < count)
    ++selected_;
  if (swatch >= 0) selected_ = swatch;
  // Hovering selects, a click also starts editing. An empty palette never gets into editing, so
  // TypeValue can count on selected_ being a real colour.
  if ((enter || (click && swatch >= 0)) && count > 0) editing_ = true;
  if (selected_ != old || editing_) redraw_ = true;
  return back;
}

void TPaletteEditView::EditValues(bool enter, bool click, bool back, int swatch) {
  // Scale and channel are taken before the moves, yet two keys in one pass still combine: from 4,
  // Up gives 3 and Left then gives 0.
  const int old = cursor_, scale = cursor_ / 3, channel = cursor_ % 3;
  if (KeyRepeat(KEY_UP, 20, 4) && channel > 0) --cursor_;
  if (KeyRepeat(KEY_DOWN, 20, 4) && channel < 2) ++cursor_;
  if (KeyRepeat(KEY_LEFT, 20, 4) && scale > 0) cursor_ -= 3;
  if (KeyRepeat(KEY_RIGHT, 20, 4) && scale < 2) cursor_ += 3;
  if (cursor_ != old) redraw_ = true;
  bool type = enter;
  // A click on a swatch changes the colour and keeps the value cursor, so the same channel can be
  // set in colour after colour.
  if (click && swatch >= 0) {
    selected_ = swatch;
    redraw_ = true;
  } else if (click) {
    int value = box_.ValueAt(MouseX(), MouseY());
    if (value >= 0) cursor_ = value, type = true;
  }
  if (back) {
    editing_ = false;
    redraw_ = true;
  } else if (type) {
    TypeValue();
    redraw_ = true;
  }
}

void TPaletteEditView::TypeValue() {
  const int scale = cursor_ / 3, channel = cursor_ % 3;
  std::string text = std::to_string(PaletteValue(palette_, selected_, kScales[scale], kChannels[channel]));
  Draw();  // the field opens over the whole view, whatever the last frame left behind
  if (!TextInput(text, box_.ValueX(scale) + 16, box_.ValueY(channel), kValueDigits, kInputColour)) return;
  const auto value = NumberInRange(text, "The value", 0, ScaleMaximum(kScales[scale]));
  if (!value) return;
  if (SetPaletteValue(palette_, selected_, kScales[scale], kChannels[channel], static_cast<int>(*value)))
    PaletteConverter().changed = true;
}

void TPaletteEditView::DrawSwatches() const {
  // The checker shows where the last row has no colours.
  SetColorRGB(kCheckerColour);
  for (int i = 0; i < box_.rows * kSwatchesPerRow; ++i) DrawGlyph(GLYPH_CHECKER, box_.SwatchX(i), box_.SwatchY(i));
  for (int i = 0; i < palette_.ColorCount; ++i) {
    SetColorRGB(palette_.RGB_Colors[i] & 0xFFFFFF);
    DrawRect(static_cast<float>(box_.SwatchX(i)), static_cast<float>(box_.SwatchY(i)), 8, 8);
  }
  if (selected_ < palette_.ColorCount) {
    // In the complement of the colour, so it shows on every colour.
    SetColorRGB(~palette_.RGB_Colors[selected_] & 0xFFFFFF);
    float x = static_cast<float>(box_.SwatchX(selected_)), y = static_cast<float>(box_.SwatchY(selected_));
    DrawRect(x, y, 8, 1);
    DrawRect(x, y + 7, 8, 1);
    DrawRect(x, y, 1, 8);
    DrawRect(x + 7, y, 1, 8);
  }
  SetColorRGB(kWhite);
}

void TPaletteEditView::Draw() const {
  Cls();
  DrawMenuBackdrop();
  DrawFrameBox(box_.left, box_.top, kViewCols, box_.boxRows, kWhite, 0);
  DrawSwatches();
  DrawGlyph(GLYPH_T_RIGHT, box_.left - 8, box_.RuleY());
  for (int c = 0; c < kViewCols; ++c) DrawGlyph(GLYPH_HORIZONTAL, box_.left + 8 * c, box_.RuleY());
  DrawGlyph(GLYPH_T_LEFT, box_.left + 8 * kViewCols, box_.RuleY());
  const bool hasColour = selected_ < palette_.ColorCount;
  for (int scale = 0; scale < 3; ++scale) {
    DrawFontText(kHeadings[scale], box_.left + kHeadingX[scale], box_.HeadingY());
    for (int channel = 0; channel < 3; ++channel) {
      std::string value =
          hasColour ? std::to_string(PaletteValue(palette_, selected_, kScales[scale], kChannels[channel])) : "";
      DrawFontText(kChannelNames[channel] + value, box_.ValueX(scale), box_.ValueY(channel));
    }
    DrawFontText(kRanges[scale], box_.ValueX(scale), box_.RangeY());
  }
  // The arrow fills the 8 pixels left of a label: cursor 7 is column 2, row 1, at left + 96.
  if (editing_) DrawGlyph(GLYPH_ARROW_RIGHT, box_.ValueX(cursor_ / 3) - 8, box_.ValueY(cursor_ % 3));
  if (hasColour) {
    DrawFontText("i=" + std::to_string(selected_), box_.left + 8, box_.InfoY());
    DrawFontText("RGB=" + HexDigits(palette_.RGB_Colors[selected_] & 0xFFFFFF, 6), box_.left + 56, box_.InfoY());
  }
}

}  // namespace

TPaletteConverterState& PaletteConverter() {
  static TPaletteConverterState state;
  return state;
}

void ResetPaletteConverter() { PaletteConverter() = TPaletteConverterState{}; }

// A yes only lets the caller go on. The flag stays set here, so the next step that asks will ask
// again.
bool ConfirmDiscardPalette() {
  if (!PaletteConverter().changed) return true;
  return YesNoBox("Palette has been changed.\n\nProceed anyway?", true);
}

void EditPaletteView() {
  if (!PaletteConverter().palette) return;
  TPaletteEditView view(*PaletteConverter().palette);
  view.Run();
}

namespace {
// Every entry opens the box again: the edit view or a requester covered it.
TMenuStep NewEntry() {
  if (ConfirmDiscardPalette()) {
    PaletteConverter().palette = NewPalette();  // the changed flag stays as it was
    EditPaletteView();
  }
  return TMenuStep::Reopen;
}

TMenuStep ImportEntry() {
  auto& s = PaletteConverter();
  if (ConfirmDiscardPalette() && ImportPalette(s.palette)) {
    s.changed = false;
    EditPaletteView();
  }
  return TMenuStep::Reopen;
}

TMenuStep ExportEntry() {
  auto& s = PaletteConverter();
  if (ExportPalette(*s.palette)) {
    s.changed = false;
    EditPaletteView();
  }
  return TMenuStep::Reopen;
}
}  // namespace

void RunPaletteConverter(bool openEditView) {
  if (openEditView && PaletteConverter().palette) EditPaletteView();
  TMenuScreen screen;
  // clang-format off
  screen.entries = {
      {"New Palette", NewEntry},
      {"Import Palette", ImportEntry},
      {"Export Palette", ExportEntry, kNoPaletteMessage},
      {"Back To Edit Mode", Reopens<EditPaletteView>, kNoPaletteMessage},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return PaletteConverter().palette != nullptr; };
  screen.mayClose = ConfirmDiscardPalette;
  screen.editScreen = EditPaletteView;
  screen.help = TScreenHelp::PaletteMenu;
  RunMenuScreen(screen, kMenuCols);
}
