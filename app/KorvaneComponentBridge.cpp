/*
 * Carries out tree calls on the current model manager, turning the untyped fwObject pointers and
 * ids of the interfaces into cmObjectNode types by checked casts. A node of the wrong class, an id
 * that is not found or an absent manager ends a call quietly, with null, false or an empty id
 * where there is a result. DetachNode and TakeModelNode take parts out of the tree, and
 * AddModelRecord, AddModelReference and AddNode put them back. Ownership moves with these calls:
 * the two that add a node or a record delete the object when the manager does not take it.
 */
#include "app/KorvaneComponentBridge.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneModelManager.h"
#include "drawing/vcCadBitmapImage.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmModelNode.h"

#include <QImage>

#include <algorithm>

FW_IMPLEMENT_DYNAMIC(KorvaneNodeProperties, fwObject)

namespace {

cmObjectNode* AsNode(fwObject* object)
{
    return fwDynamicCast<cmObjectNode>(object);
}

const cmObjectNode* AsNode(const fwObject* object)
{
    return fwDynamicCast<cmObjectNode>(object);
}

} // namespace

// Asked afresh on each call, so the bridge follows whatever manager the document has at that
// moment. Each constructor sets one of the two pointers, and the document's answer may be null,
// which is why the callers test the result.
KorvaneModelManager* KorvaneComponentBridge::Manager() const
{
    return m_doc ? m_doc->GetModelManager() : m_manager;
}

fwObject* KorvaneComponentBridge::FindNode(const UUID& id)
{
    KorvaneModelManager* m = Manager();
    return m ? m->FindNode(id) : nullptr;
}

bool KorvaneComponentBridge::IsInstanceNode(const fwObject* node) const
{
    return fwDynamicCast<cmInstanceNode>(node) != nullptr;
}

bool KorvaneComponentBridge::IsModelNode(const fwObject* node) const
{
    return fwDynamicCast<cmModelNode>(node) != nullptr;
}

UUID KorvaneComponentBridge::GetNodeId(const fwObject* node) const
{
    const cmObjectNode* n = AsNode(node);
    return n ? n->id : UUID{};
}

UUID KorvaneComponentBridge::GetModelId(const fwObject* instance) const
{
    const auto* n = fwDynamicCast<cmInstanceNode>(instance);
    return n ? n->GetReferencedId() : UUID{};
}

UUID KorvaneComponentBridge::GetNodeUUIDParameter(const fwObject* node, const char* name) const
{
    const cmObjectNode* n = AsNode(node);
    // The empty id is also handed over as the default, so a caller cannot tell a missing parameter
    // from an object that is not a node.
    return n ? n->GetUUIDParameter(QString::fromLatin1(name), UUID{}) : UUID{};
}

void KorvaneComponentBridge::SetWorkingModelFlag(fwObject* node, bool on)
{
    // The flag is kept as the node's selected state; there is no separate mark for the working
    // model.
    if (cmObjectNode* n = AsNode(node))
        n->SetSelected(on);
}

void KorvaneComponentBridge::DetachNode(fwObject* node)
{
    cmObjectNode* n = AsNode(node);
    KorvaneModelManager* m = Manager();
    if (!n || !m)
        return;
    // Unlike RemoveNode, the node returned by the manager is not deleted here, so the caller's
    // pointer stays good and can go back in through AddNode. The parent link is cleared afterwards
    // so that the loose node does not point into the tree it left. Without a manager neither step
    // happens.
    m->DetachNode(n->id);
    n->SetParent(nullptr);
}

fwObject* KorvaneComponentBridge::TakeModelNode(fwObject* instance)
{
    auto* n = fwDynamicCast<cmInstanceNode>(instance);
    KorvaneModelManager* m = Manager();
    if (!n || !m)
        return nullptr;
    // Both steps read the model's id from the instance, so this has to run before ClearModelId
    // drops that reference. The use is given back first, then the record's node is taken out and
    // handed to the caller.
    m->ReleaseUse(n->GetReferencedId(), false);
    return m->TakeRecordNode(n->GetReferencedId());
}

void KorvaneComponentBridge::ClearModelId(fwObject* instance)
{
    if (auto* n = fwDynamicCast<cmInstanceNode>(instance))
        n->ClearReference();
}

