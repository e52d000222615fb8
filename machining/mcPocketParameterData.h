#pragma once
// The settings of a pocket: the shared fields, the raster clearance (angle, a second raster at right angles, the
// boundary pass first, last or none, its allowance), ramping, the area clearance tool and the simulation display of the
// second toolpath a calculation makes. AssociationUUID (shared by the toolpaths calculated together) and
// ToolpathNotes are not written as keys; the calculators copy them to the toolpaths they make.
// Stored under the prefix "_pkpd" (version 7), see mcParameterKeys.

#include "machining/mcParameterSetEnums.h"
#include "machining/mcToolpathParameterSet.h"

#include <QString>

#include <cstdint>
#include <vector>

class mcPocketParameterData : public mcToolpathParameterSet<mcPocketParameterData>
{
public:
    static constexpr int32_t kVersion = 7;
    static constexpr bool kRequiresVersion = true;
    static constexpr const char* kPrefix = "_pkpd";
    // Where the boundary pass of a raster clearance goes.
    enum ProfilePassTypes : int32_t
    {
        PROFILE_NONE = 0,
        PROFILE_FIRST = 1,
        PROFILE_LAST = 2,
    };

    // The defaults of a new set in the job's units.
    mcPocketParameterData();

    int32_t PocketMode = POCKET_NORMAL;
    bool DoRasterClearance = false;
    double RasterAngle = 0.0;
    bool Do2ndRaster = false;
    int32_t ProfilePassType = PROFILE_LAST;
    double RasterAllowance = 0.0;
    bool DoRamping = false;
    double RampDistance = 25.0;
    bool ProjectToolpath = false;
    bool UseAreaClearTool = false;
    UUID AssociationUUID{};
    QString ToolpathNotes;
    int32_t SecondSimColourMode = 0;
    int32_t SecondSimColour = kNoSimColour;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
