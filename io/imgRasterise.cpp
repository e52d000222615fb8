/*
 * Turns contours into set bits of a mask. Each contour is flattened and mapped to whole pixel
 * coordinates, then the interiors are filled together by scan line and the outlines drawn on top.
 * Both public functions end in Rasterise, which maps the whole input before it draws, so a refusal
 * leaves the mask untouched. Bits are only ever set, so whatever the mask held before stays.
 */
#include "io/imgRasterise.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxMaskSide = 16384;
constexpr double kClosureDistance = 1e-8; // the flattened list is closed when its ends lie farther apart

// 64-bit coordinates leave room for differences between points clamped at 1e9 either way.
struct PixelPoint
{
    long long x;
    long long y;
};
using PixelPolygon = std::vector<PixelPoint>;

// Rows may be padded beyond the minimum, but the bits must cover bytesPerRow * height, because
// SetPixel checks coordinates and not the vector's size.
bool UsableMask(const imgMaskBitmap& mask)
{
    return mask.width > 0 && mask.height > 0 && mask.bytesPerRow >= (mask.width + 7) / 8 &&
           mask.bits.size() >= size_t(mask.bytesPerRow) * size_t(mask.height);
}

// MapContour divides by the pixel sizes derived from this box, so flat and non-finite extents are
// refused.
bool UsableBox(const geBox2& box)
{
    return !box.IsInvalid() && std::isfinite(box.MinX()) && std::isfinite(box.MaxX()) && std::isfinite(box.MinY()) &&
           std::isfinite(box.MaxY()) && box.MaxX() > box.MinX() && box.MaxY() > box.MinY();
}

bool UsableContour(const vdContour& contour)
{
    if (contour.IsEmpty())
        return false;
    return !(contour.Count() == 1 && contour.GetFirstSpan()->Type() == Point);
}

// The contour flattened at a quarter of the summed pixel sizes and mapped to the nearest pixels; empty when it
// cannot be flattened.
PixelPolygon MapContour(const vdContour& contour, const geBox2& box, double pw, double ph)
{
    std::vector<gePoint2> points;
    // The tolerance is half the average pixel side: pixels of 0.2 by 0.2 give 0.1.
    const int n = contour.GetPolygonPoints(points, (pw + ph) / 4.0);
    PixelPolygon out;
    if (n <= 0)
        return out;
    points.resize(size_t(n));
    // DrawOutline joins only consecutive points, so the closing edge needs the first point
    // repeated. FillAlternate wraps round by itself, and there the repeated point merely adds an
    // edge without height.
    if (points.size() > 2 &&
        std::hypot(points.back().x - points.front().x, points.back().y - points.front().y) > kClosureDistance)
        points.push_back(points.front());
    // Far-away points are clamped so that the arithmetic below cannot overflow; the mask clips them anyway.
    constexpr double kFar = 1e9;
    for (const gePoint2& p : points) {
        // With MinX 10 and pw 0.5, x = 12.2 gives 4.4 and so pixel 4. The clamp must come before
        // the conversion to an integer.
        const double x = std::clamp(std::round((p.x - box.MinX()) / pw), -kFar, kFar);
        const double y = std::clamp(std::round((p.y - box.MinY()) / ph), -kFar, kFar);
        out.push_back({static_cast<long long>(x), static_cast<long long>(y)});
    }
    return out;
}

void SetPixel(imgMaskBitmap& mask, long long x, long long y)
{
    // ClipToMask lets through coordinates one pixel outside the mask, so this test is still needed
    // for outlines.
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
        return;
    // x = 10 lands in byte 1 with the bit 0x80 >> 2 = 0x20.
    mask.bits[size_t(y) * size_t(mask.bytesPerRow) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
}

// The polygons' interior by pixel centres, alternate filling.
void FillAlternate(imgMaskBitmap& mask, const std::vector<PixelPolygon>& polygons)
{
    std::vector<double> crossings;
    for (int row = 0; row < mask.height; ++row) {
        // Vertices have whole coordinates, so a centre line at .5 never passes through one and no
        // crossing is counted twice.
        const double yc = row + 0.5;
        crossings.clear();
        for (const PixelPolygon& p : polygons) {
            if (p.size() < 2)
                continue;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                const double y0 = double(p[j].y), y1 = double(p[i].y);
                // Skips edges that lie wholly on one side of the centre line, horizontal ones
                // included, so y1 - y0 below is not zero.
                if ((y0 <= yc) == (y1 <= yc))
                    continue;
                crossings.push_back(double(p[j].x) + (yc - y0) * double(p[i].x - p[j].x) / (y1 - y0));
            }
        }
        // Crossings of different polygons share one list: an outer pair 0, 10 and an inner pair 3,
        // 6 sort to 0, 3, 6, 10, which fills pixels 0 to 2 and 6 to 9.
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // The first pixel whose centre is at or right of the crossing: 2.5 gives 2, 2.6 gives
            // 3. The end is exclusive by the same rule, so runs that meet do not overlap.
            const long long first = std::max(0LL, static_cast<long long>(std::ceil(crossings[k] - 0.5)));
            const long long last =
                std::min<long long>(mask.width, static_cast<long long>(std::ceil(crossings[k + 1] - 0.5)));
            for (long long x = first; x < last; ++x)
                SetPixel(mask, x, row);
        }
    }
}

