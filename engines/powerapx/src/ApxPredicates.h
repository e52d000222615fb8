#pragma once
// The geometric predicates of the approximation library: orientation with a dead zone, sweep membership,
// intersections of lines, segments, circular and elliptic arcs, the signed distance to an elliptic arc and
// closed-form real roots of polynomials up to degree four. Plain functions without state.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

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
bool SegmentCrossesArc(Point a, Point b, const CircularArc& arc);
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
