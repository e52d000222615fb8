/*
 * Ties the roughing settings to their stored names through a table of keys. The other set-up is
 * left to the member initialisers and the base class.
 */
#include "machining/mcRoughMachineData.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcRoughMachineData::mcRoughMachineData() {}

std::vector<mcParameterKey> mcRoughMachineData::Keys()
{
    // Each entry points at a member of this object, so the table must not outlive it, and a copy
    // of the object needs its own Keys() call.
    return {
        {"StartDepth", mcParameterKey::kDouble, &m_startDepth, true},
        {"Allowance", mcParameterKey::kDouble, &m_allowance, true},
        {"Tolerance", mcParameterKey::kDouble, &m_tolerance, true},
        {"PreserveArcs", mcParameterKey::kBool, &m_preserveArcs},
        {"DoRamping", mcParameterKey::kBool, &DoRamping},
        {"RampDistance", mcParameterKey::kDouble, &RampDistance, true},
        {"RoughingAllowance", mcParameterKey::kDouble, &RoughingAllowance, true},
        {"DoZLevelRoughing", mcParameterKey::kBool, &DoZLevelRoughing},
        {"ZLevelStrategy", mcParameterKey::kInt, &ZLevelStrategy},
        {"ZLevelProfile", mcParameterKey::kInt, &ZLevelProfile},
        {"RoughingRasterAngle", mcParameterKey::kDouble, &RoughingRasterAngle},
    };
}
