#include "platform/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/pixmap_io.h"
#include "platform/platform_internal.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/window_scale.h"

namespace {
struct TGraphicsState {
  std::string driver;
  std::string title = "Krantel";
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Everything is drawn into this texture, so the frame just presented stays
  // readable whatever the renderer does with its own buffers.
  SDL_Texture* backBuffer = nullptr;
  // A copy of the frame presented last: the window is drawn from it again
  // when it is uncovered or resized, and shots are taken from it.
  SDL_Texture* presented = nullptr;
  bool havePresented = false;
  int maxTextureWidth = 0, maxTextureHeight = 0;  // 0: no limit
  // Bumped on every open, so images know their textures died with the renderer.
  uint64_t generation = 0;
  int width = 0, height = 0, depth = 0, hertz = 60;
  uint32_t color = 0xFFFFFF, clsColor = 0;
  TBlend blend = TBlend::Mask;
  float alpha = 1, scaleX = 1, scaleY = 1, originX = 0, originY = 0;
  int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
  // What is drawn into: the back buffer, or an open canvas of its own size.
  bool inCanvas = false;
  int targetWidth = 0, targetHeight = 0;
  int savedView[4] = {0, 0, 0, 0};
  std::chrono::steady_clock::time_point nextFrame{};
  int windowScale = 0;  // of the first window; 0: the largest that fits the desktop
  // The window as the user left it, taken again when a window of the same
  // screen size opens (back from fullscreen).
  int keptWidth = 0, keptHeight = 0, keptForWidth = 0, keptForHeight = 0;
  bool keptMaximised = false;
  // The window's size in renderer pixels when it was last drawn; the mouse
  // is mapped through what the user sees.
  int shownWidth = 0, shownHeight = 0;
};
// Built on first use, so the state is ready whichever function is called first.
TGraphicsState& State() {
  static TGraphicsState s;
  return s;
}

bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Windows would otherwise enlarge the window's picture itself, blurred,
  // on a display set above 100 %; the screen's own whole factor does it sharply.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The SDL render driver the program's driver name stands for; "" = SDL's choice.
std::string RenderDriverFor(const std::string& name) {
  // A headless run ignores the chosen driver, so it draws in software whatever the settings say.
  if (HeadlessRun()) return "software";
  std::string n = Upper(name);
  if (n == "GL") return "opengl";
#ifdef _WIN32
  if (n == "D3D9") return "direct3d";
#endif
  if (n == "D3D7") return "software";
  return "";
}

// Gives -1 when SDL lacks the driver, which SDL_CreateRenderer takes as leave to choose one
// itself.
int RenderDriverIndex(const std::string& sdlName) {
  int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && sdlName == info.name) return i;
  }
  return -1;
}

// Turns the viewport into SDL's clip rectangle for the current target. It only clips: drawing
// coordinates are not shifted by the viewport's corner. Call it again after the target changes or
// the clip is lifted.
void ApplyViewportClip() {
  auto& s = State();
  if (!s.renderer) return;
  SDL_Rect r{s.viewX, s.viewY, std::max(0, s.viewWidth), std::max(0, s.viewHeight)};
  // A viewport covering the target needs no clip: 0, 0, 640, 480 on a 640 by 480 target clears it,
  // while a width of 639 sets one.
  bool whole = r.x <= 0 && r.y <= 0 && r.x + r.w >= s.targetWidth && r.y + r.h >= s.targetHeight;
  SDL_RenderSetClipRect(s.renderer, whole ? nullptr : &r);
  // SDL treats an empty clip rectangle as "no clipping": keep nothing visible instead.
  if (!whole && (r.w == 0 || r.h == 0)) {
    // One pixel wholly outside the target is a non-empty clip that still lets nothing through.
    SDL_Rect none{-2, -2, 1, 1};
    SDL_RenderSetClipRect(s.renderer, &none);
  }
}

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128.
uint8_t AlphaByte() { return static_cast<uint8_t>(std::lround(std::clamp(State().alpha, 0.0f, 1.0f) * 255.0f)); }

