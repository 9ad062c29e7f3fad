// The screen, text and input layer every screen is built on: glyph images,
// text in 8-pixel cells, framed boxes, the menu backdrop, key repeat, idle
// waiting and the virtual resolution of game-sized views.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics.h"

constexpr int kFontFrames = 272;
constexpr int kIconFrames = 304;
constexpr uint32_t kWhite = 0xFFFFFF;

// Glyphs of the font that have a role of their own.
enum : int {
  GLYPH_BLOCK = 0,
  GLYPH_BLOCK2 = 1,
  GLYPH_CHECKER = 2,
  GLYPH_TOP_LEFT = 16,
  GLYPH_HORIZONTAL = 17,
  GLYPH_TOP_RIGHT = 18,
  GLYPH_VERTICAL = 19,
  GLYPH_BOTTOM_LEFT = 20,
  GLYPH_BOTTOM_RIGHT = 21,
  GLYPH_T_RIGHT = 22,
  GLYPH_CROSS = 23,
  GLYPH_T_LEFT = 24,
  GLYPH_T_DOWN = 25,
  GLYPH_T_UP = 26,
  GLYPH_ARROW_UP = 28,
  GLYPH_ARROW_DOWN = 29,
  GLYPH_ARROW_RIGHT = 30,  // the menu cursor
  GLYPH_ARROW_LEFT = 31,
  GLYPH_ATTRIBUTES = 256,  // 256..271: tile attribute symbols
};

// Loads the font and the icons: a file in the working folder first, then the
// built-in copy. False when the font could not be had at all.
bool LoadGlyphImages();
TImagePtr FontImage();
TImagePtr IconImage();  // null when the icons could not be loaded
void SetGlyphImages(TImagePtr font, TImagePtr icons);

void DrawFontText(const std::string& text, int x, int y, bool vertical = false);
void DrawGlyph(int frame, int x, int y);
void DrawFrameBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour);
// The opening animation of a box; takes no input and never sleeps headless.
void ZoomBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour);
void DrawMenuBackdrop();
// The level editor installs its edit-mode picture here: when it returns
// true it has drawn the screen and the backdrop darkens it.
void SetMenuBackdropScene(std::function<bool()> drawScene);

// Input helpers, called once per pass after PollSystem.
bool MouseMoved();
bool KeyRepeat(int key, int delay, int rate);
void FlushKeyRepeat();
void FlushInput();  // FlushKeyRepeat and the mouse
bool AnyKeyHit();
bool AltDown();  // either Alt key
// Sleeps (not in headless runs); true when the program was in the
// background meanwhile, so the caller redraws.
bool IdleWait(int ms);

void SetVirtualResolution(int width, int height);
void VirtualDrawRect(double x, double y, double w, double h);
void VirtualDrawImage(const TImage& image, double x, double y, int frame);
void VirtualTileImage(const TImage& image, double x, double y, int frame);
int VirtualWidth();
int VirtualHeight();

// Tests: forget the glyph images, mouse, repeat counters and virtual mode.
void ResetScreenState();
