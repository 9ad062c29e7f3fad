// Window and 2D drawing over SDL2.
// Scale enlarges what is drawn (its size and handle), not its position; the
// origin moves positions; the viewport clips; the drawing colour tints images.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pixmap.h"

enum class TBlend { Mask, Solid, Alpha, Shade };

// "GL", "D3D9", "D3D7" or anything else (the default renderer).
void SetGraphicsDriver(const std::string& name);
// Whether fullscreen can show a screen of that size: the desktop holds it,
// or the display has a mode of that size.
bool GraphicsModeExists(int width, int height, int depth);
// depth 0 opens a resizable window; otherwise fullscreen. Either way the
// program draws on a screen of width x height, which is shown enlarged by
// the largest whole factor that fits, centred on black.
bool OpenGraphics(int width, int height, int depth, int hertz);
// The factor of the first window (later ones keep the size the user left);
// 0, the default, is the largest that fits the desktop.
void SetWindowScale(int factor);
void CloseGraphics();
bool GraphicsOpen();
int GraphicsWidth();
int GraphicsHeight();
int GraphicsDepth();  // 0 in a window
void SetWindowTitle(const std::string& title);
std::string WindowTitle();
// The SDL renderer in use ("opengl", "software", ...); "" when closed.
std::string GraphicsRendererName();

// Clears the whole back buffer (not only the viewport) with the clear colour.
void Cls();
// Presents the back buffer, paced to 60 Hz unless the run is headless or
// paced is false (frames that must not wait: please-wait notices).
void Flip(bool paced = true);

void SetColor(int r, int g, int b);
void SetColorRGB(uint32_t rgb);  // 0xRRGGBB
uint32_t GetColorRGB();
void SetClsColor(int r, int g, int b);
void SetClsColorRGB(uint32_t rgb);
uint32_t GetClsColorRGB();
void SetBlend(TBlend blend);
TBlend GetBlend();
void SetAlpha(float alpha);
float GetAlpha();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
void SetViewport(int x, int y, int width, int height);
void GetViewport(int& x, int& y, int& width, int& height);

void DrawRect(float x, float y, float width, float height);

// A drawable image: one pixmap cut into equal frames, left to right and top
// to bottom. It survives a fullscreen toggle.
class TImage {
 public:
  static std::shared_ptr<TImage> FromPixmap(const TPixmapPtr& pixmap, int frameWidth = 0, int frameHeight = 0,
                                            int frames = 1);
  static std::shared_ptr<TImage> FromFile(const std::string& path, int frameWidth = 0, int frameHeight = 0,
                                          int frames = 1);
  static std::shared_ptr<TImage> FromResource(const std::string& name, int frameWidth = 0, int frameHeight = 0,
                                              int frames = 1);
  virtual ~TImage() = default;

  virtual int Width() const = 0;  // of one frame
  virtual int Height() const = 0;
  virtual int Frames() const = 0;
  virtual void SetHandle(float x, float y) = 0;
  virtual float HandleX() const = 0;
  virtual float HandleY() const = 0;
  virtual TPixmapPtr FramePixmap(int frame) const = 0;
  // The pixels the frames are cut from. After changing them, call
  // PixmapChanged so the next draw uploads them again.
  virtual TPixmapPtr Pixmap() const = 0;
  virtual void PixmapChanged() = 0;
};
using TImagePtr = std::shared_ptr<TImage>;

// Frames outside 0..Frames()-1 draw nothing.
void DrawImage(const TImage& image, float x, float y, int frame = 0);

// An off-screen picture to draw into. Between BeginCanvas and EndCanvas
// every drawing call (Cls included) goes into it, at its own size, instead
// of into the back buffer. It survives a fullscreen toggle; its pixels do
// not, so it is meant to be drawn anew each frame.
class TCanvas {
 public:
  static std::shared_ptr<TCanvas> Create(int width, int height);
  virtual ~TCanvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};
using TCanvasPtr = std::shared_ptr<TCanvas>;

// False (and drawing stays on the back buffer) when the graphics are closed,
// another canvas is open or the renderer cannot draw into one. Viewport,
// scale and origin are the caller's to set; EndCanvas restores the viewport.
bool BeginCanvas(TCanvas& canvas);
void EndCanvas();
// Stretches the whole canvas over the rectangle, replacing what is there.
void DrawCanvas(TCanvas& canvas, int x, int y, int width, int height);

// A copy of a rectangle of the back buffer (clipped to it; null when the
// graphics are closed). Between a Flip and the next drawing call the back
// buffer holds the frame just presented.
TPixmapPtr GrabPixmap(int x, int y, int width, int height);
