#pragma once
// The base of the states that create and delete layers. A layer snapshot holds int 1, the layer written as an
// object and its 0-based position among the layers; only an empty layer is snapshotted.

#include "drawing/umUndoRedoState.h"

#include "platform/fw/fwFile.h"

#include <memory>

class vcCadLayer;
class vcCadLayerManager;

class umLayerUndoRedoState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umLayerUndoRedoState)
public:
    using Snapshot = std::unique_ptr<fwMemFile>;

    ~umLayerUndoRedoState() override;
    // 28 + the lengths of both snapshots.
    int GetMemorySize() const override;

    // Null for a layer that holds objects, and when writing fails.
    static Snapshot SnapshotLayer(const vcCadLayer* layer, int position);
    // The layer and its position; the snapshot is discarded. Null when it cannot be read.
    static vcCadLayer* RestoreLayer(Snapshot& snapshot, int& position);

protected:
    umLayerUndoRedoState(int textId, const vcCadLayer* layer);
    // Snapshots the layer into `into`, then unlinks and deletes it; false (the layer stays) without a snapshot.
    bool RemoveLayer(vcCadDocument* doc, Snapshot& into);
    // Reads the snapshot and inserts the layer at its position.
    bool InsertLayer(vcCadDocument* doc, Snapshot& from);

    UUID m_layerId{};
    Snapshot m_deleteSnapshot;
    Snapshot m_createUndoSnapshot;
};
