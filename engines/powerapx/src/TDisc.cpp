/*
 * Holds a disc sector as a centre and two arc ends, and resizes it by scaling both ends about the
 * centre.
 */
#include "engines/powerapx/src/TDisc.h"

namespace apx {

TDisc::TDisc(const CurveNode* vertex, Point c, Point nA, Point nB, double r)
    : TPart(Disc, vertex), centre(c), start(c + r * nA), end(c + r * nB), negative(r < 0.0)
{
}

bool TDisc::Shrink()
{
    start = centre + 0.8 * (start - centre);
    end = centre + 0.8 * (end - centre);
    // There is no collapse test, so callers must bound their own loops.
    return true;
}

void TDisc::ClipTo(const Point& p, int)
{
    const double a = Dist(p, centre);
    const double radius = Dist(start, centre);
    // With radius 5 and p at distance 3 both ends move to distance 3.
    if (a <= radius - 1e-10 && radius > 0.0) {
        start = centre + (a / radius) * (start - centre);
        const double re = Dist(end, centre);
        if (re > 0.0)
            end = centre + (a / re) * (end - centre);
    }
}

double TDisc::Extent(int, int) const
{
    return Dist2(start, centre);
}

double TDisc::SideExtent(int side) const
{
    return Extent(side, 0);
}

} // namespace apx
