#include "drawing/txtChar.h"

#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtFont.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

FW_IMPLEMENT_SERIAL(txtChar, fwObject, 1)

namespace {

// The chord tolerance of the box points.
constexpr double kBoxTolerance = 0.01;

bool IsFinite(const gePoint2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A contour whose box points are its span ends and the flattened points of its Beziers: finite lines and Beziers
// only, more than a single point (which polygonises to nothing).
bool HasPlainSpans(const vdContour& contour)
{
    if (contour.IsEmpty() || contour.IsSinglePoint())
        return false;
    for (POSITION pos = contour.GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetNext(pos);
        if (!IsFinite(span->StartPoint2D()) || !IsFinite(span->EndPoint2D()))
            return false;
        // The kinds first: comparing the classes of unlike spans is slow.
        if (span->IsLineType() && typeid(*span) == typeid(vdLineSpan))
            continue;
        if (!span->IsBezierType() || typeid(*span) != typeid(vdBezierSpan))
            return false;
        const auto* bezier = static_cast<const vdBezierSpan*>(span);
        if (!IsFinite(bezier->ControlPoint1()) || !IsFinite(bezier->ControlPoint2()))
            return false;
    }
    return true;
}

struct PlacedBoxWalk
{
    const geMatrix3* m;
    geBox2* box;
};

bool MergePlaced(const gePoint3& p, int, const vdSpan*, int, void* user)
{
    auto* w = static_cast<PlacedBoxWalk*>(user);
    w->box->Merge(*w->m * p.XY());
    return true;
}

} // namespace

txtChar::txtChar() = default;

txtChar::txtChar(int code, const QString& description, vdContourGroup* outline, double advance)
    : m_code(code), m_description(description), m_advance(advance), m_outline(outline)
{
    MeasureInk();
}

txtChar::txtChar(int code, const QString& description, vdContourGroup* outline, double advance, double centreOffset,
                 double inkWidth)
    : m_code(code), m_description(description), m_centreOffset(centreOffset), m_inkWidth(inkWidth),
      m_advance(advance), m_outline(outline)
{
}

txtChar::~txtChar()
{
    delete m_outline;
}

void txtChar::MeasureInk()
{
    m_centreOffset = 0.0;
    m_inkWidth = 0.0;
    if (!m_outline)
        return;
    bool any = false;
    double minX = 0.0, maxX = 0.0;
    std::vector<gePoint2> points;
    for (POSITION pos = m_outline->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        points.clear();
        contour->GetPolygonPoints(points, 0.001);
        for (const gePoint2& p : points) {
            if (!any) {
                minX = maxX = p.x;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    }
    if (!any)
        return;
    m_centreOffset = (minX + maxX) / 2.0;
    m_inkWidth = maxX - minX;
    const geMatrix3 move(geVector3(1, 0, -m_centreOffset), geVector3(0, 1, 0), geVector3(0, 0, 1));
    m_outline->Transform(move);
}

double txtChar::GetHeight() const
{
    double height = 0.0;
    if (!txtFont::GetDescriptionHeight(m_description, &height))
        return 1.0;
    return height * m_verticalScale;
}

const std::vector<gePoint2>& txtChar::GetBoxPoints() const
{
    if (!m_boxPointsValid) {
        m_boxPoints.clear();
        std::vector<gePoint2> points;
        if (m_outline) {
            for (POSITION pos = m_outline->GetHeadPosition(); pos;) {
                points.clear();
                const int n = vdContourGroup::GetNext(pos)->GetPolygonPoints(points, kBoxTolerance);
                m_boxPoints.insert(m_boxPoints.end(), points.begin(), points.begin() + std::max(n, 0));
            }
        }
        m_boxPointsValid = true;
    }
    return m_boxPoints;
}

const txtChar::BoxOutline& txtChar::GetBoxOutline() const
{
    if (m_boxOutlineValid)
        return m_boxOutline;
    m_boxOutline.points.clear();
    m_boxOutline.curves.clear();
    m_boxOutline.controls.clear();
    if (m_outline) {
        std::vector<gePoint2> points;
        for (POSITION pos = m_outline->GetHeadPosition(); pos;) {
            const vdContour* contour = vdContourGroup::GetNext(pos);
            if (!HasPlainSpans(*contour)) {
                const int n = contour->GetPolygonPoints(points, kBoxTolerance);
                m_boxOutline.points.insert(m_boxOutline.points.end(), points.begin(), points.begin() + std::max(n, 0));
                continue;
            }
            m_boxOutline.points.push_back(contour->GetFirstSpan()->StartPoint2D());
            for (POSITION s = contour->GetHeadPosition(); s;) {
                const vdSpan* span = vdContour::GetNext(s);
                m_boxOutline.points.push_back(span->EndPoint2D());
                if (!span->IsBezierType())
                    continue;
                const auto* bezier = static_cast<const vdBezierSpan*>(span);
                m_boxOutline.curves.push_back(bezier);
                m_boxOutline.controls.push_back(bezier->ControlPoint1());
                m_boxOutline.controls.push_back(bezier->ControlPoint2());
            }
        }
    }
    m_boxOutlineValid = true;
    return m_boxOutline;
}

void txtChar::MergeBoxEnds(const geMatrix3& m, geBox2& box) const
{
    for (const gePoint2& p : GetBoxOutline().points)
        box.Merge(m * p);
}

void txtChar::MergeBoxCurves(const geMatrix3& m, const geBox2& ends, geBox2& box) const
{
    const BoxOutline& outline = GetBoxOutline();
    if (outline.curves.empty())
        return;
    // Placing a point rounds: a control point within this margin of the edge counts as reaching it.
    const double e =
        1e-9 *
        (1.0 + std::max({std::abs(ends.MinX()), std::abs(ends.MaxX()), std::abs(ends.MinY()), std::abs(ends.MaxY())}));
    auto inside = [&](const gePoint2& q) {
        return q.x > ends.MinX() + e && q.x < ends.MaxX() - e && q.y > ends.MinY() + e && q.y < ends.MaxY() - e;
    };
    PlacedBoxWalk walk{&m, &box};
    for (size_t i = 0; i < outline.curves.size(); ++i)
        if (ends.IsInvalid() || !inside(m * outline.controls[2 * i]) || !inside(m * outline.controls[2 * i + 1]))
            outline.curves[i]->Polygonize(MergePlaced, &walk, false, kBoxTolerance);
}

double txtChar::GetTop() const
{
    double ascent = 0.0, descent = 0.0;
    GetExtent(&ascent, &descent);
    return ascent;
}

void txtChar::GetExtent(double* ascent, double* descent) const
{
    *ascent = 0.0;
    *descent = 0.0;
    if (!m_outline)
        return;
    const geBox2 box = m_outline->BoundingBox2D();
    if (box.IsInvalid())
        return;
    *ascent = std::max(0.0, box.MaxY());
    *descent = std::min(0.0, box.MinY());
}

void txtChar::Scale(double h, double v, double s, double w, double a)
{
    if (m_code == 32) {
        m_centreOffset *= w;
        m_inkWidth *= w;
        m_advance *= w;
        m_horizontalScale *= w;
        m_verticalScale *= v;
        m_extraSpacing *= s;
    } else {
        m_inkWidth *= h;
        m_extraSpacing *= s;
        m_centreOffset *= h * a;
        m_advance *= h * a;
        m_horizontalScale *= h;
        m_verticalScale *= v;
        m_spacingScale *= s;
    }
    if (m_outline)
        m_outline->Transform(ScalingMatrix2D(geVector2(h, v)));
    m_boxPointsValid = false;
    m_boxOutlineValid = false;
}

txtCursorHitInfo* txtChar::HitTest(const vCursorHitQuery& query, const geMatrix3& m)
{
    if (!m_outline)
        return nullptr;
    geMatrix3 inverse;
    if (!m.Invert(inverse))
        return nullptr;
    const gePoint2 p = inverse * query.point;
    const gePoint2 origin = m * gePoint2(0.0, 0.0);
    const gePoint2 diagonal = m * gePoint2(0.7071, 0.7071);
    const double k = std::hypot(diagonal.x - origin.x, diagonal.y - origin.y);
    if (!(k > 0.0))
        return nullptr;
    const double tolerance = query.tolerance / k;
    const double toleranceSq = tolerance * tolerance;
    const bool nodes = (query.test & vCursorHitQuery::kTestNodes) != 0;
    const bool spans = (query.test & vCursorHitQuery::kTestSpans) != 0;
    auto distSq = [&p](const gePoint2& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
    for (POSITION cpos = m_outline->GetHeadPosition(); cpos;) {
        const vdContour* contour = vdContourGroup::GetNext(cpos);
        for (POSITION spos = contour->GetHeadPosition(); spos;) {
            const vdSpan* span = vdContour::GetNext(spos);
            double d = 9e99;
            int kind = vCursorHitInfo::kSpan;
            double parameter = 0.0;
            gePoint2 nearest;
            if (nodes) {
                const gePoint2 start = span->StartPoint2D();
                const gePoint2 end = span->EndPoint2D();
                const double ds = distSq(start), de = distSq(end);
                if (ds < de) {
                    d = ds;
                    nearest = start;
                    parameter = 0.0;
                } else {
                    d = de;
                    nearest = end;
                    parameter = 1.0;
                }
                kind = vCursorHitInfo::kNode;
            }
            if (spans && (!nodes || !(d < toleranceSq))) {
                d = span->ClosestDistSq(p, &parameter, &nearest, tolerance / 10.0);
                kind = vCursorHitInfo::kSpan;
            }
            if (d < toleranceSq) {
                const gePoint2 hitPoint = m * nearest;
                const double dx = hitPoint.x - query.point.x, dy = hitPoint.y - query.point.y;
                auto* info = new txtCursorHitInfo(kind, this, hitPoint, dx * dx + dy * dy);
                info->m_contour = contour;
                info->m_span = span;
                info->m_parameter = parameter;
                info->m_matrix = m;
                return info;
            }
        }
    }
    return nullptr;
}

void txtChar::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_code << m_description << m_advance;
        ar.WriteObject(m_outline);
        ar << m_centreOffset << m_extraSpacing << m_horizontalScale << m_verticalScale << m_spacingScale << m_inkWidth
           << 1.0;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("txtChar::Serialize - wrong version");
    ar >> m_code >> m_description >> m_advance;
    vdContourGroup* outline = vcReadOwnedObject<vdContourGroup>(ar, "txtChar::Serialize");
    delete m_outline;
    m_outline = outline;
    ar >> m_centreOffset >> m_extraSpacing >> m_horizontalScale >> m_verticalScale >> m_spacingScale;
    if (version >= 2)
        ar >> m_inkWidth;
    else
        m_inkWidth = 2.0 * m_centreOffset;
    if (version >= 3) {
        double ignored = 0.0;
        ar >> ignored;
    }
    if (m_outline)
        m_outline->SetZHeight(0.0);
    m_boxPointsValid = false;
    m_boxOutlineValid = false;
}
