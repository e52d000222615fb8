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
class vdProgress;

// The form's settings section, the type and the form of the toolpaths, and the strategy's strings.
inline const char* const kRoughFormSection = "uiRoughMachineForm";
inline const char* const kRoughToolpathType = "RoughMachine";
inline const char* const kRoughEditingDialog = "uiRoughMachineForm";
constexpr unsigned kRoughNameFormat = 574;      // "Desbaste 3D %d"
constexpr unsigned kLargeAllowance = 576;       // "Grande folga de maquinação seleccionada ..."
constexpr unsigned kZLevelRoughingFailed = 643; // no Z-level toolpath resulted
constexpr unsigned kRasterRoughingFailed = 644; // no projected raster resulted
// The setting under which message 576 remembers its "do not show again" box.
constexpr unsigned kLargeAllowanceSetting = 1375;
// Message 576 is shown for an allowance above this share of the tool's radius.
constexpr double kLargeAllowanceShare = 0.41;
// The boundary mode of the relief machining of a roughing: no widening for the raster, the tool radius for
// Z-level.
constexpr int kRoughBoundaryMode = 6;
// The hint that keeps the model's cells below the roughing floor where they are (unset cells go to the floor).
constexpr int kKeepCellsBelowFloorHint = 4;

// The calculator: the boundary gathered as for finishing (message 229 when interactive), offset by the record's
// boundary offset; the relief machining of the composite model's top side with the roughing tolerance and allowance
// (RoughingTolerance, RoughingModelAllowance) above the floor (the composite's base height, at least the material
// bottom); its toolpath named, given the selection, stored and published: added for a nil identifier, else in the
// place of the toolpath of that identifier, and shown. Interactive only: message 576 (OK and Cancel, with its "do
// not show again" box) for an allowance above 0.41 tool radii, 669 for an empty composite, 643 or 644 when the
// machining gives nothing; such a failure also deletes the toolpath recalculated. Null without a job or its model
// manager, and whenever nothing is published.
mcToolpath* CalculateRoughingToolpath(bool interactive, mcRoughMachineData* data, const mcToolpathPosData* position,
                                      const mcTool* tool, vdProgress* progress);
// Recalculate All: the record and tool read back, then the calculator, not interactive.
bool RecalculateRoughingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress);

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
