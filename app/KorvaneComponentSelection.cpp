/*
 * Walks the job's selection list, picks out the component previews and matches them to nodes
 * through their component ids. SelectedComponents gives the node pointers that GatherTilt and
 * GatherFade then reduce to one summary through the shared Gather template. The nodes stay owned
 * by the tree, so the list should be used at once and not kept across changes to it.
 */
#include "app/KorvaneComponentSelection.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneModelManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcSelectionList.h"
#include "view3d/cmObjectNode.h"

#include <cmath>

namespace {

vcCadModelPreview* PreviewOf(vcCadObject* object)
{
    // The static cast relies on IsModelPreview being true only for this class.
    return object && object->IsModelPreview() ? static_cast<vcCadModelPreview*>(object) : nullptr;
}

// Compares each axis by itself, not the distance: points 0.000008 apart in both x and y are about
// 0.0000113 apart, yet count as equal.
bool Differs(const gePoint2& a, const gePoint2& b)
{
    return std::fabs(a.x - b.x) > KorvaneComponentSelection::kPointTolerance ||
           std::fabs(a.y - b.y) > KorvaneComponentSelection::kPointTolerance;
}

// The common start and end over the components' own; `take` reads one component's points and value.
template <class Take> bool Gather(const std::vector<cmObjectNode*>& components, KorvaneComponentSlope& out, Take take)
{
    out = KorvaneComponentSlope{};
    if (components.empty())
        return false;
    gePoint2 start;
    gePoint2 end;
    bool startsMixed = false;
    bool endsMixed = false;
    bool first = true;
    for (const cmObjectNode* node : components) {
        gePoint2 s;
        gePoint2 e;
        double value = 0.0;
        bool enabled = false;
        take(*node, s, e, value, enabled);
        // A component without a start is passed over and does not make the result mixed. Others
        // are compared with the first start found, not with their neighbour: x values 0, 0.000008
        // and 0.000016 are mixed because the third is too far from the first.
        if (!s.IsInvalid()) {
            if (start.IsInvalid())
                start = s;
            else if (Differs(start, s))
                startsMixed = true;
        }
        if (!e.IsInvalid()) {
            if (end.IsInvalid())
                end = e;
            else if (Differs(end, e))
                endsMixed = true;
        }
        if (first)
            out.value = value;
        first = false;
        out.enabled = out.enabled || enabled;
    }
    // One mixed end drops both points. With starts all at (0, 0) but ends at (10, 0) and (20, 0),
    // start and end both stay unset.
    if (!startsMixed && !endsMixed) {
        out.start = start;
        out.end = end;
    }
    return true;
}

} // namespace

namespace KorvaneComponentSelection {

KorvaneModelManager* GetModelManager(KorvaneCadDoc* doc)
{
    return doc ? doc->GetModelManager() : nullptr;
}

std::vector<cmObjectNode*> SelectedComponents(KorvaneCadDoc* doc)
{
    std::vector<cmObjectNode*> nodes;
    KorvaneModelManager* models = GetModelManager(doc);
    if (!models)
        return nodes;
    // The document needs no test here, since a null one has already given a null manager. A node
    // shown by two selected previews is listed twice.
    vcSelectionList* selection = doc->GetSelection();
    for (POSITION pos = selection ? selection->GetHeadPosition() : nullptr; pos;)
        if (vcCadModelPreview* preview = PreviewOf(vcCadObjectList::GetNext(pos)))
            if (cmObjectNode* node = models->FindNode(preview->GetComponentId()))
                nodes.push_back(node);
    return nodes;
}

bool GetSelectedComponentCount(KorvaneCadDoc* doc, bool* several)
{
    if (several)
        *several = false;
    if (!doc || !doc->GetSelection())
        return false;
    const size_t count = SelectedComponents(doc).size();
    if (several)
        *several = count > 1;
    return count > 0;
}

// Compares ids alone without asking the model manager, so unlike SelectedComponents it also
// matches a preview whose component no longer exists. The first match wins.
bool IsComponentSelected(KorvaneCadDoc* doc, const UUID& node, vcCadModelPreview** preview)
{
    if (preview)
        *preview = nullptr;
    vcSelectionList* selection = doc ? doc->GetSelection() : nullptr;
    for (POSITION pos = selection ? selection->GetHeadPosition() : nullptr; pos;)
        if (vcCadModelPreview* candidate = PreviewOf(vcCadObjectList::GetNext(pos));
            candidate && candidate->GetComponentId() == node) {
            if (preview)
                *preview = candidate;
            return true;
        }
    return false;
}

bool GatherTilt(const std::vector<cmObjectNode*>& components, KorvaneComponentSlope& out)
{
    double angle = 0.0; // the first non-zero angle
    const bool any =
        Gather(components, out, [&](const cmObjectNode& node, gePoint2& s, gePoint2& e, double&, bool& on) {
            double own = 0.0;
            node.GetTilt(s, e, &own);
            on = node.tiltEnabled;
            // Zero doubles as "none found yet", so angles 0, 15, 30 give 15. Gather's own value is
            // left unused and replaced after the walk.
            if (angle == 0.0)
                angle = own;
        });
    out.value = angle;
    return any;
}

bool GatherFade(const std::vector<cmObjectNode*>& components, KorvaneComponentSlope& out)
{
    // Here the first component's amount stands even when it is zero: amounts 0 and 0.5 give 0.
    return Gather(components, out, [](const cmObjectNode& node, gePoint2& s, gePoint2& e, double& value, bool& on) {
        node.GetFade(s, e, &value);
        on = node.fadeEnabled;
    });
}

} // namespace KorvaneComponentSelection
