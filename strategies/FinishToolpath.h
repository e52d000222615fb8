#pragma once
// The 3D finishing strategy: a 2D area clearance (parallel offsets or a raster at an angle) inside a boundary, each
// of its moves then dropped onto the job's composite component model with the cutter's shape. The boundary is the
// selected closed vectors, offset by the record's allowance, or the material block's rectangle when nothing is
// selected. No command makes such a toolpath: they come with jobs read from files, and Recalculate All makes them
// again from the pocket record they keep. A calculation that yields nothing deletes the toolpath it recalculated,
// without a message.
//
// Lengths are in the job's units; the tool stays the caller's (the toolpath takes its own copy).

#include "machining/mcPocketParameterData.h"

#include <QString>

#include <memory>

class CalculatorDocument;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// The form's settings section, the type and the form of the toolpaths, and the strategy's strings.
inline const char* const kFinishFormSection = "uiFinishMachineForm";
inline const char* const kFinishToolpathType = "FinishMachine";
inline const char* const kFinishEditingDialog = "uiFinishMachineForm";
constexpr unsigned kFinishNameFormat = 573;    // "Acabamento 3D %d"
constexpr unsigned kCompositeModelEmpty = 669; // "O modelo composto está vazio"
// A cut below the material bottom by no more than this raises no warning.
constexpr double kFinishDepthSlack = 0.00099;

// The boundary of a 3D finishing or roughing calculation: the selected objects' contours (message 102 from the
// document when it gathers nothing), or the material block's rectangle when nothing is selected; flat at Z 0
// without open and duplicate vectors (message 229 when interactive and any was left out). `sources` receives the
// selection. Null when nothing is left.
std::unique_ptr<vdContourGroup> GatherModelBoundary(CalculatorDocument& document, bool interactive,
                                                    std::unique_ptr<veEntityGroup>& sources);

// The calculator (see above): the boundary gathered (message 229 when interactive and open or duplicate vectors
// were left out), BuildFinishToolpath, then the toolpath published: added for a nil toolpath identifier, else in
// the place of the toolpath of that identifier; with makePreview its 2D preview drawn at the tool's cut width.
// Null without a job or a record, and whenever nothing is published.
mcToolpath* CalculateFinishToolpath(bool interactive, mcPocketParameterData* data, const mcToolpathPosData* position,
                                    const mcTool* tool, vdProgress* progress, bool makePreview);

// The toolpath of the boundary, not yet published, its parameters stored: the area clearance of the (offset)
// boundary projected onto the composite model within the 3D default tolerance and above the material bottom.
// `preview`, when given, receives the clearance's boundary passes (null when there are none). Null for a missing
// or empty boundary, without a tool, for an empty composite model (message 669, also when not interactive), when
// the containment tree, the diagram or the clearance fails, when nothing projects, and after Cancel in message
// 127 (interactive only: the projected cut goes through the material).
mcToolpath* BuildFinishToolpath(bool interactive, vdContourGroup* boundary, const veEntityGroup* sources,
                                const mcTool* tool, mcPocketParameterData& data, const mcToolpathPosData& position,
                                vdProgress* progress, vdContourGroup** preview);

// The pocket record, "EditingDialog" "uiFinishMachineForm" and the type. False for no toolpath.
bool StoreFinishParameters(const QString& toolpathType, mcToolpath* toolpath, mcPocketParameterData& data);
// The finishing toolpath read back for editing and recalculation: its trimmed name, its source vectors selected,
// its identifier, a copy of its tool and its pocket keys when present; arcs are never preserved. False for no
// toolpath, without a job or without a tool.
bool ReadFinishParameters(mcToolpath* toolpath, mcPocketParameterData& data, mcTool** tool);
// Recalculate All: the record and tool read back, then the calculator, not interactive, with a preview.
bool RecalculateFinishToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress);

// The defaults of a new finishing form: the settings section ("CutDepth" 1.0, "Allowance" 0, "CutDirection",
// "DoRaster", "RampDistance"), arcs not preserved. Nothing writes them back.
void ReadFinishFormSettings(mcPocketParameterData& data);