// Mask shares the blending mode with Alpha, because its textures hold only alpha 0 or 255 and
// blending those either skips or replaces a pixel. DrawRect handles Mask itself.
SDL_BlendMode SdlBlend(TBlend blend) {
  switch (blend) {
    case TBlend::Solid:
      return SDL_BLENDMODE_NONE;
    case TBlend::Shade:
      return SDL_BLENDMODE_MUL;
    case TBlend::Mask:
    case TBlend::Alpha:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

// Copies a part of the pixmap into tightly packed rows of 0xAARRGGBB values, the layout
// MakeTexture uploads. With binaryAlpha, 0x7F102030 becomes 0x00102030 and 0x80102030 becomes
// 0xFF102030.
std::vector<uint32_t> PixelsOf(const TPixmap& p, int x0, int y0, int w, int h, bool binaryAlpha) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = p.ReadPixel(x0 + x, y0 + y);
      // Masked drawing is an alpha test: a pixel is either drawn or not.
      if (binaryAlpha) v = (v & 0xFFFFFFu) | ((v >> 24) >= 0x80 ? 0xFF000000u : 0u);
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
    }
  return px;
}

// Uploads a part of a pixmap as a texture of its own. The caller owns the result and must handle
// null, which comes back without a renderer, for an empty area or when SDL refuses the size.
SDL_Texture* MakeTexture(const TPixmap& p, int x0, int y0, int w, int h, bool binaryAlpha) {
  auto& s = State();
  if (!s.renderer || w <= 0 || h <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  auto px = PixelsOf(p, x0, y0, w, h, binaryAlpha);
  // The pitch is in bytes: four for each pixel, with no padding between rows.
  SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  return t;
}

// An image cut into equal frames, numbered left to right and then down. The pixmap is the lasting
// source; the textures are a cache that can be thrown away and rebuilt at any time.
class TSdlImage : public TImage {
 public:
  // Relies on the checks in FromPixmap: the frame size must be positive, since FrameOrigin divides
  // by it, and all frames must lie inside the pixmap.
  TSdlImage(TPixmapPtr pixmap, int fw, int fh, int frames)
      : fPixmap(std::move(pixmap)), fFrameWidth(fw), fFrameHeight(fh), fFrames(frames) {}
  ~TSdlImage() override { DropTextures(); }

  int Width() const override { return fFrameWidth; }
  int Height() const override { return fFrameHeight; }
  int Frames() const override { return fFrames; }
  void SetHandle(float x, float y) override {
    fHandleX = x;
    fHandleY = y;
  }
  float HandleX() const override { return fHandleX; }
  float HandleY() const override { return fHandleY; }
  TPixmapPtr FramePixmap(int frame) const override {
    if (frame < 0 || frame >= fFrames) return nullptr;
    int fx, fy;
    FrameOrigin(frame, fx, fy);
    return fPixmap->Window(fx, fy, fFrameWidth, fFrameHeight)->Copy();
  }
  TPixmapPtr Pixmap() const override { return fPixmap; }
  // Textures hold a copy of the pixels, so a change in the pixmap shows only after this drops them
  // and the next draw uploads again.
  void PixmapChanged() override { DropTextures(); }

  // With a pixmap 100 wide and frames of 32 by 32, three fit in a row and the last 4 columns stay
  // unused; frame 4 then starts at 32, 32.
  void FrameOrigin(int frame, int& x, int& y) const {
    int perRow = std::max(1, fPixmap->Width() / fFrameWidth);
    x = (frame % perRow) * fFrameWidth;
    y = (frame / perRow) * fFrameHeight;
  }

  // The texture holding the frame and the frame's place in it.
  SDL_Texture* TextureFor(int frame, bool masked, SDL_Rect& src) {
    auto& s = State();
    // Must come before any cached pointer is used, as those of an earlier generation point at
    // freed textures.
    if (fGeneration != s.generation) {
      // The renderer these belonged to is gone and took them with it.
      for (auto& set : fSets) set.textures.clear();
      fGeneration = s.generation;
    }
    // Masked and plain drawing need different alpha values in the texture, so each has its own set
    // and switching the blend does not force a new upload.
    TTextureSet& set = fSets[masked ? 1 : 0];
    int fx, fy;
    FrameOrigin(frame, fx, fy);
    // The whole pixmap goes into one texture if both sides fit the renderer's limit; a limit of 0
    // lets any size pass.
    bool atlas = (s.maxTextureWidth == 0 || fPixmap->Width() <= s.maxTextureWidth) &&
                 (s.maxTextureHeight == 0 || fPixmap->Height() <= s.maxTextureHeight);
    if (atlas) {
      if (set.textures.empty())
        set.textures.push_back(MakeTexture(*fPixmap, 0, 0, fPixmap->Width(), fPixmap->Height(), masked));
      src = SDL_Rect{fx, fy, fFrameWidth, fFrameHeight};
      return set.textures[0];
    }
    // Too large for one texture: one per frame, made when first drawn.
    if (set.textures.empty()) set.textures.assign(static_cast<size_t>(fFrames), nullptr);
    SDL_Texture*& t = set.textures[static_cast<size_t>(frame)];
    // A slot left null by a failed upload is tried again on the next draw of that frame.
    if (!t) t = MakeTexture(*fPixmap, fx, fy, fFrameWidth, fFrameHeight, masked);
    src = SDL_Rect{0, 0, fFrameWidth, fFrameHeight};
    return t;
  }

 private:
  struct TTextureSet {
    std::vector<SDL_Texture*> textures;
  };
  // Destroys textures only while the renderer that made them is still alive; otherwise they are
  // already gone and the pointers are merely forgotten.
  void DropTextures() {
    auto& s = State();
    for (auto& set : fSets) {
      if (fGeneration == s.generation && s.renderer)
        for (SDL_Texture* t : set.textures)
          if (t) SDL_DestroyTexture(t);
      set.textures.clear();
    }
  }

  TPixmapPtr fPixmap;
  int fFrameWidth, fFrameHeight, fFrames;
  float fHandleX = 0, fHandleY = 0;
  TTextureSet fSets[2];  // plain and alpha-tested
  // Starts at 0, while the first successful open raises the counter to 1, so the first draw adopts
  // the current generation.
  uint64_t fGeneration = 0;
};

// A drawing surface whose pixels exist only in its texture. Unlike an image it has nothing to
// rebuild them from, so after a renderer change its contents must be drawn again.
class TSdlCanvas : public TCanvas {
 public:
  TSdlCanvas(int width, int height) : fWidth(width), fHeight(height) {}
  ~TSdlCanvas() override {
    auto& s = State();
    // A texture of an older generation was freed with its renderer; destroying it here would free
    // it twice.
    if (fTexture && fGeneration == s.generation && s.renderer) SDL_DestroyTexture(fTexture);
    if (fWide && fWideGeneration == s.generation && s.renderer) SDL_DestroyTexture(fWide);
  }
  int Width() const override { return fWidth; }
  int Height() const override { return fHeight; }

  // Made again after the renderer was replaced (a fullscreen toggle).
  SDL_Texture* Texture() {
    auto& s = State();
    if (fGeneration != s.generation) {
      fTexture = nullptr;
      fGeneration = s.generation;
    }
    if (!fTexture && s.renderer) {
      fTexture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fWidth, fHeight);
      if (fTexture) SDL_SetTextureScaleMode(fTexture, SDL_ScaleModeNearest);
    }
    return fTexture;
  }
  // Null if nothing was drawn since the current renderer was made, so DrawCanvas skips the canvas
  // instead of showing a new texture with undefined contents.
  SDL_Texture* ExistingTexture() const { return fGeneration == State().generation ? fTexture : nullptr; }
  // The canvas stretched to a width, one row per canvas row.
  SDL_Texture* WideTexture(int width) {
    auto& s = State();
    if (fWideGeneration != s.generation) {
      fWide = nullptr;
      fWideGeneration = s.generation;
    }
    // The stretched copy is kept between draws and replaced only when the wanted width changes.
    if (fWide && fWideWidth != width) {
      SDL_DestroyTexture(fWide);
      fWide = nullptr;
    }
    if (!fWide && s.renderer) {
      fWide = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, fHeight);
      fWideWidth = width;
      // Its rows are copied to the back buffer as they are, without mixing in what lies below.
      if (fWide) SDL_SetTextureBlendMode(fWide, SDL_BLENDMODE_NONE);
    }
    return fWide;
  }

 private:
  int fWidth, fHeight;
  SDL_Texture* fTexture = nullptr;
  uint64_t fGeneration = 0;
  SDL_Texture* fWide = nullptr;
  int fWideWidth = 0;
  uint64_t fWideGeneration = 0;
};

