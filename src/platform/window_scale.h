// Where the logical screen sits in a window of another size: enlarged by a
// whole factor, so every screen pixel stays a sharp square block, centred,
// with black around it. Pure arithmetic, shared by drawing and the mouse.
#pragma once

// The largest window or screen side the graphics open at.
constexpr int kMaxWindowSide = 16384;

struct TScreenPlacement {
  int x = 0, y = 0;  // the screen's top-left corner in the window (negative: cut off)
  int factor = 1;
};

// The largest whole factor at which a screen of that size fits the area;
// at least 1, also when even the screen itself does not fit.
int LargestWholeFactor(int screenWidth, int screenHeight, int areaWidth, int areaHeight);

// The factor of the first window: the one asked for when it is at least 1,
// else the largest that fits the desktop's usable area.
int FirstWindowFactor(int requested, int screenWidth, int screenHeight, int usableWidth, int usableHeight);

TScreenPlacement PlaceScreen(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// The screen pixel under a window pixel. On the black border it answers
// false, with x and y at the nearest pixel of the screen's edge.
bool WindowToScreen(const TScreenPlacement& placement, int screenWidth, int screenHeight, int windowX, int windowY,
                    int& x, int& y);
