#pragma once
// The walk of the tools that look for a vector under the cursor or along a cut: the visible layers in order and,
// on each, its objects in order that carry every state flag of a mask. The visitor returns true to stop.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"

#include <cstdint>

template <class Visit> bool vcForEachVisibleObject(vcCadLayerManager* layers, uint32_t flags, Visit visit)
{
    if (!layers)
        return false;
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        if (!layer || !layer->IsVisible())
            continue;
        for (POSITION op = layer->GetObjects().GetHeadPosition(); op;) {
            vcCadObject* obj = vcCadObjectList::GetNext(op);
            if (obj && (obj->GetStateFlags() & flags) == flags && visit(layer, obj))
                return true;
        }
    }
    return false;
}
