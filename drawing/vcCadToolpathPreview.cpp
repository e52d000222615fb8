/*
 * Draws and hit-tests the paths of one toolpath, which it finds by id and whose visibility it
 * follows. Draw first tries the filled form through DrawSolid when solid display is on; if that
 * returns false, it draws lines with arrows and tab markers. The solid switch and colour are
 * shared by all previews. Sizes given in pixels are divided by the view scale to get job units, so
 * the drawing code needs a scale above 0, which Draw and DrawDragImage check first. Depending on
 * the style, the z of a path point is not a height but a width for the filled form.
 */
#include "drawing/vcCadToolpathPreview.h"

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcFilledShapeView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(vcCadToolpathPreview, vcCadObject, 1)

namespace {

// Shared by all previews; the setters only store the value and do not redraw.
bool g_showSolid = false;
COLORREF g_solidColour = vcCadToolpathPreview::kDefaultSolidColour;

constexpr double kMMToInch = 0.03937007874;

gePoint2 Add(const gePoint2& p, double ax, double ay)
{
    return gePoint2(p.x + ax, p.y + ay);
}

// The polygon of a contour at the tolerance, or its point for a single point.
std::vector<gePoint2> PathPoints(const vdContour& c, double tol)
{
    std::vector<gePoint2> points;
    if (c.IsSinglePoint())
        points.push_back(c.StartPoint2D());
    else
        c.GetPolygonPoints(points, tol);
    return points;
}

// Works in single precision, good for about seven digits; enough for placing arrows and bands on
// screen.
float FastLength(double dx, double dy)
{
    return std::sqrt(float(dx * dx + dy * dy));
}

} // namespace

vcCadToolpathPreview::vcCadToolpathPreview()
{
    utUuidCreate(&m_toolpathId);
    SetColour(kLineColour);
}

// Takes ownership of the paths.
vcCadToolpathPreview::vcCadToolpathPreview(const UUID& toolpathId, vdContourGroup* paths, int32_t style,
                                           double toolDiameter, bool diameterInMM, bool startMarkers)
    : m_toolpathId(toolpathId), m_paths(paths), m_style(style), m_toolDiameter(toolDiameter),
      m_diameterInMM(diameterInMM), m_startMarkers(startMarkers)
{
    SetColour(kLineColour);
    // Looks for a first tab span and stops there. Without a tool diameter the search is skipped,
    // since DrawTabMarkers needs the diameter to draw anything.
    if (toolDiameter > 0.0 && m_paths)
        for (POSITION pos = m_paths->GetHeadPosition(); pos && !m_hasTabs;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            for (POSITION sp = c->GetHeadPosition(); sp && !m_hasTabs;)
                m_hasTabs = vdContour::GetNext(sp)->Type() == TabLine;
        }
}

vcCadToolpathPreview::~vcCadToolpathPreview() = default;

void vcCadToolpathPreview::SetShowSolid(bool show)
{
    g_showSolid = show;
}

bool vcCadToolpathPreview::GetShowSolid()
{
    return g_showSolid;
}

void vcCadToolpathPreview::SetSolidColour(COLORREF colour)
{
    g_solidColour = colour;
}

void vcCadToolpathPreview::Serialize(fwArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << m_toolpathId;
        ar.WriteObject(m_paths.get());
        ar << m_toolDiameter << uint8_t(m_diameterInMM) << uint8_t(m_startMarkers) << uint8_t(m_hasTabs) << m_style;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadToolpathPreview::Serialize - wrong version");
    UUID id{};
    ar >> id;
    std::unique_ptr<vdContourGroup> paths(vcReadOwnedObject<vdContourGroup>(ar, "vcCadToolpathPreview::Serialize"));
    // These defaults stand for fields an older version lacks: no diameter, millimetres, start
    // markers on, no tabs, constant width. Each version appended its fields at the end, so the
    // tests below must stay in this order.
    double diameter = 0.0;
    uint8_t inMM = 1, starts = 1, tabs = 0;
    int32_t style = kConstantWidth;
    if (version >= 2)
        ar >> diameter >> inMM >> starts;
    if (version >= 3)
        ar >> tabs;
    if (version >= 4)
        ar >> style;
    // The members are set only after all reads have succeeded.
    m_toolpathId = id;
    m_paths = std::move(paths);
    m_toolDiameter = diameter;
    m_diameterInMM = inMM != 0;
    m_startMarkers = starts != 0;
    m_hasTabs = tabs != 0;
    m_style = style;
    InvalidateBounds();
}

