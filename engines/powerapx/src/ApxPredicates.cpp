/*
 * Supplies the geometric tests and the polynomial solvers of the library as free functions without
 * shared state. Orient, a tolerant side-of-line test, carries most of the rest: SegmentsCross and
 * InSector are built on it, and the arc routines first intersect whole circles and then let
 * InSector keep the points within the sweep. Ellipse routines first turn their points into the
 * ellipse's own axes, where the curve has its simple equation, and solve a polynomial there. The
 * solvers fall through from quartic to cubic to quadratic when leading coefficients vanish. The
 * box functions give cheap rejections ahead of such tests.
 */
#include "engines/powerapx/src/ApxPredicates.h"

#include "engines/powerapx/src/BoundaryPiece.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace apx {

namespace {

// An absolute tolerance, not one relative to the input's size. Orient compares it with a cross
// product, so the distance it stands for depends on the base line: 1e-12 for a base of length 1,
// but 1e-9 for one of length 0.001.
constexpr double kEps = 1e-12;
constexpr double kRootZero = 1e-50;
constexpr double kDiscZero = 1e-100;

bool IsZero(double v)
{
    return std::fabs(v) <= kRootZero;
}

// Ellipse coordinates of p.
Point ToEllipse(const EllipticArc& arc, Point p)
{
    // A shift and a rotation without scaling, so distances, left and right, and the arc's ccw flag
    // keep their meaning in these coordinates.
    const Point d = p - arc.o;
    return {Dot(d, arc.axis), Cross(arc.axis, d)};
}

// The roots of x^2 + b x + c = 0 by the stable formula, a discriminant within 1e-100 of zero giving the
// double root once.
int StableMonicQuadratic(double b, double c, double out[2])
{
    const double disc = b * b - 4.0 * c;
    if (disc < -kDiscZero)
        return 0;
    if (disc <= kDiscZero) {
        out[0] = -b / 2.0;
        return 1;
    }
    // Giving the square root the sign of b makes the two terms add instead of cancel; the second
    // root then follows from the product of the roots, c. For b = -3, c = 2 this gives q = 2 and
    // then 2 / 2 = 1.
    const double q = -(b + (b >= 0.0 ? 1.0 : -1.0) * std::sqrt(disc)) / 2.0;
    out[0] = q;
    if (q == 0.0)
        return 1;
    out[1] = c / q;
    return 2;
}

} // namespace

// Returns 1 when c lies left of the line from a to b, -1 when right, and 0 when the cross product
// is within eps. Coinciding a and b give 0 for every finite c.
int Orient(Point a, Point b, Point c, double eps)
{
    const double cr = Cross(b - a, c - a);
    if (cr < -eps)
        return -1;
    if (cr > eps)
        return 1;
    return 0;
}

// Gaussian elimination on a row-major matrix. Returns 1 for a single solution, 0 for none and 2
// for infinitely many, in which case out still holds one of them.
int Solve2x2(const double m[4], const double rhs[2], Point& out)
{
    // m[row * 2 + column]
    auto at = [m](int row, int col) { return m[row * 2 + col]; };
    int col = 0;
    if (std::fabs(at(0, 0)) <= kEps && std::fabs(at(1, 0)) <= kEps) {
        if (std::fabs(at(0, 1)) <= kEps && std::fabs(at(1, 1)) <= kEps) {
            out = {0.0, 0.0};
            return std::fabs(rhs[0]) <= kEps && std::fabs(rhs[1]) <= kEps ? 2 : 0;
        }
        // The first unknown has no usable coefficient, so elimination runs on the second column
        // instead.
        col = 1;
    }
    const int other = 1 - col;
    // Pivoting on the larger entry keeps the factor within 1 in size. For x + 2y = 5 and 3x + 4y =
    // 11 the second row is the pivot, the factor is 1/3, y = (4/3) / (2/3) = 2 and x = 1.
    const int pivotRow = std::fabs(at(0, col)) > std::fabs(at(1, col)) ? 0 : 1;
    const int elimRow = 1 - pivotRow;
    const double factor = at(elimRow, col) / at(pivotRow, col);
    const double f = at(elimRow, other) - factor * at(pivotRow, other);
    const double r = rhs[elimRow] - factor * rhs[pivotRow];
    double x[2] = {0.0, 0.0};
    int status = 1;
    if (std::fabs(f) > kEps) {
        x[other] = r / f;
    } else {
        if (std::fabs(r) > kEps) {
            out = {0.0, 0.0};
            return 0;
        }
        // The rows are dependent and consistent, so this unknown is free; zero picks one solution.
        x[other] = 0.0;
        status = 2;
    }
    x[col] = (rhs[pivotRow] - at(pivotRow, other) * x[other]) / at(pivotRow, col);
    out = {x[0], x[1]};
    return status;
}

