#pragma once
// Contours rasterised into a one-bit mask of a given size over a box of the drawing: the mask's pixel (px, py)
// stands for the point box.min + (px, py) x pixel size, rows counting from the box's lower edge.

#include "geometry/geBox2.h"

#include <cstdint>
#include <vector>

class vdContour;
class vdContourGroup;

// A monochrome bitmap: one plane, one bit per pixel, the leftmost pixel in a byte's top bit, a set bit white.
struct imgMaskBitmap
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    int planes = 1;
    int bitsPerPixel = 1;
    std::vector<uint8_t> bits;

    // A cleared mask of the size; none for a size of 0 or less or above 65536 pixels each way.
    static imgMaskBitmap Make(int width, int height);
    // The width divided by 8 counting a partial byte, made even by adding one when odd.
    static int BytesPerRow(int width);
    bool IsSet(int x, int y) const { return bits[size_t(y) * size_t(bytesPerRow) + size_t(x / 8)] & (0x80 >> (x % 8)); }
};

// Fills the closed polygon of the contour, and draws its outline, in white into the mask. Refused (false) for a
// mask without bits, an empty or flat box, or an empty or single-point contour.
bool RasteriseContour(imgMaskBitmap& mask, const geBox2& box, const vdContour& contour);
// Only the closed contours count: one is RasteriseContour; several are filled at once with alternate
// (even-odd) filling, so that islands stay clear. False when none is closed and for the refusals above.
bool RasteriseContours(imgMaskBitmap& mask, const geBox2& box, const vdContourGroup& group);
