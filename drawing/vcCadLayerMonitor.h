#pragma once
// An observer of the layers (the layer form and other panels). It registers at the end of the manager's monitor
// list when built, so monitors are told in the order they registered, and unregisters with Detach or when
// destroyed.

class vcCadLayer;
class vcCadLayerManager;

class vcCadLayerMonitor
{
public:
    // Registers with the manager (nothing for null; no check for duplicates).
    explicit vcCadLayerMonitor(vcCadLayerManager* manager);
    virtual ~vcCadLayerMonitor();
    vcCadLayerMonitor(const vcCadLayerMonitor&) = delete;
    vcCadLayerMonitor& operator=(const vcCadLayerMonitor&) = delete;

    virtual void LayerAdded(vcCadLayer* layer);
    virtual void LayerRemoved(vcCadLayer* layer);
    virtual void LayerChanged(vcCadLayer* layer);
    virtual void ActiveLayerChanged(vcCadLayer* layer);
    virtual void LayersChanged();

    // Unregisters from the manager; true.
    bool Detach();
    vcCadLayerManager* GetManager() const { return m_manager; }

private:
    friend class vcCadLayerManager;
    vcCadLayerManager* m_manager;
};
