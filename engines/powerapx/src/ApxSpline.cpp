/*
 * Builds a cubic curve between two cuts and turns it into a polyline, on which the crossing and
 * distance tests then work. The constructor and SetControls flatten the curve by recursive
 * halving; SetOffsets flattens only if no polyline exists yet. FitsEdge checks just the two ends
 * of an edge, each by its signed distance to the polyline, positive on the left. The bounds start
 * at zero, which no measured distance satisfies, so SetOffsets has to come before FitsEdge.
 */
#include "engines/powerapx/src/ApxSpline.h"

#include "engines/powerapx/src/ApxPredicates.h"

#include <cfloat>
#include <cmath>

namespace apx {

ApxSpline::ApxSpline(const Cut& start, const Cut& end, double x) : ApxElem(start, end, 4)
{
    const Point P0 = StartPoint(), P1 = EndPoint();
    if (P0 == P1) {
        usable = false;
        return;
    }
    const double k = Dist(P0, P1) / 3.0;
    // x shifts length from the end handle to the start handle: with a chord of 3 and x = 0.5, k is
    // 1 and f is 0.45, giving handles of 1.45 and 0.55.
    const double f = 0.9 * x * k;
    control1 = P0 + (k + f) * StartTangent();
    control2 = P1 - (k - f) * EndTangent();
    Flatten();
}

void ApxSpline::SetControls(Point c1, Point c2)
{
    control1 = c1;
    control2 = c2;
    // Flatten leaves a filled polyline alone, so without this the tests would go on using the old
    // curve.
    polyline.clear();
    rememberedValid = false;
    if (usable)
        Flatten();
}

void ApxSpline::Flatten()
{
    if (!polyline.empty())
        return;
    polyline.push_back(StartPoint());
    Subdivide(StartPoint(), control1, control2, EndPoint(), 0);
}

void ApxSpline::Subdivide(Point p0, Point p1, Point p2, Point p3, int depth)
{
    const double tiny = 1e-8;
    if (std::fabs(p0.x) < tiny && std::fabs(p0.y) < tiny && std::fabs(p1.x) < tiny && std::fabs(p1.y) < tiny &&
        std::fabs(p2.x) < tiny && std::fabs(p2.y) < tiny && std::fabs(p3.x) < tiny && std::fabs(p3.y) < tiny) {
        polyline.push_back(p3);
        return;
    }
    const double f2 = SplineFlatness2();
    const Point c = p3 - p0;
    const double c2 = Norm2(c);
    const double d1 = Cross(c, p1 - p0);
    const double d2 = Cross(c, p2 - p0);
    // Both quotients are squared distances of a control point from the chord line. If p0 and p3
    // coincide they become 0/0, the comparison fails and the piece is halved instead.
    if (d1 * d1 / c2 < f2 && d2 * d2 / c2 < f2) {
        // Closeness to the chord line is not enough: a control point behind p0 or beyond p3 makes
        // the curve overshoot the chord, so that is tolerated only within the flatness distance.
        const bool ok1 = Orient(p0, p0 + LeftNormal(c), p1, 1e-12) != 1 || Dist2(p0, p1) < f2;
        const bool ok2 = ok1 && (Orient(p3, p3 + LeftNormal(c), p2, 1e-12) != -1 || Dist2(p2, p3) < f2);
        if (ok1 && ok2) {
            polyline.push_back(p3);
            return;
        }
    }
    if (depth >= kMaxDepth) {
        polyline.push_back(p3);
        return;
    }
    // Halving by repeated midpoints. The first half goes first and each leaf appends only its end,
    // which keeps the points in curve order and stores the shared point m once.
    const Point a1 = (p0 + p1) / 2.0, b1 = (p1 + p2) / 2.0, c1 = (p2 + p3) / 2.0;
    const Point a2 = (a1 + b1) / 2.0, b2 = (b1 + c1) / 2.0;
    const Point m = (a2 + b2) / 2.0;
    Subdivide(p0, a1, a2, m, depth + 1);
    Subdivide(m, b2, c1, p3, depth + 1);
}

bool ApxSpline::IsUsable(bool) const
{
    return usable;
}

void ApxSpline::SetOffsets(double upper, double lower)
{
    upperBound = upper;
    lowerBound = lower;
    if (usable)
        Flatten();
}

bool ApxSpline::FitsEdge(const Point& a, const Point& b)
{
    return PointPasses(a) && PointPasses(b);
}

bool ApxSpline::PointPasses(Point p)
{
    if (rememberedValid && remembered == p)
        return true;
    const Point P0 = StartPoint(), P1 = EndPoint(), T0 = StartTangent(), T1 = EndTangent();
    Point X;
    const int status = IntersectLines(P0, LeftNormal(T0), P1, LeftNormal(T1), X);
    const int turn = Orient(P0, P0 + T0, P1, 1e-12);
    // When the end normals meet in one point, a point on the side of the chord towards which the
    // curve turns can pass by its sector alone, without regard to the offsets.
    if (status == 1) {
        const int side = Orient(P0, P1, p, 1e-12);
        if (turn == 1 && side == 1 && InSector(p, X, P0, P1, false, false))
            return true;
        if (turn != 1 && side == -1 && InSector(p, X, P0, P1, true, false))
            return true;
    }
    double best = DBL_MAX;
    bool left = false;
    const size_t n = polyline.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Point qi = polyline[i], qj = polyline[i + 1];
        const Point d = qj - qi;
        const Point nrm = LeftNormal(d);
        const double dd = Norm2(d);
        // The segment counts only if p projects between its ends. A segment of zero length gives
        // 0/0 here and is thereby skipped.
        if (Orient(qi, qi + nrm, p, 1e-12) != 1 && Orient(qj, qj + nrm, p, 1e-12) != -1) {
            const double cr = Cross(d, p - qj);
            const double v = cr * cr / dd;
            if (v < best) {
                best = v;
                left = Orient(qi, qj, p, 1e-12) == 1;
            }
        }
        if (i + 2 < n) {
            const double w = Dist2(p, qj);
            if (w < best) {
                const Point qk = polyline[i + 2];
                const Point nrm2 = LeftNormal(qk - qj);
                // At a bend the strips of the two segments leave a wedge uncovered on the outer
                // side: on the left for a right turn, on the right for a left turn. There the
                // vertex itself is the nearest point.
                switch (Orient(qi, qj, qk, 1e-12)) {
                case -1:
                    if (InSector(p, qj, qj + nrm, qj + nrm2, false, false)) {
                        best = w;
                        left = true;
                    }
                    break;
                case 0:
                    best = w;
                    left = Orient(qi, qj, p, 1e-12) == 1;
                    break;
                default:
                    if (InSector(p, qj, qj - nrm, qj - nrm2, true, false)) {
                        best = w;
                        left = false;
                    }
                    break;
                }
            }
        }
    }
    if (Dist2(p, P0) < best) {
        best = Dist2(p, P0);
        if (Orient(P0, P0 + T0, p, 1e-12) == -1)
            left = false;
    }
    if (Dist2(p, P1) < best) {
        best = Dist2(p, P1);
        if (Orient(P1, P1 + T1, p, 1e-12) == -1)
            left = false;
    }
    double d = std::sqrt(best);
    if (!left)
        d = -d;
    remembered = p;
    rememberedValid = true;
    return d < upperBound - 1e-10 && d > lowerBound + 1e-10;
}

bool ApxSpline::CrossesBoundary(const BoundaryPiece& piece) const
{
    const size_t n = polyline.size();
    // An unusable spline has no polyline and so reports no crossing; ask IsUsable as well.
    if (n < 2)
        return false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Point a = polyline[i], b = polyline[i + 1];
        switch (piece.type) {
        case BoundaryPiece::Line:
            if (SegmentsCross(a, b, piece.first, piece.second))
                return true;
            break;
        case BoundaryPiece::Arc:
            if (SegmentCrossesArc(a, b, {piece.centre, piece.first, piece.second, piece.ccw}))
                return true;
            break;
        case BoundaryPiece::Polyline:
            if (ChordCrossesPolylinePiece(a, b, piece))
                return true;
            break;
        default:
            return false;
        }
    }
    return false;
}

} // namespace apx
