#pragma once
// The geometric predicates of the approximation library: orientation with a dead zone, sweep membership,
// intersections of lines, segments, circular and elliptic arcs, the signed distance to an elliptic arc and
// closed-form real roots of polynomials up to degree four. Plain functions without state.

#include "engines/powerapx/src/ApxPoint.h"

#include <cmath>

namespace apx {

struct BoundaryPiece;

// A circular arc about `c` from `s` to `e` (radius |s - c|), turning anticlockwise when `ccw` is set.
struct CircularArc
{
    Point c;
    Point s;
    Point e;
    bool ccw = false;
};

// An elliptic arc about `o`: unit major-axis direction `axis`, full axis lengths, from `s` to `e`.
struct EllipticArc
{
    Point o;
    Point axis;
    double major = 0.0;
    double minor = 0.0;
    Point s;
    Point e;
    bool ccw = false;
};

// The lesser and the greater of two numbers that are not NaN, as std::fmin and std::fmax give them but without the
// library call that their NaN rules cost.
inline double Lesser(double a, double b)
{
    return b < a ? b : a;
}
inline double Greater(double a, double b)
{
    return a < b ? b : a;
}

// An axis-parallel box, empty when x0 > x1.
struct Box
{
    double x0 = 1.0, y0 = 1.0, x1 = 0.0, y1 = 0.0;

    bool IsEmpty() const { return x0 > x1; }
    // The box that meets every box: the bounds of an element or piece that has none (or is not finite).
    static Box Everywhere() { return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL}; }
    void Add(Point p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            *this = Everywhere();
            return;
        }
        if (IsEmpty()) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            return;
        }
        x0 = Lesser(x0, p.x);
        x1 = Greater(x1, p.x);
        y0 = Lesser(y0, p.y);
        y1 = Greater(y1, p.y);
    }
    void Add(const Box& b)
    {
        if (b.IsEmpty())
            return;
        Add(Point{b.x0, b.y0});
        Add(Point{b.x1, b.y1});
    }
    // Grown on every side by the rounding margin of the crossing tests about coordinates of this size.
    void Widen()
    {
        const double size = 1.0 + Greater(Greater(std::fabs(x0), std::fabs(x1)), Greater(std::fabs(y0), std::fabs(y1)));
        const double m = kBoxMargin * size;
        x0 -= m;
        y0 -= m;
        x1 += m;
        y1 += m;
    }
    bool Meets(const Box& b) const
    {
        return !IsEmpty() && !b.IsEmpty() && x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
    }

    // Far above the rounding of the points that the crossing tests find (a few units in the last place of the
    // coordinates and radii), and far below any distance that the fitting tells apart.
    static constexpr double kBoxMargin = 1e-9;
};

// The box of a boundary piece, widened: no crossing test finds a point of the piece outside it.
Box PieceBox(const BoundaryPiece& piece);
// The box of the segment a-b, widened: no crossing test finds a point of the segment outside it.
inline Box SegmentBox(Point a, Point b)
{
    Box box;
    box.Add(a);
    box.Add(b);
    box.Widen();
    return box;
}
// The box of the arc (its end points and the points of the circle at the axes that lie in its sweep), widened by
// the margin of its radius too: no crossing test finds a point of the arc outside it.
Box ArcBox(const CircularArc& arc);

// -1, 0, +1: c lies right of, on or left of the line from a to b; |cross| <= eps counts as on the line.
int Orient(Point a, Point b, Point c, double eps);

// Solves m * x = rhs (m row-wise). Returns 0 (no solution), 1 (one) or 2 (many, one of them in `out`).
int Solve2x2(const double m[4], const double rhs[2], Point& out);
// p + s u = q + t v: the status of Solve2x2; `out` = p + s u when the status is 1.
int IntersectLines(Point p, Point u, Point q, Point v, Point& out);

