/*
 * Connects one model manager and its bridge to the process-wide component pointers:
 * kfxDrawingComponents creates the set on first use and reinstalls it on every call, and
 * destruction clears a pointer only if it still refers to this bridge.
 */
#include "tools/kfxtool/kfxDrawingModels.h"

#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "view3d/y3dDrawableList.h"

kfxDrawingModels::kfxDrawingModels()
{
    // The drawable list outlives the manager, whose models leave it when they go.
    (void)y3dGetDrawableList();
    manager.SetComponentPanel(this);
}

kfxDrawingModels::~kfxDrawingModels()
{
    if (umGetComponentModelManager() == &bridge)
        umSetComponentModelManager(nullptr);
    if (vcCadModelPreviewTree::Current() == &bridge)
        vcCadModelPreviewTree::SetCurrent(nullptr);
    // Members are destroyed after this body, so the manager drops its panel pointer first.
    manager.SetComponentPanel(nullptr);
}

void kfxDrawingModels::Install()
{
    umSetComponentModelManager(&bridge);
    vcCadModelPreviewTree::SetCurrent(&bridge);
}

kfxDrawingModels& kfxDrawingComponents()
{
    static kfxDrawingModels models;
    models.Install();
    return models;
}
