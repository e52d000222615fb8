/*
 * Lists the stored settings as keys that point at this object's own members, so the list must not
 * outlive the object.
 */
#include "machining/mcBevelCarveParameterData.h"

#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcBevelCarveParameterData::mcBevelCarveParameterData() {}

std::vector<mcParameterKey> mcBevelCarveParameterData::Keys()
{
    return {
        {"StartDepth", mcParameterKey::kDouble, &StartDepth, true},
        {"CutDepth", mcParameterKey::kDouble, &CutDepth, true},
        {"CutDirection", mcParameterKey::kInt, &CutDirection},
    };
}
