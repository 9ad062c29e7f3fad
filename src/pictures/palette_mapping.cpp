#include "pictures/palette_mapping.h"

#include <algorithm>
#include <array>
#include <unordered_map>

int64_t ColourDistance(uint32_t a, uint32_t b) {
  const int r1 = (a >> 16) & 255, g1 = (a >> 8) & 255, b1 = a & 255;
  const int r2 = (b >> 16) & 255, g2 = (b >> 8) & 255, b2 = b & 255;
  const int64_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return (1024 + r1 + r2) * dr * dr + 2048 * dg * dg + (1534 - r1 - r2) * db * db;
}

int NearestColour(uint32_t colour, const uint32_t* table, int count) {
  int best = -1;
  int64_t bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t d = ColourDistance(colour, table[i]);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return best;
}

bool UsesPalette(const TIndexedImage& image, const std::vector<uint32_t>& target) {
  for (const TIndexedImage* f = &image; f; f = f->fNextFrame.get()) {
    std::array<bool, 256> used{};
    for (uint8_t p : f->fPixels) used[p] = true;
    for (size_t i = 0; i < used.size(); ++i) {
      if (!used[i]) continue;
      if (i >= f->fColorTable.size() || i >= target.size()) return false;
      if (((f->fColorTable[i] ^ target[i]) & 0xFFFFFFu) != 0) return false;
      // A colour the picture hides must be hidden in the target too; one it
      // shows may stand for a hidden one (formats without alpha show all).
      if ((f->fColorTable[i] >> 24) < 128 && (target[i] >> 24) >= 128) return false;
    }
  }
  return true;
}

namespace {
// Matches colours to the target, remembering each colour's answer.
class TMatcher {
 public:
  explicit TMatcher(const TPaletteTarget& target)
      : fTarget(target), fCount(std::clamp(target.colours, 0, std::min<int>(256, target.table.size()))) {}

  // The index for a colour (alpha included), and whether it was exact.
  uint8_t Match(uint32_t argb, bool& exact) {
    const bool hidden = fTarget.transparentOffset > 0 && (argb >> 24) < 128;
    const uint32_t rgb = argb & 0xFFFFFFu;
    auto [it, added] = fKnown.try_emplace(rgb, 0);
    if (added) {
      const int nearest = std::max(0, NearestColour(rgb, fTarget.table.data(), fCount));
      const bool same = fCount > 0 && ((fTarget.table[static_cast<size_t>(nearest)] ^ rgb) & 0xFFFFFFu) == 0;
      it->second = static_cast<uint16_t>(nearest | (same ? 0x100 : 0));
    }
    const int nearest = it->second & 0xFF;
    // A hidden pixel's colour is never seen, so it cannot be wrong.
    exact = hidden || (it->second & 0x100) != 0;
    return static_cast<uint8_t>(hidden ? nearest + fTarget.transparentOffset : nearest);
  }

 private:
  const TPaletteTarget& fTarget;
  int fCount;
  std::unordered_map<uint32_t, uint16_t> fKnown;
};

TIndexedImagePtr NewImage(int width, int height, const std::vector<uint32_t>& table) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(width, height);
  image->fColorTable = table;
  return image;
}
}  // namespace

TMappedPicture MapToPalette(const TPicture& picture, const TPaletteTarget& target) {
  TMappedPicture result;
  TMatcher matcher(target);
  if (picture.indexed) {
    if (UsesPalette(*picture.indexed, target.table)) {
      result.image = picture.indexed;
      return result;
    }
    result.mapped = true;
    TIndexedImage* last = nullptr;
    for (const TIndexedImage* f = picture.indexed.get(); f; f = f->fNextFrame.get()) {
      // Colour by colour: one match per table entry, then a lookup a pixel.
      std::array<uint8_t, 256> index{};
      std::array<bool, 256> exact{};
      for (size_t i = 0; i < index.size(); ++i) {
        bool same = false;
        index[i] = matcher.Match(i < f->fColorTable.size() ? f->fColorTable[i] : 0, same);
        exact[i] = same;
      }
      TIndexedImagePtr out = NewImage(f->fWidth, f->fHeight, target.table);
      out->fDelayHundredths = f->fDelayHundredths;
      for (size_t i = 0; i < f->fPixels.size(); ++i) {
        const uint8_t p = f->fPixels[i];
        out->fPixels[i] = index[p];
        if (!exact[p]) ++result.inexact;
      }
      if (last)
        last->fNextFrame = out;
      else
        result.image = out;
      last = out.get();
    }
    return result;
  }
  if (!picture.pixmap) return result;
  result.mapped = true;
  const TPixmap& pixmap = *picture.pixmap;
  result.image = NewImage(pixmap.Width(), pixmap.Height(), target.table);
  std::vector<uint32_t> row(static_cast<size_t>(pixmap.Width()));
  uint8_t* out = result.image->fPixels.data();
  for (int y = 0; y < pixmap.Height(); ++y) {
    pixmap.ReadRow(0, y, row.data(), pixmap.Width());
    for (uint32_t c : row) {
      bool exact = false;
      *out++ = matcher.Match(c, exact);
      if (!exact) ++result.inexact;
    }
  }
  return result;
}

TMappedPicture IndexPicture(const TPicture& picture, int maxColours) {
  if (picture.indexed || !picture.pixmap) {
    TMappedPicture result;
    result.image = picture.indexed;
    return result;
  }
  const TPixmap& pixmap = *picture.pixmap;
  std::unordered_map<uint32_t, std::pair<int64_t, int64_t>> seen;  // colour: count, first position
  std::vector<uint32_t> row(static_cast<size_t>(pixmap.Width()));
  int64_t at = 0;
  for (int y = 0; y < pixmap.Height(); ++y) {
    pixmap.ReadRow(0, y, row.data(), pixmap.Width());
    for (uint32_t c : row) {
      auto [it, added] = seen.try_emplace(c | 0xFF000000u, 0, at++);
      ++it->second.first;
    }
  }
  std::vector<std::pair<uint32_t, std::pair<int64_t, int64_t>>> colours(seen.begin(), seen.end());
  if (static_cast<int>(colours.size()) > maxColours) {
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
      return a.second.first != b.second.first ? a.second.first > b.second.first : a.first < b.first;
    });
    colours.resize(static_cast<size_t>(std::max(maxColours, 1)));
  }
  std::sort(colours.begin(), colours.end(),
            [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
  TPaletteTarget target;
  for (const auto& c : colours) target.table.push_back(c.first);
  target.colours = static_cast<int>(target.table.size());
  return MapToPalette(picture, target);
}

std::string InexactPixelsMessage(int64_t inexact, const std::string& colourName) {
  if (inexact <= 0) return "";
  return std::to_string(inexact) + (inexact == 1 ? " pixel was" : " pixels were") + " matched to the nearest " +
         colourName;
}
