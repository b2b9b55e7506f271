// The pixel scale: on a desktop scaled above 100% the window is sized in the
// desktop's units and its drawable has more pixels than that (twice as many
// each way at 200%). The device then draws its frame at the drawable's
// pixels: a back buffer of the game's size times the scale, in which the
// game's own pixels (its pretransformed vertices, its rectangles) are
// counted as before and scaled on the way to GL. These are the sums, shared
// by the device and the tools that say where it puts its text.
#pragma once
#include <cmath>

#include "render/graphics_layer.h"

// The drawable's pixels to each of the window's units, from their widths,
// to the nearest quarter: desktops scale in quarters (125%, 150%, 200%),
// and a window sized in the desktop's units rounds its pixels, so the
// plain ratio of a window being resized wanders around the scale (1601
// pixels for 801 units). 1 where the drawable has no more pixels than the
// window has units; 0 where either is unknown (a minimised window), which
// changes nothing. Never so large that `side` (the game's wider side)
// scaled exceeds `largest` pixels.
inline float pixelScaleOf(int drawableWidth, int windowWidth, int side, int largest)
{
    if (drawableWidth <= 0 || windowWidth <= 0 || side <= 0) return 0.0f;
    float quarters = std::round(4.0f * static_cast<float>(drawableWidth) / static_cast<float>(windowWidth));
    float scale = quarters > 4.0f ? quarters / 4.0f : 1.0f;
    float most = static_cast<float>(largest) / static_cast<float>(side);
    return scale < most ? scale : most;
}

// A side of the game's pixels in the target's, rounded to the nearest.
inline int scaledSide(int side, float scale) { return static_cast<int>(std::lround(static_cast<float>(side) * scale)); }

// A rectangle of the game's pixels in the target's: each edge scaled and
// rounded, so that a rectangle that meets another still meets it.
inline RECT scaledRect(const RECT& rect, float scaleX, float scaleY)
{
    return RECT{scaledSide(rect.left, scaleX), scaledSide(rect.top, scaleY), scaledSide(rect.right, scaleX),
                scaledSide(rect.bottom, scaleY)};
}
