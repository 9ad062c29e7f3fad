#include "pictures/image_edits.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using TPoints = std::set<std::pair<int, int>>;

TIndexedImagePtr Blank(int w, int h) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  return image;
}

TPoints PixelsOf(const TIndexedImage& image, uint8_t index) {
  TPoints points;
  for (int y = 0; y < image.fHeight; ++y)
    for (int x = 0; x < image.fWidth; ++x)
      if (image.Pixel(x, y) == index) points.insert({x, y});
  return points;
}

struct TLineCase {
  const char* what;
  int x0, y0, x1, y1;
  TPoints expected;
};

TEST(ImageEdits, LineSetsEveryStepAndBothEnds) {
  const TLineCase cases[] = {
      {"shallow, fast stroke",
       0,
       0,
       10,
       3,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}}},
      // Integer division truncates toward zero, so the way back is not the same set.
      {"backwards",
       10,
       3,
       0,
       0,
       {{10, 3}, {9, 3}, {8, 3}, {7, 3}, {6, 2}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {"steep", 2, 0, 0, 4, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
      {"one point", 5, 5, 5, 5, {{5, 5}}},
      {"leaving the image", 14, 1, 17, 1, {{14, 1}, {15, 1}}},
  };
  for (const auto& c : cases) {
    TIndexedImagePtr image = Blank(16, 8);
    DrawImageLine(*image, c.x0, c.y0, c.x1, c.y1, 9);
    EXPECT_EQ(PixelsOf(*image, 9), c.expected) << c.what;
  }
}

// A 6x4 picture: a wall of 1s with a diagonal gap, which a 4-connected fill
// does not pass.
TIndexedImagePtr Walled() {
  TIndexedImagePtr image = Blank(6, 4);
  const char* rows[] = {"001000", "001000", "000100", "000100"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) image->SetPixel(x, y, static_cast<uint8_t>(rows[y][x] - '0'));
  return image;
}

TEST(ImageEdits, FloodFillKeepsToFourNeighbours) {
  TIndexedImagePtr walled = Walled();
  TIndexedImage& image = *walled;
  FloodFillImage(image, 0, 0, 5);
  EXPECT_EQ(PixelsOf(image, 5),
            (TPoints{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}}));
  EXPECT_EQ(PixelsOf(image, 1).size(), 4u);  // the wall stays
  FloodFillImage(image, 2, 0, 5);            // the wall's upper half only: its halves meet at a corner
  EXPECT_EQ(PixelsOf(image, 1), (TPoints{{3, 2}, {3, 3}}));
}

TEST(ImageEdits, FloodFillEdgeCases) {
  TIndexedImagePtr walled = Walled();
  TIndexedImage& image = *walled;
  const auto before = image.fPixels;
  FloodFillImage(image, 0, 0, 0);  // its own index: ends, nothing changes
  FloodFillImage(image, -1, 0, 7);
  FloodFillImage(image, 6, 0, 7);
  EXPECT_EQ(image.fPixels, before);
  TIndexedImagePtr big = Blank(320, 200);
  FloodFillImage(*big, 319, 199, 3);
  EXPECT_EQ(PixelsOf(*big, 3).size(), 64000u);
}

}  // namespace
