#include "editors/pixel_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/undo_stack.h"
#include "pictures/image_edits.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr uint32_t kPictureAreaColour = 0x61569D;
constexpr uint32_t kDisabledGrey = 0x808080;
constexpr uint32_t kGridColour = 0x808080;
// The checker behind transparent colours: font frame 2 tiled over the
// picture's pixels, one glyph pixel per picture pixel, in two greys.
constexpr uint32_t kCheckerLight = 0xB4B4B4, kCheckerDark = 0x787878;

// Works because the key codes of the letters run on from KEY_A: R is 17 further, T is 19.
constexpr int kKeyR = KEY_A + ('R' - 'A'), kKeyT = KEY_A + ('T' - 'A');

bool ShiftDown() { return KeyDown(KEY_LSHIFT) || KeyDown(KEY_RSHIFT); }

// Alpha must be 0 to 255, or 255 - alpha wraps. Per channel, 200 over 100 at alpha 128 gives
// (25600 + 12700) / 255 = 150. The top byte is set to FF, so the result is opaque.
uint32_t Mix(uint32_t colour, uint32_t behind, uint32_t alpha) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (colour >> shift) & 0xFF, b = (behind >> shift) & 0xFF;
    out |= ((c * alpha + b * (255 - alpha)) / 255) << shift;
  }
  return out;
}

// The picture over the checker, opaque. Composed at the picture's own size,
// so drawing it enlarged needs no blending, which costs the software
// renderer several milliseconds a frame at large zooms.
TPixmapPtr OverChecker(const TPixmap& picture) {
  TImagePtr font = FontImage();
  TPixmapPtr glyph = font ? font->FramePixmap(GLYPH_CHECKER) : nullptr;
  const int gw = glyph ? glyph->Width() : 0, gh = glyph ? glyph->Height() : 0;
  TPixmapPtr out = TPixmap::Create(picture.Width(), picture.Height(), TPixelFormat::RGB24);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // Without a font glyph gw is 0, and the test stops before the remainder would divide by
      // zero; the checker is then plain dark.
      const bool light = gw > 0 && gh > 0 && (glyph->ReadPixel(x % gw, y % gh) >> 24) >= 0x80;
      const uint32_t colour = picture.ReadPixel(x, y);
      out->WritePixel(x, y, Mix(colour, light ? kCheckerLight : kCheckerDark, colour >> 24));
    }
  return out;
}
}  // namespace

class TPixelEditor {
 public:
  // The image must not be null, since it is cloned at once. target_ keeps its pixels until Leave
  // saves.
  TPixelEditor(TIndexedImagePtr image, TSwatchBar bar, bool modified)
      : target_(std::move(image)), swatches_(bar == TSwatchBar::Two ? 2 : 16), modified_(modified) {
    work_ = target_->Clone();
  }

  // One pass of the loop; true when the editor is left, with the result.
  bool Update(bool& result);
  void Draw();
  void PictureChanged() { drawable_.reset(); }
  bool& Redraw() { return redraw_; }

 private:
  int ScreenW() const { return GraphicsWidth(); }
  int ScreenH() const { return GraphicsHeight(); }
  int AreaH() const { return ScreenH() - 16; }  // the picture area ends above the bar
  int BarY() const { return ScreenH() - 8; }
  int Colours() const { return static_cast<int>(work_->fColorTable.size()); }
  bool NeedsPaletteBox() const { return Colours() > swatches_; }
  int PaletteRows() const { return (Colours() + swatches_ - 1) / swatches_; }
  int PaletteTop() const { return AreaH() - 8 * PaletteRows(); }
  int VisibleColumns() const { return static_cast<int>(ScreenW() / View().zoom); }
  int VisibleRows() const { return static_cast<int>(AreaH() / View().zoom); }
  int MaxScrollX() const { return std::max(0, work_->fWidth - VisibleColumns()); }
  int MaxScrollY() const { return std::max(0, work_->fHeight - VisibleRows()); }
  static TPixelEditorView& View() { return PixelEditorView(); }

