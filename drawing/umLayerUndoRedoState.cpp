/*
 * Turns an empty layer into a memory snapshot and back, and uses this to take a layer out of the
 * document or insert it again. RemoveLayer finds the layer by its recorded id and fills the
 * caller's snapshot slot only once the layer is gone. InsertLayer uses such a snapshot up, so
 * removal and insertion have to alternate on the same slot.
 */
#include "drawing/umLayerUndoRedoState.h"

#include "drawing/umSnapshotFile.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

FW_IMPLEMENT_DYNAMIC(umLayerUndoRedoState, umUndoRedoState)

umLayerUndoRedoState::umLayerUndoRedoState(int textId, const vcCadLayer* layer) : umUndoRedoState(textId)
{
    if (layer)
        m_layerId = layer->GetId();
}

umLayerUndoRedoState::~umLayerUndoRedoState() = default;

int umLayerUndoRedoState::GetMemorySize() const
{
    // Summed in 64 bits so that two large lengths cannot wrap before the cap at INT32_MAX.
    long long size = kBaseMemorySize;
    if (m_deleteSnapshot)
        size += (long long)m_deleteSnapshot->GetLength();
    if (m_createUndoSnapshot)
        size += (long long)m_createUndoSnapshot->GetLength();
    return size > INT32_MAX ? INT32_MAX : int(size);
}

umLayerUndoRedoState::Snapshot umLayerUndoRedoState::SnapshotLayer(const vcCadLayer* layer, int position)
{
    if (!layer || !layer->IsEmpty())
        return nullptr;
    return umSnapshotFile::Write([&](fwArchive& ar) {
        // Layer first, then position: RestoreLayer reads them in this order.
        ar.WriteObject(layer);
        ar << int32_t(position);
    });
}

vcCadLayer* umLayerUndoRedoState::RestoreLayer(Snapshot& snapshot, int& position)
{
    std::unique_ptr<vcCadLayer> layer;
    const bool ok = umSnapshotFile::Read(snapshot, [&](fwArchive& ar) {
        vcCadLayer* read = ar.ReadObjectOf<vcCadLayer>();
        if (!read || !ar.LastObjectWasNew())
            return false;
        layer.reset(read);
        int32_t at = 0;
        ar >> at;
        position = at;
        return true;
    });
    // The caller owns the result. If reading the position throws, the unique_ptr still deletes the
    // layer already read.
    return ok ? layer.release() : nullptr;
}

bool umLayerUndoRedoState::RemoveLayer(vcCadDocument* doc, Snapshot& into)
{
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    vcCadLayer* layer = layers ? layers->GetLayerWithId(m_layerId) : nullptr;
    if (!layer)
        return false;
    // Taken while the layer is still linked, because its index is lost once it is removed.
    Snapshot snapshot = SnapshotLayer(layer, layers->GetLayerIndex(m_layerId));
    if (!snapshot)
        return false;
    if (!layers->RemoveLayer(layer))
        return false;
    delete layer;
    into = std::move(snapshot);
    return true;
}

bool umLayerUndoRedoState::InsertLayer(vcCadDocument* doc, Snapshot& from)
{
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    if (!layers)
        return false;
    int position = 0;
    std::unique_ptr<vcCadLayer> layer(RestoreLayer(from, position));
    if (!layer)
        return false;
    if (!layers->AddLayer(layer.get(), position))
        return false;
    // The manager holds the layer from here on; had AddLayer refused it, the unique_ptr would
    // delete it.
    layer.release();
    return true;
}
