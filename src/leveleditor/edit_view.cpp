#include "leveleditor/edit_view.h"

#include <algorithm>
#include <cmath>

#include "base/text_util.h"
#include "gamedata/actor_catalogue.h"
#include "leveleditor/actor_drawing.h"
#include "leveleditor/level_document.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/screen.h"

namespace {
// Text from x 8 up to the side bar's rule at x 320.
constexpr int kSideBarTextColumns = 39;

// Side of a level cell in screen pixels: 8 at zoom 1, 4 at zoom 0.5.
float Cell() { return 8.0f * LevelEditor().zoom; }

bool SideBarShown() {
  auto& s = LevelEditor();
  return s.sideBarPinned || s.sideBarExpanded;
}

// The attribute symbols of a tile: the prepared frame, or one glyph a bit.
void DrawAttributeSymbols(uint16_t tile, uint16_t word, float x, float y) {
  auto& s = LevelEditor();
  if (word == 0) return;
  if (s.graphics.attributeImage) {
    DrawImage(*s.graphics.attributeImage, x, y, tile);
    return;
  }
  TImagePtr font = FontImage();
  if (!font) return;
  for (int k = 0; k < 16; ++k)
    if (word & (1u << k)) DrawImage(*font, x, y, GLYPH_ATTRIBUTES + k);
}

uint16_t Attributes(uint16_t tile) {
  auto& s = LevelEditor();
  return s.graphics.tileset ? s.graphics.tileset->GetAttributes(tile) : 0;
}

// Leaves its colour set. Code that goes on to draw images sets white again first.
void FillRect(int x, int y, int w, int h, uint32_t colour) {
  SetColorRGB(colour);
  DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void Text(const std::string& text, int x, int y, uint32_t colour = kWhite) {
  SetColorRGB(colour);
  DrawFontText(text, x, y);
}

void Glyph(int frame, int x, int y, uint32_t colour) {
  SetColorRGB(colour);
  DrawGlyph(frame, x, y);
}

void DrawTile(uint16_t tile, int x, int y) {
  auto& s = LevelEditor();
  if (s.graphics.tileImage) DrawImage(*s.graphics.tileImage, static_cast<float>(x), static_cast<float>(y), tile);
}

void DrawIcon(int type, int x, int y) {
  if (TImagePtr icons = IconImage()) DrawImage(*icons, static_cast<float>(x), static_cast<float>(y), type);
}

// " =" + four digits after a tile or icon drawn at x (it fills the blank).
void TileLine(uint16_t value, int x, int y) {
  SetColorRGB(kWhite);
  // A value beyond the tileset has no frame to draw, so only its number appears.
  if (value < kCZoneTiles) DrawTile(value, x, y);
  Text(" =" + DecDigits(value, 4), x, y);
}

void ActorLine(uint16_t type, int x, int y) {
  SetColorRGB(kWhite);
  DrawIcon(type, x, y);
  // A long catalogue name is cut at the screen's edge, where it shows it is cut.
  Text(FitText(" =" + std::to_string(ToSigned16(type)) + " " + ActorName(type), (GraphicsWidth() - x) / 8), x, y);
}

// --- the tile picture cache ----------------------------------------------------
// Zoomed out, tens of thousands of cells are visible; drawing each tile on
// its own costs more than a frame. The tile planes (with the attribute
// overlay) are composed into pictures of 64 x 64 cells instead, each
// rebuilt only when one of its cells or the graphics changed.
constexpr int kChunkCells = 64;

// One block of the level and the picture made from it. The cell copies have room for a full block
// even at the level's right or bottom edge, while the pixmap covers just the cells that exist.
// Comparing the copies with the level tells whether the picture is stale.
struct TChunk {
  std::vector<uint16_t> solid, masked;  // the cells it was built from
  TPixmapPtr pixmap;
  TImagePtr image;
  bool built = false;
};

// The images, the info flag and the level size describe what the cache was built for; PrepareCache
// compares them and starts afresh when one differs. The pixel tables hold every tile as plain
// 32-bit values, so that BuildChunk can compose without asking the images again.
struct TTileCache {
  // Held, so a new image can never take an old one's address.
  TImagePtr tiles, attributes, font;
  bool info = false;
  int width = 0, height = 0;
  int chunkColumns = 0;
  std::vector<TChunk> chunks;
  std::vector<uint32_t> tilePixels;     // 64 per tile frame
  std::vector<uint32_t> overlayPixels;  // 64 per tile: its attribute symbols
  std::vector<uint32_t> foreground;     // glyph 261
};
TTileCache& Cache() {
  static TTileCache cache;
  return cache;
}

// Lays one pixel over another, alpha in the top byte. A fully opaque or fully clear top needs no
// arithmetic. For 0x80FFFFFF over 0xFF000000, a is 128, each colour channel becomes 255 * 128 /
// 255 = 128 and alpha 128 + 127 = 255, which gives 0xFF808080.
uint32_t Over(uint32_t top, uint32_t bottom) {
  uint32_t a = top >> 24;
  if (a == 0xFF) return top;
  if (a == 0) return bottom;
  uint32_t b = bottom >> 24;
  auto mix = [&](int shift) {
    uint32_t t = (top >> shift) & 0xFF, u = (bottom >> shift) & 0xFF;
    return ((t * a + u * (255 - a)) / 255) << shift;
  };
  uint32_t alpha = a + b * (255 - a) / 255;
  return (alpha << 24) | mix(16) | mix(8) | mix(0);
}

// Writes 64 pixels row by row, so out needs room for that many. A frame without a pixmap comes out
// fully transparent.
void CopyFrame(const TImage& image, int frame, uint32_t* out) {
  TPixmapPtr p = image.FramePixmap(frame);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) out[y * 8 + x] = p ? p->ReadPixel(x, y) : 0;
}

void PrepareCache() {
  auto& s = LevelEditor();
  auto& c = Cache();
  TImagePtr font = FontImage();
  const TDuke2Map& map = *s.level;
  if (c.tiles == s.graphics.tileImage && c.attributes == s.graphics.attributeImage && c.font == font &&
      c.info == s.showTileInfo && c.width == map.Width && c.height == map.Height)
    return;
  c = TTileCache{};
  c.tiles = s.graphics.tileImage;
  c.attributes = s.graphics.attributeImage;
  c.font = font;
  c.info = s.showTileInfo;
  c.width = map.Width;
  c.height = map.Height;
  c.chunkColumns = (map.Width + kChunkCells - 1) / kChunkCells;
  int chunkRows = (map.Height + kChunkCells - 1) / kChunkCells;
  c.chunks.resize(static_cast<size_t>(c.chunkColumns) * static_cast<size_t>(chunkRows));
  c.tilePixels.assign(static_cast<size_t>(kCZoneTiles) * 64, 0);
  for (int t = 0; t < kCZoneTiles; ++t) CopyFrame(*s.graphics.tileImage, t, &c.tilePixels[static_cast<size_t>(t) * 64]);
  if (c.info) {
    c.overlayPixels.assign(static_cast<size_t>(kCZoneTiles) * 64, 0);
    c.foreground.assign(64, 0);
    if (font) CopyFrame(*font, GLYPH_ATTRIBUTES + 5, c.foreground.data());
    std::vector<uint32_t> glyph(64);
    for (int t = 0; t < kCZoneTiles; ++t) {
      uint32_t* out = &c.overlayPixels[static_cast<size_t>(t) * 64];
      if (s.graphics.attributeImage) {
        CopyFrame(*s.graphics.attributeImage, t, out);
        continue;
      }
      uint16_t word = Attributes(static_cast<uint16_t>(t));
      for (int k = 0; k < 16 && font; ++k)
        if (word & (1u << k)) {
          CopyFrame(*font, GLYPH_ATTRIBUTES + k, glyph.data());
          for (int i = 0; i < 64; ++i) out[i] = Over(glyph[static_cast<size_t>(i)], out[i]);
        }
    }
  }
}

// Composes the picture from the block's stored cells: solid tile, masked tile over it, then the
// attribute overlay. RefreshChunk must have copied the cells first.
void BuildChunk(TChunk& chunk, int c0, int r0) {
  auto& c = Cache();
  // Blocks at the edge are cut to the level: with a width of 130, the block at c0 = 128 has 2
  // columns.
  const int columns = std::min(kChunkCells, c.width - c0), rows = std::min(kChunkCells, c.height - r0);
  // Sized to the cells it holds: a one-row level makes flat chunks.
  if (!chunk.pixmap) chunk.pixmap = TPixmap::Create(8 * columns, 8 * rows);
  std::vector<uint32_t> cell(64);
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < columns; ++col) {
      // The row stride is the full block width even when fewer columns exist, matching how
      // RefreshChunk stores the cells.
      size_t k = static_cast<size_t>(r) * kChunkCells + static_cast<size_t>(col);
      uint16_t sv = chunk.solid[k], mv = chunk.masked[k];
      for (int i = 0; i < 64; ++i) {
        uint32_t p = 0;
        // Tile 0 is empty and numbers from kCZoneTiles on have no pixels in the table. Both leave
        // the pixel clear, so the level background shows through.
        if (sv != 0 && sv < kCZoneTiles) p = c.tilePixels[static_cast<size_t>(sv) * 64 + static_cast<size_t>(i)];
        if (mv != 0 && mv < kCZoneTiles)
          p = Over(c.tilePixels[static_cast<size_t>(mv) * 64 + static_cast<size_t>(i)], p);
        cell[static_cast<size_t>(i)] = p;
      }
      if (c.info) {
        const uint32_t* overlay = nullptr;
        // With both planes filled, only bit 0x20 of the masked tile is marked; otherwise the one
        // tile present shows its whole word. DrawLevelView applies the same rule above zoom 1, so
        // a change has to be made in both.
        if (sv != 0 && mv != 0) {
          if (Attributes(mv) & 0x20) overlay = c.foreground.data();
        } else {
          uint16_t tile = mv != 0 ? mv : sv;
          if (tile < kCZoneTiles && Attributes(tile) != 0) overlay = &c.overlayPixels[static_cast<size_t>(tile) * 64];
        }
        if (overlay)
          for (int i = 0; i < 64; ++i) cell[static_cast<size_t>(i)] = Over(overlay[i], cell[static_cast<size_t>(i)]);
      }
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          chunk.pixmap->WritePixel(8 * col + x, 8 * r + y, cell[static_cast<size_t>(y * 8 + x)]);
    }
  // The image is made once and kept; after a later rebuild it only has to be told that the pixels
  // beneath it changed.
  if (chunk.image)
    chunk.image->PixmapChanged();
  else
    chunk.image = TImage::FromPixmap(chunk.pixmap);
  chunk.built = true;
}