  bool InPaletteBox(int x, int y) const {
    // Takes in the 8-pixel frame on each side as well, so a pointer on the frame neither paints
    // nor closes the box.
    return x >= 8 && x < 24 + 8 * swatches_ && y >= PaletteTop() - 8 && y < BarY();
  }
  // The colour of the open palette box under the point, or -1.
  int PaletteBoxIndexAt(int x, int y) const {
    if (x < 16 || x >= 16 + 8 * swatches_ || y < PaletteTop() || y >= AreaH()) return -1;
    // Rows count upwards from the bar. With AreaH() 464 and 16 swatches, the point (24, 455) gives
    // row 8 / 8 = 1 and column 1, so index 17; DrawPaletteBox puts colour 17 there.
    int index = (AreaH() - 1 - y) / 8 * swatches_ + (x - 16) / 8;
    return index < Colours() ? index : -1;
  }
  bool InBarSwatches(int x, int y) const { return y >= BarY() && x >= 16 && x < 16 + 8 * swatches_; }
  bool OnBarLabel(int x, int y, int labelX) const { return y >= BarY() && x >= labelX && x < labelX + 32; }
  int UndoX() const { return 8 * swatches_ + 24; }
  int RedoX() const { return 8 * swatches_ + 64; }

  void TakeColour(int index) {
    if (index < 0 || index >= Colours() || index == colour_) return;
    colour_ = static_cast<uint8_t>(index);
    redraw_ = true;
  }
  void EndStroke() { haveLast_ = false; }
  void Paint(int x, int y);
  void Undo() { SwapSnapshot(undo_, redo_); }
  void Redo() { SwapSnapshot(redo_, undo_); }
  // The picture from one stack's top; the picture it replaces goes onto
  // the other.
  void SwapSnapshot(TUndoStack<TIndexedImage>& from, TUndoStack<TIndexedImage>& to);
  void Scroll(int& offset, int by, int maximum) {
    int old = offset;
    offset = std::clamp(offset + by, 0, std::max(0, maximum));
    if (offset != old) redraw_ = true;
  }
  bool Leave(bool& result);
  void DrawPicture();
  void DrawBar();
  void DrawPaletteBox();

  TIndexedImagePtr target_, work_;
  const int swatches_;
  bool modified_;
  TUndoStack<TIndexedImage> undo_, redo_;
  uint8_t colour_ = 0;
  int scrollX_ = 0, scrollY_ = 0;
  bool haveLast_ = false;
  int lastX_ = 0, lastY_ = 0;
  // A press takes one undo snapshot, at its first painted pixel.
  bool pressPainted_ = false;
  bool paletteOpen_ = false;
  bool overImage_ = false;
  int hoverX_ = 0, hoverY_ = 0;
  bool redraw_ = true;
  TImagePtr drawable_;
  bool drawableAlpha_ = true;
};

void TPixelEditor::Paint(int x, int y) {
  // The first pixel of a press saves the picture and drops the redo steps, which no longer follow
  // from it. With Shift held it also floods from there; dragging on then draws plain lines.
  if (!pressPainted_) {
    undo_.Push(work_->Clone());
    redo_.Clear();
    haveLast_ = false;
    pressPainted_ = true;
    if (ShiftDown()) FloodFillImage(*work_, x, y, colour_);
  }
  if (haveLast_)
    DrawImageLine(*work_, lastX_, lastY_, x, y, colour_);
  else
    work_->SetPixel(x, y, colour_);
  haveLast_ = true;
  lastX_ = x;
  lastY_ = y;
  modified_ = true;
  PictureChanged();
  redraw_ = true;
}

