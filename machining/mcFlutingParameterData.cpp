/*
 * Ties each fluting setting to its key name and value kind in one table.
 */
#include "machining/mcFlutingParameterData.h"

#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcFlutingParameterData::mcFlutingParameterData() {}

std::vector<mcParameterKey> mcFlutingParameterData::Keys()
{
    // The entries hold addresses of this object's members, so the table must not outlive it and a
    // copy needs its own.
    return {
        {"StartDepth", mcParameterKey::kDouble, &StartDepth, true},
        {"CutDepth", mcParameterKey::kDouble, &CutDepth, true},
        {"FluteType", mcParameterKey::kInt, &FluteType},
        {"RampType", mcParameterKey::kInt, &RampType},
        {"UseRampRatio", mcParameterKey::kBool, &UseRampRatio},
        {"RampRatio", mcParameterKey::kDouble, &RampRatio},
        {"RampLength", mcParameterKey::kDouble, &RampLength, true},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath},
    };
}