int IntersectLines(Point p, Point u, Point q, Point v, Point& out)
{
    // The unknowns are the parameters s and t of p + s u = q + t v, which is why v enters negated.
    // Parallel lines give 0, coinciding ones 2, and out is written only for status 1.
    const double m[4] = {u.x, -v.x, u.y, -v.y};
    const double rhs[2] = {q.x - p.x, q.y - p.y};
    Point st;
    const int status = Solve2x2(m, rhs, st);
    if (status == 1)
        out = p + st.x * u;
    return status;
}

// Tests the strip between the perpendiculars through a and b, ends included. It proves that p is
// on the segment only if p is already known to be on its line: for (0,0) and (2,0) the point (1,5)
// passes too.
bool WithinSlab(Point a, Point b, Point p)
{
    const Point d = b - a;
    return Dot(d, p - a) >= 0.0 && Dot(d, p - b) <= 0.0;
}

// Touching and overlapping count as crossing. The longer segment becomes the base g, where
// Orient's fixed tolerance stands for the smaller distance.
bool SegmentsCross(Point a, Point b, Point c, Point d)
{
    Point g0 = c, g1 = d, s0 = a, s1 = b;
    if (Dist2(a, b) > Dist2(c, d)) {
        g0 = a;
        g1 = b;
        s0 = c;
        s1 = d;
    }
    const int u = Orient(g0, g1, s0, kEps);
    const int v = Orient(g0, g1, s1, kEps);
    if (u != 0) {
        if (u == v)
            return false;
        if (v == 0)
            return WithinSlab(g0, g1, s1);
    } else {
        if (WithinSlab(g0, g1, s0))
            return true;
        // Only s0 is on the line of g, and it lies beyond g's ends, so the segments cannot meet
        // elsewhere.
        if (v != 0)
            return false;
        if (WithinSlab(g0, g1, s1))
            return true;
    }
    // Here the ends of s are on opposite sides of the line of g, or both on that line but outside
    // g. The ends of g against s decide the rest.
    const int w = Orient(s0, s1, g0, kEps);
    const int z = Orient(s0, s1, g1, kEps);
    if (w == 0) {
        if (WithinSlab(s0, s1, g0))
            return true;
        return z == 0 && (WithinSlab(s0, s1, g1) || u != 0 || v != 0);
    }
    if (z == w)
        return false;
    if (z != 0)
        return true;
    return WithinSlab(s0, s1, g1);
}

// Tests direction only, not distance from the centre, and points on the bounding rays count as
// inside. With halfTurnKnown the caller vouches that the sweep is no more than a half turn.
bool InSector(Point p, Point centre, Point a, Point b, bool ccw, bool halfTurnKnown)
{
    const int sense = ccw ? 1 : -1;
    const bool outsideA = Orient(centre, a, p, kEps) == -sense;
    const bool outsideB = Orient(centre, b, p, kEps) == sense;
    if (halfTurnKnown)
        return !outsideA && !outsideB;
    const int k = Orient(centre, a, b, kEps);
    if (k == sense)
        return !outsideA && !outsideB;
    // Past a half turn a point is outside only if it fails both rays. The same rule covers a and b
    // in the same direction, where every point passes, so such an arc counts as a full turn.
    return !outsideA || !outsideB;
}

