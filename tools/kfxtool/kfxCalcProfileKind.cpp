// kfxtool calc profile: a profile (or one of its inlay modes) of the job's vectors as a new profile form calculates
// it. The records start with their defaults (no ramps, leads or tabs), the default name of the mode from the
// profile forms' one name counter; --param sets their fields by these names (lengths in the job's units):
//
//   profile  Name, StartDepth, CutDepth, CutDirection (0 climb, 1 conventional), ProfileType (0 outside, 1 inside,
//            2 on), Allowance, Tolerance, ProfileMode (0 profile, 1 male inlay, 2 stepped male inlay, 3 female
//            inlay), KeepStartPoints, SquareCorners, CornerSharpen, UseTabs, TabLength, TabThickness, 3dTabs,
//            DoFluting, InlayStepDepth, InlayStepWidth, DoEngraving, UseNoseCone, NoseConeDepth,
//            NumNoseConePasses, ProjectToolpath
//   ramping  DoRamping, RampType (0 linear, 1 zig zag, 2 spiral), RampConstraint (0 distance, 1 angle),
//            RampDistance, RampAngle, RampMaxAngleDist, RampOnLeadIn
//   leads    DoLeadIn, DoLeadOut, LeadType (0 straight, 1 arc), LeadLength, LinearLeadAngle, CircularLeadRadius,
//            OvercutDistance
//   tabs     AutoTabTypeIndex, NumTabs, TabDistance, MinNumTabs, MaxNumTabs, TabAtStart
//
// The inlay modes fix the side (outside for the plugs, inside for the opening) and clear the corner options, as
// the form does; the step fields count only for the stepped plug. --add-tabs DIST,LEAST,MOST,ATSTART (ATSTART 0
// or 1) first puts tabs on the selected vectors as the tab form's "Adicionar Pontes" does. --tool is needed.

#include "machining/mcLeadInOutData.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

#include <QStringList>