bool vcCadToolpathPreview::CanTransform(int) const
{
    return false;
}

// Does nothing, so a caller that does not ask CanTransform first still leaves the paths in place.
void vcCadToolpathPreview::Transform(const geMatrix3&) {}

bool vcCadToolpathPreview::IsToolpathShown() const
{
    // Looked up on every call, so a preview whose toolpath has been removed is neither drawn nor
    // hit.
    const mcToolpath* t = mcGetToolpathManager().FindToolpath(m_toolpathId);
    return t && t->IsVisible();
}

double vcCadToolpathPreview::Tolerance(const vcCadView* view) const
{
    // A quarter of the pick radius in job units: a radius of 4 pixels at 2 pixels per unit gives
    // 0.5. Polygons therefore get finer as the view zooms in.
    return double(view->GetPickRadius()) / view->GetScale() * 0.25;
}

double vcCadToolpathPreview::ToolRadius() const
{
    // The diameter keeps its own unit and is converted to the job's: 6 mm in an inch job gives a
    // radius of about 0.118, half an inch in a millimetre job gives 6.35.
    double r = m_toolDiameter / 2.0;
    if (m_diameterInMM && !InMM())
        r *= kMMToInch;
    else if (!m_diameterInMM && InMM())
        r *= 25.4;
    return r;
}

void vcCadToolpathPreview::Draw(vcCadView* view, vcCadLayer*, vcCadObject*)
{
    if (!view || !m_paths || !IsToolpathShown() || !(view->GetScale() > 0.0))
        return;
    // DrawSolid returns false before filling anything, so the line drawing below starts on a clean
    // view.
    if (g_showSolid && DrawSolid(view))
        return;
    const double tol = Tolerance(view);
    for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (c->IsEmpty())
            continue;
        // A single point has no polygon or direction, so it is shown as a box.
        if (c->IsSinglePoint()) {
            view->DrawHandleBox(c->StartPoint2D(), 3, GetColour(), false, false, GetColour());
        } else {
            std::vector<gePoint2> points;
            c->GetPolygonPoints(points, tol);
            view->SetPen(GetColour(), false, false);
            view->DrawPolyline(points.data(), int(points.size()), false);
            if (m_style != kDrilling && m_style != kLinesOnly)
                DrawArrows(view, points);
        }
        if (m_hasTabs)
            DrawTabMarkers(view, *c);
    }
}

