/*
 * Limits how often the view is redrawn while a simulation runs. The cut callbacks merge the
 * changed volume into a pending region, and Update renders and empties that region once the redraw
 * time has come. The tool picture runs on a shorter timer of its own and is removed by restoring
 * the image beneath it. SetProgress moves the bar, pumps messages and reports a cancel, flushing
 * first so that the view shows the last cuts.
 */
#include "machining/mcToolpathProgressMonitor.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcSimulationDisplay.h"
#include "machining/mcTool.h"

#include <cfloat>

mcToolpathProgressMonitor::mcToolpathProgressMonitor(mcTool* tool, float topZ, mcSimulationDisplay* display,
                                                     int redrawInterval, bool showTool, const QString& caption,
                                                     double total, bool cancellable)
    : m_display(display), m_tool(tool), m_redrawInterval(redrawInterval), m_topZ(topZ), m_showTool(showTool),
      m_lastToolX(DBL_MAX), m_lastToolY(DBL_MAX), m_lastToolZ(DBL_MAX), m_toolRect(0, 0, 0, 0),
      m_toolInterval(redrawInterval / 4), m_total(total <= 0.0 ? 1.0 : total), m_cancellable(cancellable)
{
    // A right edge of -1 stands for no tool picture; DrawTool and EraseTool restore the image only
    // for a right edge of 0 or more.
    m_toolRect.setRight(-1);
    const uint32_t now = m_display ? m_display->GetTickCount() : 0;
    m_nextRedraw = now;
    m_nextToolTime = now;
    if (!m_display)
        return;
    m_display->OpenProgress(caption, 100, cancellable);
    m_hasProgress = true;
    m_display->SetOverlayShown(false);
    if (cancellable)
        m_display->EnableToolWindows(false);
}

mcToolpathProgressMonitor::~mcToolpathProgressMonitor()
{
    if (!m_display)
        return;
    if (m_hasProgress)
        m_display->CloseProgress();
    m_display->SetOverlayShown(true);
    m_display->InvalidateView();
    m_display->EnableToolWindows(true);
}

void mcToolpathProgressMonitor::Grow(const mcMovePoint& p, float r)
{
    // Two opposite corners span the box. A point at (10, 10, -2) with radius 3 and the top at 0
    // gives X and Y from 7 to 13 and Z from -2 to 0.
    m_region.Merge(double(p.x) - r, double(p.y) - r, p.z);
    m_region.Merge(double(p.x) + r, double(p.y) + r, m_topZ);
}

bool mcToolpathProgressMonitor::OnCutPoint(const mcMovePoint& position, float radius)
{
    if (m_redrawInterval == 0)
        return true;
    Grow(position, radius);
    // The model region is rendered before the tool, so a tool drawn in the same call lies over the
    // fresh image.
    Update();
    if (m_showTool && m_display && m_display->GetTickCount() >= m_nextToolTime) {
        DrawTool(position);
        m_nextToolTime = m_display->GetTickCount() + uint32_t(m_toolInterval);
    }
    return true;
}

bool mcToolpathProgressMonitor::OnCutSegment(const mcMovePoint& from, const mcMovePoint& to, float radius)
{
    if (m_redrawInterval == 0)
        return true;
    Grow(from, radius);
    Grow(to, radius);
    return Update();
}

bool mcToolpathProgressMonitor::SetProgress(double value)
{
    m_current = value;
    // The bar moves on whole percents only, which keeps frequent calls cheap: 50 of 200 gives 25,
    // and 51 gives 25 again.
    const int percent = int(value / m_total * 100.0);
    if (percent != m_lastPercent && m_display) {
        m_lastPercent = percent;
        m_display->SetProgressPosition(percent);
        m_display->PumpMessages();
    }
    if (m_display && m_cancellable && m_display->IsCancelPressed()) {
        Flush();
        return false;
    }
    return true;
}

void mcToolpathProgressMonitor::Flush()
{
    if (m_redrawInterval == 0 || m_region.IsInvalid() || !m_display)
        return;
    // Setting the due time to now makes the time test in Update pass, so the pending region is
    // rendered without waiting for the interval.
    m_nextRedraw = m_display->GetTickCount();
    Update();
    if (m_showTool)
        EraseTool();
}

void mcToolpathProgressMonitor::EraseTool()
{
    if (m_redrawInterval == 0 || !m_showTool || !m_display)
        return;
    if (m_toolRect.right() >= 0)
        m_display->RestoreImage(m_toolRect.adjusted(-1, -1, 1, 1));
    m_toolRect = QRect(0, 0, 0, 0);
    m_toolRect.setRight(-1);
}

bool mcToolpathProgressMonitor::Update()
{
    if (!m_display)
        return false;
    if (m_hasProgress)
        m_display->PumpMessages();
    if (m_firstRedraw) {
        m_display->RenderModel();
        m_firstRedraw = false;
    }
    // Returning early keeps the pending region, which goes on growing until a later call renders
    // it.
    if (m_display->GetTickCount() < m_nextRedraw)
        return false;
    if (!m_region.IsInvalid())
        m_display->RenderModelRegion(m_region);
    // The clock is read again after rendering, so a slow render does not use up the interval
    // before the next one.
    m_nextRedraw = m_display->GetTickCount() + uint32_t(m_redrawInterval);
    m_region = geBox3();
    return true;
}

void mcToolpathProgressMonitor::DrawTool(const mcMovePoint& position)
{
    if (!m_display || !m_tool)
        return;
    if (m_toolRect.right() >= 0)
        m_display->RestoreImage(m_toolRect.adjusted(-1, -1, 1, 1));
    const std::vector<gePoint3>& outline = m_tool->GetOutlinePoints(mcGetMaterialBlock().IsInMM(), true);
    const QRect covered = m_display->DrawToolOutline(outline, gePoint3(position.x, position.y, position.z));
    m_toolRect = m_toolRect.right() >= 0 ? m_toolRect.united(covered) : covered;
    m_lastToolX = position.x;
    m_lastToolY = position.y;
    m_lastToolZ = position.z;
    if (m_display->WantsFlush())
        m_display->FlushDrawing();
}
