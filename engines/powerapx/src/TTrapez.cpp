/*
 * Builds the part along one segment from a base edge and an offset edge, and lowers it by pulling
 * the offset points towards the base. The constructors place the points by the corner class of
 * each vertex, then CheckFold turns a part whose side edges cross into a triangle with its apex in
 * offsetStart. Shrink and ClipTo turn a triangle back into a trapezoid, so the type can change
 * during a part's life and must be read afresh.
 */
#include "engines/powerapx/src/TTrapez.h"

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/CurveNode.h"

#include <algorithm>
#include <cmath>

namespace apx {

// The offset point of distance t at vertex v: the plain point or, on the inner side of a turn, the mitre point.
// positiveRule: classes 1 and 4 plain, 3 mitre (offsets to the left); otherwise 1 and 3 plain, 4 mitre.
Point TTrapez::OffsetPoint(const CurveNode* v, Point normal, double t, bool positiveRule, bool& set)
{
    const int cls = v->cornerClass;
    set = true;
    const bool plain = positiveRule ? (cls == 1 || cls == 4) : (cls == 1 || cls == 3);
    const bool mitre = positiveRule ? cls == 3 : cls == 4;
    if (plain)
        return v->point + t * normal;
    if (mitre) {
        const Point u = LeftNormal(v->tangent);
        const double c = Dot(normal, u) / (Norm(normal) * Norm(u));
        // Dividing by the cosine keeps the mitre point at distance t from the segment when the
        // tangent has unit length: at 60 degrees c is 0.5 and the point lies 2t from the vertex.
        return v->point + (t / c) * u;
    }
    set = false;
    return Point{};
}

TTrapez::TTrapez(const CurveNode* a, const CurveNode* b, double d) : TPart(Trapezoid, a), m_vertexPoint(a->point)
{
    const Point v = Unit(LeftNormal(b->point - a->point));
    const bool positive = d > 0.0;
    bool set;
    baseStart = a->point;
    baseEnd = b->point;
    offsetStart = OffsetPoint(a, v, d, positive, set);
    offsetEnd = OffsetPoint(b, v, d, positive, set);
    CheckFold(d);
}

TTrapez::TTrapez(const CurveNode* a, const CurveNode* b, double L, double R, bool& ok)
    : TPart(Trapezoid, a), m_vertexPoint(a->point)
{
    const Point v = Unit(LeftNormal(b->point - a->point));
    const bool positive = L > 0.0;
    const double base = positive ? R : L;
    const double off = positive ? L : R;
    bool set;
    baseStart = OffsetPoint(a, v, base, positive, set);
    baseEnd = OffsetPoint(b, v, base, positive, set);
    offsetStart = OffsetPoint(a, v, off, positive, set);
    offsetEnd = OffsetPoint(b, v, off, positive, set);
    // CheckFold stands first so that it runs even when ok is already false; otherwise the fold
    // would be skipped.
    ok = CheckFold(L) && ok;
}

bool TTrapez::CheckFold(double d)
{
    if (d == 0.0)
        return true;
    const int first = d > 0.0 ? 1 : -1;
    // With d > 0, base (0,0)-(2,0) and offset points (3,2) and (-1,2), the side edges cross:
    // offsetEnd lies left of the first side, and the apex becomes (1, 2/3).
    if (Orient(baseStart, offsetStart, offsetEnd, 1e-12) != first &&
        Orient(baseEnd, offsetEnd, offsetStart, 1e-12) != -first)
        return true;
    m_type = Triangle;
    Point apex;
    if (IntersectLines(baseStart, offsetStart - baseStart, baseEnd, offsetEnd - baseEnd, apex) == 1)
        offsetStart = apex;
    return Dist(m_vertexPoint, offsetStart) - Dist(m_vertexPoint, baseStart) >= 1e-10;
}

bool TTrapez::Shrink()
{
    if (m_type == Triangle) {
        // The apex is copied first because offsetStart is overwritten before offsetEnd is derived
        // from it.
        const Point apex = offsetStart;
        offsetStart = baseStart + 0.8 * (apex - baseStart);
        offsetEnd = baseEnd + 0.8 * (apex - baseEnd);
        m_type = Trapezoid;
    } else if (clipped) {
        const Point n = Unit(LeftNormal(baseEnd - baseStart));
        const double h0 = std::fabs(Dot(n, offsetStart - baseStart));
        const double h1 = std::fabs(Dot(n, offsetEnd - baseEnd));
        // After a clip the ends differ in height, and only the higher one is lowered until it is
        // no longer above the other. Heights 10 and 7 go to 8, then 6.4, which clears the flag,
        // and later calls shrink both ends.
        if (h0 >= h1) {
            offsetStart = baseStart + 0.8 * (offsetStart - baseStart);
            if (h1 >= std::fabs(Dot(n, offsetStart - baseStart)))
                clipped = false;
        } else {
            offsetEnd = baseEnd + 0.8 * (offsetEnd - baseEnd);
            if (h0 >= std::fabs(Dot(n, offsetEnd - baseEnd)))
                clipped = false;
        }
    } else {
        offsetStart = baseStart + 0.8 * (offsetStart - baseStart);
        offsetEnd = baseEnd + 0.8 * (offsetEnd - baseEnd);
    }
    return Dist(m_vertexPoint, offsetStart) - Dist(m_vertexPoint, baseStart) > 1e-10;
}

void TTrapez::ClipTo(const Point& p, int side)
{
    const Point base = side == 0 ? baseStart : baseEnd;
    // A triangle's side edges both end at its apex.
    const Point off = m_type == Triangle ? offsetStart : (side == 0 ? offsetStart : offsetEnd);
    if (Dist(p, base) > Dist(off, base) - 1e-10)
        return;
    if (m_type == Triangle) {
        if (side == 0) {
            // The old apex becomes the far end, so it must be moved before p replaces it.
            offsetEnd = offsetStart;
            offsetStart = p;
        } else {
            offsetEnd = p;
        }
        m_type = Trapezoid;
    } else if (side == 0) {
        offsetStart = p;
    } else {
        offsetEnd = p;
    }
    // Tells Shrink that the two ends may now differ in height.
    clipped = true;
}

double TTrapez::SideExtent(int side) const
{
    return side == 0 ? Dist2(baseStart, offsetStart) : Dist2(baseEnd, offsetEnd);
}

double TTrapez::Extent(int side, int mode) const
{
    if (mode == 1)
        return SideExtent(side);
    // Outside mode 1 the result is the squared height above the base line, not the length of a
    // slanted side. Side 0 or 1 picks one end, and another value such as 2 takes the larger of
    // both.
    const Point n = Unit(LeftNormal(baseEnd - baseStart));
    if (m_type == Triangle) {
        const double h = Dot(n, offsetStart - baseStart);
        return h * h;
    }
    double best = 0.0;
    if (side != 1) {
        const double h = Dot(n, offsetStart - baseStart);
        best = std::max(best, h * h);
    }
    if (side != 0) {
        const double h = Dot(n, offsetEnd - baseEnd);
        best = std::max(best, h * h);
    }
    return best;
}

} // namespace apx
