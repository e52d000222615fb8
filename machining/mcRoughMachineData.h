#pragma once
// The settings of 3D roughing, stored under the pocket set's prefix: the shared fields, the roughing allowance, Z-level
// roughing with its strategy and profile, the raster angle and ramping. The tolerance starts at the 3D default.
// Stored under the prefix "_pkpd" (version 1), see mcParameterKeys.

#include "machining/mcParameterSetEnums.h"
#include "machining/mcToolpathParameterSet.h"

#include <QString>

#include <cstdint>
#include <vector>

class mcRoughMachineData : public mcToolpathParameterSet<mcRoughMachineData>
{
public:
    static constexpr int32_t kVersion = 1;
    static constexpr bool kRequiresVersion = true;
    static constexpr const char* kPrefix = "_pkpd";

    // The defaults of a new set in the job's units.
    mcRoughMachineData();

    double RoughingAllowance = 0.0;
    bool DoZLevelRoughing = true;
    int32_t ZLevelStrategy = 0;
    int32_t ZLevelProfile = 1;
    double RoughingRasterAngle = 0.0;
    bool DoRamping = false;
    double RampDistance = 0.0;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
