/*
 * Holds a ring sector and resizes it by moving the outer arc alone; the inner arc stays fixed.
 */
#include "engines/powerapx/src/TRing.h"

namespace apx {

TRing::TRing(const CurveNode* vertex, Point c, Point nA, Point nB, double a, double b)
    : TPart(Ring, vertex), centre(c), negative(a < 0.0)
{
    // Radii 3 and 1 give inner 1 and outer 3; -1 and -3 give inner -1 and outer -3.
    const double inner = a > 0.0 ? b : a;
    const double outer = a > 0.0 ? a : b;
    innerStart = c + inner * nA;
    innerEnd = c + inner * nB;
    outerStart = c + outer * nA;
    outerEnd = c + outer * nB;
}

bool TRing::Shrink()
{
    outerStart = centre + 0.8 * (outerStart - centre);
    outerEnd = centre + 0.8 * (outerEnd - centre);
    // From radii 1 and 3 the outer one runs 2.4, 1.92, 1.54, 1.23, 0.98, so the fifth call returns
    // false.
    return Dist(outerStart, centre) > Dist(innerStart, centre) + 1e-10;
}

void TRing::ClipTo(const Point& p, int)
{
    const double a = Dist(p, centre);
    const double rs = Dist(outerStart, centre);
    if (a <= rs && rs > 0.0) {
        outerStart = centre + (a / rs) * (outerStart - centre);
        const double re = Dist(outerEnd, centre);
        if (re > 0.0)
            outerEnd = centre + (a / re) * (outerEnd - centre);
    }
}

double TRing::Extent(int, int) const
{
    return Dist2(outerStart, innerStart);
}

double TRing::SideExtent(int side) const
{
    return Extent(side, 0);
}

} // namespace apx
