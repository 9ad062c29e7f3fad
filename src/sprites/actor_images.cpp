#include "sprites/actor_images.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/glyphs.h"
#include "base/log.h"
#include "base/report.h"

namespace {

TActorImageState& State() {
  static TActorImageState state;
  return state;
}

// Types whose actors the level views draw without a picture.
constexpr int kImagelessTypes[] = {82, 83, 102, 103, 104, 106, 116, 137, 138, 139, 142, 143, 250, 251};

using TLayers = std::vector<TImagePtr>;

// Drops null images, so a missing frame shortens a list instead of leaving a null layer in it.
void Append(TLayers& layers, const TImagePtr& image) {
  if (image) layers.push_back(image);
}

TLayers Frames(std::initializer_list<std::pair<int, int>> frames) {
  TLayers layers;
  for (auto [sprite, frame] : frames) Append(layers, ActorFrameImage(sprite, frame));
  return layers;
}

// The pixmap of frame 0 of a drawable image, or null.
TPixmapPtr FirstFramePixmap(const TImagePtr& image) { return image ? image->FramePixmap(0) : nullptr; }

// The 9 one-tile frames of the door stacked into one column, frame 0 at the bottom.
TImagePtr DoorImage() {
  // One column of nine 8x8 tiles: frame 0 is pasted at y = 64 and frame 8 at y = 0. Cleared first,
  // so a missing frame leaves a transparent gap.
  auto pixmap = TPixmap::Create(8, 72);
  pixmap->Clear(0);
  bool any = false;
  for (int i = 0; i < 9; ++i) {
    auto frame = FirstFramePixmap(ActorFrameImage(128, i));
    if (!frame) continue;
    pixmap->Paste(*frame, 0, 8 * (8 - i));
    any = true;
  }
  if (!any) return nullptr;
  auto image = TImage::FromPixmap(pixmap);
  // 56 is the top edge of frame 1 in the column.
  if (image) image->SetHandle(0, 56);
  return image;
}

// rows of font glyphs (0 or 1), each glyph 8x8, handle at the top-left corner.
TImagePtr GlyphImage(const std::vector<std::vector<int>>& rows) {
  auto font = FontImage();
  // The width comes from the first row, so the rows should be equally long. One glyph without a
  // pixmap gives up the whole image.
  if (!font || font->Frames() < 2 || rows.empty()) return nullptr;
  auto pixmap = TPixmap::Create(8 * static_cast<int>(rows[0].size()), 8 * static_cast<int>(rows.size()));
  pixmap->Clear(0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      auto glyph = font->FramePixmap(rows[y][x]);
      if (!glyph) return nullptr;
      pixmap->Paste(*glyph, 8 * static_cast<int>(x), 8 * static_cast<int>(y));
    }
  auto image = TImage::FromPixmap(pixmap);
  if (image) image->SetHandle(0, 0);
  return image;
}

// Runs after the frame 0 pass and while the table and stream are still in the state. Most entries
// replace what that pass left. The highest index is 279, so the set needs at least 280 lists.
void Compose(std::vector<TLayers>& set) {
  set[0] = Frames({{0, 0}, {0, 9}});
  for (int t : {45, 46, 47, 48}) {
    TLayers layers = Frames({{44, 0}});
    Append(layers, ActorFrameImage(t, 0));
    set[static_cast<size_t>(t)] = layers;
  }
  // Must come before the loop below, which wraps the layers already in the set: type 216 is to be
  // wrapped with frame 3, not frame 0.
  set[216] = Frames({{216, 3}});
  for (int t : {213, 214, 215, 216, 220}) {
    TLayers layers = Frames({{107, 0}});
    const TLayers& current = set[static_cast<size_t>(t)];
    layers.insert(layers.end(), current.begin(), current.end());
    Append(layers, ActorFrameImage(110, 0));
    set[static_cast<size_t>(t)] = layers;
  }
  set[50] = Frames({{51, 1}});
  {
    // The raised handle lifts the lower part two tiles above its usual place.
    TLayers layers;
    auto info = State().info;
    auto base = info ? info->Frame(59, 0) : nullptr;
    auto raised = ActorFrameImage(59, 0);
    if (raised && base) {
      // ActorFrameImage uses - 1 where this has + 1, which makes the handle 16 pixels larger.
      raised->SetHandle(raised->HandleX(), 8.0f * (base->FHeight - base->FOffY + 1));
      layers.push_back(raised);
    }
    Append(layers, ActorFrameImage(58, 0));
    set[58] = layers;
  }
  set[68] = Frames({{68, 2}, {68, 8}});
  set[93] = Frames({{93, 1}, {93, 3}});
  set[98] = Frames({{98, 5}});
  set[115] = Frames({{115, 0}, {115, 4}});
  set[119] = Frames({{119, 0}, {119, 1}, {119, 2}});
  set[150] = Frames({{150, 1}});
  set[171] = Frames({{159, 6}});
  set[200] = Frames({{200, 0}, {200, 2}});
  set[209] = Frames({{209, 0}, {209, 5}});
  set[217] = Frames({{159, 12}});
  set[227] = Frames({{226, 0}});
  set[237] = Frames({{237, 1}, {237, 2}, {237, 3}, {237, 4}});
  set[279] = Frames({{279, 0}, {279, 1}});
  set[201] = Frames({{202, 0}});
  // Clears the frame 0 layer first, so the type ends up without layers if the composed image
  // cannot be made.
  set[128].clear();
  Append(set[128], DoorImage());
  set[221].clear();
  Append(set[221], GlyphImage({{1, 1}, {1, 1}}));
  set[233].clear();
  Append(set[233], GlyphImage({{0, 0}, {1, 1}}));
  set[234].clear();
  Append(set[234], GlyphImage({{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}));
}

}  // namespace

TActorImageState& ActorImages() { return State(); }
// Forgets the kept palette too, so the next build fetches it again.
void ResetActorImages() { State() = TActorImageState(); }

TImagePtr ActorFrameImage(int sprite, int frame) {
  auto& state = State();
  if (!state.info || !state.data) return nullptr;
  auto entry = state.info->Frame(sprite, frame);
  if (!entry) return nullptr;
  const bool twoPlane = IsTwoPlaneSprite(sprite);
  // Raw data is read only if the entry has none yet, so a frame used in several compositions need
  // not be read again.
  if (entry->FRawData.empty()) entry->ReadRawData(state.data.get(), twoPlane);
  // Sprite 29 keeps its own two-colour coding and palette.
  auto image = SE_SpriteToImage(entry, twoPlane ? SpritePalette(sprite) : state.palette, twoPlane);
  if (!image) return nullptr;
  auto drawable = TImage::FromPixmap(image->ToPixmap(true));
  if (!drawable) return nullptr;
  // Offsets are in tiles of 8 pixels. A height of 3 with FOffY 0 gives 8 x (3 - 0 - 1) = 16, the
  // top edge of the bottom tile.
  drawable->SetHandle(-8.0f * entry->FOffX, 8.0f * (entry->FHeight - entry->FOffY - 1));
  return drawable;
}

bool BuildActorImages(const TImageInfoPtr& info, std::unique_ptr<TStream> data) {
  auto& state = State();
  if (!state.paletteKept) {
    state.palette = SpritePalette(-1);
    state.paletteKept = true;
  }
  if (!info || !data || info->FCount <= 0) {
    if (data) data->Close();
    LogLine("WARNING: could not load sprites for level editor!");
    return false;
  }
  LogText("Loading sprites for level editor... ");
  ReportProgress("Loading sprites...");
  state.info = info;
  state.data = std::move(data);

  std::vector<TLayers> set(kActorTypeCount);
  const int count = std::min<int>(kActorTypeCount, info->FCount);
  for (int t = 0; t < count; ++t) {
    if (std::find(std::begin(kImagelessTypes), std::end(kImagelessTypes), t) != std::end(kImagelessTypes)) continue;
    Append(set[static_cast<size_t>(t)], ActorFrameImage(t, 0));
  }
  Compose(set);

  state.data->Close();
  state.data.reset();
  state.info.reset();
  state.layers = std::move(set);
  state.built = true;
  LogLine("done.");
  return true;
}

TPixmapPtr ComposeActorLayers(const std::vector<TImagePtr>& layers, int* anchorX, int* anchorY) {
  // Each layer is drawn with its handle on the cell's corner (0, 0).
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const TImagePtr& layer : layers) {
    if (!layer) continue;
    const int x = -int(std::lround(layer->HandleX())), y = -int(std::lround(layer->HandleY()));
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x + layer->Width()), bottom = std::max(bottom, y + layer->Height());
  }
  if (left >= right || top >= bottom) return nullptr;
  auto picture = TPixmap::Create(right - left, bottom - top);
  picture->Clear(0);
  for (const TImagePtr& layer : layers) {
    TPixmapPtr frame = layer ? layer->FramePixmap(0) : nullptr;
    if (!frame) continue;
    const int x0 = -int(std::lround(layer->HandleX())) - left, y0 = -int(std::lround(layer->HandleY())) - top;
    for (int y = 0; y < frame->Height(); ++y)
      for (int x = 0; x < frame->Width(); ++x) {
        const uint32_t src = frame->ReadPixel(x, y);
        const uint32_t sa = src >> 24;
        if (sa == 0) continue;
        const uint32_t dst = picture->ReadPixel(x0 + x, y0 + y);
        const uint32_t da = dst >> 24;
        if (sa == 255 || da == 0) {
          picture->WritePixel(x0 + x, y0 + y, src);
          continue;
        }
        // Source over destination, both with straight alpha.
        const uint32_t oa = sa + da * (255 - sa) / 255;
        uint32_t out = oa << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
          out |= ((sc * sa + dc * da * (255 - sa) / 255) / oa) << shift;
        }
        picture->WritePixel(x0 + x, y0 + y, out);
      }
  }
  *anchorX = -left;
  *anchorY = -top;
  return picture;
}
