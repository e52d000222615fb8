/*
 * Grows one contour a point at a time. The three Add methods refuse an unset point, then ask
 * NextSpanStart where the new span begins; a point that only starts the contour adds no line,
 * Bezier or arc. The contour is changed in place, so the cached bounds have to be invalidated
 * after each append.
 */
#include "drawing/vcCadPolyline.h"

#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(vcCadPolyline, vcCadContour, 1)

vcCadPolyline::~vcCadPolyline() = default;

void vcCadPolyline::Serialize(fwArchive& ar)
{
    vcCadContour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("vcCadPolyline::Serialize - wrong version");
}

vcCadObject* vcCadPolyline::Clone() const
{
    try {
        auto copy = std::make_unique<vcCadPolyline>();
        // On failure the unique_ptr deletes the partly filled copy; release hands it to the caller
        // only once it is complete.
        if (!CopyInto(*copy, false))
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool vcCadPolyline::NextSpanStart(const gePoint2& p, gePoint3& from)
{
    if (!m_contour) {
        auto contour = std::make_unique<vdContour>(-1, UnitsTolerance());
        if (!contour->AppendPoint(gePoint3(p.x, p.y, 0.0)))
            return false;
        SetContour(contour.release());
        return false;
    }
    if (m_contour->IsEmpty()) {
        m_contour->AppendPoint(gePoint3(p.x, p.y, 0.0));
        InvalidateBounds();
        return false;
    }
    from = m_contour->EndPoint3D();
    // New spans are built at height 0, so any height of the old end point is dropped.
    from.z = 0.0;
    // The lone point lives on in from. Left in the contour, it would remain as a span of its own
    // ahead of the first real one.
    if (m_contour->IsSinglePoint())
        m_contour->DeleteAllSpans();
    return true;
}

bool vcCadPolyline::AddPoint(const gePoint2& p)
{
    if (p.IsInvalid())
        return false;
    gePoint3 from;
    // False means p was used up as the contour's first point, which counts as success; the contour
    // is still null only when it could not be made.
    if (!NextSpanStart(p, from))
        return m_contour != nullptr;
    const bool ok = m_contour->AppendLine(from, gePoint3(p.x, p.y, 0.0), NormalLine);
    InvalidateBounds();
    return ok;
}

bool vcCadPolyline::AddBezierPoint(const gePoint2& p)
{
    if (p.IsInvalid())
        return false;
    gePoint3 from;
    if (!NextSpanStart(p, from))
        return m_contour != nullptr;
    // From (0, 0) to (10, 0) the control points are (3.33, 0) and (6.66, 0), so the new curve
    // starts out straight.
    const gePoint2 cp1(from.x + 0.333 * (p.x - from.x), from.y + 0.333 * (p.y - from.y));
    const gePoint2 cp2(from.x + 0.666 * (p.x - from.x), from.y + 0.666 * (p.y - from.y));
    const bool ok = m_contour->AppendBezier(from, gePoint3(p.x, p.y, 0.0), cp1, cp2);
    InvalidateBounds();
    return ok;
}

bool vcCadPolyline::AddArcPoint(const gePoint2& p, double bulge)
{
    if (p.IsInvalid())
        return false;
    gePoint3 from;
    if (!NextSpanStart(p, from))
        return m_contour != nullptr;
    const bool ok = m_contour->AppendArc(from, gePoint3(p.x, p.y, 0.0), bulge, Arc);
    InvalidateBounds();
    return ok;
}