void vcCadToolpathPreview::DrawArrows(vcCadView* view, const std::vector<gePoint2>& points)
{
    const double s = view->GetScale();
    // Arrows come every 60 pixels and are 6 pixels long at any zoom. At 2 pixels per unit that is
    // 30 and 3 units.
    const double spacing = 60.0 / s, size = 6.0 / s;
    if (!(spacing > 0.0) || points.size() < 2)
        return;
    if (m_startMarkers)
        view->DrawHandleBox(points[0], 3, RGB(0, 0, 0), false, true, kStartFill);
    view->SetPen(kArrowColour, false, false);
    // Both distances count from the start of the path and carry over from segment to segment. With
    // a spacing of 30 and segments of 50 and 20, the first arrow is 30 into the first segment and
    // the second, at 60, is 10 into the next.
    double walked = 0.0, next = spacing;
    for (size_t i = 1; i < points.size(); ++i) {
        const gePoint2& a = points[i - 1];
        const gePoint2& b = points[i];
        const double length = FastLength(b.x - a.x, b.y - a.y);
        // Too short to give a direction; dividing by such a length would produce useless arrows.
        if (length < 1e-7)
            continue;
        const double dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
        const double nx = dy, ny = -dx;
        while (walked + length >= next) {
            const gePoint2 at = Add(a, dx * (next - walked), dy * (next - walked));
            // The tip lies on the path, with the two barbs 6 pixels behind it and 3.6 pixels to
            // either side.
            const gePoint2 v[3] = {Add(at, -size * dx - 0.6 * size * nx, -size * dy - 0.6 * size * ny), at,
                                   Add(at, -size * dx + 0.6 * size * nx, -size * dy + 0.6 * size * ny)};
            view->DrawPolyline(v, 3, false);
            next += spacing;
        }
        walked += length;
    }
}

void vcCadToolpathPreview::DrawTabMarkers(vcCadView* view, const vdContour& c)
{
    if (!(m_toolDiameter > 0.0) || c.IsEmpty())
        return;
    const double r = ToolRadius();
    view->SetPen(kTabColour, false, false);
    // Draws a half circle of the tool's radius round p, from one side of the path to the other.
    // The sign s decides whether it bulges along dir or against it.
    auto marker = [&](const gePoint2& p, const geVector2& dir, double s) {
        const double len = std::hypot(dir.x, dir.y);
        if (!(len > 0.0))
            return;
        const double dx = dir.x / len, dy = dir.y / len, nx = dy, ny = -dx;
        // Cosines and sines of -90 to 90 degrees in steps of 30, giving seven points on the half
        // circle.
        const double along[7] = {0, 0.5, 0.866, 1, 0.866, 0.5, 0};
        const double side[7] = {-1, -0.866, -0.5, 0, 0.5, 0.866, 1};
        gePoint2 v[7];
        for (int k = 0; k < 7; ++k)
            v[k] = Add(p, s * along[k] * r * dx + side[k] * r * nx, s * along[k] * r * dy + side[k] * r * ny);
        view->DrawPolyline(v, 7, false);
    };
    const bool closed = c.IsClosed();
    // On a closed contour the first span follows the last, so a tab beginning or ending at the
    // join is marked too. On an open one the first span has no predecessor and its start gets no
    // marker.
    const vdSpan* previous = closed ? c.GetLastSpan() : nullptr;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (previous) {
            const bool tab = s->Type() == TabLine, previousTab = previous->Type() == TabLine;
            // At the start of a tab the half circle bulges forward, at its end backward, so the
            // two face each other inside the tab. With a radius of 3 and a tab span 20 long, 14
            // remain between them.
            if (tab && !previousTab)
                marker(s->StartPoint2D(), previous->EndVector(true), 1.0);
            else if (!tab && previousTab)
                marker(previous->EndPoint2D(), s->StartVector(true), -1.0);
        }
        previous = s;
    }
}

