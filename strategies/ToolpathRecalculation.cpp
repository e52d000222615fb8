/*
 * Maps a form name to the function that recalculates that form's toolpaths. A caller looks the
 * name up with FindStrategyRecalculation and calls the returned pointer with the toolpath, the
 * setup and an optional progress bar. The table entries adapt the strategies' differing signatures
 * to that one type; the profile strategy has a function of its own, since reading and calculating
 * are separate steps there.
 */
#include "strategies/ToolpathRecalculation.h"

#include "engines/vdProgress.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/FinishToolpath.h"
#include "strategies/FlutingToolpath.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/PocketToolpath.h"
#include "strategies/PrismCarvingToolpath.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/QuickEngrave.h"
#include "strategies/RoughToolpath.h"
#include "strategies/TextureToolpath.h"

#include <memory>

namespace {

// Yields null for a null bar and for one that is not a vdProgress, so the strategy then gets no
// progress object.
vdProgress* AsProgress(utProgressBar* progress)
{
    return dynamic_cast<vdProgress*>(progress);
}

bool RecalculateProfile(mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress)
{
    mcProfileParameterData params;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;
    std::unique_ptr<mcTool> tool;
    // Fills the five locals that the calculation takes. The tool stays owned by this function, so
    // the raw pointer passed on is valid just until it returns.
    if (!ReadProfileParameters(toolpath, params, tabs, ramping, leads, tool))
        return false;
    return CalculateProfileToolpath(false, params, tabs, ramping, leads, setup, tool.get(), AsProgress(progress),
                                    true) != nullptr;
}

struct Entry
{
    const char* editingDialog;
    StrategyRecalculation recalculate;
};

// The lambdas capture nothing, which lets them convert to plain function pointers. Names written
// out here must match the "EditingDialog" text stored in toolpaths, such as kDrillEditingDialog;
// changing one side alone makes the lookup return null.
const Entry kEntries[] = {
    {"KerfixFlatToolpathDialog", [](mcToolpath* t, const mcToolpathPosData& s,
                                    utProgressBar* p) { return RecalculateKerfixToolpath(t, s, AsProgress(p)); }},
    {"uiProfileMachineForm", RecalculateProfile},
    {"uiPocketMachineForm", [](mcToolpath* t, const mcToolpathPosData& s,
                               utProgressBar* p) { return RecalculatePocketToolpath(t, s, AsProgress(p)); }},
    {"uiQuickEngraveDialog", [](mcToolpath* t, const mcToolpathPosData& s,
                                utProgressBar* p) { return RecalculateQuickEngraveToolpath(t, s, AsProgress(p)); }},
    {"uiDrillForm",
     [](mcToolpath* t, const mcToolpathPosData& s, utProgressBar*) { return RecalculateDrillingToolpath(t, s); }},
    {"TextureForm",
     [](mcToolpath* t, const mcToolpathPosData& s, utProgressBar*) { return RecalculateTextureToolpath(t, s); }},
    {kFinishEditingDialog, [](mcToolpath* t, const mcToolpathPosData& s,
                              utProgressBar* p) { return RecalculateFinishToolpath(t, s, AsProgress(p)); }},
    {kRoughEditingDialog, [](mcToolpath* t, const mcToolpathPosData& s,
                             utProgressBar* p) { return RecalculateRoughingToolpath(t, s, AsProgress(p)); }},
    {"uiBevelCarveForm",
     [](mcToolpath* t, const mcToolpathPosData& s, utProgressBar*) { return RecalculatePrismCarvingToolpath(t, s); }},
    {"uiFlutingForm",
     [](mcToolpath* t, const mcToolpathPosData& s, utProgressBar*) { return RecalculateFlutingToolpath(t, s); }},
};

} // namespace

StrategyRecalculation FindStrategyRecalculation(const QString& editingDialog)
{
    for (const Entry& e : kEntries)
        if (editingDialog == QLatin1String(e.editingDialog))
            return e.recalculate;
    return nullptr;
}