void TPixelEditor::SwapSnapshot(TUndoStack<TIndexedImage>& from, TUndoStack<TIndexedImage>& to) {
  // With nothing to pop, nothing changes. work_ goes onto the other stack without a clone, as it
  // is replaced on the next line and no longer painted on.
  TIndexedImagePtr snapshot = from.Pop();
  if (!snapshot) return;
  to.Push(work_);
  work_ = snapshot;
  EndStroke();
  PictureChanged();
  redraw_ = true;
}

// Escape or a close request: true when the editor ends. A close request
// that ends it is handed back, so the calling screen applies its own rule.
bool TPixelEditor::Leave(bool& result) {
  bool leave = true;
  result = false;
  if (modified_) {
    int answer = YesNoAbortBox("The image has been modified.\n\nSave changes?", true);
    if (answer == 1) {
      target_->fPixels = work_->fPixels;
      result = true;
    }
    leave = answer != -1;
    redraw_ = true;
  }
  return leave;
}

bool TPixelEditor::Update(bool& result) {
  TPixelEditorView& view = View();
  if (MouseMoved()) redraw_ = true;
  const int mx = MouseX(), my = MouseY();
  const bool leftHit = MouseHit(MOUSE_LEFT) > 0;
  const bool left = MouseDown(MOUSE_LEFT), right = MouseDown(MOUSE_RIGHT);
  const bool wasOverImage = overImage_;
  overImage_ = false;

  if (paletteOpen_ && InPaletteBox(mx, my)) {
    EndStroke();
    if (right) TakeColour(PaletteBoxIndexAt(mx, my));
  } else if (my >= 0 && my < AreaH() && mx >= 0 && mx < ScreenW()) {
    if (paletteOpen_) {
      paletteOpen_ = false;
      redraw_ = true;
    }
    const int px = scrollX_ + static_cast<int>(std::floor(mx / view.zoom));
    const int py = scrollY_ + static_cast<int>(std::floor(my / view.zoom));
    if (px >= 0 && py >= 0 && px < work_->fWidth && py < work_->fHeight) {
      overImage_ = true;
      if (px != hoverX_ || py != hoverY_) redraw_ = true;
      hoverX_ = px;
      hoverY_ = py;
      if (right && !left) TakeColour(work_->Pixel(px, py));
      if (left)
        Paint(px, py);
      else
        EndStroke();
    } else {
      EndStroke();
    }
  } else {
    EndStroke();
    if (InBarSwatches(mx, my)) {
      if (!NeedsPaletteBox() || paletteOpen_) {
        if (right) TakeColour((mx - 16) / 8);
      } else {
        paletteOpen_ = true;
        redraw_ = true;
      }
    }
    if (leftHit && OnBarLabel(mx, my, UndoX())) Undo();
    if (leftHit && OnBarLabel(mx, my, RedoX())) Redo();
  }
  if (!left) pressPainted_ = false;
  if (overImage_ != wasOverImage) redraw_ = true;

  const int step = std::max(static_cast<int>(64 / view.zoom), 1);
  if (KeyRepeat(KEY_UP, 20, 4)) Scroll(scrollY_, -step, MaxScrollY());
  if (KeyRepeat(KEY_DOWN, 20, 4)) Scroll(scrollY_, step, MaxScrollY());
  if (KeyRepeat(KEY_LEFT, 20, 4)) Scroll(scrollX_, -step, MaxScrollX());
  if (KeyRepeat(KEY_RIGHT, 20, 4)) Scroll(scrollX_, step, MaxScrollX());
  if (KeyRepeat(KEY_NUMADD, 20, 4) && view.zoom < kMaxPixelEditorZoom) {
    view.zoom = std::min(view.zoom * 2, kMaxPixelEditorZoom);
    redraw_ = true;
  }
  if (KeyRepeat(KEY_NUMSUBTRACT, 20, 4) && view.zoom > kMinPixelEditorZoom) {
    view.zoom = std::max(view.zoom / 2, kMinPixelEditorZoom);
    // More of the picture fits now: keep the view inside it.
    scrollX_ = std::min(scrollX_, MaxScrollX());
    scrollY_ = std::min(scrollY_, MaxScrollY());
    redraw_ = true;
  }
  if (KeyHit(kKeyR) > 0) {
    view.grid = !view.grid;
    redraw_ = true;
  }
  if (KeyHit(kKeyT) > 0) {
    view.transparency = !view.transparency;
    redraw_ = true;
  }
  if (ScreenHelpKey(TScreenHelp::PixelEditor)) redraw_ = true;
  if (KeyHit(KEY_F3) > 0) Undo();
  if (KeyHit(KEY_F4) > 0) Redo();
  if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) redraw_ = true;
  const bool escape = KeyHit(KEY_ESCAPE) > 0;
  const TCloseAnswer close = TakeCloseRequest(TCloseTo::Owner, [&] { return Leave(result); });
  if (close == TCloseAnswer::Allowed) return true;
  return escape && close == TCloseAnswer::NoRequest && Leave(result);
}