// Brings the chunk up to date with the level's cells.
void RefreshChunk(TChunk& chunk, int c0, int r0) {
  auto& s = LevelEditor();
  auto& c = Cache();
  const TDuke2Map& map = *s.level;
  const size_t n = static_cast<size_t>(kChunkCells) * kChunkCells;
  if (chunk.solid.size() != n) {
    chunk.solid.assign(n, 0);
    chunk.masked.assign(n, 0);
  }
  const auto& solid = map.Planes[kPlaneSolid];
  const auto& masked = map.Planes[kPlaneMasked];
  // A block that was never built counts as changed even when its cells are all 0 like the fresh
  // copies.
  bool changed = !chunk.built;
  const int columns = std::min(kChunkCells, c.width - c0), rows = std::min(kChunkCells, c.height - r0);
  for (int r = 0; r < rows; ++r) {
    // One index is into the level, the other into the block. With a level width of 130, row 1 of
    // the block at c0 = 64 starts at level cell 130 + 64 = 194 and block cell 64.
    size_t from = static_cast<size_t>(r0 + r) * static_cast<size_t>(c.width) + static_cast<size_t>(c0);
    size_t to = static_cast<size_t>(r) * kChunkCells;
    for (int col = 0; col < columns; ++col) {
      // A cell past the end of a short plane reads as empty.
      uint16_t sv = from + col < solid.size() ? solid[from + static_cast<size_t>(col)] : 0;
      uint16_t mv = from + col < masked.size() ? masked[from + static_cast<size_t>(col)] : 0;
      // Comparing values finds edits wherever they came from, so painting, filling and undo need
      // not report which cells they touched.
      if (chunk.solid[to + static_cast<size_t>(col)] != sv || chunk.masked[to + static_cast<size_t>(col)] != mv) {
        chunk.solid[to + static_cast<size_t>(col)] = sv;
        chunk.masked[to + static_cast<size_t>(col)] = mv;
        changed = true;
      }
    }
  }
  if (changed) BuildChunk(chunk, c0, r0);
}

