#pragma once
// The settings of a drilling toolpath. ToolpathUUID, when not nil, is the identity the toolpath of a calculation
// takes (so that it replaces the one recalculated); it is not written as a key. NewerVersion is set when the
// record was read from a toolpath of a later version than this one.
// Stored under the prefix "_dpd" (version 2), see mcParameterKeys.

#include "machining/mcParameterSet.h"
#include "platform/fw/fwGuid.h"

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
    UUID ToolpathUUID{};
    bool NewerVersion = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