void TPixelEditor::DrawPicture() {
  const TPixelEditorView& view = View();
  const int w = ScreenW(), h = AreaH();
  const float z = view.zoom;
  // Clips the picture to its area, so an enlarged image can't run over the bar; the full viewport
  // is restored at the end.
  SetViewport(0, 0, w, h);
  SetColorRGB(kPictureAreaColour);
  DrawRect(0, 0, static_cast<float>(w), static_cast<float>(h));
  const float x0 = -scrollX_ * z, y0 = -scrollY_ * z;
  const float right = (work_->fWidth - scrollX_) * z, bottom = (work_->fHeight - scrollY_) * z;
  // The part of the picture on the screen.
  const int vx0 = std::max(0, static_cast<int>(x0)), vy0 = std::max(0, static_cast<int>(y0));
  const int vx1 = std::min(w, static_cast<int>(std::ceil(right))),
            vy1 = std::min(h, static_cast<int>(std::ceil(bottom)));
  if (vx1 > vx0 && vy1 > vy0) {
    // Rebuilt only after a change to the pixels or a switch of transparency; zooming and scrolling
    // reuse the drawable.
    if (!drawable_ || drawableAlpha_ != view.transparency) {
      drawableAlpha_ = view.transparency;
      // With the view off, transparent colours show what their entry holds.
      drawable_ = TImage::FromPixmap(drawableAlpha_ ? OverChecker(*work_->ToPixmap(true)) : work_->ToPixmap(false));
    }
    SetBlend(TBlend::Solid);
    SetColorRGB(kWhite);
    SetScale(z, z);
    if (drawable_) DrawImage(*drawable_, x0, y0);
    SetScale(1, 1);
    SetBlend(TBlend::Mask);
    if (view.grid) {
      SetColorRGB(kGridColour);
      // Starts at the first multiple of 8 at or after the scroll offset: 10 gives 17 / 8 * 8 = 16,
      // drawn at (16 - 10) * 4 = 24 for zoom 4.
      for (int c = (scrollX_ + 7) / 8 * 8; c < work_->fWidth; c += 8) {
        const float x = (c - scrollX_) * z;
        if (x >= w) break;
        DrawRect(x, static_cast<float>(vy0), 1, static_cast<float>(vy1 - vy0));
      }
      for (int r = (scrollY_ + 7) / 8 * 8; r < work_->fHeight; r += 8) {
        const float y = (r - scrollY_) * z;
        if (y >= h) break;
        DrawRect(static_cast<float>(vx0), y, static_cast<float>(vx1 - vx0), 1);
      }
    }
  }
  // The picture's right and bottom edges.
  SetColorRGB(kWhite);
  // The lines lie just past the last pixel and are cut at the top and left of the screen; the
  // extra 1 closes the corner where they meet.
  const float top = std::max(0.0f, y0), leftEdge = std::max(0.0f, x0);
  if (right >= 0 && bottom >= 0) {
    DrawRect(right, top, 1, bottom - top + 1);
    DrawRect(leftEdge, bottom, right - leftEdge + 1, 1);
  }
  SetViewport(0, 0, ScreenW(), ScreenH());
}

