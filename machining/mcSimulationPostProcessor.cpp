/*
 * Cuts a toolpath into a mesh model by sweeping a private copy of the tool along each move. The
 * constructor binds tool, model and progress monitor; BeginOutput then sets the start position,
 * OutputMove decides per move whether to cut, and EndOutput releases everything. Sweep cuts and
 * adds up the distance, and Report hands that distance to the monitor, whose answer can stop the
 * run. After EndOutput the object accepts no further moves.
 */
#include "machining/mcSimulationPostProcessor.h"

#include "machining/mcSimulationDisplay.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathProgressMonitor.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utPerfTimer.h"
#include "view3d/cmMeshModel.h"

#include <cfloat>
#include <cmath>

FW_IMPLEMENT_DYNAMIC(mcSimulationPostProcessor, mcToolpathOutput)

mcSimulationPostProcessor::mcSimulationPostProcessor(mcToolpath* toolpath, cmMeshModel* model,
                                                     mcSimulationDisplay* view, const mcTool* tool, bool cancellable,
                                                     bool showTool, const Display& display)
    : m_last(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX), m_display(display)
{
    m_inMM = toolpath ? toolpath->GetPosData().m_inMM : true;
    const mcTool* source = tool ? tool : (toolpath ? toolpath->GetTool() : nullptr);
    m_tool.reset(source ? source->Clone(m_inMM) : nullptr);
    if (!m_tool) {
        // The monitor and timer stay null from here on, so the other methods test m_failed or the
        // pointer before using them.
        m_failed = true;
        return;
    }
    m_view = view;
    m_model = model;
    if (m_model) {
        float minZ = 0.0f, maxZ = 0.0f;
        if (m_model->GetZRange(minZ, maxZ)) {
            m_bottom = minZ;
            m_top = maxZ;
        }
    }
    double total = 0.0;
    if (toolpath) {
        const mcMoveStatistics& s = toolpath->GetMoveStatistics();
        total = s.m_feedLength + s.m_plungeLength + s.m_retractLength + s.m_rapidLength;
    }
    const int interval = m_display.animate ? 100 : 0;
    // Built before PrepareForMesh, which passes the monitor to the tool.
    m_monitor = std::make_unique<mcToolpathProgressMonitor>(m_tool.get(), m_top, view, interval, showTool,
                                                            kfxLoadString(115), total, cancellable);
    if (!m_model || !m_tool->PrepareForMesh(m_model, m_monitor.get(), m_inMM, -m_model->GetBaseZ()))
        m_model = nullptr; // an empty model: nothing is cut
    m_timer = std::make_unique<utPerfTimer>();
    m_timer->Reset(true);
    m_distance = 0.0;
}

mcSimulationPostProcessor::~mcSimulationPostProcessor()
{
    // EndOutput drops both pointers after its own release, so this covers only a run that ended
    // without it.
    if (m_tool && m_model)
        m_tool->ReleaseMesh();
}

bool mcSimulationPostProcessor::SupportsFeature(int) const
{
    return false;
}

bool mcSimulationPostProcessor::BeginOutput(const mcToolpathOutputHeader* header, mcToolpath*, utParameterList*)
{
    if (m_failed || !m_model || !header)
        return false;
    m_currentHeader = header;
    m_movesHandled = 0;
    m_lastKind = 9;
    const mcToolpathPosData& s = header->m_posData;
    // The first move has no predecessor, so it is measured and swept from the header's home
    // position.
    m_last = mcMovePoint(s.m_homeX, s.m_homeY, s.m_homeZ, s.m_homeA);
    return true;
}

bool mcSimulationPostProcessor::OutputIndexFile(const mcToolpathOutputHeader*)
{
    return false;
}

bool mcSimulationPostProcessor::Sweep(const mcMovePoint& end, bool firstCut)
{
    const double dx = double(end.x) - m_last.x, dy = double(end.y) - m_last.y, dz = double(end.z) - m_last.z;
    // Straight 3D length; a change of angle adds nothing.
    m_distance += std::sqrt(dx * dx + dy * dy + dz * dz);
    m_tool->CutAlongMove(m_last, end, firstCut, m_top, m_inMM, m_model);
    return true;
}

bool mcSimulationPostProcessor::Report()
{
    return m_monitor->SetProgress(m_distance);
}

bool mcSimulationPostProcessor::OutputMove(const mcOutputMove& move, bool)
{
    if (m_failed || !m_model)
        return false;
    const mcMovePoint end(float(move.m_x), float(move.m_y), float(move.m_z), 0.0f);
    switch (move.m_kind) {
    case MK_RAPID:
        // A rapid that stays at or above m_top cannot touch the model. With m_top = 10, a rapid
        // from z = 5 to z = 20 is swept, one from 12 to 20 is not.
        if (end.z < m_top || m_last.z < m_top) {
            Sweep(end, true);
            if (!Report())
                return false;
        }
        ++m_movesHandled;
        break;
    case MK_FEED:
        // A feed after a feed starts where the last one ended, so only the first feed of a run is
        // flagged as a first cut.
        Sweep(end, m_lastKind != MK_FEED);
        if (!Report())
            return false;
        ++m_movesHandled;
        break;
    case MK_PLUNGE:
        // A vertical plunge is covered by the next move's first cut.
        if (std::fabs(end.x - m_last.x) >= 0.0001f || std::fabs(end.y - m_last.y) >= 0.0001f ||
            std::fabs(end.a - m_last.a) > 0.001f)
            Sweep(end, true);
        if (!Report())
            return false;
        ++m_movesHandled;
        break;
    case MK_RETRACT:
        // After a feed the tool has already cut where the retract starts. After a vertical plunge
        // nothing has been cut yet, so this sweep makes the hole.
        if (m_lastKind != MK_FEED) {
            Sweep(end, true);
            if (!Report())
                return false;
        }
        if (m_display.animate && m_display.immediateRedraw)
            m_monitor->Flush();
        break;
    default:
        return false;
    }
    // Reached only by moves that were accepted; a cancel or an unknown kind leaves m_last at the
    // start of the refused move.
    m_last = end;
    m_lastKind = move.m_kind;
    return true;
}

bool mcSimulationPostProcessor::EndOutput()
{
    if (m_timer)
        m_timer->Stop();
    // Must come before the monitor is destroyed, because the tool was bound with a pointer to it.
    if (m_tool && m_model)
        m_tool->ReleaseMesh();
    if (m_monitor) {
        if (m_display.animate && m_display.immediateRedraw)
            m_monitor->EraseTool();
        else if (m_view)
            m_view->RedrawAll();
    }
    if (m_display.showTiming && m_timer)
        utMessageBox(QString::asprintf(" Time taken = %4.2f seconds\n", m_timer->GetSeconds()));
    m_timer.reset();
    // The monitor was given the raw tool pointer, so it goes before the tool.
    m_monitor.reset();
    m_tool.reset();
    // A null model makes later BeginOutput and OutputMove calls return false.
    m_model = nullptr;
    m_view = nullptr;
    m_currentHeader = nullptr;
    return true;
}

void mcSimulationPostProcessor::FlushRedraw()
{
    if (m_monitor)
        m_monitor->Flush();
}
