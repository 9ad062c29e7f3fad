#include "ui/text_viewer.h"

#include <algorithm>
#include <utility>

#include "base/text_util.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/text_viewer.h"

std::vector<std::string> ViewerLines(const std::vector<std::string>& text) {
  std::vector<std::string> lines;
  for (const auto& line : text)
    for (auto& piece : WrapToWidth(line, kViewerColumns, 2)) lines.push_back(std::move(piece));
  return lines;
}

int TextViewer(const std::vector<std::string>& text) {
  if (text.empty()) return 0;
  const std::vector<std::string> lines = ViewerLines(text);
  const int count = static_cast<int>(lines.size());
  const int cols = 62;
  const int left = (GraphicsWidth() - 480) / 2, top = 8;
  const int rows = GraphicsHeight() / 8 - 2;
  const int visible = std::max(rows - 4, 1);
  const int maxTop = std::max(0, count - visible);
  int t = 0;
  ZoomBox(left, top, cols, rows, kWhite, 0);
  FlushKeyRepeat();
  int wheel = MouseZ();  // earlier wheel turns do not count
  bool redraw = true, wholeScreen = false;
  for (;;) {
    PollSystem();
    int old = t;
    if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) redraw = wholeScreen = true;  // a new screen holds nothing yet
    int z = MouseZ();
    t -= 3 * (z - wheel);  // turning down (negative) moves towards the end
    wheel = z;
    if (KeyRepeat(KEY_DOWN, 20, 1)) ++t;
    if (KeyRepeat(KEY_UP, 20, 1)) --t;
    if (KeyRepeat(KEY_PAGEDOWN, 20, 4)) t += visible - 1;
    if (KeyRepeat(KEY_PAGEUP, 20, 4)) t -= visible - 1;
    if (KeyHit(KEY_HOME) > 0) t = 0;
    if (KeyHit(KEY_END) > 0) t = maxTop;
    t = std::clamp(t, 0, maxTop);
    if (t != old) redraw = true;
    if (KeyHit(KEY_ESCAPE) > 0 || BoxCloseRequested()) break;
    PresentOrIdle(redraw, [&] {
      if (wholeScreen) {
        Cls();
        DrawMenuBackdrop();
        wholeScreen = false;
      }
      DrawFrameBox(left, top, cols, rows, kWhite, 0);
      int shown = std::min(visible, count - t);
      for (int i = 0; i < shown; ++i) DrawFontText(lines[static_cast<size_t>(t + i)], left + 8, 16 + 8 * i);
      int separatorY = top + 8 * (rows - 2);
      DrawGlyph(GLYPH_T_RIGHT, left - 8, separatorY);
      DrawGlyph(GLYPH_T_LEFT, left + 496, separatorY);
      for (int i = 0; i < cols; ++i) DrawGlyph(GLYPH_HORIZONTAL, left + 8 * i, separatorY);
      std::string footer = std::string(1, static_cast<char>(GLYPH_ARROW_UP)) +
                           std::string(1, static_cast<char>(GLYPH_ARROW_DOWN)) + ": Scroll" + std::string(38, ' ') +
                           "ESCAPE: Exit";
      DrawFontText(footer, left + 8, top + 8 * (rows - 1));
    });
  }
  FlushInput();
  return t;
}

void HelpViewer() {
  auto stream = OpenResource("help.txt");
  if (!stream) {
    OkBox("An error occured while reading help.txt", true);
    return;
  }
  std::vector<std::string> lines;
  while (!stream->Eof()) {
    for (auto& piece : WrapText(stream->ReadLine(), 60)) lines.push_back(piece);
  }
  HelpTextViewer(std::move(lines));
}

void HelpTextViewer(std::vector<std::string> lines) {
  lines.emplace_back("");
  lines.emplace_back("[END OF TEXT]");
  TextViewer(lines);
}
