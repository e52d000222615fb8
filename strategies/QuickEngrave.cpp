/*
 * Turns one pocket record into an outline or a fill by handing it to the profile or the pocket
 * calculator, then marks the finished toolpath with the record, the dialog name and the outline
 * choice. The reading function takes those marks back, so editing and recalculation start from the
 * values the toolpath was made with. Recalculation sets the defaults first, lays the toolpath's
 * stored values over them and calculates again. The form's settings work the same way, with the
 * settings file in the toolpath's place.
 */
#include "strategies/QuickEngrave.h"

#include "engines/vdProgress.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/StrategyHost.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <memory>

namespace {

constexpr unsigned kCalculatingCaption = 116;
// The preview style of centre lines without the tool-width band.
constexpr int kLinesOnlyPreview = 3;

QString Section()
{
    return QString::fromLatin1(kQuickEngraveEditingDialog);
}

} // namespace

// Assigns just the fields below, so the name, the toolpath identifier and the rest of a reused
// record keep what they held.
void SetQuickEngraveDefaults(mcPocketParameterData& data)
{
    data.m_cutDepth = 0.0;
    data.m_engravingStepover = 0.0;
    data.DoRasterClearance = false;
    data.RasterAngle = 0.0;
    data.Do2ndRaster = false;
    data.m_useNoseCone = 0;
    data.m_noseConeDepth = InMM() ? 0.5 : 0.02;
    data.m_numNoseConePasses = 1;
    data.m_doEngraving = true;
    data.m_preserveArcs = false;
}

// Each current value is the fallback for its key, so the record and doOutline must be filled
// before the call, for instance by the defaults above.
void ReadQuickEngraveSettings(mcPocketParameterData& data, bool& doOutline)
{
    const QString s = Section();
    data.m_cutDepth = utGetProfileDouble(s, QStringLiteral("Depth"), data.m_cutDepth);
    data.m_engravingStepover = utGetProfileDouble(s, QStringLiteral("FillStepover"), data.m_engravingStepover);
    data.DoRasterClearance = utGetProfileBool(s, QStringLiteral("UseRasterFill"), data.DoRasterClearance);
    data.RasterAngle = utGetProfileDouble(s, QStringLiteral("RasterAngle"), data.RasterAngle);
    data.Do2ndRaster = utGetProfileBool(s, QStringLiteral("RasterCrossHatch"), data.Do2ndRaster);
    doOutline = utGetProfileBool(s, QStringLiteral("DoOutline"), doOutline);
    // The record holds this flag as a number but the settings hold a bool, so a nonzero value such
    // as 2 comes back as 1.
    data.m_useNoseCone = utGetProfileBool(s, QStringLiteral("UseNoseCone"), data.m_useNoseCone != 0) ? 1 : 0;
    data.m_noseConeDepth = utGetProfileDouble(s, QStringLiteral("NoseConeDepth"), data.m_noseConeDepth);
    data.m_numNoseConePasses = utGetProfileInt(s, QStringLiteral("NoseConeNumPasses"), data.m_numNoseConePasses);
}

// Keys and value types mirror the reader one for one; a key changed on one side alone makes the
// form fall back to its default.
void WriteQuickEngraveSettings(const mcPocketParameterData& data, bool doOutline)
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    const QString s = Section();
    utWriteProfileDouble(s, QStringLiteral("Depth"), data.m_cutDepth);
    utWriteProfileDouble(s, QStringLiteral("FillStepover"), data.m_engravingStepover);
    utWriteProfileBool(s, QStringLiteral("UseRasterFill"), data.DoRasterClearance);
    utWriteProfileDouble(s, QStringLiteral("RasterAngle"), data.RasterAngle);
    utWriteProfileBool(s, QStringLiteral("RasterCrossHatch"), data.Do2ndRaster);
    utWriteProfileBool(s, QStringLiteral("DoOutline"), doOutline);
    utWriteProfileBool(s, QStringLiteral("UseNoseCone"), data.m_useNoseCone != 0);
    utWriteProfileDouble(s, QStringLiteral("NoseConeDepth"), data.m_noseConeDepth);
    utWriteProfileInt(s, QStringLiteral("NoseConeNumPasses"), data.m_numNoseConePasses);
}

