#include "engines/powerapx/src/PartBounds.h"

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"
#include "engines/powerapx/src/TTrapez.h"

#include <algorithm>
#include <cfloat>

namespace apx {

namespace {

// The bounding points of an arc sector about c from s to e (under a half turn): the centre, both ends and where
// the end tangents meet; beyond a quarter turn the start tangent is taken a quarter turn further along.
template <class AddFn> void AddArcBounds(Point c, Point s, Point e, bool ccw, AddFn add)
{
    add(c);
    add(s);
    add(e);
    Point tangentPoint = s;
    Point tangentDir = LeftNormal(s - c);
    if (Dot(s - c, e - c) < 0.0) {
        const Point t = ccw ? LeftNormal(s - c) : -LeftNormal(s - c);
        add(s + t);
        add(c + t);
        tangentPoint = c + t;
        tangentDir = s - c;
    }
    Point meet;
    if (IntersectLines(tangentPoint, tangentDir, e, LeftNormal(e - c), meet) == 1)
        add(meet);
}

} // namespace

PartBounds::PartBounds(TPart* p, int s) : part(p), side(s)
{
    Compute();
}

void PartBounds::Add(Point p)
{
    const double v[8] = {p.x, -p.x, p.y, -p.y, p.x + p.y, -(p.x + p.y), p.x - p.y, -(p.x - p.y)};
    for (int i = 0; i < 8; ++i)
        m_min[i] = std::min(m_min[i], v[i]);
}

void PartBounds::Compute()
{
    std::fill(m_min, m_min + 8, DBL_MAX);
    dirty = false;
    auto add = [this](Point p) { Add(p); };
    switch (part->Type()) {
    case TPart::Triangle: {
        const auto* t = static_cast<const TTrapez*>(part);
        Add(t->baseStart);
        Add(t->baseEnd);
        Add(t->Apex());
        break;
    }
    case TPart::Trapezoid: {
        const auto* t = static_cast<const TTrapez*>(part);
        Add(t->baseStart);
        Add(t->baseEnd);
        Add(t->offsetStart);
        Add(t->offsetEnd);
        break;
    }
    case TPart::Disc: {
        const auto* d = static_cast<const TDisc*>(part);
        AddArcBounds(d->centre, d->start, d->end, d->negative, add);
        break;
    }
    case TPart::Ring: {
        const auto* r = static_cast<const TRing*>(part);
        AddArcBounds(r->centre, r->outerStart, r->outerEnd, r->negative, add);
        Add(r->innerStart);
        Add(r->innerEnd);
        break;
    }
    }
}

bool PartBounds::Overlaps(const PartBounds& o) const
{
    for (int d = 0; d < 8; d += 2) {
        // direction d: the interval [m_min[d], -m_min[d + 1]]
        if (m_min[d] > -o.m_min[d + 1] || o.m_min[d] > -m_min[d + 1])
            return false;
    }
    return true;
}

} // namespace apx