// A rectangle of the current render target as an opaque pixmap.
TPixmapPtr ReadTargetPixels(const SDL_Rect& r) {
  auto p = TPixmap::Create(r.w, r.h, TPixelFormat::RGB24);
  if (!p || r.w <= 0 || r.h <= 0) return p;
  std::vector<uint32_t> px(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
  if (SDL_RenderReadPixels(State().renderer, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), r.w * 4) != 0) return nullptr;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      p->WritePixel(x, y, px[static_cast<size_t>(y) * static_cast<size_t>(r.w) + static_cast<size_t>(x)] | 0xFF000000u);
  return p;
}

// The size of a new window for a screen of that size: as the user left the
// last one, else the screen enlarged by the chosen factor, with room for a
// frame of that size. True when the factor was fitted to the desktop.
bool WindowSizeFor(int width, int height, int frameWidth, int frameHeight, int& windowWidth, int& windowHeight,
                   bool& maximise) {
  auto& s = State();
  windowWidth = width;
  windowHeight = height;
  maximise = false;
  // The dummy driver's desktop is made up: headless windows stay at the screen's size.
  if (HeadlessRun()) return false;
  if (s.keptForWidth == width && s.keptForHeight == height && s.keptWidth >= width && s.keptHeight >= height) {
    windowWidth = s.keptWidth;
    windowHeight = s.keptHeight;
    maximise = s.keptMaximised;
    return false;
  }
  SDL_Rect usable{0, 0, width, height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, width, height};
  int factor = FirstWindowFactor(s.windowScale, width, height, usable.w - frameWidth, usable.h - frameHeight);
  const bool tooLarge = factor > kMaxWindowSide / width || factor > kMaxWindowSide / height;
  if (tooLarge) factor = LargestWholeFactor(width, height, usable.w - frameWidth, usable.h - frameHeight);
  windowWidth = width * factor;
  windowHeight = height * factor;
  return s.windowScale < 1 || tooLarge;
}

