/*
 * Fits one elliptic arc between two cuts, or a straight chord where both tangents run along it.
 * The constructor finds a centre, steered by x, and derives the axes from it; tangents that admit
 * no such arc leave the element unusable. SetOffsets must precede FitsEdge, which judges a curved
 * element by the distances of the edge's two vertices, not of the points between them.
 */
#include "engines/powerapx/src/ApxEll.h"

#include <cmath>

namespace apx {

namespace {
constexpr double kTwoDegrees = 0.03490658503988659;
}

ApxEll::ApxEll(const Cut& start, const Cut& end, double x) : ApxElem(start, end, 3)
{
    const Point P0 = StartPoint(), P1 = EndPoint(), T0 = StartTangent(), T1 = EndTangent();
    const double L = Dist(P0, P1);
    const Point M = (P0 + P1) / 2.0;
    const Point u = (P1 - P0) / L;
    const int tA = Orient(P0, P0 + u, P0 + T0, 1e-12);
    const int tB = Orient(P0, P0 + u, P1 + T1, 1e-12);
    if (!(L > 0.0)) {
        usable = false;
        return;
    }
    if (tA == 0 && tB == 0) {
        if (Orient(P0, P0 + LeftNormal(T0), P1, 1e-12) == -1)
            straight = true;
        else
            usable = false;
        return;
    }
    // An arc that bends one way leaves the chord on one side and returns from it, so the two
    // tangents must point to opposite sides.
    if (tA == tB || tA == 0 || tB == 0) {
        usable = false;
        return;
    }
    const double s = Cross(T0, T1);
    ccw = Orient(P0, P0 + T0, P1, 1e-12) == 1;
    Point W;
    if (std::fabs(s) < kTwoDegrees) {
        centre = M;
        if (std::fabs(Dot(u, T0)) < kTwoDegrees) {
            axis = T0;
            // This is the full length along axis, even where it is the shorter one: x = 0 gives a
            // circle, x = 0.5 gives 1.45 * L and x = -0.5 gives 0.55 * L.
            major = L + 0.9 * x * L;
            minor = L;
            return;
        }
        W = M + (L / 2.0) * T0;
    } else {
        Point X;
        if (IntersectLines(P0, T0, P1, T1, X) != 1) {
            usable = false;
            return;
        }
        const Point g = Unit(M - X);
        Point D0, D1;
        if (IntersectLines(P0, LeftNormal(T0), X, g, D0) != 1)
            D0 = Point{};
        if (IntersectLines(P1, LeftNormal(T1), X, g, D1) != 1)
            D1 = Point{};
        if (Dot(D0 - M, g) < 0.0)
            D0 = 2.0 * M - D0;
        if (Dot(D1 - M, g) < 0.0)
            D1 = 2.0 * M - D1;
        const Point R = (D0 + D1) / 2.0;
        // The centre stays on the line through X and M. For a quarter circle R is the true centre;
        // a positive x moves the centre from R towards M, a negative one away from it.
        centre = R + 0.9 * x * (M - R);
        const Point X2 = 2.0 * centre - X;
        Point Q;
        if (IntersectLines(X, T0, X2, T1, Q) != 1) {
            usable = false;
            return;
        }
        // Two parallel tangents cut the tangent at P0 in X and Q, and the product of their
        // distances from P0 is the square of the half diameter along T0. For a unit quarter circle
        // both distances are 1, and so is the half diameter.
        W = centre + std::sqrt(Dist(X, P0) * Dist(Q, P0)) * T0;
    }
    const Point H = P0 - centre;
    const Point K = W - centre;
    if (std::fabs(Dot(H, K)) > 1e-10) {
        // H and K are conjugate half diameters, from which Rytz's construction yields the axes.
        // Perpendicular ones already are the axes and take the other branches, since e1 and e2
        // could then point opposite ways and leave no bisector.
        const Point e1 = K + LeftNormal(H);
        const Point e2 = K - LeftNormal(H);
        axis = Unit(e1 / Norm(e1) + e2 / Norm(e2));
        major = Norm(e1) + Norm(e2);
        minor = std::fabs(Norm(e2) - Norm(e1));
    } else if (Norm(K) > Norm(H)) {
        axis = Unit(K);
        if (Orient(centre, centre + axis, P0, 1e-12) == -1)
            axis = -axis;
        major = 2.0 * Norm(K);
        minor = 2.0 * Norm(H);
    } else {
        axis = Unit(H);
        major = 2.0 * Norm(H);
        minor = 2.0 * Norm(K);
    }
    if (!std::isfinite(major) || !std::isfinite(minor) || !std::isfinite(axis.x) || !std::isfinite(axis.y) ||
        !(minor > 0.0))
        usable = false; // a flat or undefined ellipse measures nothing
}

EllipticArc ApxEll::Arc() const
{
    return {centre, axis, major, minor, StartPoint(), EndPoint(), ccw};
}

bool ApxEll::IsUsable(bool) const
{
    return usable;
}

void ApxEll::SetOffsets(double upper, double lower)
{
    if (!usable)
        return;
    if (straight) {
        offsets.Set(StartPoint(), EndPoint(), upper, lower);
        return;
    }
    upperBound = upper - 1e-10;
    lowerBound = lower + 1e-10;
}

bool ApxEll::Exempt(Point p, int status, Point x) const
{
    return status == 1 && Orient(StartPoint(), EndPoint(), p, 1e-12) == (ccw ? 1 : -1) &&
           InSector(p, x, StartPoint(), EndPoint(), !ccw, false);
}

double ApxEll::Distance(Point p) const
{
    return EllipseArcSignedDistance(p, Arc(), StartTangent(), EndTangent());
}

bool ApxEll::FitsEdge(const Point& a, const Point& b)
{
    if (straight)
        return offsets.Fits(a, b);
    Point X;
    const int status =
        IntersectLines(StartPoint(), LeftNormal(StartTangent()), EndPoint(), LeftNormal(EndTangent()), X);
    if (!Exempt(a, status, X) && !(rememberedValid && remembered == a)) {
        const double d = Distance(a);
        if (d > upperBound || d < lowerBound)
            return false;
    }
    // When the next edge starts at b, its distance need not be measured again. It is stored before
    // its own test, so the caller must stop at the first edge that fails.
    remembered = b;
    rememberedValid = true;
    if (!Exempt(b, status, X)) {
        const double d = Distance(b);
        if (!(lowerBound < d && d < upperBound))
            return false;
    }
    return true;
}

bool ApxEll::CrossesBoundary(const BoundaryPiece& piece) const
{
    if (straight)
        return ChordCrossesPolylinePiece(StartPoint(), EndPoint(), piece);
    const EllipticArc arc = Arc();
    if (piece.type == BoundaryPiece::Line)
        return SegmentCrossesEllipseArc(piece.first, piece.second, arc);
    if (piece.type != BoundaryPiece::Polyline)
        return false;
    Point prev = piece.first;
    for (const Point& q : piece.points) {
        if (SegmentCrossesEllipseArc(prev, q, arc))
            return true;
        prev = q;
    }
    return SegmentCrossesEllipseArc(prev, piece.second, arc);
}

} // namespace apx
