/*
 * Gives a new profile set its unit-dependent defaults and lists its fields as a key table for the
 * shared reading and writing code. What the constructor sets also matters to reading, since a key
 * the list lacks takes the field's current value.
 */
#include "machining/mcProfileParameterData.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcProfileParameterData::mcProfileParameterData()
{
    m_tolerance = GetDefaultTolerance(InMM(), 1);
    // The initialisers 12.0 and 3.0 are millimetres; a job in inches needs lengths of its own.
    if (!InMM()) {
        TabLength = 0.5;
        TabThickness = 0.125;
    }
}

std::vector<mcParameterKey> mcProfileParameterData::Keys()
{
    // Rows without a version number are read from version 0 on. A version 4 list stops after
    // DoFluting, so ProfileMode and the inlay steps keep their values, while a list without a
    // version counts as 999 and reaches the whole table.
    return {
        {"StartDepth", mcParameterKey::kDouble, &m_startDepth, true},
        {"CutDepth", mcParameterKey::kDouble, &m_cutDepth, true},
        {"CutDirection", mcParameterKey::kInt, &m_cutDirection},
        {"ProfileType", mcParameterKey::kInt, &m_profileSide},
        {"Allowance", mcParameterKey::kDouble, &m_allowance, true},
        {"Tolerance", mcParameterKey::kDouble, &m_tolerance, true},
        {"PreserveArcs", mcParameterKey::kBool, &m_preserveArcs},
        {"KeepStatrPoints", mcParameterKey::kBool, &KeepStartPoints},
        {"SquareCorners", mcParameterKey::kBool, &CreateSquareCorners},
        {"CornerSharpen", mcParameterKey::kBool, &CornerSharpen},
        {"UseTabs", mcParameterKey::kBool, &UseTabs},
        {"TabLength", mcParameterKey::kDouble, &TabLength, true},
        {"TabThickness", mcParameterKey::kDouble, &TabThickness, true},
        {"3dTabs", mcParameterKey::kBool, &Use3dTabs},
        {"DoEngraving", mcParameterKey::kBool, &m_doEngraving, false, 2},
        {"EngravingStepover", mcParameterKey::kDouble, &m_engravingStepover, true, 2},
        {"UseNoseCone", mcParameterKey::kBoolInInt, &m_useNoseCone, false, 2},
        {"NumNoseConePasses", mcParameterKey::kInt, &m_numNoseConePasses, false, 2},
        {"NoseConeDepth", mcParameterKey::kDouble, &m_noseConeDepth, true, 2},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath, false, 3},
        {"DoFluting", mcParameterKey::kBool, &DoFluting, false, 4},
        {"ProfileMode", mcParameterKey::kInt, &ProfileMode, false, 5},
        {"InlayStepDepth", mcParameterKey::kDouble, &InlayStepDepth, true, 6},
        {"InlayStepWidth", mcParameterKey::kDouble, &InlayStepWidth, true, 6},
    };
}