void KorvaneComponentBridge::AddModelRecord(fwObject* modelNode)
{
    cmObjectNode* n = AsNode(modelNode);
    KorvaneModelManager* m = Manager();
    // Takes over modelNode. There is no result to tell whether it was accepted, so the caller must
    // not use its pointer afterwards without finding the node again by id. An object that is not a
    // node is left alone.
    if (n && (!m || !m->AddModelRecord(n)))
        delete n; // nobody else holds it
}

void KorvaneComponentBridge::AddModelReference(fwObject* instance)
{
    auto* n = fwDynamicCast<cmInstanceNode>(instance);
    if (KorvaneModelManager* m = Manager(); n && m)
        n->AddUse(m);
}

void KorvaneComponentBridge::AddNode(fwObject* instance)
{
    cmObjectNode* n = AsNode(instance);
    KorvaneModelManager* m = Manager();
    if (!n)
        return;
    // The old parent may be gone by now, so the node enters the manager without a link to it.
    n->SetParent(nullptr);
    // A refused node, or one with no manager to go to, is deleted here. An instance loses its
    // model reference first, so that its deletion runs with no model referred to.
    if (!m || !m->AddNode(n, true, nullptr)) {
        if (auto* i = fwDynamicCast<cmInstanceNode>(n))
            i->ClearReference();
        delete n;
    }
}

bool KorvaneComponentBridge::UngroupComponent(const UUID& group)
{
    KorvaneModelManager* m = Manager();
    return m && m->UngroupComponent(group);
}

UUID KorvaneComponentBridge::GroupComponents(const std::vector<UUID>& components, const UUID& parent)
{
    KorvaneModelManager* m = Manager();
    if (!m)
        return UUID{};
    // The interface writes "no parent" as an empty id, while the manager takes a null pointer for
    // it.
    cmGroupNode* group = m->GroupComponents(components, parent == UUID{} ? nullptr : &parent);
    if (!group)
        return UUID{};
    // A regrouping gives the group back the mode its members share, as the grouping did.
    const auto& children = group->GetChildren();
    // Members with modes A, A, A give the group mode A; with A, B, A the group keeps the mode the
    // manager gave it. The empty test has to come first because front() needs a member.
    if (!children.empty() && std::all_of(children.begin(), children.end(), [&](const cmObjectNode* c) {
            return c->combineMode == children.front()->combineMode;
        }))
        group->combineMode = children.front()->combineMode;
    return group->id;
}

bool KorvaneComponentBridge::SetNodeId(const UUID& node, const UUID& id)
{
    KorvaneModelManager* m = Manager();
    cmObjectNode* n = m ? m->FindNode(node) : nullptr;
    if (!n)
        return false;
    // The id changes before the children are handed their parent again, so whatever SetParent
    // takes from the group is taken under the new id. Only direct children are handled.
    n->SetId(id);
    if (auto* group = fwDynamicCast<cmGroupNode>(n))
        for (cmObjectNode* child : group->GetChildren())
            child->SetParent(group);
    return true;
}

std::unique_ptr<fwObject> KorvaneComponentBridge::CopyNodeProperties(const UUID& node, uint32_t mask)
{
    KorvaneModelManager* m = Manager();
    const cmObjectNode* n = m ? m->FindNode(node) : nullptr;
    if (!n)
        return nullptr;
    auto copy = std::make_unique<KorvaneNodeProperties>();
    n->CopyPropertiesTo(*copy, mask);
    // Whatever the mask says, the copy carries no placement: the transform goes back to its
    // default, which also serves as its own inverse, and both boxes are invalid. The placement
    // travels separately through GetPlacement and SetPlacement.
    copy->transform = cmObjectNodeProperties().transform;
    copy->inverse = copy->transform;
    copy->localBox.SetInvalid();
    copy->box.SetInvalid();
    return copy;
}

bool KorvaneComponentBridge::ApplyNodeProperties(const UUID& node, const fwObject& properties, uint32_t mask)
{
    KorvaneModelManager* m = Manager();
    cmObjectNode* n = m ? m->FindNode(node) : nullptr;
    // The cast is made on the address, so an object of another class gives null and a false result
    // instead of an exception. CopyNodeProperties makes the class expected here.
    const auto* p = fwDynamicCast<KorvaneNodeProperties>(&properties);
    if (!n || !p)
        return false;
    n->AssignProperties(*p, mask);
    return true;
}