namespace {

// The default name formats of the four modes.
constexpr unsigned kModeNameFormats[4] = {354, 694, 697, 695};

// An enumerated field set through a whole number within 0 .. last.
template <class Enum> kfxCalcParam EnumField(const char* name, Enum& field, int last)
{
    return kfxCalcParam{QString::fromLatin1(name), [&field, last](const QString& value) {
                            bool ok = false;
                            const int v = value.toInt(&ok);
                            if (!ok || v < 0 || v > last)
                                return false;
                            field = Enum(v);
                            return true;
                        }};
}

// --add-tabs DIST,LEAST,MOST,ATSTART on the selection; false (the context failed) for a value that is not one.
bool AddTabs(kfxCalcContext& context, const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    bool ok = parts.size() == 4;
    double distance = 0.0;
    int least = 0, most = 0, atStart = 0;
    if (ok)
        distance = parts[0].toDouble(&ok);
    if (ok)
        least = parts[1].toInt(&ok);
    if (ok)
        most = parts[2].toInt(&ok);
    if (ok)
        atStart = parts[3].toInt(&ok);
    if (!ok || (atStart != 0 && atStart != 1)) {
        context.Fail(QStringLiteral("not tabs DIST,LEAST,MOST,ATSTART (ATSTART 0 or 1): %1").arg(value));
        return false;
    }
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->AddTabsToSelection(distance, least, most, atStart == 1);
    return true;
}

mcToolpath* RunProfile(kfxCalcContext& context)
{
    mcProfileParameterData params;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", params.m_name),
        kfxCalcField("StartDepth", params.m_startDepth, utValueRules::kDepth),
        kfxCalcField("CutDepth", params.m_cutDepth, utValueRules::kCutDepth),
        kfxCalcField("CutDirection", params.m_cutDirection),
        kfxCalcField("ProfileType", params.m_profileSide),
        kfxCalcField("Allowance", params.m_allowance),
        kfxCalcField("Tolerance", params.m_tolerance),
        kfxCalcField("ProfileMode", params.ProfileMode),
        kfxCalcField("KeepStartPoints", params.KeepStartPoints),
        kfxCalcField("SquareCorners", params.CreateSquareCorners),
        kfxCalcField("CornerSharpen", params.CornerSharpen),
        kfxCalcField("UseTabs", params.UseTabs),
        kfxCalcField("TabLength", params.TabLength),
        kfxCalcField("TabThickness", params.TabThickness),
        kfxCalcField("3dTabs", params.Use3dTabs),
        kfxCalcField("DoFluting", params.DoFluting),
        kfxCalcField("InlayStepDepth", params.InlayStepDepth, utValueRules::kDepth),
        kfxCalcField("InlayStepWidth", params.InlayStepWidth),
        kfxCalcField("DoEngraving", params.m_doEngraving),
        kfxCalcField("UseNoseCone", params.m_useNoseCone),
        kfxCalcField("NoseConeDepth", params.m_noseConeDepth, utValueRules::kDepth),
        kfxCalcField("NumNoseConePasses", params.m_numNoseConePasses),
        kfxCalcField("ProjectToolpath", params.ProjectToolpath),
        kfxCalcField("DoRamping", ramping.DoRamping),
        EnumField("RampType", ramping.RampType, RAMP_SPIRAL),
        EnumField("RampConstraint", ramping.RampConstraint, CONSTRAIN_ANGLE),
        kfxCalcField("RampDistance", ramping.RampDistance),
        kfxCalcField("RampAngle", ramping.RampAngle),
        kfxCalcField("RampMaxAngleDist", ramping.RampMaxAngleDist),
        kfxCalcField("RampOnLeadIn", ramping.RampOnLeadIn),
        kfxCalcField("DoLeadIn", leads.DoLeadIn),
        kfxCalcField("DoLeadOut", leads.DoLeadOut),
        EnumField("LeadType", leads.LeadType, CIRCULAR_LEAD),
        kfxCalcField("LeadLength", leads.LeadLength),
        kfxCalcField("LinearLeadAngle", leads.LinearLeadAngle),
        kfxCalcField("CircularLeadRadius", leads.CircularLeadRadius),
        kfxCalcField("OvercutDistance", leads.OvercutDistance),
        kfxCalcField("AutoTabTypeIndex", tabs.AutoTabTypeIndex),
        kfxCalcField("NumTabs", tabs.NumTabs),
        kfxCalcField("TabDistance", tabs.TabDistance),
        kfxCalcField("MinNumTabs", tabs.MinNumTabs),
        kfxCalcField("MaxNumTabs", tabs.MaxNumTabs),
        kfxCalcField("TabAtStart", tabs.TabAtStart),
    };
    // The name of the mode comes first, so that a Name given replaces it.
    for (const auto& [name, value] : context.params)
        if (name == QLatin1String("ProfileMode"))
            params.ProfileMode = value.toInt();
    if (params.ProfileMode < PROFILE_NORMAL || params.ProfileMode > PROFILE_FEMALE_INLAY) {
        context.Fail(QStringLiteral("ProfileMode is 0 to 3"));
        return nullptr;
    }
    params.SetName(MakeDefaultToolpathName(kModeNameFormats[params.ProfileMode], ProfileNameCounter));
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind profile needs the tool (--tool)"));
        return nullptr;
    }
    if (params.ProfileMode != PROFILE_NORMAL) {
        params.m_profileSide = params.ProfileMode == PROFILE_FEMALE_INLAY ? PROFILE_INSIDE : PROFILE_OUTSIDE;
        params.CreateSquareCorners = false;
        params.CornerSharpen = false;
    }
    if (params.ProfileMode == PROFILE_STEPPED_MALE_INLAY) {
        if (!(params.InlayStepDepth > 0.0) || !(params.m_cutDepth > params.InlayStepDepth) ||
            !(params.InlayStepWidth > 0.0)) {
            context.Fail(QStringLiteral("the stepped male inlay needs 0 < InlayStepDepth < CutDepth and "
                                        "InlayStepWidth above 0"));
            return nullptr;
        }
    } else {
        params.InlayStepDepth = 0.0;
        params.InlayStepWidth = 0.0;
    }
    for (const auto& [name, value] : context.options)
        if (name == QLatin1String("add-tabs") && !AddTabs(context, value))
            return nullptr;

    return CalculateProfileToolpath(context.interactive, params, tabs, ramping, leads, context.setup, context.tool,
                                    nullptr, context.makePreview);
}

const kfxCalcKind s_profile("profile", RunProfile, {QStringLiteral("add-tabs")});

} // namespace
