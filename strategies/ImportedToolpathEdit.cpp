/*
 * Edits an existing toolpath in place, without calculating it again. Load copies its values into
 * the object, the setters change these copies and mark them as changed, and Apply writes them to
 * the toolpath. Load has to succeed first, since Apply needs the tool and identifier it takes.
 */
#include "strategies/ImportedToolpathEdit.h"

#include "geometry/geBox3.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <cmath>

namespace {

// A start depth changed by no more than this moves nothing.
double StartDepthDeadBand()
{
    // Coarser in inches than the setup tolerance below: 0.0001 against 0.00004.
    return InMM() ? 0.001 : 0.0001;
}

// The tolerance of the material setup comparison.
double SetupTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

} // namespace

bool StoreImportedToolpathParameters(const QString& toolpathType, mcToolpath* toolpath, double startDepth)
{
    if (!toolpath)
        return false;
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kImportedToolpathEditingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
    list.SetDouble(QStringLiteral("StartDepth"), startDepth);
    list.SetBool(QStringLiteral("InMM"), InMM());
    return true;
}

ImportedToolpathEdit::ImportedToolpathEdit()
{
    utUuidCreateNil(&m_id);
    ValidateToolpathPosData();
    GetToolpathPosData(&m_setup);
    // Keeps the job's setup, as Load overwrites m_setup with the toolpath's own.
    m_currentSetup = m_setup;
}

ImportedToolpathEdit::~ImportedToolpathEdit() = default;

bool ImportedToolpathEdit::Load(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    m_name = toolpath->GetName().trimmed();
    if (!SelectToolpathSources(toolpath))
        return false;
    m_id = toolpath->GetUUID();
    if (!toolpath->GetTool())
        return false;
    m_tool.reset(toolpath->GetTool()->Clone(toolpath->GetTool()->IsInMM()));
    utParameterList& list = toolpath->GetParameterList();
    m_startDepth = list.GetDouble(QStringLiteral("StartDepth"), m_startDepth, false);
    const geBox3& box = toolpath->GetBoundingBox();
    if (!box.IsInvalid()) {
        const double lowest = mcGetMaterialBlock().CalcDepthFromAbsoluteZ(box.MinZ());
        // With the lowest point 12 below the surface and a start depth of 2, the cut depth is 10.
        // An invalid box or a toolpath that stays above the surface leaves the value as it was.
        if (lowest > 0.0)
            m_cutDepth = lowest - m_startDepth;
    }
    const bool jobInMM = InMM();
    const bool storedInMM = list.GetBool(QStringLiteral("InMM"), jobInMM, false);
    if (storedInMM != jobInMM) {
        // The first factor is 1 / 25.4, so 25.4 mm becomes 1 inch.
        const double factor = storedInMM ? 0.03937007874 : 25.4;
        m_startDepth *= factor;
        m_cutDepth *= factor;
    }
    // Taken after the conversion, so that Apply compares two depths in the same units.
    m_loadedStartDepth = m_startDepth;
    m_setup = toolpath->GetPosData();
    m_setupChanged = !m_currentSetup.IsEqual(m_setup, SetupTolerance());
    return true;
}

void ImportedToolpathEdit::SetStartDepth(double depth)
{
    // The sign is dropped: -3 and 3 both mean 3 below the surface.
    m_startDepth = std::fabs(depth);
    m_startDepthChanged = true;
}

void ImportedToolpathEdit::SetName(const QString& name)
{
    m_name = name;
    m_nameChanged = true;
}

void ImportedToolpathEdit::SetTool(std::unique_ptr<mcTool> tool)
{
    if (!tool)
        return;
    m_tool = std::move(tool);
    m_toolChanged = true;
}

bool ImportedToolpathEdit::CanApply() const
{
    return (m_tool && m_toolChanged) || m_startDepthChanged || m_nameChanged || m_setupChanged;
}

bool ImportedToolpathEdit::Apply()
{
    if (!m_tool || !m_tool->GetToolData().Validate(true, true, false, nullptr))
        return false;
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document)
        return false;
    if (!ConfirmMaterialDepth(m_cutDepth + m_startDepth, GetMaterialThickness(), 0.0))
        return false;
    if (utUuidIsNil(&m_id))
        return false;
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* toolpath = manager.FindToolpath(m_id);
    if (!toolpath)
        return false;
    // Every refusal comes before this point, so a false result leaves the toolpath untouched.
    if (m_toolChanged)
        toolpath->SetTool(m_tool.get());
    // A deeper start gives a negative shift: from 2 to 5 it is -3, which is downwards in Z.
    double shift = m_loadedStartDepth - m_startDepth;
    if (std::fabs(shift) <= StartDepthDeadBand())
        shift = 0.0;
    // Called even with a shift of 0, because the setup may have changed on its own.
    toolpath->ChangeSafeZ(m_currentSetup, shift);
    if (m_nameChanged && !m_name.isEmpty())
        toolpath->SetName(m_name);
    // Stores the new start depth with the job's current units, which the next Load relies on.
    StoreImportedToolpathParameters(QString::fromLatin1(kImportedToolpathType), toolpath, m_startDepth);
    manager.NotifyToolpathChanged(toolpath);
    document->RedrawView(true);
    mcHostRedraw3DView();
    return true;
}
