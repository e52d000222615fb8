/*
 * Keeps a contour and a flattened copy of it in step, so that text can be laid out by distance
 * along a polyline. Constructors and loading take a contour and call BuildTables, which fills the
 * points and then the segment lengths with their sum. The contour belongs to this object, and the
 * tables can be rebuilt from it, so only the contour is stored.
 */
#include "drawing/txtBaseCurve.h"

#include "drawing/txtCurveWalker.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <cmath>

FW_IMPLEMENT_SERIAL(txtBaseCurve, fwObject, 1)

txtBaseCurve::txtBaseCurve() = default;

txtBaseCurve::txtBaseCurve(const gePoint2& a, const gePoint2& b) : m_contour(new vdContour(-1, 0.001))
{
    m_contour->AppendPoint(a);
    m_contour->LineTo(b);
    BuildTables();
}

txtBaseCurve::txtBaseCurve(const vdContour* contour)
{
    if (contour && contour->GetFirstSpan()) {
        m_contour = contour->Clone();
        BuildTables();
    }
}

txtBaseCurve::~txtBaseCurve()
{
    delete m_contour;
}

txtBaseCurve* txtBaseCurve::Clone() const
{
    // A curve without a contour clones to another empty curve, because the constructor accepts
    // null.
    return new txtBaseCurve(m_contour);
}

bool txtBaseCurve::BuildTables()
{
    if (!m_contour || !m_contour->GetFirstSpan())
        return false;
    m_points.clear();
    m_lengths.clear();
    m_length = 0.0;
    m_contour->GetPolygonPoints(m_points, 10.0 * m_contour->GetTolerance());
    if (m_points.size() < 2)
        return false;
    ComputeLengths();
    return true;
}

void txtBaseCurve::ComputeLengths()
{
    m_lengths.clear();
    m_length = 0.0;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        double length = std::hypot(m_points[i + 1].x - m_points[i].x, m_points[i + 1].y - m_points[i].y);
        // Coinciding points still get a tiny positive length, so no entry is zero and there is one
        // length fewer than points: (0,0), (3,4), (3,4) gives 5 and 1e-10.
        if (length < 1e-16)
            length = 1e-10;
        m_lengths.push_back(length);
        m_length += length;
    }
}

void txtBaseCurve::Transform(const geMatrix3& m)
{
    if (m_contour)
        m_contour->Transform(m);
    // The points are moved directly instead of being flattened again, so the segment count stays
    // the same; only the lengths need recomputing.
    for (gePoint2& p : m_points) {
        const double x = m[0].x * p.x + m[0].y * p.y + m[0].z;
        const double y = m[1].x * p.x + m[1].y * p.y + m[1].z;
        p = gePoint2(x, y);
    }
    ComputeLengths();
}

gePoint2 txtBaseCurve::GetEndPoint() const
{
    return m_points.empty() ? gePoint2() : m_points.back();
}

gePoint2 txtBaseCurve::GetMidPoint() const
{
    if (m_lengths.empty())
        return gePoint2();
    txtCurveWalker walker;
    walker.Init(this, 0.0, txtCurveWalker::kMiddle);
    return walker.GetPoint();
}

void txtBaseCurve::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar.WriteObject(m_contour);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtBaseCurve::Serialize - wrong version");
    // The new contour is read before the old one is deleted, so an exception here leaves the curve
    // as it was.
    vdContour* contour = vcReadOwnedObject<vdContour>(ar, "txtBaseCurve::Serialize");
    delete m_contour;
    m_contour = contour;
    m_points.clear();
    m_lengths.clear();
    m_length = 0.0;
    BuildTables();
}