void KorvaneComponentBridge::ComputeBoundingBox(const UUID& node)
{
    KorvaneModelManager* m = Manager();
    if (cmObjectNode* n = m ? m->FindNode(node) : nullptr)
        n->UpdateBoundingBox();
}

void KorvaneComponentBridge::ClearWorkingModel()
{
    if (KorvaneModelManager* m = Manager())
        m->ClearWorkingModel();
}

void KorvaneComponentBridge::RebuildWorkingModel()
{
    if (KorvaneModelManager* m = Manager())
        m->RebuildWorkingModel();
}

void KorvaneComponentBridge::RefreshComponentPanel()
{
    if (KorvaneModelManager* m = Manager())
        m->RefreshComponentPanel();
}

bool KorvaneComponentBridge::HasNode(const UUID& node) const
{
    KorvaneModelManager* m = Manager();
    return m && m->FindNode(node);
}

void KorvaneComponentBridge::RemoveNode(const UUID& node)
{
    KorvaneModelManager* m = Manager();
    if (!m)
        return;
    // The manager hands over the detached node and its life ends here, so pointers obtained
    // earlier from FindNode must not be used again. A null result deletes nothing.
    delete m->DetachNode(node); // its instances release their uses through the tree
}

void KorvaneComponentBridge::SetNodeUUIDParameter(const UUID& node, const char* name, const UUID& value)
{
    KorvaneModelManager* m = Manager();
    if (cmObjectNode* n = m ? m->FindNode(node) : nullptr)
        n->SetUUIDParameter(QString::fromLatin1(name), value);
}

bool KorvaneComponentBridge::GetPlacement(const UUID& node, geMatrix3& placement) const
{
    KorvaneModelManager* m = Manager();
    const cmObjectNode* n = m ? m->FindNode(node) : nullptr;
    // On false the caller's matrix is left as it was.
    if (!n)
        return false;
    placement = n->transform;
    return true;
}

void KorvaneComponentBridge::SetPlacement(const UUID& node, const geMatrix3& placement)
{
    KorvaneModelManager* m = Manager();
    if (cmObjectNode* n = m ? m->FindNode(node) : nullptr) {
        n->SetTransform(placement, true);
        // Reached only when the node was found, so a stale id does not mark the job as modified.
        if (m_doc)
            m_doc->SetModifiedFlag(true);
    }
}

std::unique_ptr<vcCadBitmapImage> KorvaneComponentBridge::RenderPreview(const UUID& node, int maxPixels, int option,
                                                                        geBox2& box)
{
    KorvaneModelManager* m = Manager();
    cmObjectNode* n = m ? m->FindNode(node) : nullptr;
    // Made invalid before the first return, so a missing node never leaves the caller with an old
    // box.
    box.SetInvalid();
    if (!n)
        return nullptr;
    // The box is brought up to date before the picture is drawn. CreatePreviewImage receives the
    // caller's box and may have written to it before failing, hence the second reset below.
    n->UpdateBoundingBox();
    std::unique_ptr<QImage> image = n->CreatePreviewImage(maxPixels, box, option);
    if (!image) {
        box.SetInvalid();
        return nullptr;
    }
    return std::make_unique<vcCadBitmapImage>(*image);
}

void KorvaneComponentBridge::UpdateComponentModel()
{
    if (KorvaneModelManager* m = Manager())
        m->UpdateCompositeModel(true, true);
}

bool KorvaneComponentBridge::IsDocumentClosing() const
{
    return m_doc && m_doc->IsClosing();
}

void KorvaneComponentBridge::ComponentPreviewChanged(const UUID&)
{
    if (m_doc)
        m_doc->SetModifiedFlag(true);
}

cmMeshModel* KorvaneComponentBridge::GetWorkingModel()
{
    KorvaneModelManager* m = Manager();
    return m ? m->GetWorkingModel() : nullptr;
}

// Both arguments are ignored: a call with false, false still goes on as true, true, just as
// UpdateComponentModel does.
void KorvaneComponentBridge::UpdateCompositeModel(bool, bool)
{
    if (KorvaneModelManager* m = Manager())
        m->UpdateCompositeModel(true, true);
}
