/*
 * Decides whether two tolerance parts overlap, by testing corners for containment and outlines for
 * crossings. Triangles and trapezoids are reduced to a closed chain of segments, disc and ring
 * sectors to two straight sides plus their arcs. PartsEdgesCross and PartsCornerInside dispatch on
 * the part types and swap mixed pairs, so the helpers need only one argument order. The parts are
 * only read; shrinking them and asking again is left to the caller.
 */
#include "engines/powerapx/src/PartOverlap.h"

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/CurveNode.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"

#include <utility>
#include <vector>

namespace apx {

namespace {

struct Seg
{
    Point a;
    Point b;
};

// The edges of a triangle or trapezoid in the order B0-B1, B1-A, A-B0 or B0-B1, B1-O1, O1-O0, O0-B0.
std::vector<Seg> PolygonEdges(const TTrapez& t)
{
    // A triangle keeps its apex in offsetStart, so offsetEnd must not be used for it. Each edge
    // starts where the previous one ends, and PointInPolygon relies on that uniform direction.
    if (t.Type() == TPart::Triangle)
        return {{t.baseStart, t.baseEnd}, {t.baseEnd, t.Apex()}, {t.Apex(), t.baseStart}};
    return {
        {t.baseStart, t.baseEnd}, {t.baseEnd, t.offsetEnd}, {t.offsetEnd, t.offsetStart}, {t.offsetStart, t.baseStart}};
}

// Radii (or ring sides) first, then arcs.
struct Outline
{
    std::vector<Seg> sides;
    std::vector<CircularArc> arcs;
};

Outline DiscOutline(const TDisc& d)
{
    return {{{d.centre, d.start}, {d.centre, d.end}}, {{d.centre, d.start, d.end, d.negative}}};
}

Outline RingOutline(const TRing& r)
{
    return {{{r.innerStart, r.outerStart}, {r.innerEnd, r.outerEnd}},
            {{r.centre, r.innerStart, r.innerEnd, r.negative}, {r.centre, r.outerStart, r.outerEnd, r.negative}}};
}

Outline RoundOutline(const TPart& p)
{
    // Whatever is not a disc is cast to a ring, so callers must rule out polygons first.
    return p.Type() == TPart::Disc ? DiscOutline(static_cast<const TDisc&>(p))
                                   : RingOutline(static_cast<const TRing&>(p));
}

bool PolygonsCross(const TTrapez& a, const TTrapez& b)
{
    // Only crossings of the outlines count. A polygon lying wholly inside the other gives false
    // here and is left to PartsCornerInside.
    for (const Seg& e : PolygonEdges(a))
        for (const Seg& f : PolygonEdges(b))
            if (SegmentsCross(e.a, e.b, f.a, f.b))
                return true;
    return false;
}

bool RoundAndPolygonCross(const Outline& o, const TTrapez& t)
{
    const std::vector<Seg> edges = PolygonEdges(t);
    for (const Seg& side : o.sides)
        for (const Seg& e : edges)
            if (SegmentsCross(e.a, e.b, side.a, side.b))
                return true;
    for (const CircularArc& arc : o.arcs)
        for (const Seg& e : edges)
            if (SegmentCrossesArc(e.a, e.b, arc))
                return true;
    return false;
}

bool RoundsCross(const Outline& a, const Outline& b)
{
    for (const Seg& s : a.sides)
        for (const Seg& t : b.sides)
            if (SegmentsCross(s.a, s.b, t.a, t.b))
                return true;
    for (const CircularArc& x : a.arcs)
        for (const CircularArc& y : b.arcs)
            if (ArcsCross(x, y))
                return true;
    // Sides against arcs must be tested in both directions, because a side of one sector can cut
    // the arc of the other without any side-side or arc-arc crossing.
    for (const Seg& s : b.sides)
        for (const CircularArc& x : a.arcs)
            if (SegmentCrossesArc(s.a, s.b, x))
                return true;
    for (const Seg& s : a.sides)
        for (const CircularArc& y : b.arcs)
            if (SegmentCrossesArc(s.a, s.b, y))
                return true;
    return false;
}

bool IsPolygon(const TPart& p)
{
    return p.Type() == TPart::Triangle || p.Type() == TPart::Trapezoid;
}

// The representative corner of a part.
Point Corner(const TPart& p)
{
    // One point stands for the whole part: the outer start point of a trapezoid, the apex of a
    // triangle, the start of the arc of a disc and that of the inner arc of a ring. Overlaps that
    // miss this point are left to the edge test.
    switch (p.Type()) {
    case TPart::Disc:
        return static_cast<const TDisc&>(p).start;
    case TPart::Ring:
        return static_cast<const TRing&>(p).innerStart;
    default:
        return static_cast<const TTrapez&>(p).offsetStart;
    }
}

bool PointInPart(const TPart& part, Point p)
{
    switch (part.Type()) {
    case TPart::Disc:
        return PointInDiscSector(part, p);
    case TPart::Ring:
        return PointInRingSector(part, p);
    case TPart::Triangle:
        return PointInTriangle(part, p);
    default:
        return PointInTrapezoid(part, p);
    }
}

// -1 for the left trapezoid of its vertex (its polygon runs anticlockwise), +1 otherwise.
int InsideSide(const TPart& part)
{
    const CurveNode* v = part.Vertex();
    // The value is the Orient sign that means outside for PointInPolygon. The part is recognised
    // by its address, so a copy of a left trapezoid, or a part without a vertex, counts as the
    // other side.
    return v && v->leftTrap.get() == &part ? -1 : 1;
}

bool PointInPolygon(const std::vector<Seg>& edges, int s, Point p)
{
    // A point is outside as soon as one edge has it on side s. For a left trapezoid over the base
    // (0,0)-(4,0), the point (2,-1) lies right of the first edge, which gives -1 and so false. A
    // result of 0, on the edge within the tolerance, still counts as inside.
    for (const Seg& e : edges)
        if (Orient(e.a, e.b, p, 1e-12) == s)
            return false;
    return true;
}

} // namespace

bool PointInTriangle(const TPart& part, Point p)
{
    const auto& t = static_cast<const TTrapez&>(part);
    return PointInPolygon({{t.baseStart, t.baseEnd}, {t.baseEnd, t.Apex()}, {t.Apex(), t.baseStart}}, InsideSide(part),
                          p);
}

bool PointInTrapezoid(const TPart& part, Point p)
{
    const auto& t = static_cast<const TTrapez&>(part);
    return PointInPolygon({{t.baseStart, t.baseEnd},
                           {t.baseEnd, t.offsetEnd},
                           {t.offsetEnd, t.offsetStart},
                           {t.offsetStart, t.baseStart}},
                          InsideSide(part), p);
}

bool PointInDiscSector(const TPart& part, Point p)
{
    const auto& d = static_cast<const TDisc&>(part);
    // Squared distances are compared strictly, so a point exactly on the arc is not inside.
    return Dist2(d.start, d.centre) > Dist2(p, d.centre) && InSector(p, d.centre, d.start, d.end, d.negative, true);
}

bool PointInRingSector(const TPart& part, Point p)
{
    const auto& r = static_cast<const TRing&>(part);
    const double dist = Dist(p, r.centre);
    // Unlike for the disc, both radii are widened by 1e-10, so points on either arc pass the
    // distance test.
    return Dist(r.outerStart, r.centre) > dist - 1e-10 && Dist(r.innerStart, r.centre) < dist + 1e-10 &&
           InSector(p, r.centre, r.innerStart, r.innerEnd, r.negative, true);
}

bool PartsEdgesCross(const TPart& a, const TPart& b)
{
    if (IsPolygon(a) && IsPolygon(b))
        return PolygonsCross(static_cast<const TTrapez&>(a), static_cast<const TTrapez&>(b));
    // The swap happens at most once, since two polygons were handled above and the new first part
    // is round.
    if (IsPolygon(a))
        return PartsEdgesCross(b, a);
    // a is a disc or ring sector
    if (IsPolygon(b))
        return RoundAndPolygonCross(RoundOutline(a), static_cast<const TTrapez&>(b));
    if (a.Type() != b.Type())
        return false; // a disc and a ring sector are never compared
    return RoundsCross(RoundOutline(a), RoundOutline(b));
}

bool PartsCornerInside(const TPart& a, const TPart& b)
{
    const bool pa = IsPolygon(a), pb = IsPolygon(b);
    if (!pa && !pb && a.Type() != b.Type())
        return false;
    // The final test is an or over both directions, so these swaps change only which corner is
    // tried first, not the answer. After a swap neither condition holds again, which ends the
    // recursion.
    if (pa && !pb)
        return PartsCornerInside(b, a);
    if (pa && pb && a.Type() == TPart::Trapezoid && b.Type() == TPart::Triangle)
        return PartsCornerInside(b, a);
    // the second's corner in the first, then the first's corner in the second
    return PointInPart(a, Corner(b)) || PointInPart(b, Corner(a));
}

} // namespace apx
