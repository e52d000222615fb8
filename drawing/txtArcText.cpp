/*
 * Bends text along a circular arc by giving its block a polyline as base curve, and turns handle
 * drags into changes of radius, centre and arc point. A radius of zero means straight text; a
 * positive one puts the arc point on the circle, at the middle of the text. DragHandle takes the
 * mouse into block coordinates and LocalDrag edits the state, after which the curve is either
 * rebuilt by Update or moved along with the state. Handle positions are worked out afresh from
 * that state and the first line's ends, so state and curve must agree before a handle is read.
 */
#include "drawing/txtArcText.h"

#include "drawing/txtBaseCurve.h"
#include "drawing/txtBlock.h"
#include "drawing/txtLine.h"
#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdGeomUtils.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(txtArcText, fwObject, 1)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxStep = 0.15707963267948966; // 9 degrees
constexpr double kRayLength = 9999.9;

geVector2 Unit(const geVector2& v)
{
    geVector2 u = v;
    u.Normalize();
    return u;
}

geVector2 LeftNormal(const geVector2& d)
{
    // A quarter turn counter-clockwise: (1, 0) gives (0, 1), so text reading to the right has its
    // normal pointing up.
    return geVector2(-d.y, d.x);
}

double Distance(const gePoint2& a, const gePoint2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Angle of v in degrees, in (-180, 180].
double AngleDegrees(const geVector2& v)
{
    return std::atan2(v.y, v.x) * 180.0 / kPi;
}

// The angle taken in (-180, 180].
double WrapDegrees(double a)
{
    // remainder gives a value from -180 to 180 with ties going to the even multiple, so 190
    // becomes -170 and 540 becomes -180. The next line folds that lower end onto 180.
    a = std::remainder(a, 360.0);
    return a == -180.0 ? 180.0 : a;
}

} // namespace

// With no block attached Update returns at once and the handles are unset, until SetBlock supplies
// one.
txtArcText::txtArcText() = default;

txtArcText::txtArcText(txtBlock* block) : m_block(block)
{
    if (!block || block->GetLineCount() == 0) {
        m_unusable = true;
        return;
    }
    // The text starts out straight: the radius stays 0 and centre and arc point coincide at the
    // middle of the base curve.
    m_arcPoint = GetBaseCurveMidPoint();
    m_centre = m_arcPoint;
}

// The cached text height is not copied, so it is read from the new block's first line when first
// needed.
txtArcText::txtArcText(txtBlock* block, const txtArcText& other)
    : m_block(block), m_radius(other.m_radius), m_centre(other.m_centre), m_arcPoint(other.m_arcPoint),
      m_reserved(other.m_reserved), m_hanging(other.m_hanging)
{
}

