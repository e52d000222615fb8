/*
 * Swaps drawing objects for in-memory archive copies and back, finding them by UUID across the
 * layers. A replacing step first looks the objects up through a non-owning list, checks their
 * number and writes a snapshot, and only then takes them out through an owning list and deletes
 * them. The way back reads the snapshot into a new owning list and hands it to the layer manager.
 * Whoever holds a list must therefore know whether it owns its objects, because deleting an owning
 * one deletes them too.
 */
#include "drawing/umVectorUndoRedoState.h"

#include "drawing/umSnapshotFile.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <new>
#include <string_view>
#include <unordered_map>

FW_IMPLEMENT_DYNAMIC(umVectorUndoRedoState, umUndoRedoState)

namespace {

// Groups are walked recursively, so a preview nested at any depth loses its model id before its
// copy is deleted.
void ForgetPreview(vcCadObject* obj)
{
    if (auto* preview = fwDynamicCast<vcCadModelPreview>(obj))
        preview->ClearModelId();
    if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj))
        for (vcCadObject* child : group->GetChildren())
            ForgetPreview(child);
}

// A null list fails whatever the requirement, even -1. With -2, two objects pass and one does not;
// with 3, exactly three must be there.
bool CountMatches(const vcCadObjectList* list, int required)
{
    if (!list)
        return false;
    if (required == -2)
        return list->GetCount() > 1;
    return required < 0 || list->GetCount() == required;
}

} // namespace

umVectorUndoRedoState::~umVectorUndoRedoState() = default;

int umVectorUndoRedoState::GetMemorySize() const
{
    // Summed in 64 bits and capped at the end, so large snapshots cannot wrap the int result.
    // Three ids and one snapshot of 1000 bytes give 28 + 48 + 1000 = 1076.
    long long size = kBaseMemorySize + 16LL * (long long)m_ids.size();
    if (m_undoSnapshot)
        size += (long long)m_undoSnapshot->GetLength();
    if (m_redoSnapshot)
        size += (long long)m_redoSnapshot->GetLength();
    return size > INT32_MAX ? INT32_MAX : int(size);
}

void umVectorUndoRedoState::RecordAndSnapshot(const vcCadObject* obj)
{
    if (!obj)
        return;
    RecordId(obj->GetId());
    // The snapshot writer takes a list, so the object is wrapped in a non-owning one, which leaves
    // it alive in its layer when the wrapper goes.
    vcCadObjectList one(false);
    one.AddTail(const_cast<vcCadObject*>(obj));
    m_undoSnapshot = SnapshotObjects(&one);
    one.RemoveAll();
}

void umVectorUndoRedoState::RecordAndSnapshot(const vcCadObjectList* list)
{
    RecordIds(list);
    m_undoSnapshot = SnapshotObjects(list);
}

void umVectorUndoRedoState::RecordIds(const vcCadObjectList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        m_ids.push_back(vcCadObjectList::GetNext(pos)->GetId());
}

umVectorUndoRedoState::Snapshot umVectorUndoRedoState::SnapshotObjects(const vcCadObjectList* list)
{
    if (!list || list->IsEmpty())
        return nullptr;
    return umSnapshotFile::Write([&](fwArchive& ar) { ar.WriteObject(list); });
}

vcCadObjectList* umVectorUndoRedoState::RestoreObjects(Snapshot& snapshot)
{
    vcCadObjectList* list = nullptr;
    umSnapshotFile::Read(snapshot, [&](fwArchive& ar) {
        list = ar.ReadObjectOf<vcCadObjectList>();
        // Only a list created by this very read may be handed out, since the caller becomes its
        // owner. A mere reference to an earlier object counts as a failed read.
        if (list && !ar.LastObjectWasNew())
            list = nullptr;
        return list != nullptr;
    });
    if (list)
        list->SetOwning(true);
    return list;
}

void umVectorUndoRedoState::DeleteOwnCopies(vcCadObjectList* list)
{
    if (!list)
        return;
    // The unlinking has to come first, while the previews still exist; the delete then takes the
    // objects along because the list is made owning.
    for (POSITION pos = list->GetHeadPosition(); pos;)
        ForgetPreview(vcCadObjectList::GetNext(pos));
    list->SetOwning(true);
    delete list;
}

vcCadLayerManager* umVectorUndoRedoState::Layers(vcCadDocument* doc)
{
    return doc ? doc->GetLayerManager() : nullptr;
}

vcCadObjectList* umVectorUndoRedoState::TakeObjectsWithIds(vcCadDocument* doc, const std::vector<UUID>& ids)
{
    return CollectObjects(doc, ids, true);
}

vcCadObjectList* umVectorUndoRedoState::GetObjectsWithIds(vcCadDocument* doc, const std::vector<UUID>& ids)
{
    return CollectObjects(doc, ids, false);
}

