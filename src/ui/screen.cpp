#include "ui/screen.h"

#include <array>
#include <cmath>
#include <utility>

#include "gamedata/actor_catalogue.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {
struct TScreenState {
  int mouseX = 0, mouseY = 0, lastMouseX = 0, lastMouseY = 0;
  std::array<uint8_t, 256> repeat{};
  int virtualWidth = 0, virtualHeight = 0;
  double scaleX = 1.0, scaleY = 1.0;
  // A virtual frame being drawn into its canvas, at one pixel per virtual pixel.
  TCanvasPtr canvas;
  bool inFrame = false;
  std::function<bool()> backdropScene;
};
TScreenState& State() {
  static TScreenState s;
  return s;
}

}  // namespace

void DrawGlyph(int frame, int x, int y) {
  const TImagePtr font = FontImage();
  // Frames out of range, or a font not loaded yet, draw nothing.
  if (font && frame >= 0 && frame < font->Frames())
    DrawImage(*font, static_cast<float>(x), static_cast<float>(y), frame);
}

void DrawFontText(const std::string& text, int x, int y, bool vertical) {
  int cx = x, cy = y;
  for (char ch : text) {
    // Without the unsigned step, bytes above 127 could turn negative where char is signed, and
    // DrawGlyph() would skip them.
    int code = static_cast<unsigned char>(ch);
    // Vertical text has no line breaks: code 10 is drawn as a glyph like the rest.
    if (vertical) {
      DrawGlyph(code, x, cy);
      cy += 8;
    } else if (code == 10) {
      cx = x;
      cy += 8;
    } else {
      DrawGlyph(code, cx, cy);
      cx += 8;
    }
  }
}

void DrawFrameBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour) {
  // x and y name the filled area; the frame takes one cell outside it. At x = 80 with 10 columns,
  // the sides stand at 72 and 160.
  SetColorRGB(fillColour);
  DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(8 * cols), static_cast<float>(8 * rows));
  SetColorRGB(frameColour);
  for (int i = 0; i < cols; ++i) {
    DrawGlyph(GLYPH_HORIZONTAL, x + 8 * i, y - 8);
    DrawGlyph(GLYPH_HORIZONTAL, x + 8 * i, y + 8 * rows);
  }
  for (int j = 0; j < rows; ++j) {
    DrawGlyph(GLYPH_VERTICAL, x - 8, y + 8 * j);
    DrawGlyph(GLYPH_VERTICAL, x + 8 * cols, y + 8 * j);
  }
  DrawGlyph(GLYPH_TOP_LEFT, x - 8, y - 8);
  DrawGlyph(GLYPH_BOTTOM_LEFT, x - 8, y + 8 * rows);
  DrawGlyph(GLYPH_TOP_RIGHT, x + 8 * cols, y - 8);
  DrawGlyph(GLYPH_BOTTOM_RIGHT, x + 8 * cols, y + 8 * rows);
  SetColorRGB(kWhite);
}

void DrawHorizontalRule(int x, int y, int cols) {
  DrawGlyph(GLYPH_T_RIGHT, x - 8, y);
  for (int i = 0; i < cols; ++i) DrawGlyph(GLYPH_HORIZONTAL, x + 8 * i, y);
  DrawGlyph(GLYPH_T_LEFT, x + 8 * cols, y);
}

void DrawVerticalRule(int x, int y, int rows) {
  DrawGlyph(GLYPH_T_DOWN, x, y - 8);
  for (int j = 0; j < rows; ++j) DrawGlyph(GLYPH_VERTICAL, x, y + 8 * j);
  DrawGlyph(GLYPH_T_UP, x, y + 8 * rows);
}

void DrawOutline(int x, int y, int w, int h) {
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  DrawRect(fx - 1, fy - 1, fw + 2, 1);
  DrawRect(fx - 1, fy + fh, fw + 2, 1);
  DrawRect(fx - 1, fy, 1, fh);
  DrawRect(fx + fw, fy, 1, fh);
}

void ZoomBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour) {
  // Both buffers get the backdrop first, so the growing frames stay on it;
  // those two frames need no pacing.
  for (int k = 0; k < 2; ++k) {
    Cls();
    DrawMenuBackdrop();
    Flip(false);
  }
  for (int i = 0; i < 10; ++i) {
    // Four pixels per missing cell keep the box centred: at i = 5, 20 columns become 10, moved in
    // by 40 pixels. The last step reaches only 9/10 of the size, so the caller still has to draw
    // the full box.
    int c = cols * i / 10, r = rows * i / 10;
    DrawFrameBox(x + (cols - c) * 4, y + (rows - r) * 4, c, r, frameColour, fillColour);
    Flip();
  }
}

std::function<bool()> SetMenuBackdropScene(std::function<bool()> drawScene) {
  return std::exchange(State().backdropScene, std::move(drawScene));
}

void DrawMenuBackdrop() {
  auto& s = State();
  if (s.backdropScene && s.backdropScene()) {
    SetBlend(TBlend::Shade);
    SetColorRGB(0x808080);
    DrawRect(0, 0, static_cast<float>(GraphicsWidth()), static_cast<float>(GraphicsHeight()));
    // Back to Mask, or whatever is drawn on the backdrop would be blended as shade too.
    SetBlend(TBlend::Mask);
  } else {
    SetColorRGB(0);
    DrawRect(0, 0, static_cast<float>(GraphicsWidth()), static_cast<float>(GraphicsHeight()));
  }
  SetColorRGB(kWhite);
}

// Compares with the position at the previous call, not the previous pass, so call it once per pass
// and share the result.
bool MouseMoved() {
  auto& s = State();
  s.lastMouseX = s.mouseX;
  s.lastMouseY = s.mouseY;
  s.mouseX = MouseX();
  s.mouseY = MouseY();
  return s.mouseX != s.lastMouseX || s.mouseY != s.lastMouseY;
}

bool KeyRepeat(int key, int delay, int rate) {
  if (key < 0 || key > 255) return false;
  uint8_t& counter = State().repeat[static_cast<size_t>(key)];
  if (KeyHit(key) > 0) {
    counter = 1;
    return true;
  }
  if (!KeyDown(key)) {
    counter = 0;
    return false;
  }
  // With delay 20 and rate 4, the hit sets the counter to 1 and the 20th held pass reports again;
  // the counter then goes back to 17, so a report follows every 4 passes. Delay must fit the byte
  // counter, and rate must not exceed delay. A key seen down with its counter at zero reports at
  // once.
  bool result = counter == 0 || counter == delay;
  if (counter == delay) counter = static_cast<uint8_t>(counter - rate);
  counter = static_cast<uint8_t>(counter + 1);
  return result;
}

void FlushKeyRepeat() {
  FlushKeys();
  auto& repeat = State().repeat;
  for (size_t k = 1; k < repeat.size(); ++k) repeat[k] = 0;
}

void FlushInput() {
  FlushKeyRepeat();
  FlushMouse();
}

bool AnyKeyHit() {
  for (int k = 1; k < 256; ++k)
    if (KeyHit(k) > 0) return true;
  return false;
}

bool AltDown() { return KeyDown(KEY_LALT) || KeyDown(KEY_RALT); }

bool IdleWait(int ms) {
  Delay(ms);
  bool wasSuspended = false;
  // A close request (or SIGTERM, which arrives as one) is honoured in the
  // background too: the screen asks or ends at once.
  while (AppSuspended() && !CloseRequestPending()) {
    wasSuspended = true;
    Delay(ms);
    PollSystem();  // only the event queue tells when the window is back
  }
  if (!wasSuspended) return false;
  // Hits and repeat counts gathered around the time in the background are dropped, so they do not
  // act on the screen when it returns.
  FlushMouse();
  FlushKeyRepeat();
  return true;
}

