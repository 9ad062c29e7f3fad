// What screen tests share besides their fixtures: script steps and reading
// the font's text off a screenshot.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pixmap.h"

// Steps that press a key n times.
std::string Keys(const std::string& key, int n);
// Whether the shot shows text at (x, y), glyph by glyph: the glyph's colour
// where it is opaque, the background elsewhere.
bool ShowsText(const TPixmap& shot, const std::string& text, int x, int y, uint32_t background = 0);
// The same over a background of any colours (a frame rule): the glyph's
// colour exactly where it is opaque, and none of it elsewhere.
bool ShowsTextOver(const TPixmap& shot, const std::string& text, int x, int y);
