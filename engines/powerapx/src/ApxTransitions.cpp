/*
 * Computes the short element that replaces the corner between a line and its neighbour. Each Make
 * function first handles a straight neighbour, then finds a point on the line and one on the curve
 * and joins them with a new element. Arcs go through FilletLineArc, which offsets line and arc to
 * find the fillet centre; ellipses are cut by parameter angle and splines by de Casteljau
 * division. A null result means that no transition was made. The elements passed in are const, so
 * trimming them to the new cuts is left to the caller.
 */
#include "engines/powerapx/src/ApxTransitions.h"

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A cut at `p` with direction `dir` that takes the positions and offsets of `templ`.
Cut CutAt(const Cut& templ, Point p, Point dir)
{
    Cut c = templ;
    c.point = p;
    c.direction = dir;
    // The copy belongs to no chain yet; keeping the links would tie it to the neighbours of the
    // template.
    c.prev = c.next = nullptr;
    return c;
}

// The straight-neighbour rule: the new element between a cut on the line and a cut on the neighbour.
template <class T>
std::unique_ptr<ApxElem> StraightNeighbour(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst)
{
    // A straight pair gets a transition only when the line comes first.
    if (!lineFirst)
        return nullptr;
    const Point u = Unit(line.EndPoint() - line.StartPoint());
    const Point v = Unit(neighbour.EndPoint() - neighbour.StartPoint());
    // Both sides lose the same length: with lengths 10 and 4 and x = 0.5, d is 2. As x is at most
    // 0.5, no element gives up more than half of itself at one corner.
    const double d =
        x * std::min(Dist(line.StartPoint(), line.EndPoint()), Dist(neighbour.StartPoint(), neighbour.EndPoint()));
    const Cut s = CutAt(line.StartCut(), line.EndPoint() - d * u, u);
    const Cut e = CutAt(neighbour.EndCut(), neighbour.StartPoint() + d * v, v);
    return std::make_unique<T>(s, e, 0.0);
}

} // namespace

bool FilletLineArc(Point A, Point& B, Point C, Point& E, Point F, bool ccw, double rf, Point& filletCentre,
                   bool& filletCcw)
{
    const double R = Dist(E, C);
    if (R < 1e-12 || rf < 1e-12)
        return false;
    const Point u = Unit(B - A);
    const double len = Dist(A, B);
    // The direction of travel of the arc at E; its cross product with u is the sine of the turn at
    // the corner.
    Point t = LeftNormal((E - C) / R);
    if (!ccw)
        t = -t;
    const double s = Cross(u, t);
    // q is the signed offset of the fillet centre from the line, positive on the left, and k the
    // change of the arc's radius on which that centre must lie. A left turn into an anticlockwise
    // arc with R = 10 and rf = 2 gives q = 2 and k = -2: the centre lies inside, 8 from C.
    double q, k;
    if (std::fabs(s) < 0.06981317007977318) {
        if (Dot(u, t) > 0.0)
            return false; // already smooth
        // Line and arc run in opposite directions here, so the fillet goes outside the circle, on
        // the side of the line away from C.
        q = ccw ? -rf : rf;
        k = rf;
    } else if (s > 0.0) {
        q = rf;
        k = ccw ? -rf : rf;
    } else {
        q = -rf;
        k = ccw ? rf : -rf;
    }
    // A fillet inside the arc must be smaller than the arc. The negated form also rejects NaN.
    if (!(R + k > 1e-10))
        return false;
    const double f = (R + k) / R;
    const CircularArc offsetArc{C, C + f * (E - C), C + f * (F - C), ccw};
    double params[2];
    Point points[2];
    const int count = LineMeetsArc(A + q * LeftNormal(u), u, offsetArc, params, points);
    // Candidates come in ascending order along the line, so the first valid one, nearest to A,
    // wins. B and E are written only on success.
    for (int i = 0; i < count; ++i) {
        const double p = params[i];
        if (!(p > 1e-10 && p < len - 1e-10))
            continue;
        // The offset line is parallel to A-B and starts beside A, so the same parameter gives the
        // foot of the perpendicular from the centre.
        const Point b = A + p * u;
        const Point X = points[i];
        // Scaling back by f puts the point on the original arc: from distance 8 with f = 0.8 back
        // to 10.
        const Point e = C + (X - C) / f;
        const bool fccw = q > 0.0;
        if (InSector(e, C, E, F, ccw, false) && !ArcIsNegligible(X, b, e, fccw) && !ArcIsNegligible(C, e, F, ccw) &&
            Dist2(b, e) > 1e-20 && Dist2(e, F) > 1e-20) {
            B = b;
            E = e;
            filletCentre = X;
            filletCcw = fccw;
            return true;
        }
    }
    return false;
}