void SetVirtualResolution(int width, int height) {
  auto& s = State();
  if (width <= 0 || height <= 0) return;
  s.virtualWidth = width;
  s.virtualHeight = height;
  // Derived from the current graphics size, so it must be set again when that size changes. A 320
  // x 200 view on 640 x 480 gets the scales 2 and 2.4.
  s.scaleX = static_cast<double>(GraphicsWidth()) / width;
  s.scaleY = static_cast<double>(GraphicsHeight()) / height;
  SetScale(static_cast<float>(s.scaleX), static_cast<float>(s.scaleY));
  SetOrigin(0, 0);
  SetViewport(0, 0, static_cast<int>(width * s.scaleX), static_cast<int>(height * s.scaleY));
}

void BeginVirtualFrame() {
  auto& s = State();
  // A second begin inside an open frame does nothing, so frames do not nest.
  if (s.inFrame || s.virtualWidth <= 0 || s.virtualHeight <= 0) return;
  if (!s.canvas || s.canvas->Width() != s.virtualWidth || s.canvas->Height() != s.virtualHeight)
    s.canvas = TCanvas::Create(s.virtualWidth, s.virtualHeight);
  // Without a canvas every image is scaled on its own, as before.
  if (!s.canvas || !BeginCanvas(*s.canvas)) return;
  // Set only once the canvas is active; if that failed, EndVirtualFrame() does nothing and the
  // Virtual* calls go on scaling positions.
  s.inFrame = true;
  SetScale(1, 1);
  SetOrigin(0, 0);
}

void EndVirtualFrame() {
  auto& s = State();
  if (!s.inFrame) return;
  s.inFrame = false;
  EndCanvas();
  // Brings back the scale that BeginVirtualFrame() set to 1 for the canvas.
  SetScale(static_cast<float>(s.scaleX), static_cast<float>(s.scaleY));
  SetOrigin(0, 0);
  const int width = static_cast<int>(s.virtualWidth * s.scaleX), height = static_cast<int>(s.virtualHeight * s.scaleY);
  // The stretched frame replaces the screen; only what it leaves uncovered needs clearing.
  if (width < GraphicsWidth() || height < GraphicsHeight()) Cls();
  DrawCanvas(*s.canvas, 0, 0, width, height);
}

int VirtualWidth() { return State().virtualWidth; }
int VirtualHeight() { return State().virtualHeight; }

void VirtualDrawRect(double x, double y, double w, double h) {
  auto& s = State();
  // Only positions are multiplied here; sizes are left to the scale set through SetScale(). With
  // scaleX 2, x = 10 becomes 20 on the screen but stays 10 inside a frame.
  const double sx = s.inFrame ? 1.0 : s.scaleX, sy = s.inFrame ? 1.0 : s.scaleY;
  DrawRect(static_cast<float>(x * sx), static_cast<float>(y * sy), static_cast<float>(w), static_cast<float>(h));
}

void VirtualDrawImage(const TImage& image, double x, double y, int frame) {
  auto& s = State();
  const double sx = s.inFrame ? 1.0 : s.scaleX, sy = s.inFrame ? 1.0 : s.scaleY;
  DrawImage(image, static_cast<float>(x * sx), static_cast<float>(y * sy), frame);
}

void VirtualTileImage(const TImage& image, double x, double y, int frame) {
  auto& s = State();
  double w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return;
  // Whole widths off, so the first copy starts in (-w, 0].
  x = std::fmod(x, w);
  // For w = 32, x = 70 leaves 6 and starts at -26, while x = -40 leaves -8 and stays there.
  if (x > 0) x -= w;
  y = std::fmod(y, h);
  if (y > 0) y -= h;
  for (double py = y; py < s.virtualHeight; py += h)
    for (double px = x; px < s.virtualWidth; px += w) VirtualDrawImage(image, px, py, frame);
}

void ResetScreenState() {
  // The canvas has to be ended while inFrame still tells that it is open, as the next line forgets
  // both.
  if (State().inFrame) EndCanvas();
  State() = TScreenState{};
  SetGlyphImages(nullptr, nullptr);
}
