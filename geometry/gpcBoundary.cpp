#include "geometry/gpcBoundary.h"

#include "geometry/geFunctions.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "platform/gpc/gpc.h"

#include <cmath>
#include <memory>

namespace {

bool HeapIsCurrent()
{
    const gpcHeap* heap = gpcHeap::Current();
    return heap && heap->HasHeap();
}

} // namespace

gpcBoundary::gpcBoundary(const vdContourGroup* group, double tolerance) : m_tolerance(tolerance)
{
    if (!HeapIsCurrent() || !group || group->IsEmpty() || !(tolerance > 0.0))
        return;
    m_polygon = vdContourGroupToGpcPolygon(group, tolerance);
    if (m_polygon && m_polygon->num_contours <= 0) {
        vdFreeGpcPolygon(m_polygon);
        m_polygon = nullptr;
    }
}

gpcBoundary::~gpcBoundary()
{
    // The clipper's polygons live in the C heap, not in a gpcHeap: the polygon is released whichever heap is
    // current (or none), so a boundary that outlives its heap does not leak.
    vdFreeGpcPolygon(m_polygon);
}

vdContourGroup* gpcBoundary::Clip(const vdContourGroup* group, int kind) const
{
    if (!m_polygon || !group || group->IsEmpty())
        return nullptr;
    int op = 0;
    if (!vdBooleanKindToGpcOp(kind, &op))
        return nullptr;
    std::unique_ptr<gpc_polygon, void (*)(gpc_polygon*)> subject(vdContourGroupToGpcPolygon(group, m_tolerance),
                                                                 vdFreeGpcPolygon);
    if (!subject || subject->num_contours <= 0)
        return nullptr;
    gpc_polygon result{0, nullptr, nullptr};
    if (!gpc_polygon_clip(gpc_op(op), subject.get(), m_polygon, &result)) {
        gpc_free_polygon(&result);
        return nullptr;
    }
    vdContourGroup* out = result.num_contours > 0 ? vdContourGroupFromGpcPolygon(&result, m_tolerance) : nullptr;
    gpc_free_polygon(&result);
    return out;
}

vdContourGroup* gpcBoundary::ClipContour(const vdContour* contour, int kind) const
{
    if (!m_polygon || !contour || !contour->IsClosed())
        return nullptr;
    vdContourGroup group(false);
    group.AddTail(const_cast<vdContour*>(contour));
    return Clip(&group, kind);
}

vdContourGroup* gpcBoundary::ClipLine(const gePoint2& p1, const gePoint2& p2, int kind) const
{
    if (!m_polygon || p1.IsInvalid() || p2.IsInvalid())
        return nullptr;
    if (DistBetweenPointsSq(p1, p2) <= m_tolerance * m_tolerance)
        return nullptr;
    const geVector2 d = p2 - p1;
    const double length = std::sqrt(d.Dot(d));
    // The clockwise normal of d, and a strip 10 tolerances wide around the line.
    const geVector2 n(d.y / length, -d.x / length);
    const double w = 5.0 * m_tolerance;
    auto rectangle = std::make_unique<vdContour>(-1, m_tolerance);
    const gePoint2 c0 = p1 + w * n;
    const gePoint2 c1 = p1 + w * n + d;
    const gePoint2 c2 = p1 - w * n + d;
    const gePoint2 c3 = p1 - w * n;
    if (!rectangle->AppendLine(c0, c1) || !rectangle->AppendLine(c1, c2) || !rectangle->AppendLine(c2, c3) ||
        !rectangle->AppendLine(c3, c0))
        return nullptr;
    std::unique_ptr<vdContourGroup> pieces(ClipContour(rectangle.get(), kind));
    rectangle.reset();
    if (!pieces)
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = pieces->GetHeadPosition(); pos;) {
        const vdContour* piece = vdContourGroup::GetNext(pos);
        const vdSpan* longest = nullptr;
        double longestLength = 0.0;
        for (POSITION sp = piece->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            const double l = s->ChordLength();
            if (!longest || l > longestLength) {
                longest = s;
                longestLength = l;
            }
        }
        if (!longest)
            continue;
        double t0 = ClosestParameterOnLine(longest->StartPoint2D(), p1, p2);
        double t1 = ClosestParameterOnLine(longest->EndPoint2D(), p1, p2);
        if (t0 == t1)
            continue;
        if (t0 > t1)
            std::swap(t0, t1);
        auto line = std::make_unique<vdContour>(-1, piece->GetTolerance());
        if (!line->AppendLine(p1 + t0 * d, p1 + t1 * d))
            return nullptr;
        result->AddTail(line.release());
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
