/*
 * Gives a new pocket set its unit-dependent defaults and lists its fields as a key table. The
 * shared reading and writing code reaches the fields through the untyped pointers of that table,
 * so a row's kind has to match the type of the field it points to.
 */
#include "machining/mcPocketParameterData.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcPocketParameterData::mcPocketParameterData()
{
    m_tolerance = GetDefaultTolerance(InMM(), 1);
    // The initialiser of RampDistance is the millimetre value, 25.0, so only a job in inches
    // replaces it.
    if (!InMM())
        RampDistance = 1.0;
}

std::vector<mcParameterKey> mcPocketParameterData::Keys()
{
    // The number after the conversion flag is the stored version the key is read from: a version 2
    // list is read down to RampDistance and the later fields keep their values. The two
    // second-colour rows default to a field that a row above has just read, so they must stay
    // below it.
    return {
        {"StartDepth", mcParameterKey::kDouble, &m_startDepth, true},
        {"CutDepth", mcParameterKey::kDouble, &m_cutDepth, true},
        {"CutDirection", mcParameterKey::kInt, &m_cutDirection},
        {"Allowance", mcParameterKey::kDouble, &m_allowance, true},
        {"Tolerance", mcParameterKey::kDouble, &m_tolerance, true},
        {"PreserveArcs", mcParameterKey::kBool, &m_preserveArcs},
        {"DoRaster", mcParameterKey::kBool, &DoRasterClearance, false, 2},
        {"RasterAngle", mcParameterKey::kDouble, &RasterAngle, false, 2},
        {"Do2ndRaster", mcParameterKey::kBool, &Do2ndRaster, false, 2},
        {"ProfileType", mcParameterKey::kInt, &ProfilePassType, false, 2},
        {"RasterAllowance", mcParameterKey::kDouble, &RasterAllowance, true, 2},
        {"DoRamping", mcParameterKey::kBool, &DoRamping, false, 2},
        {"RampDistance", mcParameterKey::kDouble, &RampDistance, true, 2},
        {"DoEngraving", mcParameterKey::kBool, &m_doEngraving, false, 3},
        {"EngravingStepover", mcParameterKey::kDouble, &m_engravingStepover, true, 3},
        {"UseNoseCone", mcParameterKey::kBoolInInt, &m_useNoseCone, false, 3},
        {"NumNoseConePasses", mcParameterKey::kInt, &m_numNoseConePasses, false, 3},
        {"NoseConeDepth", mcParameterKey::kDouble, &m_noseConeDepth, true, 3},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath, false, 4},
        {"UseAreaClearTool", mcParameterKey::kBool, &UseAreaClearTool, false, 5},
        {"PocketMode", mcParameterKey::kInt, &PocketMode, false, 6},
        {"SimColourMode", mcParameterKey::kInt, &m_simColourMode, false, 7},
        {"SimColour", mcParameterKey::kInt, &m_simColour, false, 7},
        {"2ndSimColourMode", mcParameterKey::kInt, &SecondSimColourMode, false, 7, &m_simColourMode},
        {"2ndSimColour", mcParameterKey::kInt, &SecondSimColour, false, 7, &m_simColour},
    };
}