std::unique_ptr<ApxBiarc> MakeFilletTransition(const Cut& A, const Cut& B, Point C, const Cut& E, Point F, bool ccw,
                                               const Cut& startTemplate, const Cut& endTemplate, bool lineToArc,
                                               double x)
{
    // The radius is a fraction of the line's length or the arc's radius, whichever is smaller: 6
    // and 10 with x = 0.5 give 3.
    const double rf = x * std::min(Dist(A.point, B.point), Dist(E.point, C));
    Point b = B.point, e = E.point, centre;
    bool fccw = false;
    if (!FilletLineArc(A.point, b, C, e, F, ccw, rf, centre, fccw))
        return nullptr;
    if (lineToArc)
        return std::make_unique<ApxBiarc>(centre, CutAt(startTemplate, b, startTemplate.direction),
                                          CutAt(endTemplate, e, endTemplate.direction), fccw);
    // The fillet was found walking from the line to the arc, but the run goes the other way, so
    // the ends swap and the sense is reversed.
    return std::make_unique<ApxBiarc>(centre, CutAt(startTemplate, e, startTemplate.direction),
                                      CutAt(endTemplate, b, endTemplate.direction), !fccw);
}

std::unique_ptr<ApxElem> MakeBiarcTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst)
{
    if (dynamic_cast<const ApxSeg*>(&neighbour))
        return StraightNeighbour<ApxBiarc>(line, neighbour, x, lineFirst);
    const auto* arc = dynamic_cast<const ApxBiarc*>(&neighbour);
    if (!arc || arc->kind == -1)
        return nullptr;
    if (arc->kind == 0)
        return StraightNeighbour<ApxBiarc>(line, neighbour, x, lineFirst);
    if (lineFirst) {
        // Only the arc that touches the corner takes part, so it ends at the junction unless the
        // element is a single arc (kind 5).
        const Point far = arc->kind == 5 ? arc->EndPoint() : arc->junction;
        return MakeFilletTransition(line.StartCut(), line.EndCut(), arc->centre1, arc->StartCut(), far, arc->ccw1,
                                    line.StartCut(), arc->EndCut(), true, x);
    }
    // With the line last, both elements are walked backwards from the corner, hence the swapped
    // cuts and the negated sense.
    if (arc->kind == 5)
        return MakeFilletTransition(line.EndCut(), line.StartCut(), arc->centre1, arc->EndCut(), arc->StartPoint(),
                                    !arc->ccw1, arc->StartCut(), line.EndCut(), false, x);
    return MakeFilletTransition(line.EndCut(), line.StartCut(), arc->centre2, arc->EndCut(), arc->junction, !arc->ccw2,
                                arc->StartCut(), line.EndCut(), false, x);
}

std::unique_ptr<ApxElem> MakeEllTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst)
{
    if (dynamic_cast<const ApxSeg*>(&neighbour))
        return StraightNeighbour<ApxEll>(line, neighbour, x, lineFirst);
    const auto* ell = dynamic_cast<const ApxEll*>(&neighbour);
    if (!ell || !ell->usable)
        return nullptr;
    if (ell->straight)
        return StraightNeighbour<ApxEll>(line, neighbour, x, lineFirst);
    const double a = ell->major / 2.0;
    const double b = ell->minor / 2.0;
    const Point O = ell->centre, e = ell->axis;
    auto toEll = [&](Point p) { return Point{Dot(p - O, e), Cross(e, p - O)}; };
    auto angle = [&](Point p) {
        const Point l = toEll(p);
        const double r = l.x / a;
        // Rounding can push r slightly past 1 or -1, where acos would return NaN.
        double t = r > 1.0 ? 0.0 : (r < -1.0 ? kPi : std::acos(r));
        if (l.y < 0.0)
            t = kTwoPi - t;
        return t;
    };
    const Point corner = lineFirst ? ell->StartPoint() : ell->EndPoint();
    const Point far = lineFirst ? ell->EndPoint() : ell->StartPoint();
    double beta = angle(corner);
    double gamma = angle(far);
    // True when the way from the corner to the far end is anticlockwise. Unwrapping makes the
    // interpolation follow the arc: 350 and 20 degrees become 350 and 380, whose middle is 365,
    // not 185.
    if (lineFirst == ell->ccw) {
        if (beta > gamma)
            gamma += kTwoPi;
    } else if (beta < gamma) {
        beta += kTwoPi;
    }
    const double Lline = Dist(line.StartPoint(), line.EndPoint());
    const double Ln = Dist(ell->StartPoint(), ell->EndPoint());
    // The longer side gets the smaller fraction: a line of 10 and a chord of 4 with x = 0.5 give
    // fl = 0.2 and f = 0.5. On the ellipse f divides the angle, so the lengths match only roughly.
    const double fl = Lline > Ln ? x * (Ln / Lline) : x;
    const double f = Lline > Ln ? x : x * (Lline / Ln);
    const double nu = beta + f * (gamma - beta);
    const Point local{a * std::cos(nu), b * std::sin(nu)};
    Point tangent{-std::sin(nu) / b, std::cos(nu) / a};
    // The tangent points towards growing angles, its cross product with local being 1, so it is
    // flipped just for clockwise arcs.
    if (ell->ccw == (Orient({0.0, 0.0}, local, local + tangent, 1e-12) == -1))
        tangent = -tangent;
    const Point en = LeftNormal(e);
    const Point onNeighbour = O + local.x * e + local.y * en;
    const Point dirNeighbour = Unit(tangent.x * e + tangent.y * en);
    const Point u = Unit(line.EndPoint() - line.StartPoint());
    const Point lineCorner = lineFirst ? line.EndPoint() : line.StartPoint();
    const Point lineOther = lineFirst ? line.StartPoint() : line.EndPoint();
    const Point onLine = lineCorner + fl * (lineOther - lineCorner);
    if (lineFirst)
        return std::make_unique<ApxEll>(CutAt(line.StartCut(), onLine, u),
                                        CutAt(ell->EndCut(), onNeighbour, dirNeighbour), 0.0);
    return std::make_unique<ApxEll>(CutAt(ell->StartCut(), onNeighbour, dirNeighbour), CutAt(line.EndCut(), onLine, u),
                                    0.0);
}