// Draws the blocks that overlap the visible cells, refreshing only those; the rest catch up when
// they scroll into view. The first block may begin left of or above the view: scrollX 100 falls in
// block 1, which starts at column 64, and the viewport cuts off the surplus.
template <class FX, class FY>
void DrawCachedTiles(FX cellX, FY cellY, int lastColumn, int lastRow) {
  auto& s = LevelEditor();
  PrepareCache();
  auto& c = Cache();
  const int firstChunkColumn = s.scrollX / kChunkCells, lastChunkColumn = lastColumn / kChunkCells;
  const int firstChunkRow = s.scrollY / kChunkCells, lastChunkRow = lastRow / kChunkCells;
  for (int cr = firstChunkRow; cr <= lastChunkRow; ++cr)
    for (int cc = firstChunkColumn; cc <= lastChunkColumn; ++cc) {
      size_t k = static_cast<size_t>(cr) * static_cast<size_t>(c.chunkColumns) + static_cast<size_t>(cc);
      // In a level of width 0 lastColumn is -1, which divides to block 0 although there are no
      // blocks.
      if (k >= c.chunks.size()) continue;
      TChunk& chunk = c.chunks[k];
      RefreshChunk(chunk, cc * kChunkCells, cr * kChunkCells);
      if (chunk.image) DrawImage(*chunk.image, cellX(cc * kChunkCells), cellY(cr * kChunkCells));
    }
}
}  // namespace

