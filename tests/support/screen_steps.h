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