bool WithinSlab(Point a, Point b, Point p);
// The closed segments a-b and c-d touch or cross.
bool SegmentsCross(Point a, Point b, Point c, Point d);
// p lies in the sweep about `centre` from the ray towards a to the ray towards b in the given sense.
bool InSector(Point p, Point centre, Point a, Point b, bool ccw, bool halfTurnKnown);
bool ArcIsNegligible(Point centre, Point from, Point to, bool ccw);

// The points where the line through l0 along the unit direction u meets the arc, by ascending line parameter.
int LineMeetsArc(Point l0, Point u, const CircularArc& arc, double params[2], Point points[2]);
// The full test of SegmentCrossesArc, for a segment that its cheap rejection leaves (r2: the squared radius).
bool SegmentNearCircleCrossesArc(Point a, Point b, const CircularArc& arc, double r2);
// The margin of the cheap rejection of SegmentCrossesArc on the squared radius.
constexpr double kCircleClear = 1e-6;
// The squared distance from c to the nearest point of the segment a-b.
inline double SegmentNearest2(Point a, Point b, Point c)
{
    const Point ab = b - a;
    const double ab2 = Norm2(ab);
    double t = 0.0;
    if (ab2 > 0.0) {
        t = Dot(c - a, ab) / ab2;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    return Dist2(c, a + t * ab);
}
inline bool SegmentCrossesArc(Point a, Point b, const CircularArc& arc)
{
    // The cheap rejection: a segment well inside the circle (both ends, the circle being convex) or well outside it
    // (its nearest point) meets no arc of it. The margin on the squared radius keeps both ends half a millionth of
    // the radius from the circle, far beyond the rounding of the crossing parameters of the full test, so that only
    // segments that the full test rejects too are rejected here. It is inline: most of the boundary pieces that
    // the approximator tests against its candidates end here.
    const double r2 = Dist2(arc.c, arc.s);
    const double a2 = Dist2(arc.c, a), b2 = Dist2(arc.c, b);
    if (a2 < r2 * (1.0 - kCircleClear) && b2 < r2 * (1.0 - kCircleClear))
        return false;
    if (SegmentNearest2(a, b, arc.c) > r2 * (1.0 + kCircleClear))
        return false;
    return SegmentNearCircleCrossesArc(a, b, arc, r2);
}
// The squared distances from a circle's centre that the cheap rejection of SegmentCrossesArc takes, of the
// segment's two ends and of its nearest point, for the arcs about one centre.
struct SegmentAboutCentre
{
    double a2, b2, near2;
    SegmentAboutCentre(Point a, Point b, Point c) : a2(Dist2(c, a)), b2(Dist2(c, b)), near2(SegmentNearest2(a, b, c)) {}
};
// SegmentCrossesArc for an arc of squared radius r2 = Dist2(arc.c, arc.s), with the segment's distances from the
// arc's centre.
inline bool SegmentCrossesArc(Point a, Point b, const CircularArc& arc, double r2, const SegmentAboutCentre& d)
{
    if (d.a2 < r2 * (1.0 - kCircleClear) && d.b2 < r2 * (1.0 - kCircleClear))
        return false;
    if (d.near2 > r2 * (1.0 + kCircleClear))
        return false;
    return SegmentNearCircleCrossesArc(a, b, arc, r2);
}
// True when SegmentCrossesArc rejects every segment within the box by its cheap test alone: the box lies well inside
// or well outside the arc's circle.
bool BoxClearOfCircle(const Box& box, const CircularArc& arc);
bool ArcsCross(const CircularArc& arc1, const CircularArc& arc2);
bool SegmentCrossesEllipseArc(Point p, Point q, const EllipticArc& arc);
// Distance from p to the arc, positive left of the arc's direction of travel; t0 and t1 are the unit tangents
// at the start and the end.
double EllipseArcSignedDistance(Point p, const EllipticArc& arc, Point t0, Point t1);

// -1 when the polynomial vanishes identically, else the number of real roots written to `out`.
int SolveQuadratic(double a, double b, double c, double out[2]);
int SolveCubic(double a, double b, double c, double d, double out[3]);
int SolveQuartic(double a, double b, double c, double d, double e, double out[4]);

} // namespace apx
