/*
 * Reduces a toolpath's moves to one closed rectangle around the cutting moves. BeginOutput opens
 * an empty result, OutputMove widens the extents, EndOutput draws the rectangle and TakeResult
 * hands it over. The steps need that order, and a result not yet taken blocks the next
 * BeginOutput.
 */
#include "machining/mcKerfixToContours.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathWalk.h"
#include "util/utUnits.h"

FW_IMPLEMENT_DYNAMIC(mcKerfixToContours, mcToolpathOutput)

mcKerfixToContours::mcKerfixToContours(const mcToolpath* toolpath, double surfaceZ, double tolerance, bool flag,
                                       bool extentsOnly)
    : m_tolerance(tolerance), m_surfaceZ(surfaceZ), m_flag(flag), m_extentsOnly(extentsOnly)
{
    const mcTool* tool = toolpath ? toolpath->GetTool() : nullptr;
    if (tool)
        m_tool.reset(tool->Clone(toolpath->GetPosData().m_inMM));
    // Kept as a separate flag because EndOutput drops the tool. A null toolpath, or one without a
    // tool, sets it too.
    m_toolError = !m_tool;
}

mcKerfixToContours::~mcKerfixToContours() = default;

bool mcKerfixToContours::SupportsFeature(int) const
{
    return false;
}

bool mcKerfixToContours::BeginOutput(const mcToolpathOutputHeader* header, mcToolpath*, utParameterList*)
{
    if (m_result)
        return false;
    m_result = std::make_unique<vdContourGroup>(true);
    m_header = header;
    m_extents = geBox2();
    return true;
}

bool mcKerfixToContours::OutputIndexFile(const mcToolpathOutputHeader*)
{
    return false;
}

bool mcKerfixToContours::OutputMove(const mcOutputMove& move, bool)
{
    switch (move.m_kind) {
    case MK_RAPID:
        return true;
    case MK_FEED:
    case MK_PLUNGE:
    case MK_RETRACT:
        m_extents.Merge(move.m_x, move.m_y);
        return true;
    default:
        return false;
    }
}

bool mcKerfixToContours::EndOutput()
{
    m_tool.reset();
    m_header = nullptr;
    // Without a cutting move the extents stay invalid and the group stays empty, which
    // mcMakeToolpathExtentsOutline answers with null.
    if (!m_extentsOnly || m_extents.IsInvalid() || !m_result)
        return true;
    const double x0 = m_extents.MinX(), y0 = m_extents.MinY();
    const double x1 = m_extents.MaxX(), y1 = m_extents.MaxY();
    auto c = std::make_unique<vdContour>(0, m_tolerance);
    // Runs round from the lowest corner at Z 0, and the last line returns to the start to close
    // the contour. Extents of 10 by 5 from the origin give (0,0), (10,0), (10,5), (0,5), (0,0).
    c->AppendLine(gePoint3(x0, y0, 0.0), gePoint3(x1, y0, 0.0), NormalLine);
    c->LineTo(gePoint3(x1, y1, 0.0));
    c->LineTo(gePoint3(x0, y1, 0.0));
    c->LineTo(gePoint3(x0, y0, 0.0));
    m_result->AddTail(c.release());
    return true;
}

vdContourGroup* mcKerfixToContours::TakeResult()
{
    return m_result.release();
}

vdContourGroup* mcMakeToolpathExtentsOutline(mcToolpath* toolpath)
{
    if (!toolpath)
        return nullptr;
    const bool inMM = InMM();
    mcKerfixToContours output(toolpath, mcGetMaterialBlock().GetMaterialSurfaceZ(), inMM ? 0.01 : 0.001, false, true);
    if (!mcWalkToolpathMoves(output, *toolpath))
        return nullptr;
    output.EndOutput();
    std::unique_ptr<vdContourGroup> result(output.TakeResult());
    if (!result || result->IsEmpty())
        return nullptr;
    return result.release();
}
