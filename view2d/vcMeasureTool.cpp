/*
 * Measures the distance between two picked points or the properties of a clicked span, and reports
 * the results to monitors. A press or, in point mode, a move updates the stored points or the span
 * copy, replaces the feedback on the screen and calls NotifyMonitors, whose receivers read the
 * results through the getters. m_state chooses between rubber line and span highlight, and m_drawn
 * tells whether that drawing is on the screen. Both are drawn in XOR, so old feedback has to be
 * erased before the points, the span or the state behind it change.
 */
#include "view2d/vcMeasureTool.h"

#include "drawing/txtCursorHitInfo.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcViewDocument.h"

#include <cmath>
#include <vector>

namespace {

// Head of an intrusive list: the links are the monitors' own m_next fields, and the list owns none
// of them.
vcMeasureToolMonitor* s_monitors = nullptr;

// The arc centre's cross is drawn only where its pixel can be drawn at all.
constexpr int kCrossLimit = 3999;

} // namespace

vcMeasureToolMonitor::vcMeasureToolMonitor() : m_next(s_monitors)
{
    s_monitors = this;
}

vcMeasureToolMonitor::~vcMeasureToolMonitor()
{
    // link is the address of the pointer that leads to the current monitor, at first s_monitors
    // itself, so the head is unlinked by the same assignment as the others. With A, B, C on the
    // list and B destroyed, A's m_next becomes C.
    for (vcMeasureToolMonitor** link = &s_monitors; *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            break;
        }
}

vcMeasureToolMonitor* vcMeasureToolMonitor::Head()
{
    return s_monitors;
}

vcMeasureTool::vcMeasureTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcMeasureTool"), doc, /*clickOnly=*/true, /*transformAllowed=*/false)
{
}

vcMeasureTool::~vcMeasureTool() = default;

// Clears the measurement but leaves m_state alone. m_drawn becomes false without anything being
// erased, which is why Deactivate calls EraseFeedback first. The contour's area, length and count
// keep their old values and mean something only while m_hasContourData is true.
void vcMeasureTool::Reset()
{
    m_first.SetInvalid();
    m_second.SetInvalid();
    m_cursorPoint.SetInvalid();
    m_span.reset();
    m_hasContourData = false;
    m_arcCentre.SetInvalid();
    m_drawn = false;
}

void vcMeasureTool::SetCursor(vcCadViewFrame* view, int cursor) const
{
    if (view && view->GetHost())
        view->GetHost()->SetCursor(cursor);
}

bool vcMeasureTool::Activate(vcCadViewFrame* view)
{
    if (!view)
        return false;
    // Each activation starts in point mode, whatever mode the tool was left in.
    m_state = kIdle;
    Reset();
    SetCursor(view, kCursorPoint);
    return true;
}

void vcMeasureTool::Deactivate(vcCadViewFrame* view)
{
    EraseFeedback(view);
    Reset();
    vcCadTool::Deactivate(view);
}

void vcMeasureTool::EraseFeedback(vcCadViewFrame* view)
{
    if (!m_drawn)
        return;
    if (m_state == kContour)
        DrawSpanHighlight(view);
    else
        DrawRubberLine(view);
}

void vcMeasureTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    vcSelectTool::DrawFeedback(view, prePass);
    if (prePass || !m_drawn)
        return;
    // The paint wiped the XOR drawing: it is drawn afresh.
    m_drawn = false;
    if (m_state == kContour)
        DrawSpanHighlight(view);
    else
        DrawRubberLine(view);
}

// Toggles the line and m_drawn together: one call shows it, the next removes it. With either point
// unset it returns before the flag flips, so after a first press there is nothing to erase until a
// move or the second press sets m_second.
void vcMeasureTool::DrawRubberLine(vcCadViewFrame* view)
{
    if (!view || m_first.IsInvalid() || m_second.IsInvalid())
        return;
    const QPoint line[2] = {view->WorldToScreen(m_first), view->WorldToScreen(m_second)};
    vcViewDrawingScope scope(view);
    view->SetPen(kLineColour, /*dotted=*/true, /*force=*/true);
    view->DrawPixelPolyline(line, 2, /*xorMode=*/true);
    m_drawn = !m_drawn;
}