bool ArcIsNegligible(Point centre, Point from, Point to, bool ccw)
{
    const Point q = from - centre;
    const double r2 = Norm2(q);
    if (std::sqrt(r2) <= kEps)
        return true;
    const Point r = to - centre;
    // This is the sine of the turn when both points are at the same radius. It is also small near
    // a half turn, hence the test of the dot product, and the sign test keeps an almost full turn
    // from passing as a tiny one.
    const double s = Cross(q, r) / r2;
    return std::fabs(s) < 0.03490658503988659 && Dot(q, r) > 0.0 && (ccw ? s >= 0.0 : s <= 0.0);
}

// Needs u to be a unit vector, because l and the reported parameters are distances along the line.
// The line is unbounded, so a caller with a segment has to check the parameters itself.
int LineMeetsArc(Point l0, Point u, const CircularArc& arc, double params[2], Point points[2])
{
    const double l = Dot(arc.c - l0, u);
    const Point f = l0 + l * u;
    const double r2 = Dist2(arc.c, arc.s);
    const double d2 = Dist2(arc.c, f);
    if (r2 + 1e-10 < d2)
        return 0;
    int count = 0;
    auto keep = [&](double t, Point p) {
        if (InSector(p, arc.c, arc.s, arc.e, arc.ccw, false)) {
            params[count] = t;
            points[count] = p;
            ++count;
        }
    };
    // Two hits lie half a chord either side of the foot, in rising order of parameter: radius 5
    // and distance 3 give h = 4. Within the margin around tangency the foot is the single hit.
    if (d2 < r2 - 1e-10) {
        const double h = std::sqrt(r2 - d2);
        keep(l - h, f - h * u);
        keep(l + h, f + h * u);
    } else {
        keep(l, f);
    }
    return count;
}

Box PieceBox(const BoundaryPiece& piece)
{
    switch (piece.type) {
    case BoundaryPiece::Line:
        return SegmentBox(piece.first, piece.second);
    case BoundaryPiece::Arc:
        return ArcBox({piece.centre, piece.first, piece.second, piece.ccw});
    case BoundaryPiece::Polyline: {
        Box box;
        box.Add(piece.first);
        for (const Point& p : piece.points)
            box.Add(p);
        box.Add(piece.second);
        box.Widen();
        return box;
    }
    default:
        // A type without a box of its own gets the whole plane, so a box test cannot wrongly rule
        // it out.
        return Box::Everywhere();
    }
}

Box ArcBox(const CircularArc& arc)
{
    Box box;
    box.Add(arc.s);
    box.Add(arc.e);
    const double r = Dist(arc.c, arc.s);
    const Point ends[4] = {
        {arc.c.x + r, arc.c.y}, {arc.c.x, arc.c.y + r}, {arc.c.x - r, arc.c.y}, {arc.c.x, arc.c.y - r}};
    const bool closed = arc.s == arc.e;
    // Besides its ends, an arc can reach its extremes only where the circle is furthest right, up,
    // left or down. A quarter from (1,0) anticlockwise to (0,1) includes the first two of these,
    // which coincide with its ends.
    for (const Point& p : ends)
        if (closed || InSector(p, arc.c, arc.s, arc.e, arc.ccw, false))
            box.Add(p);
    box.Widen();
    // The radius's own margin: the points found lie on the circle within its rounding.
    const double m = Box::kBoxMargin * (r + std::fabs(arc.c.x) + std::fabs(arc.c.y));
    box.x0 -= m;
    box.y0 -= m;
    box.x1 += m;
    box.y1 += m;
    return box;
}