bool vcCadToolpathPreview::DrawSolid(vcCadView* view)
{
    // Only a view that can fill shapes qualifies; for any other view the caller draws lines.
    auto* shapes = dynamic_cast<vcFilledShapeView*>(view);
    if (!shapes || !m_paths || m_style == kLinesOnly)
        return false;
    const double s = view->GetScale();
    const double tol = Tolerance(view);
    view->SetPen(g_solidColour, false, false);
    // A known tool diameter decides first, whatever the style: the variable width and drilling
    // forms below are reached only without one.
    if (m_toolDiameter > 0.0) {
        const double r = ToolRadius();
        // Rounded to whole pixels, then one less: radius 3 at 10 pixels per unit gives 29. Very
        // small tools still get 1 pixel from the max below.
        int pixels = int(r * s + 0.5) - 1;
        // Tested before the first shape is filled, so the caller can still fall back to lines.
        if (pixels > kMaxBandRadius)
            return false;
        pixels = std::max(pixels, 1);
        for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            if (c->IsEmpty())
                continue;
            const std::vector<gePoint2> p = PathPoints(*c, tol);
            if (p.empty())
                continue;
            // Circles at the points round the ends and corners, where the straight pieces would
            // leave notches.
            for (size_t i = 0; i + 1 < p.size(); ++i)
                shapes->DrawFilledCircle(p[i], pixels, g_solidColour);
            // One pixel less than the radius, to match the circles: 2.9 units for the example of
            // 29 pixels at scale 10.
            const double half = r - 1.0 / s;
            for (size_t i = 0; i + 1 < p.size(); ++i) {
                const double length = FastLength(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
                // Segments of 3 pixels or less are left to the circles at their ends, unless those
                // are only 1 pixel in radius. A length of 0 would also divide by zero below.
                if (!(length > 0.0) || !(pixels == 1 || length > 3.0 / s))
                    continue;
                const double mx = (p[i + 1].y - p[i].y) / length * half, my = -(p[i + 1].x - p[i].x) / length * half;
                const gePoint2 q[4] = {Add(p[i], mx, my), Add(p[i + 1], mx, my), Add(p[i + 1], -mx, -my),
                                       Add(p[i], -mx, -my)};
                shapes->DrawFilledPolygon(q, 4, g_solidColour);
            }
            // The loop above stops before the last point. For a single point this circle is all
            // that is drawn.
            shapes->DrawFilledCircle(p.back(), pixels, g_solidColour);
        }
        return true;
    }
    if (m_style == kVariableWidth) {
        // Fills from a to b with the radius going from w0 to w1: a circle at a, then a
        // six-cornered piece towards b. The circle at b is left to the next piece or to the one
        // drawn after the last span.
        auto piece = [&](const gePoint3& a, const gePoint3& b, double w0, double w1) {
            shapes->DrawFilledCircle(gePoint2(a.x, a.y), int(s * w0 + 0.5), g_solidColour);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (w0 < 0.0 || w1 < 0.0 || length < 1e-6)
                return;
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length, nx = uy, ny = -ux;
            const double f = std::fabs(w0 * (w0 - w1) / length), g = std::fabs(w1 * (w1 - w0) / length);
            // True when the radii differ by more than the length, so that one circle holds the
            // other: radii 5 and 1 at length 2 give f = 10, above 5. No connecting piece is needed
            // then, and the roots below would be of negative numbers.
            if (w0 < f || w1 < g)
                return;
            const double h0 = std::sqrt(w0 * w0 - f * f), h1 = std::sqrt(w1 * w1 - g * g);
            if (std::isnan(h0) || std::isnan(h1))
                return;
            const gePoint2 A(a.x, a.y), B(b.x, b.y);
            const gePoint2 q[6] = {
                A, Add(A, f * ux + h0 * nx, f * uy + h0 * ny), Add(B, g * ux + h1 * nx, g * uy + h1 * ny),
                B, Add(B, g * ux - h1 * nx, g * uy - h1 * ny), Add(A, f * ux - h0 * nx, f * uy - h0 * ny)};
            shapes->DrawFilledPolygon(q, 6, g_solidColour);
        };
        for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            if (c->IsEmpty())
                continue;
            for (POSITION sp = c->GetHeadPosition(); sp;) {
                const vdSpan* span = vdContour::GetNext(sp);
                // Here z is the radius of the cut at that end of the span; a span with a negative
                // one is left out.
                const double w0 = span->StartPoint3D().z, w1 = span->EndPoint3D().z;
                if (w0 < 0.0 || w1 < 0.0)
                    continue;
                if (span->IsArcType()) {
                    std::vector<gePoint3> p;
                    span->GetPolygonPoints(p, tol, true);
                    for (size_t i = 0; i + 1 < p.size(); ++i)
                        piece(p[i], p[i + 1], w0, w1);
                } else {
                    piece(span->StartPoint3D(), span->EndPoint3D(), w0, w1);
                }
            }
            const gePoint3 end = c->GetLastSpan()->EndPoint3D();
            shapes->DrawFilledCircle(gePoint2(end.x, end.y), int(s * end.z + 0.5), g_solidColour);
        }
        return true;
    }
    if (m_style == kDrilling) {
        for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            if (c->IsEmpty())
                continue;
            // For drilling, z is the diameter of the hole, hence the half: z = 6 at 10 pixels per
            // unit gives a circle of 30 pixels radius.
            const gePoint3 p = c->StartPoint3D();
            shapes->DrawFilledCircle(gePoint2(p.x, p.y), int(p.z * 0.5 * s + 0.5), g_solidColour);
        }
        return true;
    }
    // Reached for a constant width without a tool diameter, where there is no width to fill; Draw
    // then shows lines.
    return false;
}