// Forces a rebuild at the next cached drawing. The attribute words are not among the things
// PrepareCache compares, so a change to them alone needs this call.
void ResetLevelViewCache() { Cache() = TTileCache{}; }

// Converting NaN or a value outside the int range is undefined in C++, so NaN becomes 0 and the
// rest is held within 2 to the power of 30 either way. Fractions are cut toward zero: -0.5 gives
// 0.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 1073741824.0;
  return static_cast<int>(std::max(-kLimit, std::min(kLimit, value)));
}

int LevelViewHeight() { return GraphicsHeight() - kStatusHeight; }
int LevelViewWidth() { return GraphicsWidth() - LevelEditor().viewX0; }
// The division comes before the factor 8, so only full palette rows add height.
int ActorPaletteHeight() { return static_cast<int>(ActorPalette().size()) / kActorPaletteRow * 8; }
// The settings start below the actor palette and move with its size; the 8 pixels between hold the
// heading line.
int MapSettingsTop() { return kActorPaletteTop + ActorPaletteHeight() + 8; }

namespace {
const std::vector<uint16_t>& ShownActorPalette() {
  static std::string filter;
  static std::vector<uint16_t> from, shown;
  const std::string& now = LevelEditor().actorFilter;
  // A catalogue read anew changes the palette under the same filter.
  if (now != filter || from != ActorPalette() || shown.empty()) {
    filter = now;
    from = ActorPalette();
    shown = FilterActorPalette(now);
  }
  return shown;
}
}  // namespace

uint16_t ShownActorPaletteEntry(int index) {
  const auto& shown = ShownActorPalette();
  return index >= 0 && index < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(index)] : kNoActor;
}

void SetZoom(float zoom) {
  auto& s = LevelEditor();
  // Halving or doubling without end would reach 0 or infinity, from which
  // no key leads back: such a step is not taken.
  if (std::isnormal(zoom) && zoom > 0) s.zoom = zoom;
  // Covers a stored zoom that is itself unusable, since the divisions below need a positive finite
  // cell size.
  if (!std::isnormal(s.zoom) || s.zoom <= 0) s.zoom = 1.0f;
  zoom = s.zoom;
  float cell = 8.0f * zoom;
  // Counts whole cells only: a view 1000 pixels wide at zoom 2 gives 1000 / 16 = 62. DrawLevelView
  // adds the partly visible one.
  s.visibleColumns = TruncateToInt(static_cast<double>(LevelViewWidth()) / cell);
  s.visibleRows = TruncateToInt(static_cast<double>(LevelViewHeight()) / cell);
  int width = s.level ? s.level->Width : 0, height = s.level ? s.level->Height : 0;
  // A level smaller than the view gets a limit of 0 and stays at the top left.
  s.maxScrollX = std::max(0, width - s.visibleColumns);
  s.maxScrollY = std::max(0, height - s.visibleRows);
}

// Switches between a bar that takes its own space and one that opens over the view. The 40 columns
// added on pinning come off on unpinning, so a round trip restores the scroll position unless
// drawing clamped it in between. SetZoom has to follow because viewX0 changes the view's width.
void SetSideBarMode(bool pinned) {
  auto& s = LevelEditor();
  s.sideBarPinned = pinned;
  if (pinned) {
    s.viewX0 = kSideBarWidth;
    s.scrollX += 40;
    s.sideBarExpanded = true;
  } else {
    s.viewX0 = 8;
    s.scrollX -= 40;
  }
  SetZoom(s.zoom);
}

