/*
 * Multiplies a packed colour's components as ints, so that products above 255 survive until they
 * are clamped or scaled back together.
 */
#include "util/utColour.h"

#include <algorithm>
#include <cmath>

namespace {
// The product cut to an integer; out-of-range and non-finite products are held inside int.
int Cut(double v)
{
    // The negated test also catches NaN, which becomes 0.
    if (!(v > -2147483648.0))
        return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(v);
}
} // namespace

COLORREF utScaleColour(COLORREF colour, double factor, bool keepHue)
{
    int r = Cut(GetRValue(colour) * factor);
    int g = Cut(GetGValue(colour) * factor);
    int b = Cut(GetBValue(colour) * factor);
    const int m = std::max({r, g, b});
    // Example: (255, 100, 50) times 2 gives (510, 200, 100); scale 0.5 returns (255, 100, 50),
    // while clamping alone gives (255, 200, 100).
    if (keepHue && m > 255) {
        const double scale = 255.0 / m;
        r = Cut(r * scale);
        g = Cut(g * scale);
        b = Cut(b * scale);
    }
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return RGB(r, g, b);
}