// True means the box is surely clear of the whole circle; false only means that the exact test is
// still needed, which is also the answer for values that are not finite.
bool BoxClearOfCircle(const Box& box, const CircularArc& arc)
{
    if (box.IsEmpty())
        return true;
    const double r2 = Dist2(arc.c, arc.s);
    if (!std::isfinite(r2) || !std::isfinite(box.x0) || !std::isfinite(box.x1) || !std::isfinite(box.y0) ||
        !std::isfinite(box.y1))
        return false;
    const double fx = Greater(std::fabs(box.x0 - arc.c.x), std::fabs(box.x1 - arc.c.x));
    const double fy = Greater(std::fabs(box.y0 - arc.c.y), std::fabs(box.y1 - arc.c.y));
    if (fx * fx + fy * fy < r2 * (1.0 - kCircleClear))
        return true; // the farthest corner inside
    // Each term is zero when the centre lies within the box's span on that axis. For a unit circle
    // at the origin and the box 2..3 by 0..1, nx = 2 and ny = 0, so 4 is compared with 1.
    const double nx = Greater(0.0, Greater(box.x0 - arc.c.x, arc.c.x - box.x1));
    const double ny = Greater(0.0, Greater(box.y0 - arc.c.y, arc.c.y - box.y1));
    return nx * nx + ny * ny > r2 * (1.0 + kCircleClear); // the nearest point outside
}

// The circle meets the line at l - m and l + m, measured from a, and a hit must fall within the
// segment and the sweep. Tangency is not a crossing, and a segment of zero length gives false.
bool SegmentNearCircleCrossesArc(Point a, Point b, const CircularArc& arc, double r2)
{
    const Point u = Unit(b - a);
    const double l = Dot(arc.c - a, u);
    const Point f = a + l * u;
    const double m2 = r2 - Dist2(arc.c, f);
    if (m2 <= 1e-20)
        return false;
    const double m = std::sqrt(m2);
    const double len = Dist(a, b);
    if (l - m >= 0.0 && l - m <= len && InSector(f - m * u, arc.c, arc.s, arc.e, arc.ccw, false))
        return true;
    return l + m >= 0.0 && l + m <= len && InSector(f + m * u, arc.c, arc.s, arc.e, arc.ccw, false);
}

bool ArcsCross(const CircularArc& arc1, const CircularArc& arc2)
{
    const double d2 = Dist2(arc1.c, arc2.c);
    const double r12 = Dist2(arc1.c, arc1.s);
    const double r22 = Dist2(arc2.c, arc2.s);
    auto in1 = [&](Point p) { return InSector(p, arc1.c, arc1.s, arc1.e, arc1.ccw, false); };
    auto in2 = [&](Point p) { return InSector(p, arc2.c, arc2.s, arc2.e, arc2.ccw, false); };
    if (d2 < 1e-20) {
        // On one common circle the arcs overlap exactly when an end of one lies in the sweep of
        // the other.
        if (std::fabs(r12 - r22) < 1e-20)
            return in1(arc2.s) || in1(arc2.e) || in2(arc1.s) || in2(arc1.e);
        return false;
    }
    // k / d is the distance from the first centre to the common chord and h is half that chord.
    // Two radii of 5 with centres 6 apart give k = 18, k / d = 3 and h = 4. Circles that are
    // apart, nested or tangent leave h2 at or near zero or below.
    const double k = (d2 + r12 - r22) / 2.0;
    const double h2 = r12 - k * k / d2;
    if (h2 <= 1e-20)
        return false;
    const double d = std::sqrt(d2);
    const double h = std::sqrt(h2);
    const Point n = (arc2.c - arc1.c) / d;
    const Point base = arc1.c + (k / d) * n;
    const Point plus = base + h * LeftNormal(n);
    const Point minus = base - h * LeftNormal(n);
    return (in1(plus) && in2(plus)) || (in1(minus) && in2(minus));
}