// The points are computed afresh on each call, so a second call erases the first only while
// m_span, m_arcCentre and the view's mapping are still the same.
void vcMeasureTool::DrawSpanHighlight(vcCadViewFrame* view)
{
    if (!view || !m_span)
        return;
    std::vector<gePoint2> points;
    // The flattening tolerance follows the pick distance, so a distance of 0.3 gives 0.1. A
    // tolerance of zero gives n = 0 and no curve points.
    const double tol = vcDrawTool::PickDistance(view) / 3.0;
    const int n = tol > 0.0 ? m_span->GetPolygonPoints(points, tol, /*withStart=*/true) : 0;
    vcViewDrawingScope scope(view);
    view->SetPen(kSpanColour, /*dotted=*/false, /*force=*/true);
    view->DrawPolyline(points.data(), n, /*xorMode=*/true);
    if (!m_arcCentre.IsInvalid()) {
        const QPoint c = view->WorldToScreen(m_arcCentre);
        // A centre far off the view gets no cross: x = 3999 passes and x = 4000 does not. m_drawn
        // flips below in both cases, because it stands for the whole highlight.
        if (c.x() >= 0 && c.x() <= kCrossLimit && c.y() >= 0 && c.y() <= kCrossLimit) {
            view->SetPen(kLineColour, /*dotted=*/false, /*force=*/true);
            const QPoint across[2] = {QPoint(c.x() - 3, c.y()), QPoint(c.x() + 4, c.y())};
            const QPoint down[2] = {QPoint(c.x(), c.y() - 3), QPoint(c.x(), c.y() + 4)};
            view->DrawPixelPolyline(across, 2, true);
            view->DrawPixelPolyline(down, 2, true);
        }
    }
    m_drawn = !m_drawn;
}

// Leaves out untouched when it returns false, so callers use their node only together with the
// result.
bool vcMeasureTool::SnapToNode(vcCadViewFrame* view, const gePoint2& p, double tolerance, gePoint2& out) const
{
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers || !m_snapToObjects)
        return false;
    vCursorHitQuery query(view, p, tolerance, vCursorHitQuery::kTestNodes);
    if (!layers->HitTest(&query) || !query.result)
        return false;
    out = query.result->m_point;
    return true;
}

void vcMeasureTool::OnLButtonDown(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    CaptureMouse(view);
    if (m_state == kContour)
        PressContour(view, world);
    else
        PressPoint(view, world);
}

// The first press stores m_first and waits in kFirstPlaced; the second stores m_second and goes
// back to kIdle with the line left on the screen. Points (0, 0) and (3, 4) then stay readable, for
// a distance of 5, until a third press starts the next measurement.
void vcMeasureTool::PressPoint(vcCadViewFrame* view, const gePoint2& p)
{
    m_cursorPoint = p;
    const double pick = vcDrawTool::PickDistance(view);
    gePoint2 node;
    const bool onNode = SnapToNode(view, p, pick, node);
    if (m_state == kFirstPlaced) {
        // The line on the screen goes to the last move's point: it is drawn again to the press point too, so
        // that the next erase takes away what is on the screen.
        if (m_drawn)
            DrawRubberLine(view);
        m_second = onNode ? node : p;
        DrawRubberLine(view);
        m_state = kIdle;
    } else {
        // The finished line may still be on the screen and can be erased only while both points
        // hold its ends.
        if (m_drawn)
            DrawRubberLine(view);
        m_first = onNode ? node : p;
        m_second.SetInvalid();
        m_state = kFirstPlaced;
    }
    NotifyMonitors();
}

// The previous span is dropped before the hit test, so a press on nothing also reaches the
// monitors, with GetSpan() null and no contour data.
void vcMeasureTool::PressContour(vcCadViewFrame* view, const gePoint2& p)
{
    if (m_drawn)
        DrawSpanHighlight(view);
    m_span.reset();
    m_arcCentre.SetInvalid();
    m_hasContourData = false;
    vcCadLayerManager* layers = GetLayerManager();
    vCursorHitQuery query(view, p, vcDrawTool::PickDistance(view), vCursorHitQuery::kTestSpans);
    if (!layers || !layers->HitTest(&query)) {
        NotifyMonitors();
        return;
    }
    const vdSpan* span = nullptr;
    std::unique_ptr<vdContour> placed; // a text outline's contour in drawing coordinates
    const vdContour* contour = nullptr;
    geMatrix3 placement = IdentityMatrix2D();
    bool text = false;
    // A vector hit gives the span by its list position and needs no placement. A text hit gives
    // span and contour in the text's own coordinates, with the matrix that puts them into the
    // drawing.
    if (auto* hit = fwDynamicCast<vcCadContourHitInfo>(query.result)) {
        if (hit->m_contour && hit->m_spanPosition) {
            span = vdContour::GetAt(hit->m_spanPosition);
            contour = hit->m_contour->GetContourConst();
        }
    } else if (auto* textHit = fwDynamicCast<txtCursorHitInfo>(query.result)) {
        span = textHit->m_span;
        contour = textHit->m_contour;
        placement = textHit->m_matrix;
        text = true;
    }
    if (!span) {
        NotifyMonitors();
        return;
    }
    // The tool owns a clone, so the read-out survives an edit or deletion of the drawing's span,
    // and the transform below touches only the clone.
    m_span.reset(span->Clone());
    if (m_span && text)
        m_span->Transform(placement);
    if (contour) {
        if (text) {
            // Measuring comes after placing: a matrix that scales by 2 turns an area of 3 into 12
            // and doubles the length. A copy is placed so that the text keeps its own outline.
            placed.reset(contour->Clone());
            if (placed && placed->Transform(placement))
                contour = placed.get();
        }
        m_hasContourData = true;
        m_contourOpen = contour->IsOpen();
        m_contourArea = std::abs(contour->Area());
        m_contourLength = 0.0;
        // Both tolerances are about the same length in two units, as 0.001 / 25.4 is roughly
        // 0.00004. Without a document 0.001 is used.
        const double tol = GetDocument() && !GetDocument()->InMM() ? 0.00004 : 0.001;
        for (POSITION pos = contour->GetHeadPosition(); pos;)
            m_contourLength += SpanLength(vdContour::GetNext(pos), tol);
        m_spanCount = contour->Count();
    }
    // Taken from the placed clone, so the cross sits where the arc is drawn. For other spans the
    // centre stays invalid and no cross appears.
    if (auto* arc = dynamic_cast<const vdArcSpan*>(m_span.get())) {
        gePoint3 centre;
        arc->RadiusAndCentre(&centre);
        m_arcCentre = gePoint2(centre.x, centre.y);
    }
    DrawSpanHighlight(view);
    NotifyMonitors();
}

