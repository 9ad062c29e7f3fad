// The screen, text and input layer every screen is built on: glyph images,
// text in 8-pixel cells, framed boxes, the menu backdrop, key repeat, idle
// waiting and the virtual resolution of game-sized views.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/glyphs.h"
#include "platform/graphics.h"

constexpr uint32_t kWhite = 0xFFFFFF;

void DrawFontText(const std::string& text, int x, int y, bool vertical = false);
void DrawGlyph(int frame, int x, int y);
void DrawFrameBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour);
// Rules across a framed box, joined to its frame: a row of cols cells at
// (x, y) with T-pieces in the frame's columns, or a column of rows cells
// with T-pieces in the frame's rows.
void DrawHorizontalRule(int x, int y, int cols);
void DrawVerticalRule(int x, int y, int rows);
// A one-pixel frame in the drawing colour just outside the w x h pixels at
// (x, y): a mark that hides nothing of what it frames.
void DrawOutline(int x, int y, int w, int h);
// The opening animation of a box; takes no input and never sleeps headless.
void ZoomBox(int x, int y, int cols, int rows, uint32_t frameColour, uint32_t fillColour);
void DrawMenuBackdrop();
// The level editor installs its edit-mode picture here: when it returns
// true it has drawn the screen and the backdrop darkens it. Returns the
// scene it replaces, so a screen above can put it back.
std::function<bool()> SetMenuBackdropScene(std::function<bool()> drawScene);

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
// A game-sized frame is drawn at the virtual size into a canvas and then
// stretched once over the virtual viewport: each game pixel becomes an even
// block, and the frame costs one scaled copy instead of one per image. The
// Virtual* calls in between draw into it at one pixel per virtual pixel.
void BeginVirtualFrame();
void EndVirtualFrame();
int VirtualWidth();
int VirtualHeight();

// Tests: forget the glyph images, mouse, repeat counters and virtual mode.
void ResetScreenState();
