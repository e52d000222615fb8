#pragma once
// The prism carving strategy: every closed shape becomes a raised prism. A V-bit follows the shape's outline at the
// depth where its cone reaches the shape's centre line, so that sloped faces rise from the outline and meet in
// ridges; the material above the slope is first cleared in steps, each intermediate pass clearing the band inside
// the outline that the cone of the final pass reaches at that depth. One region per outer shape with its islands;
// the toolpath is a composite of the regions' clearances and outline passes in cutting order. A cut shallower than
// the full prism gives a prism with a flat top (the interactive calculation asks first, message 704).
//
// Every calculation of a form opened for a new toolpath adds a toolpath; a recalculation takes the edited one's
// place. A recalculation that yields nothing deletes the edited toolpath, except when the user declined the flat
// top or cancelled: that is the user's choice, and the toolpath and its preview stay.
//
// Lengths are in the job's units; the tool stays the caller's.

#include "machining/mcBevelCarveParameterData.h"

#include <memory>

class mcCompositeToolpath;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

inline const char* const kBevelCarveFormSection = "uiBevelCarveForm";
inline const char* const kBevelCarveToolpathType = "BevelCarving";
inline const char* const kBevelCarveEditingDialog = "uiBevelCarveForm";
constexpr unsigned kBevelCarveNameFormat = 702; // "Entalhe Prismático %d"
constexpr unsigned kPrismNotFullQuestion = 704; // the cut is short of the full prism: go on with a flat top?

// The depth below which a cut counts as short of the full prism: 0.05 mm or 0.001968503937 inch.
double PrismDepthSlack();

// The smallest cut depth that gives a fully formed prism for the selected closed vectors (the tool's depth at the
// largest clearance of their Voronoi diagram), 0 when it cannot be computed. Message 102 for an empty selection;
// 229 (interactive) when open or duplicate vectors were left out.
double ComputeMinimumBevelDepth(const mcTool* tool, bool interactive);

// The calculator (see above): the added or replacing toolpath, or null.
mcToolpath* CalculatePrismCarvingToolpath(bool interactive, mcBevelCarveParameterData* data,
                                          const mcToolpathPosData* position, const mcTool* tool, vdProgress* progress,
                                          bool makePreview);

// The toolpath of the closed contours, not yet published. *declined is set when the user refused the flat top
// (message 704, interactive only), *cancelled (when given) when a diagram was cancelled. With makePreview the 2D
// preview (the carving lines at 1.1 times the largest clearance, as cut widths) goes to *preview when given, else
// into the drawing under the toolpath's identifier.
mcCompositeToolpath* BuildPrismCarvingToolpath(vdContourGroup* contours, const veEntityGroup* sources,
                                               bool gatheringFlag, const mcBevelCarveParameterData& data,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               vdProgress* progress, bool makePreview, bool interactive,
                                               bool* declined, bool* cancelled = nullptr,
                                               std::unique_ptr<vdContourGroup>* preview = nullptr);

// The record, "EditingDialog" "uiBevelCarveForm" and the type. False for no toolpath.
bool StorePrismCarvingParameters(const QString& toolpathType, mcToolpath* toolpath, mcBevelCarveParameterData& data);
// Read back for editing and recalculation as the fluting toolpath is (trimmed name, sources selected, identifier,
// tool copy, the "_bcpd" keys when present).
bool ReadPrismCarvingParameters(mcToolpath* toolpath, mcBevelCarveParameterData& data, mcTool** tool);
// Recalculate All: never asks 704, always makes the preview.
bool RecalculatePrismCarvingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup);

// The form's check of "Calcular" after the tool: when StartDepth + CutDepth exceeds the material thickness, message
// 127 with OK and Cancel; true when the calculation goes on.
bool ConfirmPrismMaterialDepth(const mcBevelCarveParameterData& data);

// The form's settings section: CutDepth (1.0 by default) and CutDirection.
void ReadBevelCarveFormSettings(mcBevelCarveParameterData& data);
void WriteBevelCarveFormSettings(const mcBevelCarveParameterData& data);