// Copies the back buffer into the frame kept as presented.
void KeepPresentedFrame() {
  auto& s = State();
  if (!s.presented) {
    s.presented = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, s.width, s.height);
    if (!s.presented) return;
    SDL_SetTextureBlendMode(s.presented, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(s.presented, SDL_ScaleModeNearest);
  }
  SDL_SetRenderTarget(s.renderer, s.presented);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_RenderCopy(s.renderer, s.backBuffer, nullptr, nullptr);
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ApplyViewportClip();
  s.havePresented = true;
}

// Draws the presented frame into the window, enlarged by a whole factor and
// centred on black, and shows it.
void ShowOnWindow() {
  auto& s = State();
  SDL_Texture* frame = s.havePresented ? s.presented : s.backBuffer;
  SDL_SetRenderTarget(s.renderer, nullptr);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  // Asked with the window as the target: otherwise SDL answers the target's size.
  SDL_GetRendererOutputSize(s.renderer, &s.shownWidth, &s.shownHeight);
  const TScreenPlacement p = PlaceScreen(s.width, s.height, s.shownWidth, s.shownHeight);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_Rect dst{p.x, p.y, s.width * p.factor, s.height * p.factor};
  SDL_RenderCopy(s.renderer, frame, nullptr, &dst);
  SDL_RenderPresent(s.renderer);
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ApplyViewportClip();
}

// Frees textures first, then the renderer, then the window, since each depends on the next. Every
// step checks for null, so it also clears up after an open that failed halfway.
void DestroyRenderer() {
  auto& s = State();
  s.inCanvas = false;
  if (s.presented) SDL_DestroyTexture(s.presented);
  s.presented = nullptr;
  s.havePresented = false;
  if (s.backBuffer) SDL_DestroyTexture(s.backBuffer);
  s.backBuffer = nullptr;
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
}
}  // namespace

SDL_Window* platform_internal::Window() { return State().window; }

void platform_internal::RepaintWindow() {
  auto& s = State();
  if (!s.renderer || s.inCanvas) return;
  ShowOnWindow();
}

void platform_internal::ResizeWindow(int width, int height) {
  auto& s = State();
  if (!s.window || s.depth != 0) return;
  SDL_SetWindowSize(s.window, std::clamp(width, 1, kMaxWindowSide), std::clamp(height, 1, kMaxWindowSide));
  RepaintWindow();
}

bool platform_internal::WindowPointToScreen(int windowX, int windowY, int& x, int& y) {
  auto& s = State();
  x = windowX;
  y = windowY;
  if (!s.window || !s.renderer) return true;
  // Window points and renderer pixels differ on high-density displays.
  int pw = 0, ph = 0;
  SDL_GetWindowSize(s.window, &pw, &ph);
  const int ow = s.shownWidth > 0 ? s.shownWidth : pw, oh = s.shownHeight > 0 ? s.shownHeight : ph;
  if (pw > 0 && ph > 0 && (pw != ow || ph != oh)) {
    windowX = static_cast<int>(static_cast<int64_t>(windowX) * ow / pw);
    windowY = static_cast<int>(static_cast<int64_t>(windowY) * oh / ph);
  }
  return WindowToScreen(PlaceScreen(s.width, s.height, ow, oh), s.width, s.height, windowX, windowY, x, y);
}

TPixmapPtr platform_internal::WindowFrame() {
  auto& s = State();
  if (!s.renderer || s.inCanvas) return nullptr;
  SDL_SetRenderTarget(s.renderer, nullptr);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(s.renderer, &ww, &wh);
  TPixmapPtr frame = ReadTargetPixels(SDL_Rect{0, 0, ww, wh});
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ApplyViewportClip();
  return frame;
}

