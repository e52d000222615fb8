#pragma once
// The 2D picture of a 3D component of the component tree. Moving or scaling the picture moves or scales the
// component; deleting the picture deletes the component, unless its link was cleared first (ClearModelId), as
// undo snapshots do. A preview whose component is gone stays a plain picture.
//
// Previews clear display flag 0x02, so a hidden preview is neither drawn nor taken by box selection, and stand
// before every other object of their layer.

#include "drawing/vcCadBitmap.h"
#include "platform/fw/fwGuid.h"

class vcCadModelPreviewTree;

class vcCadModelPreview : public vcCadBitmap
{
    FW_DECLARE_SERIAL(vcCadModelPreview)
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kMaxPreviewPixels = 500000;

    // For reading: unlinked.
    vcCadModelPreview();
    // Linked to the node of the current tree, with the node's rendered picture.
    explicit vcCadModelPreview(const UUID& node);
    // Removes the linked node from the tree (and rebuilds the composite model unless the document is closing).
    ~vcCadModelPreview() override;

    // Version 1 after the bitmap block: version, component id (16 raw bytes). Reading makes palette index 0 the
    // transparent index with pure green as transparent colour.
    void Serialize(fwArchive& ar) override;

    void CreateNewId() override;
    // Moves the component by the matrix and renders the picture again; only empties the cache without a node.
    void Transform(const geMatrix3& m) override;
    void ShowPropertiesDialog() override;
    bool IsModelPreview() const override { return true; }

    const UUID& GetComponentId() const { return m_componentId; }
    // The tree holding the node, or null for a nil id or a missing node.
    vcCadModelPreviewTree* GetComponentNode() const;
    bool HasComponentNode() const { return GetComponentNode() != nullptr; }
    void RefreshImage();
    void UpdateComponentModel();
    // Unlinks the preview from its component.
    void ClearModelId();
    // Links the preview to the component node (undo links a restored preview to the group it made again).
    void SetModelId(const UUID& node) { m_componentId = node; }
    // Deletes the picture and its frame.
    void ReleaseImage() { vcCadBitmap::ReleaseImage(); }

private:
    // Renders the node's picture and places it; false when the node cannot render.
    bool RenderFromNode(vcCadModelPreviewTree* tree);

    UUID m_componentId{};
};