std::unique_ptr<ApxElem> MakeSplineTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst,
                                              Point& control1, Point& control2)
{
    if (dynamic_cast<const ApxSeg*>(&neighbour))
        return StraightNeighbour<ApxSpline>(line, neighbour, x, lineFirst);
    const auto* sp = dynamic_cast<const ApxSpline*>(&neighbour);
    if (!sp)
        return nullptr;
    const Point P0 = sp->StartPoint(), C1 = sp->control1, C2 = sp->control2, P3 = sp->EndPoint();
    const double Lline = Dist(line.StartPoint(), line.EndPoint());
    const double Ln = Dist(P0, P3);
    // w is the fraction of the line and v the curve parameter: a line of 3 and a chord of 12 with
    // x = 0.5 give w = 0.5 and v = 0.125.
    const double w = Ln > Lline ? x : x * (Ln / Lline);
    const double v = Ln > Lline ? x * (Lline / Ln) : x;
    const Point lineVec = line.EndPoint() - line.StartPoint();
    const Point u = Unit(lineVec);
    if (lineFirst) {
        const Point A1 = P0 + v * (C1 - P0), B1 = C1 + v * (C2 - C1), D1 = C2 + v * (P3 - C2);
        const Point A2 = A1 + v * (B1 - A1), B2 = B1 + v * (D1 - B1);
        const Point S = A2 + v * (B2 - A2);
        auto result = std::make_unique<ApxSpline>(CutAt(line.StartCut(), line.EndPoint() - w * lineVec, u),
                                                  CutAt(sp->EndCut(), S, Unit(B2 - A2)), 0.0);
        // The rest of the neighbour is the cubic S, B2, D1, P3; its start must move to S together
        // with these controls, or its shape changes.
        control1 = B2;
        control2 = D1;
        return result;
    }
    // The part next to the line is now the curve's end, so the split is at 1 - v and P0, A1, M, S
    // remains.
    const double t = 1.0 - v;
    const Point A1 = P0 + t * (C1 - P0), B1 = C1 + t * (C2 - C1), D1 = C2 + t * (P3 - C2);
    const Point M = A1 + t * (B1 - A1), B2 = B1 + t * (D1 - B1);
    const Point S = M + t * (B2 - M);
    auto result = std::make_unique<ApxSpline>(CutAt(line.StartCut(), S, Unit(B2 - M)),
                                              CutAt(sp->EndCut(), line.StartPoint() + w * lineVec, u), 0.0);
    control1 = A1;
    control2 = M;
    return result;
}

std::unique_ptr<ApxElem> MakeBiEllTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst)
{
    if (dynamic_cast<const ApxSeg*>(&neighbour))
        return StraightNeighbour<ApxBiEll>(line, neighbour, x, lineFirst);
    const auto* be = dynamic_cast<const ApxBiEll*>(&neighbour);
    if (!be)
        return nullptr;
    if (be->straight)
        return StraightNeighbour<ApxBiEll>(line, neighbour, x, lineFirst);
    // Picks the half that touches the corner: the second, if there is one, when the line follows,
    // else the first. The result is then a single ApxEll.
    const ApxEll* ell = (be->second && !lineFirst) ? be->second.get() : be->first.get();
    if (!ell)
        return nullptr;
    return MakeEllTransition(line, *ell, x, lineFirst);
}

} // namespace apx