// --- hit tests -----------------------------------------------------------------

bool InSideBar() {
  int x = MouseX(), y = MouseY();
  // An open bar ends where the status area begins. Below that, or while it is closed, only the
  // 8-pixel strip counts.
  if (SideBarShown() && y < LevelViewHeight()) return x < kSideBarWidth;
  return x < 8;
}

// An unpinned open bar lies over the view, so a point under it does not count as level. That test
// reads the mouse itself, so x and y are expected to be the mouse position.
bool InLevelView(int x, int y) {
  auto& s = LevelEditor();
  return x >= s.viewX0 && x < s.viewX0 + LevelViewWidth() && y >= 0 && y < LevelViewHeight() && !InSideBar();
}
bool InLevelView() { return InLevelView(MouseX(), MouseY()); }

namespace {
// The closed strip satisfies InSideBar too, so a section can match there for x below 8;
// DrawStatusArea therefore also asks whether the bar is shown.
bool InSection(int top, int height) {
  int x = MouseX(), y = MouseY();
  return x >= 0 && x < 320 && y >= top && y < top + height && InSideBar();
}
}  // namespace

// The heights match what DrawSideBar draws: 25 rows of solid tiles make 200 pixels, 4 rows of
// masked ones 32.
bool InSolidTiles() { return InSection(kSolidTilesTop, 200); }
bool InMaskedTiles() { return InSection(kMaskedTilesTop, 32); }
bool InActorPalette() { return InSection(kActorPaletteTop, ActorPaletteHeight()); }
bool InMapSettings() { return InSection(MapSettingsTop(), LevelViewHeight() - MapSettingsTop()); }

int StatusRowAt(TStatusColumn column, int x, int y) {
  const int top = LevelViewHeight() + 8;
  const int left = column == STATUS_PLANES ? 0 : kStatusColumns[column - 1];
  const int right = kStatusColumns[column] - 8;  // the next column's rule
  if (y < top || x < left || x >= right) return -1;
  return (y - top) / 8;
}

// The inverse of the cell positions in DrawLevelView: x = 60 with viewX0 8, zoom 2 and scrollX 5
// gives 52 / 16 + 5 = 8.25, column 8. The result may lie outside the level; CellInsideLevel
// decides that.
TCell LevelCellAt(int x, int y) {
  auto& s = LevelEditor();
  float cell = Cell();
  return {TruncateToInt(static_cast<float>(x - s.viewX0) / cell + static_cast<float>(s.scrollX)),
          TruncateToInt(static_cast<float>(y) / cell + static_cast<float>(s.scrollY))};
}

bool CellInsideLevel(const TCell& c) {
  auto& s = LevelEditor();
  return s.level && c.column >= 0 && c.row >= 0 && c.column < s.level->Width && c.row < s.level->Height;
}

TCell MouseLevelCell() { return LevelCellAt(MouseX(), MouseY()); }

// --- drawing -------------------------------------------------------------------

