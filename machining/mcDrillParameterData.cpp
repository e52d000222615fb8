/*
 * Binds the stored names of the drilling settings to the members that hold them.
 */
#include "machining/mcDrillParameterData.h"

#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcDrillParameterData::mcDrillParameterData() {}

// The entries point into this object: they must not outlive it, and a copy needs its own table.
std::vector<mcParameterKey> mcDrillParameterData::Keys()
{
    return {
        {"StartDepth", mcParameterKey::kDouble, &StartDepth, true},
        {"CutDepth", mcParameterKey::kDouble, &CutDepth, true},
        {"RetractGap", mcParameterKey::kDouble, &PeckRetractGap, true},
        {"PeckDrill", mcParameterKey::kBool, &DoPeckDrill},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath, false, 2},
    };
}
