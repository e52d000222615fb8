#pragma once
// The model manager of a drawing-build run: the job's component tree with its records and working model, outside
// a job. Its bridge is what the component undo states and the component previews of the run's drawing work
// against; the steps install it before each change. Panel refreshes are counted.

#include "app/KorvaneComponentBridge.h"
#include "app/KorvaneModelManager.h"

class kfxDrawingModels : public KorvaneComponentPanel
{
public:
    kfxDrawingModels();
    ~kfxDrawingModels() override;

    // The bridge as the process's component model manager and preview tree.
    void Install();

    // KorvaneComponentPanel
    bool IsPanelVisible() const override { return false; }
    void RefreshPanel() override { ++panelRefreshes; }
    void ShowPanel(bool) override {}

    KorvaneModelManager manager;
    KorvaneComponentBridge bridge{manager};
    int panelRefreshes = 0;
};

// The models of the drawing-build run (the working-model and component steps share them), installed.
kfxDrawingModels& kfxDrawingComponents();