mcToolpath* CalculateQuickEngraveToolpath(bool /*interactive*/, bool doOutline, mcPocketParameterData& data,
                                          const mcToolpathPosData& position, const mcTool* tool, vdProgress* progress,
                                          bool makePreview)
{
    mcToolpath* toolpath = nullptr;
    if (doOutline) {
        const mcTabFormData tabs;
        const mcRampingData ramping;
        const mcLeadInOutData leads;
        mcProfileParameterData profile;
        // The cast selects the base class that pocket and profile records share. Values particular
        // to a profile keep their defaults, apart from the side set next.
        static_cast<mcToolpathParameterData&>(profile).CopyFrom(data);
        profile.m_profileSide = PROFILE_ON;
        // The caller's progress is not passed on, because the profile calculator needs one just
        // for projection onto the 3D model.
        toolpath = CalculateProfileToolpath(true, profile, tabs, ramping, leads, position, tool, nullptr, makePreview);
    } else {
        // Declared outside the inner block so that a progress created here outlives the pocket
        // calculation that uses the raw pointer.
        std::unique_ptr<vdProgress> own;
        if (!progress) {
            own = std::make_unique<vdProgress>(kfxLoadString(kCalculatingCaption));
            progress = own.get();
        }
        toolpath = CalculatePocketToolpath(true, data, position, tool, nullptr, progress, makePreview);
    }
    if (!toolpath)
        return nullptr;

    utParameterList& list = toolpath->GetParameterList();
    // An outline also gets the pocket record, since its profile record has no place for the fill
    // values, which would otherwise be lost on the next edit.
    data.WriteParameters(list);
    // Has to follow the calculator: a profile toolpath carries the profile form's name, and
    // replacing it makes an edit open the quick-engrave form instead.
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kQuickEngraveEditingDialog));
    list.SetBool(QStringLiteral("DoOutline"), doOutline);
    SetToolpathSimulationMinZ(toolpath, tool, data);

    // The document finds the style by the toolpath's identifier, so this waits until the toolpath
    // exists. Without a document the style is skipped and the toolpath is still returned.
    if (!doOutline)
        if (CalculatorDocument* document = GetStrategyHost().GetDocument())
            document->SetToolpathPreviewStyle(toolpath->GetUUID(), kLinesOnlyPreview, false);
    return toolpath;
}

// The tool pointer is cleared first, so a false return hands out no tool. The record's name, its
// identifier and the selection may already have changed by then.
bool ReadQuickEngraveParameters(mcToolpath* toolpath, bool* doOutline, mcPocketParameterData& data, mcTool** toolOut)
{
    if (toolOut)
        *toolOut = nullptr;
    if (!toolpath)
        return false;
    data.SetName(toolpath->GetName().trimmed());
    if (!SelectToolpathSources(toolpath))
        return false;
    data.m_toolpathId = toolpath->GetUUID();
    const mcTool* tool = toolpath->GetTool();
    if (!tool)
        return false;
    // Cloned in the tool's own unit rather than the job's. The smart pointer frees the copy when
    // the caller passes no toolOut.
    std::unique_ptr<mcTool> copy(tool->Clone(tool->IsInMM()));
    if (!copy)
        return false;
    // A toolpath without a stored pocket record leaves the caller's values standing, which is why
    // recalculation fills in the defaults beforehand.
    if (mcPocketParameterData::HasParameters(toolpath))
        data.ReadParameters(toolpath);
    if (doOutline)
        *doOutline = toolpath->GetParameterList().GetBool(QStringLiteral("DoOutline"), *doOutline, false);
    if (toolOut)
        *toolOut = copy.release();
    return true;
}

bool RecalculateQuickEngraveToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress)
{
    mcPocketParameterData data;
    SetQuickEngraveDefaults(data);
    // Applies when the toolpath has no stored choice: it is then recalculated as an outline.
    bool doOutline = true;
    mcTool* tool = nullptr;
    if (!ReadQuickEngraveParameters(toolpath, &doOutline, data, &tool))
        return false;
    // Ownership can wait until here because a failed read leaves the pointer null.
    const std::unique_ptr<mcTool> owned(tool);
    return CalculateQuickEngraveToolpath(false, doOutline, data, setup, owned.get(), progress, true) != nullptr;
}

void SetToolpathSimulationMinZ(mcToolpath* toolpath, const mcTool* tool, const mcPocketParameterData& data)
{
    if (!toolpath || !tool)
        return;
    const bool inMM = InMM();
    double depth = 0.0;
    // The drag tool is tested first, so its own depth wins even when the record also asks for the
    // nose cone.
    if (const auto* drag = dynamic_cast<const mcDiamondDragTool*>(tool)) {
        // The lookup takes a radius, hence half the line width: a 0.5 mm line is looked up at 0.25
        // mm.
        const float found = drag->LookupDepthAtRadius(drag->GetLineWidth(inMM) / 2.0f, inMM);
        depth = found == mcTool::kBeyondProfile ? (inMM ? 0.1 : 0.004) : double(found);
    } else if (data.m_doEngraving && data.m_useNoseCone) {
        depth = data.m_noseConeDepth;
    } else {
        return;
    }
    // Stored as an absolute Z worked out from the present material block, so the number holds for
    // that block setup and must be written again when it changes.
    toolpath->GetParameterList().SetDouble(QString::fromLatin1(kSimulationMinZKey),
                                           mcGetMaterialBlock().CalcAbsoluteZFromDepth(depth));
}
