#pragma once
// The settings of fluting: FluteType 0 ramps over the whole flute, 1 at the start, 2 at both ends; RampType 0
// linear, 1 smooth; the ramp length is RampRatio of the flute (UseRampRatio) or RampLength.
// ToolpathUUID, when not nil, is the toolpath a calculation replaces; NewerVersion is set when the record was read
// from a toolpath of a later version. Neither is written as a key.
// Stored under the prefix "_mcfpd" (version 1), see mcParameterKeys.

#include "machining/mcParameterSet.h"
#include "platform/fw/fwGuid.h"

#include <cstdint>
#include <vector>

class mcFlutingParameterData : public mcParameterSet<mcFlutingParameterData>
{
public:
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kPrefix = "_mcfpd";

    // The defaults of a new set in the job's units.
    mcFlutingParameterData();

    double StartDepth = 0.0;
    double CutDepth = 0.0;
    int32_t FluteType = 0;
    int32_t RampType = 0;
    bool UseRampRatio = true;
    double RampRatio = 1.0;
    double RampLength = 0.0;
    bool ProjectToolpath = false;
    UUID ToolpathUUID{};
    bool NewerVersion = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