// Averages only the first and last points. For a bent curve the result therefore lies on the
// chord, not on the arc.
gePoint2 txtArcText::GetBaseCurveMidPoint() const
{
    const txtBaseCurve* curve = m_block ? m_block->GetBaseCurve() : nullptr;
    if (!curve || curve->GetPoints().empty())
        return gePoint2();
    const gePoint2& a = curve->GetPoints().front();
    const gePoint2& b = curve->GetPoints().back();
    return gePoint2((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

bool txtArcText::FirstLineEnds(gePoint2* start, gePoint2* end) const
{
    const txtLine* line = m_block ? m_block->GetLine(0) : nullptr;
    if (!line)
        return false;
    *start = line->GetStartPoint();
    *end = line->GetEndPoint();
    return !start->IsInvalid() && !end->IsInvalid();
}

// Returns false without touching the output when the first line has no usable ends, so a caller
// can preset a default. Ends closer than 0.001 give no reliable direction and count as reading
// along +x.
bool txtArcText::LineDirection(geVector2* direction) const
{
    gePoint2 s, e;
    if (!FirstLineEnds(&s, &e))
        return false;
    *direction = Distance(s, e) < 0.001 ? geVector2(1.0, 0.0) : Unit(e - s);
    return true;
}

double txtArcText::GetTextHeight()
{
    // A negative value marks the height as not read yet. After the first read it is kept until
    // Serialize loads new data and sets the mark again.
    if (m_textHeight < 0.0) {
        const txtLine* line = m_block ? m_block->GetLine(0) : nullptr;
        m_textHeight = line ? line->GetHeight() : 0.0;
    }
    // The fallback of 1 keeps the result positive, which the flattening tolerance in Update and
    // the fallback in GetTextLength rely on.
    return m_textHeight > 0.0 ? m_textHeight : 1.0;
}

double txtArcText::GetTextLength()
{
    const txtLine* line = m_block ? m_block->GetLine(0) : nullptr;
    const double length = line ? line->GetLength() : 0.0;
    return length > 0.0 ? length : GetTextHeight();
}

double txtArcText::GetMinimumRadius()
{
    // The smallest circle has a circumference 0.1% longer than the text, so the two ends never
    // quite meet. A length of 10 gives a radius of about 1.593.
    return GetTextLength() * 1.001 / (2.0 * kPi);
}

// Points from the arc point towards the edge of the text where the bend handle sits, one text
// height away. For hanging text that edge is on the opposite side of the base curve, hence the
// negated normal when straight; when bent, the direction away from the centre serves both cases.
geVector2 txtArcText::GetUpDirection()
{
    if (m_radius > 0.0)
        return Unit(m_arcPoint - m_centre);
    geVector2 d;
    if (!LineDirection(&d))
        return geVector2(0.0, 1.0);
    const geVector2 n = LeftNormal(d);
    return m_hanging ? -n : n;
}

double txtArcText::GetBaseOffset()
{
    return m_hanging ? GetTextHeight() : 0.0;
}

// --- rebuilding the base curve -------------------------------------------------------------------------------

void txtArcText::BuildStraightBaseCurve()
{
    if (!m_block || m_arcPoint.IsInvalid())
        return;
    // Kept as the direction if LineDirection fails.
    geVector2 d(1.0, 0.0);
    LineDirection(&d);
    const double half = GetTextLength() / 2.0;
    m_block->SetBaseCurve(new txtBaseCurve(m_arcPoint - half * d, m_arcPoint + half * d));
}

void txtArcText::Update()
{
    if (!m_block || m_arcPoint.IsInvalid() || m_centre.IsInvalid())
        return;
    // Written as a negated comparison so that a NaN radius also ends up as straight text.
    if (!(m_radius > 0.0)) {
        BuildStraightBaseCurve();
        return;
    }
    const double length = GetTextLength();
    m_radius = std::max(m_radius, GetMinimumRadius());
    double fraction = length / (2.0 * kPi * m_radius);
    if (fraction >= 1.0)
        fraction = 0.999;
    // The angle the text covers, equal to length / radius: length 10 on radius 10 gives 1 radian.
    const double g = fraction * 2.0 * kPi;
    const double e = 0.001 * GetTextHeight();
    const double ratio = std::clamp((m_radius - e) / m_radius, -1.0, 1.0);
    // A chord spanning 2 * acos((r - e) / r) strays from the circle by e at its middle. With
    // radius 10 and height 1, e is 0.001 and the step about 0.0283 radians, so an angle of 1
    // radian needs 36 segments. The cap keeps small circles from becoming too coarse.
    const double step = std::min(2.0 * std::acos(ratio), kMaxStep);
    const int n = step > 0.0 ? int(std::ceil(g / step)) : 1;
    if (n <= 1) {
        BuildStraightBaseCurve();
        return;
    }
    // An even count puts a vertex exactly at the arc point, halfway through the loop. An odd n is
    // rounded down, so 37 becomes 36; n is at least 2 here, so steps cannot be 0.
    const int steps = 2 * (n / 2);
    const double a = std::atan2(m_arcPoint.y - m_centre.y, m_arcPoint.x - m_centre.x);
    const double delta = g / steps;
    // Normal text reads clockwise over the top of the arc, hanging text counter-clockwise under it.
    const double first = m_hanging ? a - g / 2.0 : a + g / 2.0;
    const double sign = m_hanging ? 1.0 : -1.0;
    auto contour = std::make_unique<vdContour>(-1, e);
    for (int i = 0; i <= steps; ++i) {
        const double t = first + sign * i * delta;
        const gePoint2 p(m_centre.x + m_radius * std::cos(t), m_centre.y + m_radius * std::sin(t));
        if (i == 0)
            contour->AppendPoint(p);
        else
            contour->LineTo(p);
    }
    auto curve = std::make_unique<txtBaseCurve>(contour.get());
    if (curve->GetSegmentCount() < 1) {
        BuildStraightBaseCurve();
        return;
    }
    m_block->SetBaseCurve(curve.release());
}

// --- handles -------------------------------------------------------------------------------------------------

gePoint2 txtArcText::LocalHandlePosition(int kind)
{
    if (m_unusable || !m_block || m_arcPoint.IsInvalid())
        return gePoint2();
    const double h = GetTextHeight();
    const geVector2 u = GetUpDirection();
    const bool arc = m_radius > 0.0;
    gePoint2 s, e;
    const bool ends = FirstLineEnds(&s, &e);
    // At the ends of a bent line "up" differs from the middle, so each end gets its own direction
    // away from the centre.
    const geVector2 rs = arc && ends ? Unit(s - m_centre) : u;
    const geVector2 re = arc && ends ? Unit(e - m_centre) : u;
    switch (kind) {
    case kBendOver:
        return m_hanging ? gePoint2() : m_arcPoint + h * u;
    case kBendUnder:
        // Straight normal text offers both bend handles, this one on the base curve and kBendOver
        // at the top. Once the text is bent or hanging only the handle matching its state remains.
        if (!arc && !m_hanging)
            return m_arcPoint;
        return !arc || m_hanging ? m_arcPoint + h * u : gePoint2();
    case kRotateStart:
        if (!arc || !ends)
            return gePoint2();
        return m_hanging ? s : s + h * rs;
    case kRotateEnd:
        if (!arc || !ends)
            return gePoint2();
        return m_hanging ? e : e + h * re;
    case kRadiusStart:
        if (!arc || !ends)
            return gePoint2();
        // For normal and hanging text alike this lies one text height nearer the centre than the
        // rotate handle at the same end, so the two can be told apart.
        return m_hanging ? s - h * rs : s;
    case kRadiusEnd:
        if (!arc || !ends)
            return gePoint2();
        return m_hanging ? e - h * re : e;
    case kMove: {
        if (m_centre.IsInvalid() || m_block->GetLineCount() == 0)
            return gePoint2();
        geVector2 up = u;
        geVector2 d;
        if (!arc && LineDirection(&d))
            up = LeftNormal(d);
        return m_arcPoint + 0.5 * h * up;
    }
    default:
        return gePoint2();
    }
}

gePoint2 txtArcText::GetHandlePosition(int kind)
{
    const gePoint2 p = LocalHandlePosition(kind);
    // A valid point implies that m_block is set, because LocalHandlePosition returns an unset
    // point without one.
    if (p.IsInvalid() || !m_block->HasTransform())
        return p;
    return m_block->GetTransform() * p;
}

bool txtArcText::HitTestHandle(const gePoint2& p, double tolerance, int* kind, gePoint2* position)
{
    if (!m_block)
        return false;
    auto tryHandle = [&](int k) {
        const gePoint2 h = GetHandlePosition(k);
        if (h.IsInvalid() || !h.IsCoincident(p, tolerance))
            return false;
        if (kind)
            *kind = k;
        if (position)
            *position = h;
        return true;
    };
    // Bending, turning and resizing are offered for a single line only, while moving works for any
    // line count. kMove is tried last, so another handle within tolerance of the same spot wins.
    if (m_block->GetLineCount() == 1)
        for (int k = kBendOver; k <= kRadiusEnd; ++k)
            if (tryHandle(k))
                return true;
    return tryHandle(kMove);
}

geBox2 txtArcText::GetHandleBox()
{
    geBox2 box;
    for (int k = kBendOver; k <= kRadiusEnd; ++k) {
        const gePoint2 p = GetHandlePosition(k);
        if (!p.IsInvalid())
            box.Merge(p);
    }
    return box;
}

// An unset mouse point is a valid request: for the bend handles it makes the text straight again.
// A handle that is absent in the current state is refused before anything changes.
gePoint2 txtArcText::DragHandle(int kind, const gePoint2& mouse, bool snap, const gePoint2& dragStart)
{
    if (LocalHandlePosition(kind).IsInvalid())
        return gePoint2();
    gePoint2 local = mouse;
    gePoint2 start = dragStart;
    if (m_block->HasTransform()) {
        if (!local.IsInvalid())
            local = m_block->GetInverseTransform() * local;
        if (!start.IsInvalid())
            start = m_block->GetInverseTransform() * start;
    }
    const gePoint2 result = LocalDrag(kind, local, snap, start);
    // Done even if the result is unset, since LocalDrag may have changed the text before giving
    // up.
    m_block->CalculateBoundingBox();
    if (result.IsInvalid() || !m_block->HasTransform())
        return result;
    return m_block->GetTransform() * result;
}

// --- the edits -----------------------------------------------------------------------------------------------

void txtArcText::Straighten()
{
    m_radius = 0.0;
    m_arcPoint = GetBaseCurveMidPoint();
    m_centre = m_arcPoint;
}

// Undoes the shift of MakeHanging and removes any bend: the arc point goes to the middle of the
// chord and then one text height down. With a chord along +x at y = 2 and height 2 it ends at y =
// 0. The curve itself stays as it was until Update runs.
void txtArcText::Unhang()
{
    const txtBaseCurve* curve = m_block ? m_block->GetBaseCurve() : nullptr;
    const double h = GetTextHeight();
    geVector2 down(0.0, -1.0);
    if (curve && curve->GetPoints().size() >= 2) {
        const geVector2 d = curve->GetEndPoint() - curve->GetPoints().front();
        if (d.LengthSq() > 0.0)
            down = -LeftNormal(Unit(d));
    }
    m_radius = 0.0;
    m_hanging = false;
    m_arcPoint = GetBaseCurveMidPoint() + h * down;
    m_centre = m_arcPoint;
}

void txtArcText::MakeHanging()
{
    const double h = GetTextHeight();
    // Must be read before the flag changes, because GetUpDirection turns round for straight
    // hanging text and the shift would go the wrong way.
    const geVector2 up = GetUpDirection();
    m_hanging = true;
    Translate(h * up);
}

// Moves centre, arc point and existing curve together, so no Update is needed afterwards.
void txtArcText::Translate(const geVector2& v)
{
    if (!m_centre.IsInvalid())
        m_centre = m_centre + v;
    if (!m_arcPoint.IsInvalid())
        m_arcPoint = m_arcPoint + v;
    if (m_block && m_block->GetBaseCurve())
        m_block->GetBaseCurve()->Transform(TranslationMatrix2D(v));
}

void txtArcText::Rotate(double degrees)
{
    // The centre is the pivot and stays put, so only the arc point and the curve have to turn.
    const geMatrix3 r = RotationMatrix2D(m_centre, degrees);
    m_arcPoint = r * m_arcPoint;
    if (m_block && m_block->GetBaseCurve())
        m_block->GetBaseCurve()->Transform(r);
}

gePoint2 txtArcText::ProjectOntoRadius(const gePoint2& p, const geVector2& up) const
{
    const gePoint2 origin = m_radius > 0.0 ? m_centre : m_arcPoint;
    // Points behind the origin collapse onto it. For straight text with arc point (5, 0) and up
    // (0, 1), a mouse at (8, 3) gives (5, 3), and one at (8, -3) gives (5, 0).
    const double t = std::clamp((p - origin).Dot(up), 0.0, kRayLength);
    return origin + t * up;
}

void txtArcText::KeepArcPointOnCircle()
{
    geVector2 d = m_arcPoint - m_centre;
    // With the arc point on the centre there is no direction to keep, so straight up is used.
    if (d.LengthSq() == 0.0)
        d = geVector2(0.0, 1.0);
    m_arcPoint = m_centre + m_radius * Unit(d);
}

void txtArcText::StraightenOrUnhang()
{
    if (m_hanging)
        Unhang();
    else
        Straighten();
    Update();
}

gePoint2 txtArcText::LimitBend(const gePoint2& q, const geVector2& up, double length) const
{
    const gePoint2 mid = GetBaseCurveMidPoint();
    // length / pi is the diameter of a circle whose circumference equals the text length; for
    // length 10 the bend stops at about 3.18.
    if (Distance(q, mid) > length / kPi)
        return mid + (length / kPi) * up;
    return q;
}

void txtArcText::BendThrough(const gePoint2& a, const gePoint2& b, const gePoint2& q)
{
    gePoint2 centre;
    const double radius = CircleFromThreePoints(a, q, b, &centre);
    if (!(radius > 0.0)) {
        StraightenOrUnhang();
        return;
    }
    m_radius = std::max(radius, GetMinimumRadius());
    m_centre = centre;
    m_arcPoint = q;
    // Enlarging the radius leaves q inside the circle, so the arc point is pushed outwards along
    // the same direction to keep it on the circle.
    if (m_radius != radius)
        KeepArcPointOnCircle();
    Update();
    // The bent text keeps its start on the line it started from.
    gePoint2 s, e;
    if (!FirstLineEnds(&s, &e))
        return;
    const geVector2 ab = b - a;
    const double lengthSq = ab.LengthSq();
    if (!(lengthSq > 0.0))
        return;
    // The rebuilt arc has the text's length rather than that of the arc from a to b, so its start
    // drifts off the chord. Projecting it back gives the shift: with a (0, 0), b (10, 0) and s (1,
    // -2), t is 0.1 and the text moves by (0, 2).
    const double t = (s - a).Dot(ab) / lengthSq;
    const gePoint2 onLine = a + t * ab;
    Translate(onLine - s);
}

gePoint2 txtArcText::LocalDrag(int kind, const gePoint2& mouse, bool snap, const gePoint2& dragStart)
{
    const double h = GetTextHeight();
    const double length = GetTextLength();
    switch (kind) {
    case kBendOver: {
        if (mouse.IsInvalid()) {
            Straighten();
            Update();
            return LocalHandlePosition(kBendOver);
        }
        gePoint2 s, e;
        if (!FirstLineEnds(&s, &e))
            return gePoint2();
        const geVector2 u = GetUpDirection();
        // The handle sits one text height from the arc point, so that height is taken off to get
        // the point the arc must pass through.
        const gePoint2 q = ProjectOntoRadius(mouse, u) - h * u;
        if (SideOfPointOnLine(q, s, e) != 1) {
            StraightenOrUnhang();
            return LocalHandlePosition(kBendOver);
        }
        BendThrough(s, e, LimitBend(q, u, length));
        return LocalHandlePosition(kBendOver);
    }
    case kBendUnder: {
        if (mouse.IsInvalid()) {
            StraightenOrUnhang();
            return LocalHandlePosition(kBendOver);
        }
        const gePoint2 handle = LocalHandlePosition(kBendUnder);
        // With a drag start the handle moves by the mouse's travel, so grabbing it slightly off
        // centre causes no jump.
        const gePoint2 target =
            dragStart.IsInvalid() ? mouse : handle + (mouse - dragStart);
        // Pulling down straight text first makes it hang. With arc point (5, 0) and height 2 the
        // curve goes up to y = 2; a target of (5, -3) then gives q = (5, -1), a bend of 3, just as
        // far as the handle was pulled.
        if (!(m_radius > 0.0) && !m_hanging) {
            MakeHanging();
            Update();
        }
        const txtBaseCurve* curve = m_block->GetBaseCurve();
        if (!curve || curve->GetPoints().size() < 2)
            return gePoint2();
        const gePoint2 a = curve->GetPoints().front();
        const gePoint2 b = curve->GetEndPoint();
        const geVector2 u = GetUpDirection();
        const gePoint2 q = ProjectOntoRadius(target, u) - h * u;
        if (SideOfPointOnLine(q, a, b) != -1) {
            StraightenOrUnhang();
            return LocalHandlePosition(kBendOver);
        }
        BendThrough(a, b, LimitBend(q, u, length));
        // BendThrough may have unhung the text, so the handle to report is chosen from the state
        // after the bend.
        return LocalHandlePosition(m_hanging ? kBendUnder : kBendOver);
    }
    case kRotateStart:
    case kRotateEnd: {
        if (mouse.IsInvalid())
            return gePoint2();
        const gePoint2 handle = LocalHandlePosition(kind);
        double degrees = 0.0;
        if (snap) {
            degrees = SnapRotation(handle, mouse);
        } else {
            const double from = std::atan2(handle.y - m_centre.y, handle.x - m_centre.x);
            const double to = std::atan2(mouse.y - m_centre.y, mouse.x - m_centre.x);
            // Wrapping takes the short way round: from 170 to -170 degrees is a turn of 20, not
            // -340.
            degrees = WrapDegrees((to - from) * 180.0 / kPi);
        }
        if (degrees != 0.0)
            Rotate(degrees);
        return LocalHandlePosition(kind);
    }
    case kRadiusStart:
    case kRadiusEnd: {
        if (mouse.IsInvalid() || Distance(mouse, m_centre) < 1e-6)
            return LocalHandlePosition(kind);
        // The centre stays fixed and the arc point moves in or out, so the text grows flatter or
        // tighter around the same centre.
        m_radius = std::max(Distance(mouse, m_centre), GetMinimumRadius());
        KeepArcPointOnCircle();
        Update();
        return LocalHandlePosition(kind);
    }
    case kMove: {
        const gePoint2 handle = LocalHandlePosition(kMove);
        if (mouse.IsInvalid() || Distance(mouse, handle) < 1e-6)
            return handle;
        geVector2 v = mouse - handle;
        if (snap && !dragStart.IsInvalid() && Distance(mouse, dragStart) >= 1e-9) {
            // Snapping keeps only the larger component of the travel since the drag began,
            // measured along the block's own axes. Equal components give a vertical move.
            if (std::fabs(mouse.x - dragStart.x) > std::fabs(mouse.y - dragStart.y))
                v.y = 0.0;
            else
                v.x = 0.0;
        }
        Translate(v);
        return LocalHandlePosition(kMove);
    }
    default:
        return gePoint2();
    }
}

double txtArcText::SnapRotation(const gePoint2& handle, const gePoint2& mouse) const
{
    if (Distance(mouse, m_centre) < 1e-5)
        return 0.0;
    const double change = WrapDegrees(AngleDegrees(mouse - m_centre) - AngleDegrees(handle - m_centre));
    // Without this a click that does not move the mouse would still jump to the nearest multiple.
    if (std::fabs(change) < 1e-6)
        return 0.0;
    const double current = AngleDegrees(m_arcPoint - m_centre);
    const double snapped = std::round((current + change) / 15.0) * 15.0;
    // The result is a turn relative to the current angle. An arc point at 50 degrees with a change
    // of 8 gives 58, which snaps to 60, so 10 is returned.
    return snapped - current;
}

// Loading must read the fields in the order they were stored, version first. A wrong version
// throws before any member is changed. The block pointer is not part of the data.
void txtArcText::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_radius << m_reserved << m_hanging;
        SerializePoint2(m_centre, ar);
        SerializePoint2(m_arcPoint, ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtArcText::Serialize - wrong version");
    ar >> m_radius >> m_reserved >> m_hanging;
    SerializePoint2(m_centre, ar);
    SerializePoint2(m_arcPoint, ar);
    m_textHeight = -1.0;
}