// Only stored here; it takes effect at the next OpenGraphics.
void SetGraphicsDriver(const std::string& name) { State().driver = name; }

bool GraphicsModeExists(int width, int height, int depth) {
  if (width <= 0 || height <= 0) return false;
  if (depth != 0 && depth != 16 && depth != 24 && depth != 32) return false;
  // Nothing is shown in a headless run; any sane size works there.
  if (HeadlessRun()) return width <= 8192 && height <= 8192;
  if (!EnsureVideo()) return false;
  // Fullscreen covers the desktop and draws the screen enlarged on it.
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= width && desktop.h >= height) return true;
  // Desktop modes come in 24/32 bits; a 16-bit request is served by them.
  int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w == width && m.h == height) return true;
  }
  return false;
}

bool OpenGraphics(int width, int height, int depth, int hertz) {
  auto& s = State();
  CloseGraphics();
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  if (!EnsureVideo()) return false;
  bool fullscreen = depth != 0 && !HeadlessRun();
  // A desktop that holds the screen keeps its own mode; only a smaller one
  // is switched to the mode of the screen's size.
  SDL_DisplayMode desktop;
  bool onDesktop =
      fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= width && desktop.h >= height;
  Uint32 flags = !fullscreen ? SDL_WINDOW_RESIZABLE : onDesktop ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
  int windowWidth = width, windowHeight = height;
  bool maximise = false;
  const bool fitted = !fullscreen && WindowSizeFor(width, height, 0, 0, windowWidth, windowHeight, maximise);
  s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                              windowHeight, flags);
  if (!s.window) return false;
  // The frame's size is known once the window is shown: a window fitted to
  // the desktop must fit with its title bar too.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (fitted && SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) == 0 && top + bottom > 0) {
    int w = windowWidth, h = windowHeight;
    WindowSizeFor(width, height, left + right, top + bottom, w, h, maximise);
    if (w != windowWidth || h != windowHeight) {
      SDL_SetWindowSize(s.window, w, h);
      SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  if (fullscreen && !onDesktop) {
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, hertz, nullptr}, got;
    if (SDL_GetClosestDisplayMode(0, &want, &got)) SDL_SetWindowDisplayMode(s.window, &got);
  }
  if (!fullscreen) {
    SDL_SetWindowMinimumSize(s.window, width, height);
    if (maximise) SDL_MaximizeWindow(s.window);
  }
  std::string sdlDriver = RenderDriverFor(s.driver);
  int index = sdlDriver.empty() ? -1 : RenderDriverIndex(sdlDriver);
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE | (sdlDriver == "software" ? SDL_RENDERER_SOFTWARE : 0);
  s.renderer = SDL_CreateRenderer(s.window, index, rflags);
  if (!s.renderer && index >= 0) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!s.renderer) {
    DestroyRenderer();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(s.renderer, &info) == 0) {
    s.maxTextureWidth = info.max_texture_width;
    s.maxTextureHeight = info.max_texture_height;
  }
  s.backBuffer = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!s.backBuffer) {
    DestroyRenderer();
    return false;
  }
  SDL_SetTextureBlendMode(s.backBuffer, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(s.backBuffer, SDL_ScaleModeNearest);
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ++s.generation;
  s.width = s.targetWidth = width;
  s.height = s.targetHeight = height;
  s.depth = depth;
  s.hertz = hertz > 0 ? hertz : 60;
  s.viewX = s.viewY = 0;
  s.viewWidth = width;
  s.viewHeight = height;
  ApplyViewportClip();
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  s.nextFrame = std::chrono::steady_clock::now();
  return true;
}

void CloseGraphics() {
  auto& s = State();
  if (!s.window && !s.renderer) return;
  if (s.window && s.depth == 0 && !HeadlessRun()) {
    SDL_GetWindowSize(s.window, &s.keptWidth, &s.keptHeight);
    s.keptMaximised = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0;
    s.keptForWidth = s.width;
    s.keptForHeight = s.height;
  }
  DestroyRenderer();
  // Images still hold textures of the old renderer: a new generation makes
  // them build fresh ones from their pixmaps.
  ++s.generation;
  s.width = s.height = s.depth = 0;
  s.targetWidth = s.targetHeight = 0;
  s.shownWidth = s.shownHeight = 0;
}

void SetWindowScale(int factor) { State().windowScale = std::max(0, factor); }