// The layer manager's CreateObjectListWithIds and GetObjectListWithIds in one walk of the layers: the top-level
// object of each id (the first in layer order), in the order of the ids, each once.
vcCadObjectList* umVectorUndoRedoState::CollectObjects(vcCadDocument* doc, const std::vector<UUID>& ids, bool take)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers || ids.empty())
        return nullptr;
    struct Place
    {
        vcCadLayer* layer = nullptr;
        POSITION pos = nullptr;
        bool used = false;
    };
    struct Hash
    {
        size_t operator()(const UUID& id) const
        {
            return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&id), sizeof id));
        }
    };
    std::unordered_map<UUID, Place, Hash> places;
    // One entry per distinct id; emplace ignores a repeated id, so duplicates in the request share
    // one place.
    places.reserve(ids.size());
    for (const UUID& id : ids)
        places.emplace(id, Place{});
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION pos = objects.GetHeadPosition(); pos;) {
            // GetNext moves pos on, so the position of the object itself is kept beforehand for
            // the later RemoveAt or GetAt.
            const POSITION here = pos;
            auto it = places.find(vcCadObjectList::GetNext(pos)->GetId());
            // An entry that already has a layer is not overwritten, which makes the first object
            // in layer order win.
            if (it != places.end() && !it->second.layer)
                it->second = Place{layer, here, false};
        }
    }
    // The list owns its objects exactly when they are taken out of their layers; otherwise
    // deleting the list must leave the drawing untouched.
    auto list = std::make_unique<vcCadObjectList>(take);
    for (const UUID& id : ids) {
        Place& place = places[id];
        // Skips ids that were not found and repeats of one already handled. For ids A, B, A with B
        // missing, the list holds just A, once.
        if (!place.layer || place.used)
            continue;
        place.used = true;
        vcCadObject* obj = take ? place.layer->RemoveAt(place.pos) : vcCadObjectList::GetAt(place.pos);
        if (!list->AddTail(obj)) {
            if (take)
                place.layer->InsertObject(obj, true); // back where it came from rather than lost
            break;
        }
    }
    if (list->IsEmpty())
        return nullptr;
    return list.release();
}

bool umVectorUndoRedoState::PutBackObjects(vcCadDocument* doc, vcCadObjectList* list)
{
    std::unique_ptr<vcCadObjectList> owned(list);
    vcCadLayerManager* layers = Layers(doc);
    if (!owned || !layers)
        return false;
    // Made owning up front, so that objects still in the list when it is destroyed go with it.
    owned->SetOwning(true);
    for (POSITION pos = owned->GetHeadPosition(); pos;)
        vcCadObjectList::GetNext(pos)->SetFlag(vcCadObject::kStateSelected, false);
    return layers->AddObjects(owned.get(), true, true);
}

bool umVectorUndoRedoState::SnapshotAndDelete(vcCadDocument* doc, const std::vector<UUID>& ids, Snapshot& into,
                                              int requiredCount)
{
    std::unique_ptr<vcCadObjectList> current(GetObjectsWithIds(doc, ids));
    if (!CountMatches(current.get(), requiredCount))
        return false;
    Snapshot snapshot = SnapshotObjects(current.get());
    if (!snapshot)
        return false;
    // The non-owning list is dropped before its objects are deleted, so no list of dangling
    // pointers remains.
    current.reset();
    DeleteOwnCopies(TakeObjectsWithIds(doc, ids));
    // The caller's snapshot is overwritten only after everything that can fail has succeeded.
    into = std::move(snapshot);
    return true;
}

bool umVectorUndoRedoState::RestoreAndPutBack(vcCadDocument* doc, Snapshot& snapshot)
{
    // Checked before the read because RestoreObjects uses up the snapshot; without a layer manager
    // it stays available.
    if (!Layers(doc))
        return false;
    vcCadObjectList* list = RestoreObjects(snapshot);
    if (!list)
        return false;
    return PutBackObjects(doc, list);
}

// Swaps in three stages: snapshot the present objects, read the replacements, then delete and
// insert. With currentCount -2 and restoredCount 1, two or more present objects give way to
// exactly one restored object.
bool umVectorUndoRedoState::Replace(vcCadDocument* doc, const std::vector<UUID>& ids, Snapshot& keep, Snapshot& restore,
                                    int currentCount, int restoredCount)
{
    std::unique_ptr<vcCadObjectList> current(GetObjectsWithIds(doc, ids));
    if (!CountMatches(current.get(), currentCount))
        return false;
    Snapshot kept = SnapshotObjects(current.get());
    if (!kept)
        return false;
    current.reset();
    std::unique_ptr<vcCadObjectList> restored(RestoreObjects(restore));
    if (!CountMatches(restored.get(), restoredCount)) {
        // The copies read so far are discarded through DeleteOwnCopies, so that their previews are
        // unlinked first; the present objects are still in their layers.
        if (restored)
            DeleteOwnCopies(restored.release());
        return false;
    }
    DeleteOwnCopies(TakeObjectsWithIds(doc, ids));
    keep = std::move(kept);
    return PutBackObjects(doc, restored.release());
}