void TPixelEditor::DrawBar() {
  const int y = BarY();
  auto swatch = [&](int index, int x) {
    // Colours the table lacks show the checker glyph, so the bar keeps its width and the labels
    // their places.
    if (index < Colours()) {
      SetColorRGB(work_->fColorTable[static_cast<size_t>(index)] & 0xFFFFFF);
      DrawRect(static_cast<float>(x), static_cast<float>(y), 8, 8);
    } else {
      SetColorRGB(kWhite);
      DrawGlyph(GLYPH_CHECKER, x, y);
    }
  };
  swatch(colour_, 0);
  for (int i = 0; i < swatches_; ++i) swatch(i, 16 + 8 * i);
  SetColorRGB(undo_.Size > 0 ? kWhite : kDisabledGrey);
  DrawFontText("UNDO", UndoX(), y);
  SetColorRGB(redo_.Size > 0 ? kWhite : kDisabledGrey);
  DrawFontText("REDO", RedoX(), y);
  SetColorRGB(kWhite);
  std::string status = "Zoom=" + std::to_string(static_cast<int>(View().zoom * 100)) + "%";
  if (overImage_) status += " X=" + std::to_string(hoverX_) + " Y=" + std::to_string(hoverY_);
  DrawFontText(status, 8 * swatches_ + 104, y);
}

// Every colour in rows of the bar's width, the first row just above the
// bar, the frame's lower edge in the gap between picture area and bar.
void TPixelEditor::DrawPaletteBox() {
  const int rows = PaletteRows();
  DrawFrameBox(16, PaletteTop(), swatches_, rows, kWhite, 0);
  for (int k = 0; k < Colours(); ++k) {
    SetColorRGB(work_->fColorTable[static_cast<size_t>(k)] & 0xFFFFFF);
    DrawRect(static_cast<float>(16 + 8 * (k % swatches_)), static_cast<float>(AreaH() - 8 - 8 * (k / swatches_)), 8, 8);
  }
  SetColorRGB(kWhite);
}

void TPixelEditor::Draw() {
  Cls();
  DrawPicture();
  DrawBar();
  if (paletteOpen_) DrawPaletteBox();
}

TPixelEditorFrame::TPixelEditorFrame(const TIndexedImagePtr& image, TSwatchBar bar)
    : editor_(std::make_unique<TPixelEditor>(image, bar, false)) {}
// Defaulted here, where TPixelEditor is complete, as destroying a std::unique_ptr to it requires.
TPixelEditorFrame::~TPixelEditorFrame() = default;
void TPixelEditorFrame::Draw() { editor_->Draw(); }
void TPixelEditorFrame::PictureChanged() { editor_->PictureChanged(); }

TPixelEditorView& PixelEditorView() {
  static TPixelEditorView view;
  return view;
}

void ResetPixelEditorView() { PixelEditorView() = TPixelEditorView{}; }

bool EditImage(const TIndexedImagePtr& image, TSwatchBar bar, bool modified) {
  // The max keeps a negative pixel count from turning into a huge size_t. A picture whose pixel
  // store doesn't match its size is refused, as is null.
  if (!image || image->fPixels.size() != static_cast<size_t>(std::max(0, image->PixelCount()))) return false;
  TPixelEditor editor(image, bar, modified);
  FlushInput();  // the click or key that opened the editor draws nothing
  bool result = false;
  for (;;) {
    PollSystem();
    if (editor.Update(result)) break;
    PresentOrIdle(editor.Redraw(), [&] { editor.Draw(); });
  }
  // The key or click that ended the editor must not act in the caller's screen.
  FlushInput();
  return result;
}
