/*
 * Carries out the two exchanges behind grouping and ungrouping, with the helpers they share.
 * MakeGroup swaps the members' previews for the group's, and DissolveGroup does the reverse. Both
 * read the incoming previews and write the outgoing ones before they touch the tree, so a failure
 * up to that point can be taken back through GiveUp. Once the tree has changed, the old previews
 * are deleted, the new ones put back and the composite model rebuilt.
 */
#include "drawing/umComponentModelSupport.h"

#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectList.h"
#include "util/utUuid.h"

#include <memory>

FW_IMPLEMENT_DYNAMIC(umComponentPreviewState, umVectorUndoRedoState)

umComponentTree* umCurrentComponentTree()
{
    umComponentModelManager* manager = umGetComponentModelManager();
    return manager ? manager->GetComponentTree() : nullptr;
}

bool umCollectPreviewComponents(const vcCadObjectList* list, std::vector<UUID>* components)
{
    if (!list)
        return false;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const auto* preview = fwDynamicCast<vcCadModelPreview>(vcCadObjectList::GetNext(pos));
        // UUIDs collected before the first other object stay in the vector, so the result is
        // usable only on true; an empty list gives true.
        if (!preview)
            return false;
        if (components)
            components->push_back(preview->GetComponentId());
    }
    return true;
}

void umReleasePreviewImages(vcCadObjectList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (auto* preview = fwDynamicCast<vcCadModelPreview>(vcCadObjectList::GetNext(pos)))
            preview->ReleaseImage();
}

void umRefreshPreviewImages(vcCadObjectList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (auto* preview = fwDynamicCast<vcCadModelPreview>(vcCadObjectList::GetNext(pos)))
            preview->RefreshImage();
}

void umComponentChangeDone(vcCadDocument* doc)
{
    if (doc)
        doc->RedrawViews(true);
    if (umComponentModelManager* manager = umGetComponentModelManager())
        manager->UpdateCompositeModel(true, true);
}

// Either list may be null. The result is always false, so callers can return it directly.
bool umComponentPreviewState::GiveUp(vcCadObjectList* current, vcCadObjectList* restored, Snapshot& restore)
{
    umRefreshPreviewImages(current);
    if (restored) {
        restore = SnapshotObjects(restored);
        DeleteOwnCopies(restored);
    }
    return false;
}

bool umComponentPreviewState::MakeGroup(vcCadDocument* doc, const std::vector<UUID>& members, size_t minMembers,
                                        const UUID& parent, const UUID& groupNode, Snapshot& keep,
                                        Snapshot& restore, const std::function<void(umComponentTree*)>& grouped)
{
    umComponentTree* tree = umCurrentComponentTree();
    if (!tree || !Layers(doc))
        return false;
    std::unique_ptr<vcCadObjectList> current(GetObjectsWithIds(doc, members));
    std::vector<UUID> components;
    // Fewer previews than asked for means some are gone from the drawing: with a minimum of 2, a
    // single one found fails here.
    if (!current || size_t(current->GetCount()) < minMembers ||
        !umCollectPreviewComponents(current.get(), &components))
        return false;
    std::unique_ptr<vcCadObjectList> restored(RestoreObjects(restore));
    auto* preview = restored && restored->GetCount() == 1 ? fwDynamicCast<vcCadModelPreview>(restored->GetHead())
                                                          : nullptr;
    if (!preview)
        return GiveUp(nullptr, restored.release(), restore);
    umReleasePreviewImages(current.get());
    Snapshot kept = SnapshotObjects(current.get());
    // Without a snapshot grouping is not tried; the nil UUID then covers both failures in one
    // test.
    const UUID group = kept ? tree->GroupComponents(components, parent) : UUID{};
    if (utUuidIsNil(&group))
        return GiveUp(current.get(), restored.release(), restore);
    // The new group takes over the recorded UUID, so that a later DissolveGroup finds it. This
    // must precede the callback, which may address the group by that UUID.
    tree->SetNodeId(group, groupNode);
    if (grouped)
        grouped(tree);
    // The lookup list goes first, so that it never points at deleted previews.
    current.reset();
    DeleteOwnCopies(TakeObjectsWithIds(doc, members));
    keep = std::move(kept);
    // DissolveGroup writes the preview unlinked, so the link is set anew here.
    preview->SetModelId(groupNode);
    preview->RefreshImage();
    // A failure here is reported, but the new group and the filled `keep` stay.
    const bool result = PutBackObjects(doc, restored.release());
    umComponentChangeDone(doc);
    return result;
}

bool umComponentPreviewState::DissolveGroup(vcCadDocument* doc, const UUID& groupPreview, const UUID& groupNode,
                                            size_t minMembers, Snapshot& keep, Snapshot& restore)
{
    umComponentTree* tree = umCurrentComponentTree();
    if (!tree || !Layers(doc))
        return false;
    std::unique_ptr<vcCadObjectList> current(GetObjectsWithIds(doc, {groupPreview}));
    auto* preview = current && current->GetCount() == 1 ? fwDynamicCast<vcCadModelPreview>(current->GetHead())
                                                        : nullptr;
    if (!preview)
        return false;
    // The members' previews are read before anything changes: without them the group stays as it is.
    std::unique_ptr<vcCadObjectList> restored(RestoreObjects(restore));
    // Nothing has been changed yet, so there are no pictures to bring back and the first argument
    // is null.
    if (!restored || size_t(restored->GetCount()) < minMembers)
        return GiveUp(nullptr, restored.release(), restore);
    // Copied by value, because the preview is unlinked next and a failure needs the old link.
    const UUID link = preview->GetComponentId();
    preview->ReleaseImage();
    preview->ClearModelId();
    Snapshot kept = SnapshotObjects(current.get());
    // Dissolving is the last step that can be refused without loss; after it the group's preview
    // is deleted.
    if (!kept || !tree->UngroupComponent(groupNode)) {
        preview->SetModelId(link);
        return GiveUp(current.get(), restored.release(), restore);
    }
    current.reset();
    DeleteOwnCopies(TakeObjectsWithIds(doc, {groupPreview}));
    keep = std::move(kept);
    umRefreshPreviewImages(restored.get());
    const bool result = PutBackObjects(doc, restored.release());
    umComponentChangeDone(doc);
    return result;
}