void vcCadToolpathPreview::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view || !m_paths || !(view->GetScale() > 0.0))
        return;
    view->SetPen(colour, false, false);
    for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (c->IsEmpty() || c->IsSinglePoint())
            continue;
        std::vector<gePoint2> points;
        c->GetPolygonPoints(points, Tolerance(view));
        // The points are a local copy, so dragging never alters the stored paths. The polygon is
        // made before the matrix is applied.
        for (gePoint2& p : points)
            p = m * p;
        view->DrawPolyline(points.data(), int(points.size()), false);
    }
}

bool vcCadToolpathPreview::HitTest(vCursorHitQuery* query)
{
    // The caller has to set bit 0x10 in test for previews to take part.
    if (!query || !m_paths || m_paths->IsEmpty() || !IsToolpathShown() || !(query->test & 0x10))
        return false;
    const gePoint2& q = query->point;
    for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (c->IsEmpty())
            continue;
        // Gives the squared distance when p is within tolerance, otherwise -1. An exact hit
        // returns 0, so the callers test for 0 or more.
        auto near = [&](const gePoint2& p) {
            const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
            return d <= query->toleranceSquared ? d : -1.0;
        };
        // Span ends are tried before the curves, so within one contour an end point wins over a
        // nearer spot on a line. The first match is taken, not the closest, and an earlier
        // contour's curve wins over a later contour's end point.
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            const double d = near(s->StartPoint2D());
            if (d >= 0.0) {
                query->SetResult(new vCursorHitInfo(1, this, s->StartPoint2D(), d));
                return true;
            }
        }
        // The loop above covers only span starts; this adds the end of an open path.
        const double d = near(c->GetLastSpan()->EndPoint2D());
        if (d >= 0.0) {
            query->SetResult(new vCursorHitInfo(1, this, c->GetLastSpan()->EndPoint2D(), d));
            return true;
        }
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            double t = 0.0;
            gePoint2 closest;
            const double dist = s->ClosestDistSq(q, &t, &closest, query->tolerance / 10.0);
            if (dist <= query->toleranceSquared) {
                // Kind 2 marks a hit along a span, kind 1 a hit on an end point.
                query->SetResult(new vCursorHitInfo(2, this, closest, dist));
                return true;
            }
        }
    }
    return false;
}

void vcCadToolpathPreview::CalculateBoundingBox()
{
    // Starts from a fresh box, which is the result when there are no paths. The paths are measured
    // as they are, without the tool's radius.
    m_boundingBox = geBox2();
    if (!m_paths)
        return;
    for (POSITION pos = m_paths->GetHeadPosition(); pos;) {
        const geBox2 b = vdContourGroup::GetNext(pos)->BoundingBox2D();
        if (!b.IsInvalid()) {
            m_boundingBox.Merge(b.MinX(), b.MinY());
            m_boundingBox.Merge(b.MaxX(), b.MaxY());
        }
    }
}
