/*
 * Builds the circular arcs between two cuts and tests them against the band and its boundaries.
 * The constructor works in a frame with P0 as origin, T0 along x and the chord as unit length,
 * then maps centres, junction and radii back. The kind it picks decides which of those fields
 * count and steers the later tests. SetOffsets must run before FitsEdge, which looks for crossings
 * with the offset curves stored there. The boundary tests need no such step, and the boxes that
 * shorten them are made on demand.
 */
#include "engines/powerapx/src/ApxBiarc.h"

#include "engines/powerapx/src/ApxPredicates.h"

#include <cmath>

namespace apx {

namespace {
constexpr double kPi = 3.141592653589793;
}

ApxBiarc::ApxBiarc(const Cut& start, const Cut& end, double x) : ApxElem(start, end, 2)
{
    const Point P0 = StartPoint(), P1 = EndPoint(), T0 = StartTangent(), T1 = EndTangent();
    const double L = Dist(P0, P1);
    // Too short a chord leaves kind at its default of -1, so IsUsable refuses the element.
    if (L < 1e-10)
        return;
    const double x1 = Dot(P1 - P0, T0) / L;
    const double y1 = Cross(T0, P1 - P0) / L;
    const double s = Cross(T0, T1);
    const double c = Dot(T0, T1);
    // local points and signed radii, relative to the chord
    Point lc1, lc2, lj;
    double r1 = 0.0, r2 = 0.0;
    if (std::fabs(s) < 1e-10 && c > 1e-10) {
        if (std::fabs(y1) < 1e-10) {
            // With both tangents along the chord's line x1 is about 1 or -1, so this tells an end
            // ahead of the start from one behind it.
            kind = x1 > 0.1 ? 0 : -1;
            return;
        }
        kind = 1;
        // Equal circles touch when their centres lie 2r apart: x1^2 + (y1 - 2r)^2 = 4r^2 with x1^2
        // + y1^2 = 1 gives r = 1 / (4 * y1). For y1 = 0.5, r is 0.5, or 5 for a chord of 10.
        const double r = 1.0 / (4.0 * y1);
        lc1 = {0.0, r};
        lc2 = {x1, y1 - r};
        lj = {x1 / 2.0, y1 / 2.0};
        ccw1 = y1 > 0.0;
        ccw2 = !ccw1;
        r1 = r2 = r;
    } else if (std::fabs(y1) > 1e-12 && std::fabs(1.0 - c) > 1e-12 && std::fabs(x1 / y1 - s / (1.0 - c)) < 1e-10) {
        // An arc that turns by t from P0 ends at r * (sin t, 1 - cos t), so x1 / y1 equals s / (1
        // - c) when a single arc suits both tangents. A quarter turn left has s = 1 and x1 =
        // 0.7071, hence r = 0.7071.
        kind = 5;
        double r;
        // In a half turn s vanishes and the chord is the diameter, so r is half the unit chord.
        if (std::fabs(s) < 1e-12)
            r = y1 > 0.0 ? 0.5 : -0.5;
        else
            r = x1 / s;
        lc1 = {0.0, r};
        ccw1 = r > 0.0;
        r1 = r;
        // centre 2 and the junction stay at P0
        lc2 = {0.0, 0.0};
        lj = {0.0, 0.0};
    } else {
        // A right turn is solved as its mirror image, so that theta lies between 0 and pi; r1, r2
        // and Q get their signs back afterwards.
        const bool mirrored = s < 0.0;
        const double ym = mirrored ? -y1 : y1;
        const double sm = mirrored ? -s : s;
        double phi;
        if (std::fabs(x1) < 1e-12)
            phi = ym >= 0.0 ? kPi / 2.0 : -kPi / 2.0;
        else if (std::fabs(ym) >= 1e-12)
            phi = std::atan2(ym, x1);
        else
            phi = x1 > 0.0 ? 0.0 : kPi;
        double theta;
        if (std::fabs(c) < 1e-12)
            theta = kPi / 2.0;
        else if (sm >= 1e-12)
            theta = std::atan2(sm, c);
        else
            theta = c > 0.0 ? 0.0 : kPi;
        // Q is the signed angle of the first arc and theta - Q that of the second; x shifts the
        // junction. With phi = 0, theta = 1 and x = 0, kind 2 gives Q = -0.5: the first arc turns
        // right by 0.5, the second left by 1.5.
        double Q;
        if (0.75 * theta - kPi < phi && phi < 0.125 * theta) {
            kind = 2;
            Q = 2.0 * phi - 0.5 * theta + 0.3 * x * theta;
        } else if (0.125 * theta <= phi && phi <= 0.875 * theta) {
            kind = 3;
            // With phi = 0.4 and theta = 1, x = 0 gives Q = 0.4, x = 1 gives 0.52 and x = -1 gives
            // 0.22.
            Q = x < 0.0 ? phi + 0.3 * x * (theta - phi) : phi + 0.3 * x * phi;
        } else if (0.875 * theta < phi && phi < 0.25 * theta + kPi) {
            kind = 4;
            Q = 2.0 * phi - 0.5 * theta + 0.3 * x * theta;
        } else {
            kind = 6;
            Q = phi;
            // Q at 0 or theta would zero a sine in the divisors of r1 or r2, so half the turn
            // replaces it there.
            if (std::fabs(phi) < 0.003490658503988659 || std::fabs(phi - theta) < 0.003490658503988659)
                Q = theta / 2.0;
        }
        r1 = std::sin((Q + theta) / 2.0 - phi) / (2.0 * std::sin(Q / 2.0) * std::sin(theta / 2.0));
        r2 = std::sin(phi - Q / 2.0) / (2.0 * std::sin((theta - Q) / 2.0) * std::sin(theta / 2.0));
        if (mirrored) {
            r1 = -r1;
            r2 = -r2;
            Q = -Q;
        }
        lc1 = {0.0, r1};
        lc2 = {x1 - r2 * s, y1 + r2 * c};
        lj = {r1 * std::sin(Q), r1 * (1.0 - std::cos(Q))};
        ccw1 = r1 > 0.0;
        ccw2 = r2 > 0.0;
        if (!std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(lj.x) || !std::isfinite(lj.y)) {
            // a junction angle at the end of its range divides by zero: no biarc
            kind = -1;
            return;
        }
    }
    const Point N = LeftNormal(T0);
    auto map = [&](Point l) { return P0 + L * (l.x * T0 + l.y * N); };
    centre1 = map(lc1);
    centre2 = kind == 5 ? P0 : map(lc2);
    junction = kind == 5 ? P0 : map(lj);
    radius1 = std::fabs(r1 * L);
    radius2 = kind == 5 ? 0.0 : std::fabs(r2 * L);
}

ApxBiarc::ApxBiarc(Point centre, const Cut& start, const Cut& end, bool ccw) : ApxElem(start, end, 2)
{
    // The radius comes from the start point alone, so the caller must pass an end point at the
    // same distance from the centre.
    kind = 5;
    centre1 = centre;
    ccw1 = ccw;
    radius1 = Dist(StartPoint(), centre);
}

CircularArc ApxBiarc::Arc1() const
{
    return {centre1, StartPoint(), kind == 5 ? EndPoint() : junction, ccw1};
}

CircularArc ApxBiarc::Arc2() const
{
    return {centre2, junction, EndPoint(), ccw2};
}

bool ApxBiarc::IsUsable(bool) const
{
    return kind != -1;
}

void ApxBiarc::SetOffsets(double upper, double lower)
{
    upper1 = lower1 = upper2 = lower2 = true;
    const Point P0 = StartPoint(), P1 = EndPoint();
    if (kind == 0) {
        StraightOffsets o;
        o.Set(P0, P1, upper, lower);
        upperStart = o.upperStart;
        upperEnd = o.upperEnd;
        lowerStart = o.lowerStart;
        lowerEnd = o.lowerEnd;
        return;
    }
    if (kind == -1)
        return;
    // The offset of an arc at signed distance d: its radius shrinks on the side of its centre.
    auto offsetArc = [](Point c, double radius, bool ccw, double d, Point from, Point to, Point& oFrom, Point& oTo) {
        // Positive distances lie to the left, where a counter-clockwise arc has its centre: radius
        // 10 with d = 2 gives 8, or 12 for a clockwise arc. An offset that reaches the centre has
        // no arc, and FitsEdge then skips that bound.
        const double r = radius - (ccw ? d : -d);
        if (r < 1e-12)
            return false;
        oFrom = c + (r / radius) * (from - c);
        oTo = c + (r / radius) * (to - c);
        return true;
    };
    if (kind == 5) {
        upper1 = offsetArc(centre1, radius1, ccw1, upper, P0, P1, upperStart, upperEnd);
        lower1 = offsetArc(centre1, radius1, ccw1, lower, P0, P1, lowerStart, lowerEnd);
        return;
    }
    upper1 = offsetArc(centre1, radius1, ccw1, upper, P0, junction, upperStart, upperJunction);
    lower1 = offsetArc(centre1, radius1, ccw1, lower, P0, junction, lowerStart, lowerJunction);
    // The circles touch at the junction, so writing its offset points again from centre 2 changes
    // them by rounding only.
    upper2 = offsetArc(centre2, radius2, ccw2, upper, junction, P1, upperJunction, upperEnd);
    lower2 = offsetArc(centre2, radius2, ccw2, lower, junction, P1, lowerJunction, lowerEnd);
    m_offsetArcCount[0] = m_offsetArcCount[1] = 0;
    auto keep = [&](int k, bool valid, const CircularArc& arc) {
        if (valid)
            m_offsetArcs[k][m_offsetArcCount[k]++] = {arc, Dist2(arc.c, arc.s)};
    };
    keep(0, upper1, {centre1, upperStart, upperJunction, ccw1});
    keep(0, lower1, {centre1, lowerStart, lowerJunction, ccw1});
    keep(1, upper2, {centre2, upperJunction, upperEnd, ccw2});
    keep(1, lower2, {centre2, lowerJunction, lowerEnd, ccw2});
}

bool ApxBiarc::FitsEdge(const Point& a, const Point& b)
{
    if (kind == 0)
        return !SegmentsCross(a, b, upperStart, upperEnd) && !SegmentsCross(a, b, lowerStart, lowerEnd);
    if (kind == 5) {
        if (upper1 && SegmentCrossesArc(a, b, {centre1, upperStart, upperEnd, ccw1}))
            return false;
        if (lower1 && SegmentCrossesArc(a, b, {centre1, lowerStart, lowerEnd, ccw1}))
            return false;
        return true;
    }
    if (kind == -1)
        return true;
    // The offset arcs about one centre share the edge's distances from it.
    for (int k = 0; k < 2; ++k) {
        if (m_offsetArcCount[k] == 0)
            continue;
        const SegmentAboutCentre d(a, b, m_offsetArcs[k][0].arc.c);
        for (int i = 0; i < m_offsetArcCount[k]; ++i)
            if (SegmentCrossesArc(a, b, m_offsetArcs[k][i].arc, m_offsetArcs[k][i].r2, d))
                return false;
    }
    return true;
}

Box ApxBiarc::Bounds() const
{
    if (kind == -1)
        return Box::Everywhere(); // crosses nothing anyway
    if (kind == 0)
        return SegmentBox(StartPoint(), EndPoint());
    if (kind == 5)
        return ArcBox(Arc1());
    MakeArcBoxes();
    Box box = m_arcBox1;
    box.Add(m_arcBox2);
    return box;
}

void ApxBiarc::MakeArcBoxes() const
{
    // The boxes are never rebuilt, so the cuts, centres and junction must be final before the
    // first query.
    if (m_arcBoxes)
        return;
    m_arcBox1 = ArcBox(Arc1());
    m_arcBox2 = ArcBox(Arc2());
    m_arcBoxes = true;
}

bool ApxBiarc::LinesClearOf(const Box& box, const Box& bounds) const
{
    if (!bounds.Meets(box))
        return true;
    // False only means that the box proves nothing; its lines then still need their own tests.
    if (kind == 0 || kind == -1)
        return false;
    if (kind == 5)
        return BoxClearOfCircle(box, Arc1());
    // Of two arcs, one whose box the lines' box misses finds no crossing with them either.
    MakeArcBoxes();
    if (box.Meets(m_arcBox1) && !BoxClearOfCircle(box, Arc1()))
        return false;
    return !box.Meets(m_arcBox2) || BoxClearOfCircle(box, Arc2());
}

bool ApxBiarc::CrossesBoundary(const BoundaryPiece& piece) const
{
    if (kind == -1)
        return false;
    if (kind == 0) {
        if (piece.type == BoundaryPiece::Line)
            return SegmentsCross(StartPoint(), EndPoint(), piece.first, piece.second);
        if (piece.type == BoundaryPiece::Arc)
            return SegmentCrossesArc(StartPoint(), EndPoint(), {piece.centre, piece.first, piece.second, piece.ccw});
        return false;
    }
    if (MeetsArc(piece, Arc1()))
        return true;
    return kind != 5 && MeetsArc(piece, Arc2());
}

bool ApxBiarc::CrossesBoundaryInBox(const BoundaryPiece& piece, const Box& pieceBox) const
{
    if (!HasTwoArcs())
        return CrossesBoundary(piece);
    // No crossing test finds a point of an arc outside its box, nor one of the piece outside the piece's.
    MakeArcBoxes();
    if (pieceBox.Meets(m_arcBox1) && MeetsArc(piece, Arc1()))
        return true;
    return pieceBox.Meets(m_arcBox2) && MeetsArc(piece, Arc2());
}

bool ApxBiarc::MeetsArc(const BoundaryPiece& piece, const CircularArc& arc)
{
    if (piece.type == BoundaryPiece::Line)
        return SegmentCrossesArc(piece.first, piece.second, arc);
    if (piece.type == BoundaryPiece::Arc)
        return ArcsCross(arc, {piece.centre, piece.first, piece.second, piece.ccw});
    // A polyline piece is not examined and counts as not met.
    return false;
}

} // namespace apx