bool SegmentCrossesEllipseArc(Point p, Point q, const EllipticArc& arc)
{
    const double a = arc.major / 2.0;
    const double b = arc.minor / 2.0;
    const double a2 = a * a;
    const double b2 = b * b;
    const Point pe = ToEllipse(arc, p);
    const Point qe = ToEllipse(arc, q);
    const Point se = ToEllipse(arc, arc.s);
    const Point ee = ToEllipse(arc, arc.e);
    auto inside = [&](Point v) { return v.x * v.x / a2 + v.y * v.y / b2 < 1.0; };
    const bool pIn = inside(pe);
    const bool qIn = inside(qe);
    if (pIn && qIn)
        return false;
    if (pIn != qIn) {
        const Point in = pIn ? p : q;
        const Point out = pIn ? q : p;
        // The segment leaves the convex ellipse once. Seen from the inner end, that exit is on the
        // arc exactly when the outer end lies in the sector spanned by the arc's ends, so no root
        // is needed.
        return InSector(out, in, arc.s, arc.e, arc.ccw, false);
    }
    const Point origin{0.0, 0.0};
    auto inSweep = [&](Point v) { return InSector(v, origin, se, ee, arc.ccw, false); };
    const double w = pe.y - qe.y;
    const double A = qe.x - pe.x;
    const double e = pe.y * A + pe.x * w;
    // With both ends outside, the line is w x + A y = e. Level and upright lines are solved
    // directly, the upright case because the general one divides by A.
    if (std::fabs(w) <= kEps) {
        const double xi2 = a2 * (1.0 - pe.y * pe.y / b2);
        if (xi2 < 0.0)
            return false;
        const double lo = std::fmin(pe.x, qe.x);
        const double hi = std::fmax(pe.x, qe.x);
        for (double xi : {std::sqrt(xi2), -std::sqrt(xi2)})
            if (xi > lo && xi < hi && inSweep({xi, pe.y}))
                return true;
        return false;
    }
    if (std::fabs(A) > kEps) {
        double roots[2];
        const int n = SolveQuadratic(b2 * A * A + a2 * w * w, -2.0 * a2 * w * e, a2 * e * e - a2 * b2 * A * A, roots);
        // A negative count means that the equation vanished altogether, which is taken as a
        // crossing.
        if (n < 0)
            return true;
        for (int i = 0; i < n; ++i) {
            const Point v{roots[i], (e - roots[i] * w) / A};
            if (WithinSlab(pe, qe, v) && inSweep(v))
                return true;
        }
        return false;
    }
    const double eta2 = b2 * (1.0 - pe.x * pe.x / a2);
    if (eta2 < 0.0)
        return false;
    const double lo = std::fmin(pe.y, qe.y);
    const double hi = std::fmax(pe.y, qe.y);
    for (double eta : {std::sqrt(eta2), -std::sqrt(eta2)})
        if (eta > lo && eta < hi && inSweep({pe.x, eta}))
            return true;
    return false;
}

