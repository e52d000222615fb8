/*
 * Ties an observer's registration with a layer manager to its own lifetime and gives each
 * notification an empty body, so a subclass overrides just the ones it needs.
 */
#include "drawing/vcCadLayerMonitor.h"

#include "drawing/vcCadLayerManager.h"

vcCadLayerMonitor::vcCadLayerMonitor(vcCadLayerManager* manager) : m_manager(manager)
{
    if (m_manager)
        m_manager->AddMonitor(this);
}

vcCadLayerMonitor::~vcCadLayerMonitor()
{
    Detach();
}

void vcCadLayerMonitor::LayerAdded(vcCadLayer*) {}

void vcCadLayerMonitor::LayerRemoved(vcCadLayer*) {}

void vcCadLayerMonitor::LayerChanged(vcCadLayer*) {}

void vcCadLayerMonitor::ActiveLayerChanged(vcCadLayer*) {}

void vcCadLayerMonitor::LayersChanged() {}

bool vcCadLayerMonitor::Detach()
{
    if (m_manager)
        m_manager->RemoveMonitor(this);
    // Cleared so that a second Detach, such as the destructor's, does nothing.
    m_manager = nullptr;
    return true;
}