void DrawLevelView() {
  auto& s = LevelEditor();
  if (!s.level || !s.graphics.tileImage) return;
  const TDuke2Map& map = *s.level;
  s.scrollX = std::min(std::max(s.scrollX, 0), s.maxScrollX);
  s.scrollY = std::min(std::max(s.scrollY, 0), s.maxScrollY);
  const int viewWidth = LevelViewWidth(), viewHeight = LevelViewHeight();
  SetViewport(s.viewX0, 0, viewWidth, viewHeight);
  FillRect(s.viewX0, 0, viewWidth, viewHeight, kLevelBackground);
  SetColorRGB(kWhite);
  SetScale(s.zoom, s.zoom);
  SetBlend(TBlend::Alpha);
  SetAlpha(1.0f);
  const float cell = Cell();
  const int width = map.Width, height = map.Height;
  const int lastColumn = std::min(s.scrollX + s.visibleColumns + 1, width) - 1;
  const int lastRow = std::min(s.scrollY + s.visibleRows + 1, height) - 1;
  const auto& solid = map.Planes[kPlaneSolid];
  const auto& masked = map.Planes[kPlaneMasked];
  const auto& actors = map.Planes[kPlaneActors];
  const size_t cells = std::min({solid.size(), masked.size(), actors.size()});
  auto index = [&](int column, int row) {
    return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
  };
  auto cellX = [&](int column) { return static_cast<float>(s.viewX0) + static_cast<float>(column - s.scrollX) * cell; };
  auto cellY = [&](int row) { return static_cast<float>(row - s.scrollY) * cell; };

  if (s.zoom <= 1.0f) {
    DrawCachedTiles(cellX, cellY, lastColumn, lastRow);
  } else {
    for (const auto* plane : {&solid, &masked})
      for (int row = s.scrollY; row <= lastRow; ++row)
        for (int column = s.scrollX; column <= lastColumn; ++column) {
          size_t i = index(column, row);
          if (i >= cells) break;
          uint16_t v = (*plane)[i];
          if (v != 0) DrawImage(*s.graphics.tileImage, cellX(column), cellY(row), v);
        }
    if (s.showTileInfo)
      for (int row = s.scrollY; row <= lastRow; ++row)
        for (int column = s.scrollX; column <= lastColumn; ++column) {
          size_t i = index(column, row);
          if (i >= cells) break;
          uint16_t sv = solid[i], mv = masked[i];
          if (sv != 0 && mv != 0) {
            if (Attributes(mv) & 0x20) {
              if (TImagePtr font = FontImage()) DrawImage(*font, cellX(column), cellY(row), GLYPH_ATTRIBUTES + 5);
            }
            continue;
          }
          uint16_t tile = mv != 0 ? mv : sv;
          DrawAttributeSymbols(tile, Attributes(tile), cellX(column), cellY(row));
        }
  }

  // A margin around the view lets large sprites anchored outside reach in.
  const int firstActorRow = std::max(0, s.scrollY - 20), endActorRow = std::min(height, lastRow + 20);
  const int firstActorColumn = std::max(0, s.scrollX - 10), endActorColumn = std::min(width, lastColumn + 10);
  for (int row = firstActorRow; row < endActorRow; ++row)
    for (int column = firstActorColumn; column < endActorColumn; ++column) {
      size_t i = index(column, row);
      if (i >= cells) break;
      uint16_t a = actors[i];
      if (a < kActorTypeCount) DrawActor(a, cellX(column), cellY(row), s.showSprites);
    }

  SetBlend(TBlend::Mask);
  SetScale(1, 1);
  SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
  SetColorRGB(kWhite);
}

void DrawStatusArea() {
  auto& s = LevelEditor();
  const int v = LevelViewHeight(), w = GraphicsWidth();
  FillRect(0, v, w, kStatusHeight, kPanelColour);
  SetColorRGB(kFrameBlue);
  for (int x = 0; x < w; x += 8) DrawGlyph(GLYPH_HORIZONTAL, x, v);
  for (int c : kStatusColumns) {
    DrawGlyph(GLYPH_T_DOWN, c - 8, v);
    for (int r = 1; r <= 3; ++r) DrawGlyph(GLYPH_VERTICAL, c - 8, v + 8 * r);
  }
  const int row1 = v + 8, row2 = v + 16, row3 = v + 24;
  Text("SOLID", 8, row1);
  Text("MASKED", 8, row2);
  Text("ACTORS", 8, row3);
  Glyph(GLYPH_ARROW_RIGHT, 0, row1 + 8 * s.activePlane, kWhite);
  const int commands = kStatusColumns[STATUS_PLANES];
  Text("UNDO", commands, row1, s.undo.Size > 0 ? kWhite : kDisabledGrey);
  Text("REDO", commands, row2, s.redo.Size > 0 ? kWhite : kDisabledGrey);
  Text("SCAN", commands, row3);
  SetColorRGB(kWhite);

  const int x = MouseX(), y = MouseY();
  const bool shown = SideBarShown();
  if (shown && InSolidTiles()) {
    uint16_t t = static_cast<uint16_t>(x / 8 + 40 * ((y - kSolidTilesTop) / 8));
    if (t != 0) DrawTile(t, 160, row1);
    Text(" =" + DecDigits(t, 4), 160, row1);
    Text("0x" + HexDigits(Attributes(t), 4), 104, row3);
  } else if (shown && InMaskedTiles()) {
    uint16_t t = static_cast<uint16_t>(kCZoneSolidTiles + x / 8 + 40 * ((y - kMaskedTilesTop) / 8));
    TileLine(t, 160, row2);
    Text("0x" + HexDigits(Attributes(t), 4), 104, row3);
  } else if (shown && InActorPalette()) {
    uint16_t type = ShownActorPaletteEntry(x / 8 + 40 * ((y - kActorPaletteTop) / 8));
    if (type < kActorTypeCount) ActorLine(type, 160, row3);
  } else if (InLevelView(x, y) && s.level) {
    TCell c = LevelCellAt(x, y);
    if (CellInsideLevel(c)) {
      Text("X=" + DecDigits(c.column, 4), 104, row1);
      Text("Y=" + DecDigits(c.row, 4), 104, row2);
      size_t i = static_cast<size_t>(c.row) * s.level->Width + static_cast<size_t>(c.column);
      uint16_t sv = i < s.level->Planes[kPlaneSolid].size() ? s.level->Planes[kPlaneSolid][i] : 0;
      uint16_t mv = i < s.level->Planes[kPlaneMasked].size() ? s.level->Planes[kPlaneMasked][i] : 0;
      uint16_t av = i < s.level->Planes[kPlaneActors].size() ? s.level->Planes[kPlaneActors][i] : kNoActor;
      if (sv != 0) TileLine(sv, 160, row1);
      if (mv != 0) TileLine(mv, 160, row2);
      if (av < kActorTypeCount) ActorLine(av, 160, row3);
      if (sv != 0 && mv != 0) {
        uint16_t mw = Attributes(mv);
        bool conflict = (mw & ~0x20) != 0 || Attributes(sv) != 0;
        Text("0x" + HexDigits(mw & 0x20, 4), 104, row3, conflict ? kConflictColour : kWhite);
      } else {
        uint16_t tile = mv != 0 ? mv : sv;
        Text("0x" + HexDigits(Attributes(tile), 4), 104, row3);
      }
    }
  }
  SetColorRGB(kWhite);
}

