/*
 * Records a layer's deletion by snapshotting the layer together with its index.
 */
#include "drawing/umLayerDeleteState.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"

FW_IMPLEMENT_DYNAMIC(umLayerDeleteState, umLayerUndoRedoState)

umLayerDeleteState::umLayerDeleteState(int textId, const vcCadLayer* layer, const vcCadLayerManager* layers)
    : umLayerUndoRedoState(textId, layer)
{
    // The index is looked up by id, so both pointers are needed.
    if (layer && layers)
        m_deleteSnapshot = SnapshotLayer(layer, layers->GetLayerIndex(layer->GetId()));
}

umLayerDeleteState::~umLayerDeleteState() = default;
