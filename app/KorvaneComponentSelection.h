#pragma once
// What the component manager pages read of the job's selection: the component previews in it, whether a node is
// shown selected, and the tilt and fade shared by the selected components (the list page's summary).
//
// User-interface thread only.

#include "geometry/gePoint2.h"
#include "platform/fw/fwGuid.h"

#include <vector>

class KorvaneCadDoc;
class KorvaneModelManager;
class cmObjectNode;
class vcCadModelPreview;

// The tilt or fade shared by the selected components: common start and end points (unset when mixed or when no
// component has them), the first non-zero angle or the first component's amount, and whether any has it on.
struct KorvaneComponentSlope
{
    gePoint2 start;
    gePoint2 end;
    double value = 0.0;
    bool enabled = false;
};

namespace KorvaneComponentSelection {
// Starts or ends further apart than this count as mixed.
constexpr double kPointTolerance = 0.00001;

// The open job's model manager, or null.
KorvaneModelManager* GetModelManager(KorvaneCadDoc* doc);
// The nodes of the selection's component previews whose component still exists, in selection order.
std::vector<cmObjectNode*> SelectedComponents(KorvaneCadDoc* doc);
// False without a job or a selection; otherwise whether a selected preview's component exists, with `several`
// set when more than one does.
bool GetSelectedComponentCount(KorvaneCadDoc* doc, bool* several);
// A component preview of the selection refers to the node; the preview is handed back.
bool IsComponentSelected(KorvaneCadDoc* doc, const UUID& node, vcCadModelPreview** preview);
// The tilt (angle in degrees) and the fade (amount 0 to 1) of the selected components; false without any.
bool GatherTilt(const std::vector<cmObjectNode*>& components, KorvaneComponentSlope& out);
bool GatherFade(const std::vector<cmObjectNode*>& components, KorvaneComponentSlope& out);
} // namespace KorvaneComponentSelection