// The edge clipped to the mask grown by one pixel (Liang-Barsky), so that far-away points cost nothing; false
// when nothing of it is left.
bool ClipToMask(const imgMaskBitmap& mask, long long& x0, long long& y0, long long& x1, long long& y1)
{
    const double lo[2] = {-1.0, -1.0}, hi[2] = {double(mask.width), double(mask.height)};
    const double a[2] = {double(x0), double(y0)}, d[2] = {double(x1 - x0), double(y1 - y0)};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 2; ++k) {
        // An edge parallel to this pair of borders would divide by zero; it is either wholly
        // outside them or not limited by them.
        if (d[k] == 0.0) {
            if (a[k] < lo[k] || a[k] > hi[k])
                return false;
            continue;
        }
        double ta = (lo[k] - a[k]) / d[k], tb = (hi[k] - a[k]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        // t0 is the latest entry and t1 the earliest exit over both axes; once they cross, the
        // edge misses the grown mask.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    // For a mask 100 wide, an edge from x = -1000 to 1000 gets t0 = 0.4995 and t1 = 0.55, hence x
    // = -1 to 100. Edges that need no clipping keep their exact ends.
    if (t0 > 0.0 || t1 < 1.0) {
        const long long nx0 = std::llround(a[0] + t0 * d[0]), ny0 = std::llround(a[1] + t0 * d[1]);
        x1 = std::llround(a[0] + t1 * d[0]);
        y1 = std::llround(a[1] + t1 * d[1]);
        x0 = nx0;
        y0 = ny0;
    }
    return true;
}

// The one-pixel outline through the polygon's points (both ends of every edge lit).
void DrawOutline(imgMaskBitmap& mask, const PixelPolygon& p)
{
    // The second condition gives a polygon of one point a single pass, with both ends on that
    // point.
    for (size_t i = 0; i + 1 < p.size() || (i == 0 && p.size() == 1); ++i) {
        long long x0 = p[i].x, y0 = p[i].y;
        long long x1 = p.size() == 1 ? x0 : p[i + 1].x, y1 = p.size() == 1 ? y0 : p[i + 1].y;
        if (!ClipToMask(mask, x0, y0, x1, y1))
            continue;
        const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
        const long long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long long err = dx + dy;
        for (;;) {
            SetPixel(mask, x0, y0);
            if (x0 == x1 && y0 == y1)
                break;
            // e2 is taken once, before err changes, so both steps may happen together as a
            // diagonal move. From (0,0) to (3,1) this lights (0,0), (1,0), (2,1) and (3,1).
            const long long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
}

bool Rasterise(imgMaskBitmap& mask, const geBox2& box, const std::vector<const vdContour*>& contours)
{
    if (!UsableMask(mask) || !UsableBox(box) || contours.empty())
        return false;
    const double pw = (box.MaxX() - box.MinX()) / mask.width;
    const double ph = (box.MaxY() - box.MinY()) / mask.height;
    std::vector<PixelPolygon> polygons;
    for (const vdContour* c : contours) {
        if (!UsableContour(*c))
            return false;
        PixelPolygon p = MapContour(*c, box, pw, ph);
        if (p.empty())
            return false;
        polygons.push_back(std::move(p));
    }
    FillAlternate(mask, polygons);
    // The outlines follow the fill and also light the rims of islands that even-odd filling left
    // clear.
    for (const PixelPolygon& p : polygons)
        DrawOutline(mask, p);
    return true;
}

} // namespace

int imgMaskBitmap::BytesPerRow(int width)
{
    const int bytes = (width + 7) / 8;
    // A width of 17 needs 3 bytes and gets 4; a width of 16 keeps 2.
    return bytes % 2 ? bytes + 1 : bytes;
}

imgMaskBitmap imgMaskBitmap::Make(int width, int height)
{
    imgMaskBitmap mask;
    if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide)
        return mask;
    mask.width = width;
    mask.height = height;
    mask.bytesPerRow = BytesPerRow(width);
    mask.bits.assign(size_t(mask.bytesPerRow) * size_t(height), 0);
    return mask;
}

bool RasteriseContour(imgMaskBitmap& mask, const geBox2& box, const vdContour& contour)
{
    return Rasterise(mask, box, {&contour});
}

bool RasteriseContours(imgMaskBitmap& mask, const geBox2& box, const vdContourGroup& group)
{
    std::vector<const vdContour*> closed;
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        // Open contours are passed over without failing the call; if nothing is left, Rasterise
        // refuses the empty list.
        if (c && c->IsClosed())
            closed.push_back(c);
    }
    if (closed.size() == 1)
        return RasteriseContour(mask, box, *closed.front());
    return Rasterise(mask, box, closed);
}
