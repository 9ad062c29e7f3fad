/*
 * Renders a whole level into one picture by drawing it on the screen block by block and grabbing
 * each block, then saves the result as PNG. Tiles come first and actors on top, with 8 pixels per
 * cell. ComposeMapshot needs an open graphics screen and changes its drawing state and content, so
 * the caller has to set up and redraw its own view afterwards.
 */
#include "leveleditor/mapshot.h"

#include <algorithm>

#include "base/report.h"
#include "gamedata/actor_catalogue.h"
#include "platform/pixmap_io.h"
#include "sprites/actor_images.h"

namespace {
constexpr int kCell = 8;
}  // namespace

TPixmapPtr ComposeMapshot(const TDuke2Map& level, const TImage& tileImage) {
  if (!GraphicsOpen() || level.Width == 0) return nullptr;
  const int w = level.Width, h = level.Height;
  const int bw = GraphicsWidth() / kCell, bh = GraphicsHeight() / kCell;
  if (bw <= 0 || bh <= 0) return nullptr;
  const auto& solid = level.Planes[kPlaneSolid];
  const auto& masked = level.Planes[kPlaneMasked];
  const auto& actors = level.Planes[kPlaneActors];
  // The shortest plane sets the limit, so one index is valid in all three.
  const size_t cells = std::min({solid.size(), masked.size(), actors.size()});
  auto picture = TPixmap::Create(kCell * w, kCell * h, TPixelFormat::RGBA32);

  // A plain drawing state: what the editor had set must not shift the blocks.
  SetOrigin(0, 0);
  SetScale(1, 1);
  SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
  SetColor(255, 255, 255);
  SetAlpha(1);
  // Cells without a tile show this colour in the picture.
  SetClsColor(1, 2, 3);
  const auto& layers = ActorImages().layers;
  // Steps by one screenful of cells: on a 640-pixel-wide screen a level 128 wide is drawn as
  // columns 0 to 79 and 80 to 127.
  for (int y0 = 0; y0 < h; y0 += bh) {
    for (int x0 = 0; x0 < w; x0 += bw) {
      Cls();
      SetBlend(TBlend::Mask);
      for (int y = y0; y < std::min(y0 + bh, h); ++y)
        for (int x = x0; x < std::min(x0 + bw, w); ++x) {
          const size_t i = size_t(y) * size_t(w) + size_t(x);
          if (i >= cells) continue;
          const float px = float(kCell * (x - x0)), py = float(kCell * (y - y0));
          if (solid[i] != 0) DrawImage(tileImage, px, py, solid[i]);
          if (masked[i] != 0) DrawImage(tileImage, px, py, masked[i]);
        }
      // Every block draws every actor, so one that stands across a block
      // border is whole in the picture.
      SetBlend(TBlend::Alpha);
      for (size_t i = 0; i < cells && i < size_t(w) * size_t(h); ++i) {
        const uint16_t type = actors[i];
        if (type >= kActorTypeCount || type >= layers.size()) continue;
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        // Positions are relative to the block and may be negative or beyond the screen.
        for (const TImagePtr& layer : layers[type])
          if (layer) DrawImage(*layer, float(kCell * (x - x0)), float(kCell * (y - y0)), 0);
      }
      SetBlend(TBlend::Mask);
      // Blocks at the right and bottom edges are cut to the cells left over.
      const int gw = kCell * std::min(bw, w - x0), gh = kCell * std::min(bh, h - y0);
      if (TPixmapPtr block = GrabPixmap(0, 0, gw, gh)) picture->Paste(*block, kCell * x0, kCell * y0);
    }
  }
  SetClsColor(0, 0, 0);
  return picture;
}

bool SaveMapshot(const TDuke2Map& level, const TImage& tileImage, const std::string& path) {
  TPixmapPtr picture = ComposeMapshot(level, tileImage);
  if (!picture) return false;
  ReportProgress("Saving Mapshot as PNG...");
  return SavePixmapPNG(*picture, path, 5);
}
