/*
 * Turns a stream of toolpath moves into contours projected onto a height model. BeginOutput
 * creates the result group and has to come first, since OutputMove refuses moves without it. Feed
 * and plunge points gather in one list until a retract hands them to the projector and empties the
 * list for the next run. EndOutput drops an empty group, and TakeResult then passes what is left
 * to the caller.
 */
#include "machining/mcToolpathProjectorPostProcessor.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"

#include <limits>

FW_IMPLEMENT_DYNAMIC(mcToolpathProjectorPostProcessor, mcToolpathOutput)

mcToolpathProjectorPostProcessor::mcToolpathProjectorPostProcessor(const mcToolpath* toolpath,
                                                                   mcCutterProjector* projector, bool dropWithTool,
                                                                   double tolerance, const mcMaterialBlock* block)
    : m_projector(projector), m_dropWithTool(dropWithTool), m_block(block), m_tolerance(tolerance)
{
    if (toolpath)
        m_liftHeight = toolpath->GetPosData().GetSafeZ();
    // An unset block has no bottom to keep above.
    m_lowestZ = (block && !block->IsUnset()) ? block->GetBox().MinZ() : -double(std::numeric_limits<float>::max());
}

mcToolpathProjectorPostProcessor::~mcToolpathProjectorPostProcessor() = default;

bool mcToolpathProjectorPostProcessor::SupportsFeature(int) const
{
    return false;
}

bool mcToolpathProjectorPostProcessor::BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*)
{
    if (!m_projector)
        return false;
    m_result = std::make_unique<vdContourGroup>(true);
    return m_result != nullptr;
}

bool mcToolpathProjectorPostProcessor::OutputIndexFile(const mcToolpathOutputHeader*)
{
    return false;
}

bool mcToolpathProjectorPostProcessor::OutputMove(const mcOutputMove& move, bool)
{
    if (!m_result)
        return false;
    // The block gives depth as a positive number below the surface, so the sign is turned: a depth
    // of 3 becomes a height of -3. Without a block the Z passes through as it is.
    const double height = m_block ? -m_block->CalcDepthFromAbsoluteZ(move.m_z) : move.m_z;
    const gePoint3 p(move.m_x, move.m_y, height);
    switch (move.m_kind) {
    case MK_FEED:
    case MK_PLUNGE:
        m_points.push_back(p);
        return true;
    case MK_RETRACT:
        if (!m_points.empty()) {
            vdContour* c = m_projector->ProjectPolyline3D(m_points.data(), int(m_points.size()), m_dropWithTool,
                                                          m_tolerance, float(m_liftHeight), 0.0f, float(m_lowestZ));
            // The group owns a contour it has accepted; a refused one still belongs to this method
            // and is deleted here.
            if (c && !m_result->AddTail(c))
                delete c;
            m_points.clear();
        }
        return true;
    case MK_RAPID:
        return true;
    default:
        return false;
    }
}

bool mcToolpathProjectorPostProcessor::EndOutput()
{
    if (m_result && m_result->IsEmpty())
        m_result.reset();
    return true;
}

vdContourGroup* mcToolpathProjectorPostProcessor::TakeResult()
{
    // The caller owns the group from here on. The result is null when the run gave no contours or
    // the group has been taken already.
    return m_result.release();
}
