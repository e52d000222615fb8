#pragma once
// The 3D roughing strategy: the bulk of the material above the job's composite component model removed by Z-level
// passes or a 3D raster inside a boundary, leaving an allowance on the model for finishing. The boundary is the
// selected closed vectors, offset by the record's boundary offset, or the material block's rectangle when nothing
// is selected. No command makes such a toolpath: they come with jobs read from files, and Recalculate All makes
// them again from the roughing record they keep.
//
// Lengths are in the job's units; the tool stays the caller's.

#include "machining/mcRoughMachineData.h"

#include <QString>

class mcTool;
class mcToolpath;
class mcToolpathPosData;

// The form's settings section, the type and the form of the toolpaths, and the strategy's strings.
inline const char* const kRoughFormSection = "uiRoughMachineForm";
inline const char* const kRoughToolpathType = "RoughMachine";
inline const char* const kRoughEditingDialog = "uiRoughMachineForm";
constexpr unsigned kRoughNameFormat = 574; // "Desbaste 3D %d"

// The tolerance of a roughing in the job's units: the 3D default tolerance, a fifth of it when the material block
// is narrower and shorter than 75 mm (3 inches).
double RoughingTolerance(double blockWidth, double blockHeight, bool inMM);
// The allowance left on the model: the record's, at least twice the tolerance.
double RoughingModelAllowance(double roughingAllowance, double tolerance);

// The roughing record, "EditingDialog" "uiRoughMachineForm" and the type. False for no toolpath.
bool StoreRoughingParameters(const QString& toolpathType, mcToolpath* toolpath, mcRoughMachineData& data);
// The roughing toolpath read back for editing and recalculation: its trimmed name, its source vectors selected,
// its identifier, a copy of its tool and its keys when "_pkpdVersion" is present (the lengths converted when the
// record was stored in other units). False for no toolpath, without a job or without a tool.
bool ReadRoughingParameters(mcToolpath* toolpath, mcRoughMachineData& data, mcTool** tool);

// The defaults of a new roughing form from its settings section: "RoughingRasterAngle", the allowance of the job's
// units ("RoughingAllowanceMM" or "RoughingAllowanceInches"; 1.0 mm or 0.04 inch when the record's is not above
// 0), "RoughingDoZlevelRoughing", "RoughingZlevelStrategy" and "RoughingZLevelProfile". Nothing writes them back.
void ReadRoughFormSettings(mcRoughMachineData& data);