bool GraphicsOpen() { return State().renderer != nullptr; }
int GraphicsWidth() { return State().width; }
int GraphicsHeight() { return State().height; }
int GraphicsDepth() { return State().depth; }

void SetWindowTitle(const std::string& title) {
  auto& s = State();
  s.title = title;
  if (s.window) SDL_SetWindowTitle(s.window, title.c_str());
}

std::string WindowTitle() { return State().title; }

std::string GraphicsRendererName() {
  SDL_RendererInfo info;
  if (!State().renderer || SDL_GetRendererInfo(State().renderer, &info) != 0) return "";
  return info.name;
}

// Clears the whole of the current target, back buffer or canvas, and not just the viewport.
void Cls() {
  auto& s = State();
  if (!s.renderer) return;
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_SetRenderDrawColor(s.renderer, (s.clsColor >> 16) & 0xFF, (s.clsColor >> 8) & 0xFF, s.clsColor & 0xFF, 255);
  SDL_RenderClear(s.renderer);
  ApplyViewportClip();
}

void Flip(bool paced) {
  auto& s = State();
  if (!s.renderer) return;
  EndCanvas();
  // Headless, nobody looks at the window: the back buffer is the frame, and
  // copies are made only for shots and for a window resized by the script.
  if (HeadlessRun()) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    const bool resized = ww != s.width || wh != s.height;
    if (platform_internal::ScriptTakesShots() || resized) KeepPresentedFrame();
    if (resized) ShowOnWindow();
    SDL_RenderFlush(s.renderer);
    return;
  }
  KeepPresentedFrame();
  ShowOnWindow();
  if (!paced) return;
  // Pace to the refresh rate against a running target, so frames do not drift;
  // after a long stall start counting afresh instead of racing to catch up.
  using namespace std::chrono;
  auto frame = duration_cast<steady_clock::duration>(duration<double>(1.0 / s.hertz));
  auto now = steady_clock::now();
  s.nextFrame += frame;
  if (s.nextFrame < now - frame) s.nextFrame = now;
  if (s.nextFrame > now) std::this_thread::sleep_until(s.nextFrame);
}

