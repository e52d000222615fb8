/*
 * Fills a flat array of snap points from a contour and searches it for the one nearest to a given
 * point. FindNearest calls Build itself when the cache is stale, so callers need not build first.
 * The pointer it returns leads into that array, so a rebuild makes it useless.
 */
#include "geometry/vdContourSnapPoints.h"

#include "geometry/vdContour.h"

#include <new>

bool vdContourSnapPoints::Build()
{
    // Cleared first, so that a failed allocation leaves the cache stale and the next search tries
    // again.
    m_valid = false;
    const vdContour* c = m_contour;
    size_t count = 0;
    if (c && !c->IsEmpty()) {
        if (c->IsSinglePoint()) {
            count = 1;
        } else {
            // The fill below writes by index without a bounds check, so this sum must match it
            // exactly. An open contour of 3 spans with one snap point each needs 1 + 4 + 3 = 8
            // entries.
            count = 1 + size_t(c->Count()) + (c->IsClosed() ? 0 : 1);
            for (POSITION pos = c->GetHeadPosition(); pos;)
                count += size_t(vdContour::GetNext(pos)->GetNumberOfSnapPoints());
        }
    }
    try {
        m_points.assign(count, vdSnapPoint());
    } catch (const std::bad_alloc&) {
        m_points.clear();
        return false;
    }
    if (count == 0) {
        m_valid = true;
        return true;
    }
    m_points[0].type = vdSnapPoint::centreOfGravity;
    m_points[0].position = c->CentreOfGravity();
    if (!c->IsSinglePoint()) {
        const double tol = 10.0 * c->GetTolerance();
        size_t i = 1;
        for (POSITION pos = c->GetHeadPosition(); pos;) {
            const vdSpan* s = vdContour::GetNext(pos);
            m_points[i].type = vdSnapPoint::node;
            m_points[i].position = s->StartPoint2D();
            ++i;
            for (int k = 0, n = s->GetNumberOfSnapPoints(); k < n; ++k)
                s->GetSnapPoint(k, tol, &m_points[i++]);
        }
        if (!c->IsClosed()) {
            m_points[i].type = vdSnapPoint::node;
            m_points[i].position = c->EndPoint2D();
        }
    }
    m_valid = true;
    return true;
}

const vdSnapPoint* vdContourSnapPoints::FindNearest(const gePoint2& p, double radius, bool allowNodes,
                                                    bool allowMidPoints, bool allowCentres, bool centreOfGravityFirst)
{
    if (!m_valid && !Build())
        return nullptr;
    // The negated comparison also turns away a radius that is not a number.
    if (m_points.empty() || p.IsInvalid() || !(radius > 0.0))
        return nullptr;
    const double limit = radius * radius;
    // An unset position (the centre of gravity of a contour without area) is never near anything.
    if (centreOfGravityFirst && !m_points[0].position.IsInvalid() &&
        DistBetweenPointsSq(m_points[0].position, p) < limit)
        return &m_points[0];
    const vdSnapPoint* best = nullptr;
    double bestDist = limit;
    // Entry 0 is skipped: the centre of gravity can be returned by the test above, not by this
    // loop.
    for (size_t i = 1; i < m_points.size(); ++i) {
        const vdSnapPoint& sp = m_points[i];
        if ((sp.type == vdSnapPoint::node && !allowNodes) ||
            (sp.type == vdSnapPoint::spanMidPoint && !allowMidPoints) ||
            (sp.type == vdSnapPoint::arcCentre && !allowCentres) || sp.position.IsInvalid())
            continue;
        const double d = DistBetweenPointsSq(sp.position, p);
        if (d < bestDist) {
            bestDist = d;
            best = &sp;
        }
    }
    return best;
}
