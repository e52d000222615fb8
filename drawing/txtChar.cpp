/*
 * Keeps one character's metrics in step with its outline while it is built, scaled, hit-tested and
 * stored. A raw outline is wrapped, measured and centred; a shared one comes with its metrics
 * already measured. Changes go to the outline in place only while this character is its sole
 * holder, and otherwise to a copy. For the box of a line, MergeBoxEnds has to run over all its
 * characters before MergeBoxCurves, which needs the finished result to decide which curves to
 * flatten.
 */
#include "drawing/txtChar.h"

#include "drawing/txtCharOutline.h"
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
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The version that Serialize checks is kVersion, written into the data itself, not the number
// given here.
FW_IMPLEMENT_SERIAL(txtChar, fwObject, 1)

namespace {

// The same tolerance as for the cached box points, so that curves flattened in MergeBoxCurves give
// the same points.
constexpr double kBoxTolerance = txtCharOutline::kBoxTolerance;

// Carries the placing matrix and the box being grown through the untyped user pointer of
// Polygonize.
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
    : m_code(code), m_description(description), m_advance(advance)
{
    SetOwnOutline(outline);
    MeasureInk();
}

txtChar::txtChar(int code, const QString& description, vdContourGroup* outline, double advance, double centreOffset,
                 double inkWidth)
    : m_code(code), m_description(description), m_centreOffset(centreOffset), m_inkWidth(inkWidth), m_advance(advance)
{
    SetOwnOutline(outline);
}

txtChar::txtChar(int code, const QString& description, std::shared_ptr<txtCharOutline> outline, double advance,
                 double centreOffset, double inkWidth)
    : m_code(code), m_description(description), m_centreOffset(centreOffset), m_inkWidth(inkWidth), m_advance(advance),
      m_outline(std::move(outline))
{
}

txtChar::~txtChar() = default;

void txtChar::SetOwnOutline(vdContourGroup* outline)
{
    // Takes hold of the group at once, so that it is freed if creating the shared outline throws.
    // A null group leaves the character without an outline.
    std::unique_ptr<vdContourGroup> owned(outline);
    m_outline.reset();
    if (owned)
        m_outline = std::make_shared<txtCharOutline>(std::move(owned));
}

const vdContourGroup* txtChar::GetOutline() const
{
    return m_outline ? m_outline->GetGroup() : nullptr;
}

// The caches are dropped at this call, not when the group changes. Make the change before the next
// box is read, and call again for a later one.
vdContourGroup* txtChar::GetOutlineForEdit()
{
    if (!m_outline)
        return nullptr;
    if (!txtCharOutline::IsOwnedBy(m_outline))
        m_outline = m_outline->Copy();
    return m_outline->Edit();
}

// Ink from x = 2 to 10 gives centre offset 6 and width 8, and the outline is moved to run from -4
// to 4. Without any points both values stay 0 and nothing is moved.
void txtChar::MeasureInk()
{
    m_centreOffset = 0.0;
    m_inkWidth = 0.0;
    if (!m_outline)
        return;
    bool any = false;
    double minX = 0.0, maxX = 0.0;
    std::vector<gePoint2> points;
    const vdContourGroup* group = m_outline->GetGroup();
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        points.clear();
        contour->GetPolygonPoints(points, 0.001);
        for (const gePoint2& p : points) {
            // The first point sets both limits; starting from 0 would wrongly stretch the ink to
            // the origin.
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
    GetOutlineForEdit()->Transform(move);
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
    static const std::vector<gePoint2> none;
    return m_outline ? m_outline->GetBoxPoints() : none;
}

namespace {

const txtCharOutline::BoxOutline& BoxOutlineOf(const std::shared_ptr<txtCharOutline>& outline)
{
    static const txtCharOutline::BoxOutline none;
    return outline ? outline->GetBoxOutline() : none;
}

} // namespace

void txtChar::MergeBoxEnds(const geMatrix3& m, geBox2& box) const
{
    for (const gePoint2& p : BoxOutlineOf(m_outline).points)
        box.Merge(m * p);
}

void txtChar::MergeBoxCurves(const geMatrix3& m, const geBox2& ends, geBox2& box) const
{
    const txtCharOutline::BoxOutline& outline = BoxOutlineOf(m_outline);
    if (outline.curves.empty())
        return;
    // Placing a point rounds: a control point within this margin of the edge counts as reaching it.
    const double e =
        1e-9 *
        (1.0 + std::max({std::abs(ends.MinX()), std::abs(ends.MaxX()), std::abs(ends.MinY()), std::abs(ends.MaxY())}));
    // The comparisons are strict and false for NaN, so a doubtful control point leads to
    // flattening rather than to a curve being skipped.
    auto inside = [&](const gePoint2& q) {
        return q.x > ends.MinX() + e && q.x < ends.MaxX() - e && q.y > ends.MinY() + e && q.y < ends.MaxY() - e;
    };
    PlacedBoxWalk walk{&m, &box};
    // Curve i has its control points at 2i and 2i + 1. Its ends were merged in the first pass, so
    // with both control points inside, the curve cannot enlarge the box. An invalid box has every
    // curve flattened.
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
    // Both values are clamped at the baseline: a glyph from y = 1 to 7 has ascent 7 and descent 0,
    // not 1.
    const geBox2& box = m_outline->GetBox();
    if (box.IsInvalid())
        return;
    *ascent = std::max(0.0, box.MaxY());
    *descent = std::min(0.0, box.MinY());
}

// The metrics of a space (code 32) follow w and ignore h. For other characters a widens the
// advance but not the ink: with h 2 and a 1.5, an advance of 10 becomes 30 and an ink width of 8
// becomes 16. The centre offset grows with the advance, so the glyph keeps its relative place in
// it.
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
    if (!m_outline)
        return;
    // An outline of this character's own is scaled in place; a shared one is swapped for its scaled copy, which
    // the other characters that scale it alike share in turn.
    if (txtCharOutline::IsOwnedBy(m_outline))
        m_outline->Edit()->Transform(ScalingMatrix2D(geVector2(h, v)));
    else
        m_outline = m_outline->Scaled(h, v);
}

txtCursorHitInfo* txtChar::HitTest(const vCursorHitQuery& query, const geMatrix3& m)
{
    if (!m_outline)
        return nullptr;
    const vdContourGroup* outline = m_outline->GetGroup();
    geMatrix3 inverse;
    if (!m.Invert(inverse))
        return nullptr;
    const gePoint2 p = inverse * query.point;
    const gePoint2 origin = m * gePoint2(0.0, 0.0);
    // The point has length 1 from the origin, so k is how much m enlarges along the diagonal. It
    // turns the tolerance into glyph units: 2 in the drawing at a scale of 4 is 0.5 here.
    const gePoint2 diagonal = m * gePoint2(0.7071, 0.7071);
    const double k = std::hypot(diagonal.x - origin.x, diagonal.y - origin.y);
    if (!(k > 0.0))
        return nullptr;
    const double tolerance = query.tolerance / k;
    const double toleranceSq = tolerance * tolerance;
    const bool nodes = (query.test & vCursorHitQuery::kTestNodes) != 0;
    const bool spans = (query.test & vCursorHitQuery::kTestSpans) != 0;
    auto distSq = [&p](const gePoint2& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
    for (POSITION cpos = outline->GetHeadPosition(); cpos;) {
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
            // A node within tolerance takes precedence; the span itself is measured only when no
            // node was asked for or none is near enough.
            if (spans && (!nodes || !(d < toleranceSq))) {
                d = span->ClosestDistSq(p, &parameter, &nearest, tolerance / 10.0);
                kind = vCursorHitInfo::kSpan;
            }
            // The first span within tolerance ends the search, even if a later one is nearer.
            if (d < toleranceSq) {
                // The distance is measured again in drawing coordinates, since d is in glyph
                // units.
                const gePoint2 hitPoint = m * nearest;
                const double dx = hitPoint.x - query.point.x, dy = hitPoint.y - query.point.y;
                auto* info = new txtCursorHitInfo(kind, this, hitPoint, dx * dx + dy * dy);
                // The contour and span belong to the current outline, so these pointers do not
                // outlast it.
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
        // Characters may share one outline; each writes it as an object of its own, as it reads it back.
        ar.WriteObjectUnshared(GetOutline());
        // The final 1.0 fills the place that reading skips from version 3 on; leaving it out would
        // shift everything read after it.
        ar << m_centreOffset << m_extraSpacing << m_horizontalScale << m_verticalScale << m_spacingScale << m_inkWidth
           << 1.0;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // The unsigned comparison refuses negative versions as well: -1 becomes 4294967295, far above
    // kVersion.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("txtChar::Serialize - wrong version");
    ar >> m_code >> m_description >> m_advance;
    SetOwnOutline(vcReadOwnedObject<vdContourGroup>(ar, "txtChar::Serialize"));
    ar >> m_centreOffset >> m_extraSpacing >> m_horizontalScale >> m_verticalScale >> m_spacingScale;
    // Version 1 data holds no ink width. Twice the centre offset is the width of ink that starts
    // at x = 0: offset 4 gives 8.
    if (version >= 2)
        ar >> m_inkWidth;
    else
        m_inkWidth = 2.0 * m_centreOffset;
    if (version >= 3) {
        double ignored = 0.0;
        ar >> ignored;
    }
    // The outline has just been read and has no other holder, so it is edited without a copy.
    if (m_outline)
        m_outline->Edit()->SetZHeight(0.0);
}
