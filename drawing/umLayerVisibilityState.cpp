/*
 * Remembers a layer's id and visibility, and sets that visibility or its opposite on request. No
 * layer pointer is kept: Apply looks the id up each time, so a layer that has gone gives false
 * instead of a dangling access.
 */
#include "drawing/umLayerVisibilityState.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"

FW_IMPLEMENT_DYNAMIC(umLayerVisibilityState, umUndoRedoState)

umLayerVisibilityState::umLayerVisibilityState(int textId, const vcCadLayer* layer) : umUndoRedoState(textId)
{
    if (layer) {
        m_layerId = layer->GetId();
        m_visible = layer->IsVisible();
    }
}

umLayerVisibilityState::~umLayerVisibilityState() = default;

bool umLayerVisibilityState::Apply(vcCadDocument* doc, bool visible)
{
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    vcCadLayer* layer = layers ? layers->GetLayerWithId(m_layerId) : nullptr;
    if (!layer)
        return false;
    layer->SetVisible(visible); // tells the monitors
    return true;
}
