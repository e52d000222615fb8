#pragma once
// A rectangle of window pixels of the 3D view: left, top, right, bottom in client coordinates (y down).

struct y3dPixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    bool operator==(const y3dPixelRect&) const = default;
};