double EllipseArcSignedDistance(Point p, const EllipticArc& arc, Point t0, Point t1)
{
    const double a2 = arc.major * arc.major / 4.0;
    const double b2 = arc.minor * arc.minor / 4.0;
    const Point pe = ToEllipse(arc, p);
    const Point se = ToEllipse(arc, arc.s);
    const Point ee = ToEllipse(arc, arc.e);
    // The tangents are directions, so they are only rotated; subtracting the centre as ToEllipse
    // does would spoil them.
    const Point t0e{Dot(t0, arc.axis), Cross(arc.axis, t0)};
    const Point t1e{Dot(t1, arc.axis), Cross(arc.axis, t1)};
    const double xi = pe.x;
    const double eta = pe.y;
    const double d = a2 - b2;
    const double b4 = b2 * b2;
    double ys[4];
    // The roots are the y values of the points where the ellipse's normal passes through p; x
    // follows from the same condition. A zero divisor there gives a value that is not finite, and
    // that root is skipped.
    const int n = SolveQuartic(d * d, 2.0 * eta * b2 * d, b2 * (a2 * xi * xi + b2 * eta * eta - d * d),
                               2.0 * eta * b4 * (b2 - a2), -eta * eta * b4 * b2, ys);
    const int arcSide = arc.ccw ? 1 : -1;
    double best = DBL_MAX;
    for (int i = 0; i < n; ++i) {
        const double y = ys[i];
        const double x = a2 * xi * y / (b2 * eta + d * y);
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const Point foot{x, y};
        // An anticlockwise arc bulges to the right of the chord from start to end, so feet on the
        // left belong to the rest of the ellipse.
        if (Orient(se, ee, foot, kEps) == arcSide)
            continue;
        const double dd = Dist2(pe, foot);
        if (dd < best)
            best = dd;
    }
    // The nearest point may be an end of the arc, and this also gives a result when no foot was
    // kept.
    if (Dist2(pe, se) < best)
        best = Dist2(pe, se);
    if (Dist2(pe, ee) < best)
        best = Dist2(pe, ee);
    const double dist = std::sqrt(best);
    bool outside;
    const int chordSide = Orient(se, ee, pe, kEps);
    if (chordSide != -arcSide) {
        // on the centre side of the chord: outside only beyond an end tangent
        const int o0 = Orient(se, se + t0e, pe, kEps);
        const int o1 = Orient(ee, ee + t1e, pe, kEps);
        outside = o0 == -arcSide || o1 == -arcSide;
    } else {
        // The slight excess over 1 makes points on the curve count as inside despite rounding.
        outside = xi * xi / a2 + eta * eta / b2 >= 1.0000000001;
    }
    // positive means left of the direction of travel
    if (arc.ccw)
        return outside ? -dist : dist;
    return outside ? dist : -dist;
}

// Returns the number of real roots, in no fixed order, or -1 when all coefficients are zero and
// every x solves the equation.
int SolveQuadratic(double a, double b, double c, double out[2])
{
    // Multiplying all three by a power of two leaves the roots unchanged and lifts tiny
    // coefficients above the absolute zero limits. Without it, 1e-60 x^2 - 1e-60 would lose its
    // leading term.
    while (std::fabs(a) <= 0.0078125 && std::fabs(b) <= 0.0078125 && std::fabs(c) <= 0.0078125 &&
           !(a == 0.0 && b == 0.0 && c == 0.0)) {
        a *= 128.0;
        b *= 128.0;
        c *= 128.0;
    }
    if (IsZero(a)) {
        if (IsZero(b))
            return IsZero(c) ? -1 : 0;
        out[0] = -c / b;
        return 1;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc <= 0.0) {
        if (std::fabs(disc) <= kDiscZero) {
            out[0] = -b / (2.0 * a);
            return 1;
        }
        return 0;
    }
    const double q = b > 0.0 ? -(b + std::sqrt(disc)) / 2.0 : -(b - std::sqrt(disc)) / 2.0;
    out[0] = q / a;
    if (q == 0.0)
        return 1;
    out[1] = c / q;
    return 2;
}

int SolveCubic(double a, double b, double c, double d, double out[3])
{
    if (a != 1.0) {
        if (IsZero(a))
            return SolveQuadratic(b, c, d, out);
        b /= a;
        c /= a;
        d /= a;
    }
    // Shifting by o = b / 3 removes the square term and leaves t^3 - 3 Q t + q = 0 with x = t - o.
    const double o = b / 3.0;
    const double Q = o * o - c / 3.0;
    const double q = d + o * (2.0 * o * o - c);
    if (IsZero(Q)) {
        out[0] = (q == 0.0 ? 0.0 : -std::cbrt(q)) - o;
        return 1;
    }
    const double R = q / 2.0;
    const double disc = R * R - Q * Q * Q;
    // Three distinct real roots; the cosine form finds them without complex cube roots.
    if (disc < 0.0) {
        const double sq = std::sqrt(Q);
        const double phi = std::acos(R / (sq * Q));
        const double k[3] = {0.0, 1.0, -1.0};
        for (int i = 0; i < 3; ++i)
            out[i] = -2.0 * sq * std::cos(phi / 3.0 + k[i] * 2.0943951023931953) - o;
        return 3;
    }
    const double A = -(R >= 0.0 ? 1.0 : -1.0) * std::cbrt(std::fabs(R) + std::sqrt(disc));
    if (IsZero(A)) {
        out[0] = -o;
        return 1;
    }
    const double x = A + Q / A;
    // Equal terms mean a double root, reported once. For x^3 - 3x + 2, Q = 1, R = 1 and A = -1, so
    // x = -2 and the double root is 1.
    if (IsZero(A - Q / A)) {
        out[0] = x - o;
        out[1] = -x / 2.0 - o;
        return 2;
    }
    out[0] = x - o;
    return 1;
}

