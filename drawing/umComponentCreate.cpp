/*
 * Moves a created component out of the tree and the drawing on undo, and back on redo. The
 * constructor keeps only UUIDs, so each Undo looks the node up afresh. Undo detaches the node and
 * its model node, writes them with the preview into the snapshot, and deletes all three. Redo
 * reads them back in the same order and hands them to the tree and the layers, so it needs a
 * snapshot from an earlier Undo.
 */
#include "drawing/umComponentCreate.h"

#include "drawing/umComponentModelManager.h"
#include "drawing/umComponentModelSupport.h"
#include "drawing/umSnapshotFile.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "drawing/vcSelectionList.h"
#include "platform/fw/fwArchive.h"

FW_IMPLEMENT_DYNAMIC(umComponentCreate, umUndoRedoState)

umComponentCreate::umComponentCreate(int textId, const fwObject* instanceNode, bool fromWorkingModel)
    : umUndoRedoState(textId), m_fromWorkingModel(fromWorkingModel)
{
    // Without a tree or a node both UUIDs stay all zero.
    umComponentTree* tree = umCurrentComponentTree();
    if (tree && instanceNode) {
        m_node = tree->GetNodeId(instanceNode);
        m_model = tree->GetModelId(instanceNode);
    }
}

umComponentCreate::~umComponentCreate() = default;

int umComponentCreate::GetMemorySize() const
{
    // Summed in 64 bits and capped: a 1000-byte snapshot gives 1068, while one of 2147483600 bytes
    // would pass INT32_MAX and reports 2147483647.
    const long long size = 68LL + (m_snapshot ? (long long)m_snapshot->GetLength() : 0LL);
    return size > INT32_MAX ? INT32_MAX : int(size);
}

bool umComponentCreate::Undo(vcCadDocument* doc)
{
    umComponentTree* tree = umCurrentComponentTree();
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    if (!tree || !layers)
        return false;
    fwObject* node = tree->FindNode(m_node);
    if (!node || !tree->IsInstanceNode(node))
        return false;
    if (m_fromWorkingModel) {
        // The component's heights go back into the working model.
        tree->ClearWorkingModel();
        // The rebuild takes the heights of flagged components, so the flag is on just for this
        // call, and the call has to come before the node leaves the tree.
        tree->SetWorkingModelFlag(node, true);
        tree->RebuildWorkingModel();
        tree->SetWorkingModelFlag(node, false);
    }
    tree->DetachNode(node);
    fwObject* modelNode = tree->TakeModelNode(node);
    if (!modelNode || !tree->IsModelNode(modelNode)) {
        // Not a component the state can keep: it goes back as it was.
        if (modelNode)
            tree->AddModelRecord(modelNode);
        // The record goes back before the reference, because the reference is looked up by the
        // record's UUID.
        tree->AddModelReference(node);
        tree->AddNode(node);
        if (m_fromWorkingModel)
            tree->ClearWorkingModel(); // the heights stay with the component
        return false;
    }
    const UUID previewId = tree->GetNodeUUIDParameter(node, vcCadModelPreviewTree::kAssociatedPreview);
    auto* preview = fwDynamicCast<vcCadModelPreview>(layers->FindObjectWithId(previewId));
    if (preview) {
        // The preview is deleted below, so the selection has to let go of it first.
        if (preview->IsSelected())
            if (vcSelectionList* selection = doc->GetSelection())
                selection->Remove(preview, false);
        layers->RemoveObject(preview);
        preview->ReleaseImage();
    }
    // A snapshot that cannot be written is dropped; the component is undone all the same.
    m_snapshot = umSnapshotFile::Write([&](fwArchive& ar) {
        // A missing preview is written as null, which keeps three entries for Redo to read.
        ar.WriteObject(modelNode);
        ar.WriteObject(node);
        ar.WriteObject(preview);
    });
    // The links are cleared only after writing, so the snapshot keeps them; with a nil model UUID,
    // deleting the node leaves the model records alone.
    if (preview)
        preview->ClearModelId();
    tree->ClearModelId(node);
    delete node;
    delete preview;
    delete modelNode;
    umComponentChangeDone(doc);
    tree->RefreshComponentPanel();
    return true;
}

bool umComponentCreate::Redo(vcCadDocument* doc)
{
    umComponentTree* tree = umCurrentComponentTree();
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    if (!m_snapshot || !tree || !layers)
        return false;
    std::unique_ptr<fwObject> modelNode, node, preview;
    const bool read = umSnapshotFile::Read(m_snapshot, [&](fwArchive& ar) {
        // Each object is owned as soon as it is read, so that a failure later in the snapshot loses nothing.
        for (std::unique_ptr<fwObject>* slot : {&modelNode, &node, &preview}) {
            fwObject* obj = ar.ReadObject(fwObject::ThisClass());
            // An object the archive has already returned is not owned a second time, which would
            // delete it twice; its slot stays empty.
            if (obj && ar.LastObjectWasNew())
                slot->reset(obj);
        }
        return true;
    });
    // The preview may be null, but both nodes are required and each must be of its own kind.
    if (!read || !node || !modelNode || !tree->IsInstanceNode(node.get()) || !tree->IsModelNode(modelNode.get()) ||
        (preview && !fwDynamicCast<vcCadModelPreview>(preview.get()))) {
        if (auto* p = fwDynamicCast<vcCadModelPreview>(preview.get()))
            p->ClearModelId();
        return false;
    }
    // From here the tree owns the nodes; the record must exist before the instance node refers to
    // it.
    tree->AddModelRecord(modelNode.release());
    fwObject* instance = node.release();
    tree->AddModelReference(instance);
    tree->AddNode(instance);
    if (auto* p = static_cast<vcCadModelPreview*>(preview.release())) {
        p->SetFlag(vcCadObject::kStateSelected, false);
        vcCadObjectList one(true);
        one.AddTail(p);
        if (layers->AddObjects(&one, true, true))
            p->RefreshImage();
        else
            p->ClearModelId(); // dropped with the list; the component stays

    }
    // Undo gave the heights to the working model; now that the component holds them again, they
    // are cleared there.
    if (m_fromWorkingModel)
        tree->ClearWorkingModel();
    umComponentChangeDone(doc);
    tree->RefreshComponentPanel();
    return true;
}
