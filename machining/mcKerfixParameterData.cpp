/*
 * Sets the starting tolerance of V-bit carving and ties each setting to its key.
 */
#include "machining/mcKerfixParameterData.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcKerfixParameterData::mcKerfixParameterData()
{
    // The class gives Tolerance no initial value, so without this line it would be indeterminate.
    Tolerance = GetDefaultTolerance(InMM(), 2);
}

std::vector<mcParameterKey> mcKerfixParameterData::Keys()
{
    // The addresses are this object's own, so the table must not outlive it.
    return {
        {"StartDepth", mcParameterKey::kDouble, &StartDepth, true},
        {"FlatDepth", mcParameterKey::kDouble, &FlatDepth, true},
        {"Tolerance", mcParameterKey::kDouble, &Tolerance, true},
        {"PreserveArcs", mcParameterKey::kBool, &PreserveArcs},
        {"DoFlatBottom", mcParameterKey::kBool, &DoFlatBottom},
        {"UseAreClearTool", mcParameterKey::kBool, &UseAreaClearTool},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath, false, 2},
    };
}