void DrawSideBar() {
  auto& s = LevelEditor();
  const int v = LevelViewHeight();
  FillRect(0, 0, kSideBarWidth, v, kPanelColour);
  SetColorRGB(kWhite);
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 40; ++j) {
      int t = j + 40 * i;
      if (t != 0) DrawTile(static_cast<uint16_t>(t), 8 * j, kSolidTilesTop + 8 * i);
    }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 40; ++j)
      DrawTile(static_cast<uint16_t>(kCZoneSolidTiles + j + 40 * i), 8 * j, kMaskedTilesTop + 8 * i);
  if (s.showTileInfo) {
    for (int t = 1; t < kCZoneSolidTiles; ++t)
      DrawAttributeSymbols(static_cast<uint16_t>(t), Attributes(static_cast<uint16_t>(t)),
                           static_cast<float>(8 * (t % 40)), static_cast<float>(kSolidTilesTop + 8 * (t / 40)));
    for (int m = 0; m < 160; ++m) {
      uint16_t t = static_cast<uint16_t>(kCZoneSolidTiles + m);
      DrawAttributeSymbols(t, Attributes(t), static_cast<float>(8 * (m % 40)),
                           static_cast<float>(kMaskedTilesTop + 8 * (m / 40)));
    }
  }
  const auto& palette = ShownActorPalette();
  for (size_t e = 0; e < palette.size(); ++e)
    if (palette[e] < kActorTypeCount)
      DrawIcon(palette[e], 8 * static_cast<int>(e % 40), kActorPaletteTop + 8 * static_cast<int>(e / 40));

  // Map settings text.
  const int top = MapSettingsTop();
  int y = top + 8;
  std::string file = CurrentLevelPath().empty() ? "[none]" : StripDir(CurrentLevelPath());
  // Cut to the side bar: a long name would run on over the level.
  Text(FitText("Filename : " + file, kSideBarTextColumns), 8, y);
  y += 16;
  if (s.level) {
    const TDuke2Map& m = *s.level;
    const std::string rows[] = {
        "Map Size             : " + std::to_string(m.Width) + " x " + std::to_string(m.Height),
        "Tileset              : " + m.CZoneName,
        "Backdrop             : " + m.BackdropName,
        "Music                : " + m.MusicName,
        "Scrolling Type       : " + std::to_string(m.Flags & 0x1F),
        "Earthquake           : " + std::string((m.Flags & kEarthquakeFlag) ? "yes" : "no"),
        "Backdrop switching   : " + std::to_string(m.Flags >> 6),
        "Alternative Backdrop : " + std::to_string(m.AltBackdrop),
    };
    for (const auto& r : rows) {
      Text(r, 8, y);
      y += 8;
    }
  }
  y += 8;  // 16 pixels below the last row
  SetColorRGB(kWhite);
  if (v - y >= 200) {
    if (s.graphics.backdropImage) DrawImage(*s.graphics.backdropImage, 0, static_cast<float>(y));
    y += 208;
    if (v - y >= 200 && s.graphics.altBackdropImage) DrawImage(*s.graphics.altBackdropImage, 0, static_cast<float>(y));
  }

  SetColorRGB(kFrameBlue);
  for (int yy = 0; yy < v; yy += 8) DrawGlyph(GLYPH_VERTICAL, 320, yy);
  const int sectionTops[4] = {kSolidTilesTop, kMaskedTilesTop, kActorPaletteTop, top};
  for (int k = 0; k < 4; ++k) {
    int ly = sectionTops[k] - 8;
    for (int j = 0; j < 40; ++j) DrawGlyph(GLYPH_HORIZONTAL, 8 * j, ly);
    DrawGlyph(k == 0 ? GLYPH_TOP_RIGHT : GLYPH_T_LEFT, 320, ly);
  }
  DrawGlyph(GLYPH_T_UP, 320, v);
  Text("  Solid Tiles  ", 88, 0);
  Text("  Masked Tiles  ", 88, 208);
  Text(s.actorFilter.empty() ? "  Actors  " : "  Actors: " + s.actorFilter + "  ", 112, 248);
  Text("  Map Settings  ", 88, top - 8);
  SetColorRGB(kWhite);
}

