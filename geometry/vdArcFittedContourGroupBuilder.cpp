/*
 * Begin allocates a pending contour, the element callbacks extend it, and the end call moves it
 * into the group. An element's start point is used only while the contour is empty; after that
 * only its remaining points count.
 */
#include "geometry/vdArcFittedContourGroupBuilder.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

vdArcFittedContourGroupBuilder::vdArcFittedContourGroupBuilder(double tolerance)
    : m_group(new vdContourGroup(true)), m_tolerance(tolerance)
{
}

vdArcFittedContourGroupBuilder::~vdArcFittedContourGroupBuilder()
{
    delete m_group;
    delete m_current;
}

void vdArcFittedContourGroupBuilder::OnCurveBegin(int, double, double)
{
    // Drops a contour whose curve never reached its end call.
    delete m_current;
    m_current = new vdContour(-1, m_tolerance);
}

void vdArcFittedContourGroupBuilder::StartAt(double x, double y)
{
    if (!m_current)
        m_current = new vdContour(-1, m_tolerance);
    if (m_current->IsEmpty())
        m_current->AppendPoint(x, y);
}

void vdArcFittedContourGroupBuilder::OnLine(double x1, double y1, double x2, double y2)
{
    StartAt(x1, y1);
    m_current->LineTo(x2, y2);
}

void vdArcFittedContourGroupBuilder::OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw)
{
    StartAt(x1, y1);
    m_current->ArcTo(gePoint2(x2, y2), gePoint2(cx, cy), ccw);
}

void vdArcFittedContourGroupBuilder::OnBezier(double x0, double y0, double x1, double y1, double x2, double y2,
                                              double x3, double y3)
{
    StartAt(x0, y0);
    // The end point goes first, ahead of the two control points.
    m_current->BezierTo(gePoint2(x3, y3), gePoint2(x1, y1), gePoint2(x2, y2));
}

void vdArcFittedContourGroupBuilder::OnCurveEnd()
{
    if (!m_current)
        return;
    // After TakeGroup there is no group to own the contour, so it is discarded.
    if (m_group)
        m_group->AddTail(m_current);
    else
        delete m_current;
    m_current = nullptr;
}

vdContourGroup* vdArcFittedContourGroupBuilder::TakeGroup()
{
    // Ownership passes to the caller; a second call returns null.
    vdContourGroup* g = m_group;
    m_group = nullptr;
    return g;
}
