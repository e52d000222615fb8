// The band of a curve in tolerance-part mode: the left and right boundaries from its tolerance parts, the cuts
// across the band, the smoothing of the cut offsets and the polylines that replace boundary arcs for the
// elliptic elements.

#include "engines/powerapx/src/Curve.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace apx {

namespace {

// A squared length: points closer than 1e-12 count as one when pieces are joined.
constexpr double kJoin2 = 1e-24;
constexpr double kTwoPi = 6.283185307179586;

// The curve itself: one line piece per segment, each belonging to its start vertex.
void AppendCurveItself(const Curve& curve, BoundaryList& list)
{
    const std::vector<CurveNode*> vs = curve.Vertices();
    for (CurveNode* v : vs) {
        const CurveNode* n = curve.NextVertex(v);
        if (!n || n == v)
            continue;
        list.Append(BoundaryPiece::MakeLine(v->point, n->point, v));
    }
}

// The angle of p about c in [0, 2 pi).
double AngleAbout(Point c, Point p)
{
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0.0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// The polyline of an arc piece with deviation x; `outside` puts the polyline outside the circle.
void FlattenArc(BoundaryPiece& piece, double x, bool outside)
{
    piece.type = BoundaryPiece::Polyline;
    piece.points.clear();
    if (Dist2(piece.first, piece.second) < kJoin2)
        return;
    const double r = Dist(piece.first, piece.centre);
    double a = AngleAbout(piece.centre, piece.first);
    double b = AngleAbout(piece.centre, piece.second);
    // One angle gets a full turn where needed, so that the sweep follows the arc's own sense:
    // anticlockwise from 350 to 10 degrees becomes 350 to 370, a sweep of 20 and not 340.
    if (piece.ccw) {
        if (a > b)
            b += kTwoPi;
    } else if (a < b) {
        a += kTwoPi;
    }
    const double sweep = std::fabs(b - a);
    double c;
    // c is the cosine of half a step. Outside, a corner at r / c stands x beyond the circle;
    // inside, the middle of a chord lies r - r * c = x within it. A quarter circle with r = 1 and
    // x = 0.01 outside gives c = 0.990, half a step of 0.141, q = 5.6 and m = 5.
    if (outside) {
        c = r / (r + x);
    } else {
        if (x > r)
            return;
        c = (r - x) / r;
    }
    const double q = sweep / (2.0 * std::acos(c));
    if (!std::isfinite(q))
        return;
    const double m = std::ceil(q) - 1.0;
    if (m < 1.0)
        return;
    // A deviation far below the radius would ask for an absurd number of points; the bound keeps the piece
    // usable (it is never reached with the deviations of a run, a hundredth of the band width).
    const int count = static_cast<int>(std::min(m, 1e6));
    const double step = sweep / count;
    const double dir = piece.ccw ? 1.0 : -1.0;
    if (outside) {
        // The corners sit at mid step, where the tangents at both ends of the step meet, so the
        // edges touch the circle and do not cut it.
        const double ro = r / std::cos(step / 2.0);
        for (int i = 0; i < count; ++i) {
            const double t = a + dir * (i + 0.5) * step;
            piece.points.push_back(piece.centre + Point{ro * std::cos(t), ro * std::sin(t)});
        }
    } else {
        for (int i = 0; i + 1 < count; ++i) {
            const double t = a + dir * (i + 1) * step;
            piece.points.push_back(piece.centre + Point{r * std::cos(t), r * std::sin(t)});
        }
    }
}

// Moves a boundary position past the pieces that belong to `v`.
BoundaryPiece* PastVertex(BoundaryPiece* pos, const BoundaryList& list, const CurveNode* v)
{
    while (pos != list.Sentinel() && pos->vertex == v)
        pos = pos->next;
    return pos;
}

// Moves a boundary position on to its next arc piece and then one piece further.
BoundaryPiece* PastArc(BoundaryPiece* pos, const BoundaryList& list)
{
    while (pos != list.Sentinel() && pos->type != BoundaryPiece::Arc)
        pos = pos->next;
    if (pos != list.Sentinel())
        pos = pos->next;
    return pos;
}

// The smallest of the values present, or 0 when there is none. BuildCuts passes squared extents
// and takes the root of the result.
double MinOf(std::optional<double> a, std::optional<double> b, std::optional<double> c)
{
    double m = DBL_MAX;
    for (const auto& v : {a, b, c})
        if (v)
            m = std::min(m, *v);
    return m == DBL_MAX ? 0.0 : m;
}

// Zero has no sign here, so a pair with a zero counts as different and goes to the mixed-sign
// branches of SmoothCuts.
bool SameSign(double a, double b)
{
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}

} // namespace

// The sign of a tolerance tells on which side of the curve its boundary lies. With m_dl = 3 and
// m_dr = 1 the band lies wholly to the left: the left boundary follows the outer edges of the left
// parts and the right boundary their inner edges. A zero tolerance puts the boundary on the curve
// itself.
void Curve::BuildBoundaries()
{
    m_left = std::make_unique<BoundaryList>();
    m_right = std::make_unique<BoundaryList>();
    if (m_dl > 0.0)
        BuildBoundary(*m_left, true, true);
    else if (m_dl < 0.0)
        BuildBoundary(*m_left, false, false);
    else
        AppendCurveItself(*this, *m_left);
    if (m_dr > 0.0)
        BuildBoundary(*m_right, true, false);
    else if (m_dr < 0.0)
        BuildBoundary(*m_right, false, true);
    else
        AppendCurveItself(*this, *m_right);
}

// Chains the parts of one side into pieces, vertex by vertex: first the corner arc, then the
// trapezoid edge. E is the end of the chain so far and stays empty until the first piece. A gap of
// 1e-12 or more gets a line of its own, which belongs to the vertex just reached; BuildCuts relies
// on the pieces of a vertex following one another.
void Curve::BuildBoundary(BoundaryList& list, bool leftSide, bool outer)
{
    std::optional<Point> E;
    // True while the last piece is a line, whose end may be moved; moving the end of an arc would
    // take it off its circle.
    bool lineSinceArc = false;
    const std::vector<CurveNode*> vs = Vertices();
    for (CurveNode* v : vs) {
        // 1. the corner part on this side
        if (v->corner && v->cornerClass == (leftSide ? 4 : 3)) {
            Point first, second;
            bool ccw;
            if (v->corner->Type() == TPart::Disc) {
                const auto* d = static_cast<const TDisc*>(v->corner.get());
                first = d->start;
                second = d->end;
                ccw = d->negative;
            } else {
                const auto* r = static_cast<const TRing*>(v->corner.get());
                first = outer ? r->outerStart : r->innerStart;
                second = outer ? r->outerEnd : r->innerEnd;
                ccw = r->negative;
            }
            if (E) {
                const double d2 = Dist2(*E, first);
                if (d2 >= kJoin2)
                    list.Append(BoundaryPiece::MakeLine(*E, first, v));
                else if (d2 > 0.0 && lineSinceArc && !list.IsEmpty())
                    list.Last()->second = first;
            }
            list.Append(BoundaryPiece::MakeArc(first, second, v->point, ccw, v));
            E = second;
            lineSinceArc = false;
        }
        // 2. the trapezoid of this side
        const TTrapez* t = leftSide ? v->leftTrap.get() : v->rightTrap.get();
        if (!t)
            continue;
        if (outer && t->Type() == TPart::Triangle) {
            // The outer edge of a triangle is only its apex, so the chain is drawn to that point.
            // With E still empty nothing is added, and a later part starts the chain.
            if (E && Dist2(*E, t->Apex()) > kJoin2) {
                list.Append(BoundaryPiece::MakeLine(*E, t->Apex(), v));
                E = t->Apex();
                lineSinceArc = true;
            }
            continue;
        }
        const Point s = outer ? t->offsetStart : t->baseStart;
        const Point e = outer ? t->offsetEnd : t->baseEnd;
        if (!E || *E == s) {
            list.Append(BoundaryPiece::MakeLine(s, e, v));
        } else {
            if (Dist2(*E, s) >= kJoin2) {
                list.Append(BoundaryPiece::MakeLine(*E, s, v));
                E = s;
            }
            list.Append(BoundaryPiece::MakeLine(*E, e, v));
        }
        E = e;
        lineSinceArc = true;
    }
    // 3. close the ring of a closed curve
    if (m_closed && !list.IsEmpty()) {
        BoundaryPiece* firstPiece = list.First();
        BoundaryPiece* lastPiece = list.Last();
        // The ends are joined only where one of the two pieces is a line, and a tiny gap is closed
        // by moving the line's point, never the arc's.
        if ((firstPiece->type == BoundaryPiece::Line || lastPiece->type == BoundaryPiece::Line) &&
            lastPiece->second != firstPiece->first) {
            if (Dist2(lastPiece->second, firstPiece->first) < kJoin2) {
                if (firstPiece->type == BoundaryPiece::Line)
                    firstPiece->first = lastPiece->second;
                else
                    lastPiece->second = firstPiece->first;
            } else {
                list.Append(BoundaryPiece::MakeLine(lastPiece->second, firstPiece->first, lastPiece->vertex));
            }
        }
    }
    // 4. an empty boundary becomes a single point
    if (list.IsEmpty()) {
        const CurveNode* v = FirstVertex();
        Point p = v ? v->point : Point{};
        const TTrapez* t = v ? (leftSide ? v->leftTrap.get() : v->rightTrap.get()) : nullptr;
        if (t)
            p = t->offsetStart;
        BoundaryPiece* piece = BoundaryPiece::MakeLine(p, p, v);
        piece->type = BoundaryPiece::SinglePoint;
        list.Append(piece);
    }
}

// The deviation is a hundredth of the band width: 0.005 for tolerances of 0.3 and -0.2. The
// polyline has to stay on the band's side of the arc. An outer boundary has the band within its
// circle, where chords lie; the inner boundary of a one-sided band has it beyond the circle and
// takes the polygon of tangents.
void Curve::FlattenArcs()
{
    const double x = (m_dl - m_dr) * 0.01;
    if (m_left)
        for (BoundaryPiece* p = m_left->First(); p != m_left->Sentinel(); p = p->next)
            if (p->type == BoundaryPiece::Arc)
                FlattenArc(*p, x, m_dl < 0.0);
    if (m_right)
        for (BoundaryPiece* p = m_right->First(); p != m_right->Sentinel(); p = p->next)
            if (p->type == BoundaryPiece::Arc)
                FlattenArc(*p, x, m_dr > 0.0);
}

// Lays the cuts in vertex order while leftPos and rightPos walk along the two boundaries. At each
// vertex h and l are the upper and lower limits of the band as signed offsets, positive to the
// left, and the cut goes midway. The order of steps matters: addCut stores the positions as they
// stand, so they may move past a vertex only after its cuts are added.
void Curve::BuildCuts(bool clamp)
{
    m_anodes = std::make_unique<CutList>();
    if (!m_left || !m_right)
        BuildBoundaries();
    const double L = m_dl;
    const double R = m_dr;
    const bool twoSided = L >= 0.0 && R <= 0.0;
    BoundaryPiece* leftPos = m_left->First();
    BoundaryPiece* rightPos = m_right->First();
    const std::vector<CurveNode*> vs = Vertices();
    if (vs.empty())
        return;

    auto addCut = [&](const CurveNode* v, Point at, Point dir, double offset, double base) {
        Cut* c = new Cut;
        c->point = at;
        c->direction = dir;
        c->leftPos = leftPos;
        c->rightPos = rightPos;
        c->vertex = v;
        c->offset = offset;
        c->baseOffset = base;
        m_anodes->Append(c);
    };
    auto sideRoot = [](const TTrapez* t, int side) -> std::optional<double> {
        if (!t)
            return std::nullopt;
        return t->SideExtent(side);
    };
    // A side that has no piece of v at its position stays where it is.
    auto moveOnPast = [&](const CurveNode* v) {
        leftPos = PastVertex(leftPos, *m_left, v);
        rightPos = PastVertex(rightPos, *m_right, v);
    };
    // The band at an open end from one side of the trapezoids of `owner`: the extents and, for a one-sided
    // band, the inner edge's distance from the vertex `at` (the base offset).
    auto endBand = [&](const CurveNode* owner, int side, const CurveNode* at, double& h, double& l, double& base) {
        if (twoSided) {
            if (L > 0.0 && owner->leftTrap)
                h = std::sqrt(owner->leftTrap->SideExtent(side));
            if (R < 0.0 && owner->rightTrap)
                l = -std::sqrt(owner->rightTrap->SideExtent(side));
            return;
        }
        // Without a trapezoid d falls back to the tolerance nearer the curve and w to 0. With L =
        // 3, R = 1 and a trapezoid that fills the band, d = 1 and w = 2, so l = 1, h = 3 and the
        // cut lies at 2; L = -1 and R = -3 mirror this to -2.
        const TTrapez* t = L > 0.0 ? owner->leftTrap.get() : owner->rightTrap.get();
        const double d = t ? Dist(side == 0 ? t->baseStart : t->baseEnd, at->point) : (L > 0.0 ? R : -L);
        const double w = t ? std::sqrt(t->SideExtent(side)) : 0.0;
        if (L > 0.0) {
            l = d;
            h = d + w;
            base = d;
        } else {
            h = -d;
            l = -d - w;
            base = -d;
        }
    };

    const bool open = !m_closed;
    size_t firstIndex = 0;
    size_t lastIndex = vs.size();
    if (open) {
        const CurveNode* v = vs.front();
        double h = 0.0, l = 0.0, base = 0.0;
        endBand(v, 0, v, h, l, base);
        const double u = (h + l) / 2.0;
        if (m_fixStart)
            addCut(v, v->point, v->tangent, 0.0, base);
        else
            addCut(v, v->point + u * LeftNormal(v->tangent), v->tangent, u, base);
        moveOnPast(v);
        firstIndex = 1;
        lastIndex = vs.size() - 1;
    }
    for (size_t i = firstIndex; i < lastIndex; ++i) {
        const CurveNode* v = vs[i];
        const CurveNode* p = PrevVertex(v);
        const CurveNode* nx = NextVertex(v);
        const int cls = v->cornerClass;
        double h = 0.0, l = 0.0, base = 0.0;
        // The band at a corner is as narrow as the tightest part that meets there: the end of the
        // trapezoid before, the start of the vertex's own, or the corner part.
        if (twoSided) {
            if (L > 0.0) {
                const double h2 =
                    MinOf(sideRoot(p ? p->leftTrap.get() : nullptr, 1), sideRoot(v->leftTrap.get(), 0),
                          cls == 4 && v->corner ? std::optional<double>(v->corner->Extent(0, 0)) : std::nullopt);
                h = std::sqrt(h2);
            }
            if (R < 0.0) {
                const double l2 =
                    MinOf(sideRoot(p ? p->rightTrap.get() : nullptr, 1), sideRoot(v->rightTrap.get(), 0),
                          cls == 3 && v->corner ? std::optional<double>(v->corner->Extent(0, 0)) : std::nullopt);
                l = -std::sqrt(l2);
            }
        } else {
            const bool leftBand = L > 0.0;
            const TTrapez* own = leftBand ? v->leftTrap.get() : v->rightTrap.get();
            const TTrapez* before = p ? (leftBand ? p->leftTrap.get() : p->rightTrap.get()) : nullptr;
            const bool ringHere = v->corner && cls == (leftBand ? 4 : 3);
            const double w2 = MinOf(sideRoot(before, 1), sideRoot(own, 0),
                                    ringHere ? std::optional<double>(v->corner->Extent(0, 0)) : std::nullopt);
            const double d = own ? Dist(own->baseStart, v->point) : (leftBand ? R : -L);
            if (leftBand) {
                l = d;
                h = d + std::sqrt(w2);
                base = d;
            } else {
                h = -d;
                l = -d - std::sqrt(w2);
                base = -d;
            }
        }
        if (clamp) {
            l = std::max(l, R);
            h = std::min(h, L);
        }
        const double u = (h + l) / 2.0;
        if (std::fabs(u) < 1e-10) {
            addCut(v, v->point, v->tangent, 0.0, base);
        } else if ((u > 0.0 && cls == 4) || (u < 0.0 && cls == 3)) {
            // With the offset on the side of the corner part, one cut becomes a fan of three, all
            // at distance |u| from the vertex. For a path that goes east and then south, with u =
            // 1, the first lies at (0, 1) and the last at (1, 0) from the vertex.
            const Point inDir = p ? Unit(v->point - p->point) : v->tangent;
            const Point outDir = nx ? Unit(nx->point - v->point) : v->tangent;
            addCut(v, v->point + u * LeftNormal(inDir), inDir, u, base);
            // The first cut keeps the positions before the arc, the other two get those after it.
            // A two-sided band has the corner's arc on one boundary only; a one-sided band has the
            // arcs of the ring on both, hence the tests of L and R.
            if (cls == 4 || L < 0.0)
                leftPos = PastArc(leftPos, *m_left);
            if (cls == 3 || R > 0.0)
                rightPos = PastArc(rightPos, *m_right);
            addCut(v, v->point + u * LeftNormal(v->tangent), v->tangent, u, base);
            addCut(v, v->point + u * LeftNormal(outDir), outDir, u, base);
        } else {
            addCut(v, v->point + u * LeftNormal(v->tangent), v->tangent, u, base);
        }
        moveOnPast(v);
    }
    if (open) {
        // A trapezoid belongs to the start vertex of its segment, so the last vertex takes its
        // band from the end side of the one before. No piece follows, so the positions are the
        // sentinels.
        const CurveNode* v = vs.back();
        const CurveNode* p = vs[vs.size() - 2];
        double h = 0.0, l = 0.0, base = 0.0;
        endBand(p, 1, v, h, l, base);
        const double u = (h + l) / 2.0;
        leftPos = m_left->Sentinel();
        rightPos = m_right->Sentinel();
        if (m_fixEnd)
            addCut(v, v->point, v->tangent, 0.0, base);
        else
            addCut(v, v->point + u * LeftNormal(v->tangent), v->tangent, u, base);
    }
}

// Sets the offset of a cut, and of its whole fan, to h by sliding the points along their rays from
// the vertex. Only |h| enters the position, so h must have the sign of the old offset; a cut
// already on the vertex has no ray and stays. The passed cut must be the end of its fan from which
// `forward` leads to the others. A fan moved to 0 collapses to one cut, so the passed cut may be
// gone afterwards.
void Curve::MoveCut(Cut* cut, double h, bool forward)
{
    if (std::fabs(cut->offset) < 1e-12)
        return;
    const CurveNode* v = cut->vertex;
    Cut* sentinel = m_anodes->Sentinel();
    Cut* neighbour = forward ? cut->next : cut->prev;
    auto place = [&](Cut* c) {
        c->point = v->point + std::fabs(h) * Unit(c->point - v->point);
        c->offset = h;
    };
    if (neighbour != sentinel && neighbour->vertex == v) {
        // a corner fan: all three cuts move together
        Cut* fan[3] = {cut, neighbour, nullptr};
        Cut* third = forward ? neighbour->next : neighbour->prev;
        if (third != sentinel && third->vertex == v)
            fan[2] = third;
        if (std::fabs(h) < 1e-12) {
            Cut* middle = fan[2] ? fan[1] : fan[0];
            middle->point = v->point;
            middle->offset = 0.0;
            for (Cut* c : fan)
                if (c && c != middle)
                    m_anodes->Remove(c);
            return;
        }
        for (Cut* c : fan)
            if (c)
                place(c);
        return;
    }
    if (std::fabs(h) < 1e-12) {
        cut->point = v->point;
        cut->offset = 0.0;
        return;
    }
    place(cut);
}

// Reduces jumps of more than a tenth of the band width between the offsets of neighbouring
// vertices, each measured from its base. A closed curve is first levelled across its seam, which
// the two passes do not cross. With a = 0.05 and bases of 0, the offsets 0, 0.2, 0.2, 0 of an open
// curve become 0, 0.05, 0.1, 0 in the forward pass and 0, 0.05, 0.05, 0 in the backward one.
void Curve::SmoothCuts()
{
    if (!m_anodes || m_anodes->Count() < 2)
        return;
    const double a = (m_dl - m_dr) / 10.0;
    Cut* sentinel = m_anodes->Sentinel();
    if (m_closed) {
        Cut* F = m_anodes->First();
        Cut* G = m_anodes->Last();
        // Copied before the moves, since MoveCut may delete the cut it is given.
        const double f = F->offset, g = G->offset;
        const double fr = f - F->baseOffset, gr = g - G->baseOffset;
        if (F->vertex != G->vertex && std::fabs(fr - gr) > a) {
            if (!SameSign(f, g)) {
                // Offsets on opposite sides share the allowed step in proportion: f = 0.3, g =
                // -0.1 and a = 0.05 give 0.0375 and -0.0125, which are 0.05 apart.
                const double d = std::fabs(f - g);
                MoveCut(F, a * f / d, true);
                MoveCut(G, a * g / d, false);
            } else if (f > 0.0) {
                if (f > g)
                    MoveCut(F, gr + a + F->baseOffset, true);
                else
                    MoveCut(G, fr + a + G->baseOffset, false);
            } else {
                if (f < g)
                    MoveCut(F, gr - a + F->baseOffset, true);
                else
                    MoveCut(G, fr - a + G->baseOffset, false);
            }
        }
    }
    // Adjusts X against the reference Y.
    auto adjust = [&](Cut* X, const Cut* Y, bool forward) {
        const double x = X->offset, y = Y->offset;
        if (std::fabs((x - X->baseOffset) - (y - Y->baseOffset)) <= a)
            return;
        // Only the cut farther from the curve moves; the opposite case is left to the pass in the
        // other direction. With both bases 1, a = 0.2 and y = 1.5, an x of 2 becomes 1.7.
        if (SameSign(x, y)) {
            if (x > 0.0 && x > y)
                MoveCut(X, X->baseOffset + (y + a - Y->baseOffset), forward);
            else if (x < 0.0 && x < y)
                MoveCut(X, X->baseOffset + (y - a - Y->baseOffset), forward);
        } else if (x <= 0.0) {
            // The offset is drawn towards y but stops at the curve: with a = 0.05, y = 0.2 gives 0
            // and y = 0.02 gives -0.03.
            MoveCut(X, std::min(0.0, y - a), forward);
        } else {
            MoveCut(X, std::max(0.0, y + a), forward);
        }
    };
    // n is not used after the call, which may delete it; the loop goes on through c's own link.
    // Cuts of one fan belong to the same vertex and are not compared.
    for (Cut* c = m_anodes->First(); c != sentinel && c->next != sentinel; c = c->next) {
        Cut* n = c->next;
        if (n->vertex != c->vertex)
            adjust(n, c, true);
    }
    for (Cut* c = m_anodes->Last(); c != sentinel && c->prev != sentinel; c = c->prev) {
        Cut* p = c->prev;
        if (p->vertex != c->vertex)
            adjust(p, c, false);
    }
}

} // namespace apx
