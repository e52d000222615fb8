#pragma once
// The base of the undo states that work on drawing objects by their UUIDs. What a state must re-create it keeps as
// archive snapshots in memory: the objects written through their own Serialize, exactly as in a job file, and
// read back as new objects.
//
// Every step that removes or replaces objects first makes (or reads) the snapshot it needs; when that fails the
// drawing is left as it was and the step reports false. Component previews are unlinked from their components
// before the state deletes its own copies, so an undo never deletes a component.

#include "drawing/umUndoRedoState.h"

#include "platform/fw/fwFile.h"

#include <memory>
#include <vector>

class vcCadDocument;
class vcCadLayerManager;
class vcCadObject;
class vcCadObjectList;

class umVectorUndoRedoState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorUndoRedoState)
public:
    using Snapshot = std::unique_ptr<fwMemFile>;

    ~umVectorUndoRedoState() override;

    // 28 + 16 per UUID + the lengths of both snapshots.
    int GetMemorySize() const override;

    const std::vector<UUID>& GetIds() const { return m_ids; }
    const fwMemFile* GetUndoSnapshot() const { return m_undoSnapshot.get(); }
    const fwMemFile* GetRedoSnapshot() const { return m_redoSnapshot.get(); }

    // An object snapshot: int 1, then the list written as an object. Null for a missing or empty list and when
    // writing fails.
    static Snapshot SnapshotObjects(const vcCadObjectList* list);
    // A new owning list read from the snapshot, which is discarded whether or not it could be read; null when it
    // cannot be read.
    static vcCadObjectList* RestoreObjects(Snapshot& snapshot);
    // Unlinks the previews in the list (and inside its groups) from their components, then deletes the list with
    // its objects.
    static void DeleteOwnCopies(vcCadObjectList* list);

protected:
    explicit umVectorUndoRedoState(int textId) : umUndoRedoState(textId) {}
    void RecordIds(const vcCadObjectList* list);
    // The ids and the undo snapshot of the object (or of the list).
    void RecordAndSnapshot(const vcCadObject* obj);
    void RecordAndSnapshot(const vcCadObjectList* list);
    void RecordId(const UUID& id) { m_ids.push_back(id); }

    static vcCadLayerManager* Layers(vcCadDocument* doc);
    // An owning list of the objects with the state's ids, taken out of their layers; null when none is found.
    vcCadObjectList* TakeObjects(vcCadDocument* doc) const { return TakeObjectsWithIds(doc, m_ids); }
    static vcCadObjectList* TakeObjectsWithIds(vcCadDocument* doc, const std::vector<UUID>& ids);
    // A non-owning list of the objects left in their layers; null when none is found.
    vcCadObjectList* GetObjects(vcCadDocument* doc) const { return GetObjectsWithIds(doc, m_ids); }
    static vcCadObjectList* GetObjectsWithIds(vcCadDocument* doc, const std::vector<UUID>& ids);
    static vcCadObjectList* CollectObjects(vcCadDocument* doc, const std::vector<UUID>& ids, bool take);
    // Clears the selected flag of every object and adds them to their own layers; the list is deleted.
    static bool PutBackObjects(vcCadDocument* doc, vcCadObjectList* list);

    // The objects with the ids are snapshotted into `into`, then taken out of their layers and deleted. False
    // (nothing changed) when none is found or the snapshot cannot be made.
    static bool SnapshotAndDelete(vcCadDocument* doc, const std::vector<UUID>& ids, Snapshot& into,
                                  int requiredCount = -1);
    // Restores the snapshot and puts the objects back; false when it cannot be read.
    static bool RestoreAndPutBack(vcCadDocument* doc, Snapshot& snapshot);
    // Replaces the objects with `ids` by those of `restore`, keeping a snapshot of the replaced ones in `keep`.
    // The snapshot of the current objects is made and the restore read before anything is deleted; with a
    // required count the restored list must hold exactly that many objects (-1: any, -2: more than one).
    static bool Replace(vcCadDocument* doc, const std::vector<UUID>& ids, Snapshot& keep, Snapshot& restore,
                        int currentCount, int restoredCount);

    std::vector<UUID> m_ids;
    Snapshot m_undoSnapshot;
    Snapshot m_redoSnapshot;
};