int SolveQuartic(double a, double b, double c, double d, double e, double out[4])
{
    if (a != 1.0) {
        if (IsZero(a)) {
            // With a vanishing leading term the equation has a lower degree. The quadratic's -1
            // can come back from here, and a loop up to the count then simply does not run.
            if (!IsZero(b))
                return SolveCubic(1.0, c / b, d / b, e / b, out);
            return SolveQuadratic(c, d, e, out);
        }
        b /= a;
        c /= a;
        d /= a;
        e /= a;
    }
    // Substituting x = y - v removes the cubic term and leaves y^4 + p y^2 + q y + r, so v is
    // subtracted from each root below.
    const double v = b / 4.0;
    const double v2 = v * v;
    const double p = c - 6.0 * v2;
    const double q = d - 2.0 * c * v + 8.0 * v2 * v;
    const double r = e - d * v + c * v2 - 3.0 * v2 * v2;
    int count = 0;
    // Without a linear term this is a quadratic in z = y^2. For p = -5, r = 4 the z values 4 and 1
    // give y = 2, -2, 1 and -1.
    if (IsZero(q)) {
        double zs[2];
        int nz = StableMonicQuadratic(p, r, zs);
        if (nz == 2 && std::fabs(zs[0] - zs[1]) <= kDiscZero) {
            zs[0] = (zs[0] + zs[1]) / 2.0;
            nz = 1;
        }
        for (int i = 0; i < nz; ++i) {
            double z = zs[i];
            if (z < -kDiscZero)
                continue;
            if (std::fabs(z) <= kDiscZero)
                z = 0.0;
            if (z == 0.0) {
                out[count++] = -v;
            } else {
                out[count++] = std::sqrt(z) - v;
                out[count++] = -std::sqrt(z) - v;
            }
        }
        return count;
    }
    double zs[3];
    // A root z of this resolvent splits the quartic into y^2 + J y + z - H and y^2 - J y + z + H,
    // with H^2 = z^2 - r and J^2 = 2z - p.
    const int nz = SolveCubic(1.0, -p / 2.0, -r, p * r / 2.0 - q * q / 8.0, zs);
    if (nz < 1)
        return 0;
    const double z = zs[0];
    double h2 = z * z - r;
    double j2 = 2.0 * z - p;
    if (std::fabs(h2) <= kDiscZero)
        h2 = 0.0;
    if (std::fabs(j2) <= kDiscZero)
        j2 = 0.0;
    if (h2 < 0.0 || j2 < 0.0)
        return 0;
    const double H = std::sqrt(h2);
    double J = std::sqrt(j2);
    // The product of the two factors has the linear term 2 J H y, which must equal q y; H is not
    // negative, so J carries the sign of q.
    if (q < 0.0)
        J = -J;
    double ys[2];
    int n1 = StableMonicQuadratic(J, z - H, ys);
    for (int k = 0; k < n1; ++k)
        out[count++] = ys[k] - v;
    n1 = StableMonicQuadratic(-J, z + H, ys);
    for (int k = 0; k < n1; ++k)
        out[count++] = ys[k] - v;
    return count;
}

} // namespace apx