// An arc's length is sweep times radius: a quarter circle of radius 10 gives 1.5708 * 10 = 15.708.
// abs removes the sign of the sweep. An arc with a zero or non-finite radius falls through to the
// later branches, and tol matters only to GetLength(). A null span counts as 0.
double vcMeasureTool::SpanLength(const vdSpan* span, double tol)
{
    if (!span)
        return 0.0;
    if (span->IsArcType()) {
        double radius = 0.0;
        const double sweep = static_cast<const vdArcSpan*>(span)->CalculateArcAngleInRadians(&radius, nullptr);
        if (std::isfinite(radius) && radius > 0.0)
            return std::abs(sweep) * radius;
    }
    if (span->IsLineType())
        return (span->EndPoint2D() - span->StartPoint2D()).Length();
    return span->GetLength(tol);
}

void vcMeasureTool::OnLButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    ReleaseMouse(view);
}

void vcMeasureTool::OnRButtonDown(vcCadViewFrame*, unsigned, QPoint, gePoint2)
{
    vcCloseDrawingForm(GetDocument());
}

void vcMeasureTool::OnKeyDown(vcCadViewFrame*, unsigned key, unsigned, unsigned, QPoint, gePoint2)
{
    if (key == kVkEscape)
        vcCloseDrawingForm(GetDocument());
}

// In contour mode a move only sets the cursor and the monitors are not called, as only a press
// changes the results there. In point mode they are called even before the first press, so they
// can follow m_cursorPoint.
void vcMeasureTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    m_cursorPoint = world;
    if (m_state == kContour) {
        SetCursor(view, kCursorHandle2);
        return;
    }
    gePoint2 node;
    const bool onNode = SnapToNode(view, world, vcDrawTool::PickDistance(view), node);
    if (m_state == kFirstPlaced) {
        if (m_drawn)
            DrawRubberLine(view);
        m_second = onNode ? node : world;
        DrawRubberLine(view);
    }
    SetCursor(view, onNode ? kCursorPointOnNode : kCursorPoint);
    NotifyMonitors();
}

void vcMeasureTool::SetHandleCursor(vcCadViewFrame* view, int code)
{
    SetCursor(view, code == 2 ? kCursorHandle2 : code == 22 ? kCursorHandle22 : kCursorContour);
}

// Asking for the mode already in force changes nothing, so a measurement survives it. On a real
// change the feedback is erased before m_state is set, because the state decides which drawing
// m_drawn speaks of. The monitors are not called from here.
void vcMeasureTool::SetMeasureMode(bool pointMode, vcCadViewFrame* view)
{
    if (pointMode && m_state == kContour) {
        if (m_drawn)
            DrawSpanHighlight(view);
        m_span.reset();
        m_arcCentre.SetInvalid();
        m_hasContourData = false;
        m_state = kIdle;
        SetCursor(view, kCursorPoint);
    } else if (!pointMode && m_state != kContour) {
        if (m_drawn)
            DrawRubberLine(view);
        m_first.SetInvalid();
        m_second.SetInvalid();
        m_cursorPoint.SetInvalid();
        m_state = kContour;
        SetCursor(view, kCursorContour);
    }
}

void vcMeasureTool::NotifyMonitors()
{
    // The next monitor is read before the call, so a monitor may destroy itself in MeasureChanged.
    for (vcMeasureToolMonitor* m = vcMeasureToolMonitor::Head(); m;) {
        vcMeasureToolMonitor* next = m->Next();
        m->MeasureChanged(this);
        m = next;
    }
}
