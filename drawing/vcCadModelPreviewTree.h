#pragma once
// What a component preview needs of the open document's component tree: its nodes by UUID, their placement, the
// preview picture a node renders of itself, and the rebuild of the composite model. The component tree of the 3D
// view implements it and installs itself while a document is open; tests install a recording tree.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "platform/fw/fwGuid.h"

#include <memory>

class vcCadBitmapImage;

class vcCadModelPreviewTree
{
public:
    // The name of the node's UUID parameter that names its current preview.
    static constexpr const char* kAssociatedPreview = "ASSOCIATED_PREVIEW";
    // The preview option of a node's rendering for component previews.
    static constexpr int kPreviewOption = 3;

    virtual ~vcCadModelPreviewTree();

    virtual bool HasNode(const UUID& node) const = 0;
    // Takes the node out of the tree and deletes it.
    virtual void RemoveNode(const UUID& node) = 0;
    // Sets the node's UUID parameter (ASSOCIATED_PREVIEW for the preview's id).
    virtual void SetNodeUUIDParameter(const UUID& node, const char* name, const UUID& value) = 0;
    virtual bool GetPlacement(const UUID& node, geMatrix3& placement) const = 0;
    // The node takes the placement and marks itself changed.
    virtual void SetPlacement(const UUID& node, const geMatrix3& placement) = 0;
    // The node's preview picture of at most maxPixels pixels and the 2D box the component covers (invalid when
    // it covers nothing); null when it cannot render.
    virtual std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID& node, int maxPixels, int option,
                                                            geBox2& box) = 0;
    // The model manager rebuilds the composite model (with progress).
    virtual void UpdateComponentModel() = 0;
    // True while the document is being destroyed (then deleting previews rebuilds nothing).
    virtual bool IsDocumentClosing() const = 0;
    // The document is told that a component preview changed (its properties command).
    virtual void ComponentPreviewChanged(const UUID& node) = 0;

    // The tree of the open document, or null.
    static vcCadModelPreviewTree* Current();
    static void SetCurrent(vcCadModelPreviewTree* tree);
};
