#pragma once
// The settings of a drilling toolpath.
// Stored under the prefix "_dpd" (version 2), see mcParameterKeys.

#include "machining/mcParameterSet.h"

#include <cstdint>
#include <vector>

class mcDrillParameterData : public mcParameterSet<mcDrillParameterData>
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr const char* kPrefix = "_dpd";

    // The defaults of a new set in the job's units.
    mcDrillParameterData();

    double StartDepth = 0.0;
    double CutDepth = 0.0;
    double PeckRetractGap = 0.0;
    bool DoPeckDrill = false;
    bool ProjectToolpath = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
