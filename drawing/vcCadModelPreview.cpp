/*
 * Keeps a bitmap in the drawing in step with a component node that it knows by UUID alone. No tree
 * pointer is stored: each operation asks GetComponentNode afresh, so a closed document or a
 * removed node turns it into a no-op instead of leaving a dangling pointer. Edits go to the node
 * first, then the picture is rendered from it, and the composite model is rebuilt last.
 */
#include "drawing/vcCadModelPreview.h"

#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUuid.h"

FW_IMPLEMENT_SERIAL(vcCadModelPreview, vcCadBitmap, 1)

vcCadModelPreview::vcCadModelPreview()
{
    SetDisplayFlag(kDisplayAlways, false);
}

vcCadModelPreview::vcCadModelPreview(const UUID& node) : m_componentId(node)
{
    // The base constructor sets this flag, so it has to be cleared in each constructor and again
    // after reading.
    SetDisplayFlag(kDisplayAlways, false);
    if (vcCadModelPreviewTree* tree = GetComponentNode())
        RenderFromNode(tree);
}

vcCadModelPreview::~vcCadModelPreview()
{
    if (vcCadModelPreviewTree* tree = GetComponentNode()) {
        // The node goes before the rebuild, so the composite model is made without it. After
        // ClearModelId the lookup above gives null and the component survives.
        tree->RemoveNode(m_componentId);
        if (!tree->IsDocumentClosing())
            tree->UpdateComponentModel();
    }
}

void vcCadModelPreview::Serialize(fwArchive& ar)
{
    vcCadBitmap::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_componentId;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("vcCadModelPreview::Serialize - wrong version");
    ar >> m_componentId;
    if (vcCadBitmapImage* image = GetImage()) {
        image->SetTransIndex(0);
        image->SetTransColor(utRGBQuad{0, 255, 0, 0});
    }
    // The base block has just overwritten the display flags, and for object versions below 4 it
    // sets this one, so the clearing must come after it.
    SetDisplayFlag(kDisplayAlways, false);
}

vcCadModelPreviewTree* vcCadModelPreview::GetComponentNode() const
{
    vcCadModelPreviewTree* tree = vcCadModelPreviewTree::Current();
    if (!tree || utUuidIsNil(&m_componentId) || !tree->HasNode(m_componentId))
        return nullptr;
    return tree;
}

bool vcCadModelPreview::RenderFromNode(vcCadModelPreviewTree* tree)
{
    geBox2 box;
    std::unique_ptr<vcCadBitmapImage> image =
        tree->RenderPreview(m_componentId, kMaxPreviewPixels, vcCadModelPreviewTree::kPreviewOption, box);
    // On failure SetImage is not reached, so the preview keeps the picture it had.
    if (!image)
        return false;
    const bool valid = !box.IsInvalid();
    const gePoint2 corner = valid ? gePoint2(box.MinX(), box.MinY()) : gePoint2(0.0, 0.0);
    // release gives up ownership, so this method no longer frees the picture. A component that
    // covers nothing is placed at 0, 0 with zero width and height.
    return SetImage(image.release(), corner, valid ? box.XLength() : 0.0, valid ? box.YLength() : 0.0);
}

void vcCadModelPreview::RefreshImage()
{
    vcCadModelPreviewTree* tree = GetComponentNode();
    if (!tree)
        return;
    RenderFromNode(tree);
    SetPaletteState(0);
}

void vcCadModelPreview::UpdateComponentModel()
{
    if (vcCadModelPreviewTree* tree = GetComponentNode())
        tree->UpdateComponentModel();
}

void vcCadModelPreview::ClearModelId()
{
    utUuidCreateNil(&m_componentId);
}

void vcCadModelPreview::CreateNewId()
{
    // The new id must exist before the node is told, or the node would go on naming the old one.
    vcCadObject::CreateNewId();
    if (vcCadModelPreviewTree* tree = GetComponentNode())
        tree->SetNodeUUIDParameter(m_componentId, vcCadModelPreviewTree::kAssociatedPreview, GetId());
}

void vcCadModelPreview::Transform(const geMatrix3& m)
{
    InvalidateBounds();
    vcCadModelPreviewTree* tree = GetComponentNode();
    if (!tree)
        return;
    geMatrix3 placement;
    if (!tree->GetPlacement(m_componentId, placement))
        return;
    // The matrix stands on the left, so it acts after the existing placement, in drawing
    // coordinates: scaling by 2 about the origin takes a component from x = 10 to x = 20. The node
    // must hold the result before RefreshImage renders from it.
    tree->SetPlacement(m_componentId, m * placement);
    RefreshImage();
    UpdateComponentModel();
}

void vcCadModelPreview::ShowPropertiesDialog()
{
    if (vcCadModelPreviewTree* tree = GetComponentNode())
        if (IsSelected())
            tree->ComponentPreviewChanged(m_componentId);
}