// Values outside 0 to 255 are clamped, not wrapped: 300, -5, 16 gives 0xFF0010.
void SetColor(int r, int g, int b) {
  State().color = (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
                  (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}
void SetColorRGB(uint32_t rgb) { State().color = rgb & 0xFFFFFF; }
uint32_t GetColorRGB() { return State().color; }
void SetClsColor(int r, int g, int b) {
  State().clsColor = (static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16) |
                     (static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(b, 0, 255));
}
void SetClsColorRGB(uint32_t rgb) { State().clsColor = rgb & 0xFFFFFF; }
uint32_t GetClsColorRGB() { return State().clsColor; }
void SetBlend(TBlend blend) { State().blend = blend; }
TBlend GetBlend() { return State().blend; }
void SetAlpha(float alpha) { State().alpha = std::clamp(alpha, 0.0f, 1.0f); }
float GetAlpha() { return State().alpha; }
// Scales sizes and image handles, not the positions passed to the drawing calls; a negative value
// mirrors.
void SetScale(float sx, float sy) {
  State().scaleX = sx;
  State().scaleY = sy;
}
void GetScale(float& sx, float& sy) {
  sx = State().scaleX;
  sy = State().scaleY;
}
// Added to the position of rectangles, images and canvases, and not affected by the scale. The
// viewport ignores it.
void SetOrigin(float x, float y) {
  State().originX = x;
  State().originY = y;
}
void GetOrigin(float& x, float& y) {
  x = State().originX;
  y = State().originY;
}
// In pixels of the current target. A width or height of zero or less hides all drawing. While a
// canvas is open the change ends with it, as EndCanvas restores the saved viewport.
void SetViewport(int x, int y, int width, int height) {
  auto& s = State();
  s.viewX = x;
  s.viewY = y;
  s.viewWidth = width;
  s.viewHeight = height;
  ApplyViewportClip();
}
void GetViewport(int& x, int& y, int& width, int& height) {
  auto& s = State();
  x = s.viewX;
  y = s.viewY;
  width = s.viewWidth;
  height = s.viewHeight;
}

void DrawRect(float x, float y, float width, float height) {
  auto& s = State();
  if (!s.renderer) return;
  float w = width * s.scaleX, h = height * s.scaleY;
  SDL_FRect r{s.originX + x, s.originY + y, w, h};
  // A negative scale mirrors around the position.
  if (r.w < 0) {
    // With x 10, width 20 and scale -1, the rectangle runs from -10 to 10.
    r.x += r.w;
    r.w = -r.w;
  }
  if (r.h < 0) {
    r.y += r.h;
    r.h = -r.h;
  }
  uint8_t a = s.blend == TBlend::Alpha ? AlphaByte() : 255;
  // A rectangle has no transparent pixels, so Mask draws it solid; the alpha setting counts for
  // Alpha alone.
  SDL_SetRenderDrawBlendMode(s.renderer, s.blend == TBlend::Mask ? SDL_BLENDMODE_NONE : SdlBlend(s.blend));
  SDL_SetRenderDrawColor(s.renderer, (s.color >> 16) & 0xFF, (s.color >> 8) & 0xFF, s.color & 0xFF, a);
  SDL_RenderFillRectF(s.renderer, &r);
}

// A frame size of zero or less means the whole pixmap as a single frame, whatever count was
// passed. A frame larger than the pixmap, or more frames than fit, gives null.
std::shared_ptr<TImage> TImage::FromPixmap(const TPixmapPtr& pixmap, int frameWidth, int frameHeight, int frames) {
  if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0) return nullptr;
  if (frameWidth <= 0 || frameHeight <= 0) {
    frameWidth = pixmap->Width();
    frameHeight = pixmap->Height();
    frames = 1;
  }
  if (frames <= 0 || frameWidth > pixmap->Width() || frameHeight > pixmap->Height()) return nullptr;
  // Only whole cells count: 100 by 64 pixels with frames of 32 by 32 hold 3 times 2, so a count of
  // 7 is refused.
  int64_t cells = static_cast<int64_t>(pixmap->Width() / frameWidth) * (pixmap->Height() / frameHeight);
  if (frames > cells) return nullptr;
  // The pixmap is shared, not copied; it outlives the textures (a fullscreen
  // toggle rebuilds them from it).
  return std::make_shared<TSdlImage>(pixmap, frameWidth, frameHeight, frames);
}

std::shared_ptr<TImage> TImage::FromFile(const std::string& path, int frameWidth, int frameHeight, int frames) {
  // A file that cannot be loaded arrives as a null pixmap, which FromPixmap turns into a null
  // image.
  return FromPixmap(LoadPixmap(path), frameWidth, frameHeight, frames);
}

std::shared_ptr<TImage> TImage::FromResource(const std::string& name, int frameWidth, int frameHeight, int frames) {
  auto stream = OpenResource(name);
  if (!stream) return nullptr;
  return FromPixmap(LoadPixmap(*stream), frameWidth, frameHeight, frames);
}

// Draws one frame so that its handle lands on the given position, tinted by the current color. A
// frame out of range or a missing texture draws nothing.
void DrawImage(const TImage& image, float x, float y, int frame) {
  auto& s = State();
  if (!s.renderer || frame < 0 || frame >= image.Frames()) return;
  // Images are only made here; the texture cache is not part of their value.
  auto* sdlImage = dynamic_cast<const TSdlImage*>(&image);
  if (!sdlImage) return;
  auto& img = const_cast<TSdlImage&>(*sdlImage);
  bool masked = s.blend == TBlend::Mask;
  SDL_Rect src;
  SDL_Texture* t = img.TextureFor(frame, masked, src);
  if (!t) return;
  // The texture is shared by all draws of the image and keeps its settings, so color, alpha and
  // blend are set anew each time.
  SDL_SetTextureColorMod(t, (s.color >> 16) & 0xFF, (s.color >> 8) & 0xFF, s.color & 0xFF);
  SDL_SetTextureAlphaMod(t, s.blend == TBlend::Alpha ? AlphaByte() : 255);
  SDL_SetTextureBlendMode(t, SdlBlend(s.blend));
  float sx = s.scaleX, sy = s.scaleY;
  // At x 100 with handle 16, width 32 and scale 2 the image covers 68 to 132. At scale -1 it
  // starts as 116 with width -32 and becomes 84 to 116, mirrored, the handle still on 100.
  SDL_FRect dst{s.originX + x - image.HandleX() * sx, s.originY + y - image.HandleY() * sy, image.Width() * sx,
                image.Height() * sy};
  int flip = SDL_FLIP_NONE;
  if (dst.w < 0) {
    dst.x += dst.w;
    dst.w = -dst.w;
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (dst.h < 0) {
    dst.y += dst.h;
    dst.h = -dst.h;
    flip |= SDL_FLIP_VERTICAL;
  }
  if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(s.renderer, t, &src, &dst);
  } else {
    SDL_RenderCopyExF(s.renderer, t, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

// No texture is made yet, so a canvas can be created before graphics are open; BeginCanvas makes
// it.
std::shared_ptr<TCanvas> TCanvas::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  return std::make_shared<TSdlCanvas>(width, height);
}

// Redirects drawing into the canvas until EndCanvas or Flip. Canvases do not nest: with one open
// it returns false and changes nothing.
bool BeginCanvas(TCanvas& canvas) {
  auto& s = State();
  auto* sdlCanvas = dynamic_cast<TSdlCanvas*>(&canvas);
  if (!s.renderer || s.inCanvas || !sdlCanvas) return false;
  SDL_Texture* t = sdlCanvas->Texture();
  if (!t || SDL_SetRenderTarget(s.renderer, t) != 0) return false;
  s.inCanvas = true;
  s.savedView[0] = s.viewX;
  s.savedView[1] = s.viewY;
  s.savedView[2] = s.viewWidth;
  s.savedView[3] = s.viewHeight;
  // The target size must be right before SetViewport, which compares the two to decide whether to
  // clip.
  s.targetWidth = canvas.Width();
  s.targetHeight = canvas.Height();
  SetViewport(0, 0, canvas.Width(), canvas.Height());
  return true;
}

// Harmless when no canvas is open, which lets Flip call it every time.
void EndCanvas() {
  auto& s = State();
  if (!s.inCanvas) return;
  s.inCanvas = false;
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  s.targetWidth = s.width;
  s.targetHeight = s.height;
  SetViewport(s.savedView[0], s.savedView[1], s.savedView[2], s.savedView[3]);
}

// Stretches the canvas to the given size at the position plus the origin; scale, color, alpha and
// blend have no effect. It draws nothing while a canvas is open.
void DrawCanvas(TCanvas& canvas, int x, int y, int width, int height) {
  auto& s = State();
  auto* sdlCanvas = dynamic_cast<TSdlCanvas*>(&canvas);
  SDL_Texture* t = sdlCanvas ? sdlCanvas->ExistingTexture() : nullptr;
  if (!s.renderer || s.inCanvas || !t || width <= 0 || height <= 0) return;
  // A plain copy: the software renderer then stretches without blending.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  x += static_cast<int>(s.originX);
  y += static_cast<int>(s.originY);
  SDL_Texture* wide = height > canvas.Height() ? sdlCanvas->WideTexture(width) : nullptr;
  // Also the way out when the wide texture cannot be made or drawn into: one direct stretch gives
  // the picture.
  if (!wide || SDL_SetRenderTarget(s.renderer, wide) != 0) {
    SDL_Rect dst{x, y, width, height};
    SDL_RenderCopy(s.renderer, t, nullptr, &dst);
    return;
  }
  // Enlarging: the software renderer stretches pixel by pixel, while rows
  // are copied whole; so stretch only across, then copy each row down as
  // often as it repeats. Less than half the time for a full screen.
  SDL_RenderSetClipRect(s.renderer, nullptr);
  // Without a destination the copy fills the wide texture, which has the canvas's height, so only
  // the width is stretched.
  SDL_RenderCopy(s.renderer, t, nullptr, nullptr);
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ApplyViewportClip();
  for (int row = 0; row < height; ++row) {
    // From 240 rows to 600, rows 0 to 2 come from row 0 and rows 3 and 4 from row 1. The product
    // is taken in 64 bits, and the result stays below the canvas height.
    const int from = static_cast<int>(static_cast<int64_t>(row) * canvas.Height() / height);
    SDL_Rect src{0, from, width, 1}, dst{x, y + row, width, 1};
    SDL_RenderCopy(s.renderer, wide, &src, &dst);
  }
}

TPixmapPtr platform_internal::PresentedFrame() {
  auto& s = State();
  if (!s.renderer) return nullptr;
  if (!s.havePresented) return GrabPixmap(0, 0, s.width, s.height);
  // GrabPixmap reads whatever is the current target, so the kept frame is made the target for the
  // read and the back buffer put back after.
  SDL_SetRenderTarget(s.renderer, s.presented);
  TPixmapPtr frame = GrabPixmap(0, 0, s.width, s.height);
  SDL_SetRenderTarget(s.renderer, s.backBuffer);
  ApplyViewportClip();
  return frame;
}

TPixmapPtr GrabPixmap(int x, int y, int width, int height) {
  auto& s = State();
  if (!s.renderer) return nullptr;
  int x0 = std::clamp(x, 0, s.width), y0 = std::clamp(y, 0, s.height);
  int x1 = std::clamp(x + std::max(0, width), x0, s.width), y1 = std::clamp(y + std::max(0, height), y0, s.height);
  return ReadTargetPixels(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}