void DrawSideBarStrip() {
  const int v = LevelViewHeight();
  FillRect(0, 0, 8, v, kPanelColour);
  SetColorRGB(kFrameBlue);
  for (int y = 0; y < v; y += 8) DrawGlyph(GLYPH_VERTICAL, 0, y);
  DrawGlyph(GLYPH_T_UP, 0, v);
  SetColorRGB(kWhite);
  // Starts 64 pixels above the middle of the screen, rounded to 8-pixel rows: a height of 800
  // gives (50 - 8) * 8 = 336.
  DrawFontText("  SIDE BAR  ", 0, ((GraphicsHeight() / 16) - 8) * 8, true);
}

void DrawEditorScreen() {
  auto& s = LevelEditor();
  if (!s.level || !s.graphics.tileset || !s.graphics.tileImage) return;
  DrawLevelView();
  DrawStatusArea();
  if (SideBarShown())
    DrawSideBar();
  else
    DrawSideBarStrip();
}

void DrawBrushPreview() {
  auto& s = LevelEditor();
  TCell c = MouseLevelCell();
  if (!CellInsideLevel(c) || !s.graphics.tileImage) return;
  const float cell = Cell();
  const TSelection& sel = s.selections[static_cast<size_t>(s.activePlane)];
  const int px = TruncateToInt(static_cast<float>(s.viewX0) + static_cast<float>(c.column - s.scrollX) * cell);
  const int py = TruncateToInt(static_cast<float>(c.row - s.scrollY) * cell);
  const int pw = TruncateToInt(static_cast<float>(sel.width) * cell);
  const int ph = TruncateToInt(static_cast<float>(sel.height) * cell);
  SetViewport(s.viewX0, 0, LevelViewWidth(), LevelViewHeight());
  FillRect(px - 1, py - 1, pw + 2, 2, kBrushFrameColour);
  FillRect(px - 1, py + ph - 1, pw + 2, 2, kBrushFrameColour);
  FillRect(px - 1, py - 1, 2, ph + 2, kBrushFrameColour);
  FillRect(px + pw - 1, py - 1, 2, ph + 2, kBrushFrameColour);
  SetColorRGB(kWhite);
  SetScale(s.zoom, s.zoom);
  for (int i = 0; i < sel.height; ++i)
    for (int j = 0; j < sel.width; ++j) {
      uint16_t v = sel.At(j, i);
      float x = static_cast<float>(px) + cell * static_cast<float>(j),
            y = static_cast<float>(py) + cell * static_cast<float>(i);
      if (s.activePlane == kPlaneActors) {
        if (v < kActorTypeCount) DrawActor(v, x, y, s.showSprites);
      } else if (v != 0) {
        DrawImage(*s.graphics.tileImage, x, y, v);
        if (s.showTileInfo) DrawAttributeSymbols(v, Attributes(v), x, y);
      }
    }
  SetScale(1, 1);
  SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
}
