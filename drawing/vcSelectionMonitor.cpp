/*
 * Accepts each object and ignores each notification by default, and keeps a monitor and its
 * selection's list in step on attach and detach.
 */
#include "drawing/vcSelectionMonitor.h"

#include "drawing/vcSelectionList.h"

vcSelectionMonitor::~vcSelectionMonitor()
{
    Detach();
}

bool vcSelectionMonitor::CanSelect(vcCadObject*)
{
    return true;
}

void vcSelectionMonitor::ObjectSelected(vcCadObject*) {}

void vcSelectionMonitor::ObjectDeselected(vcCadObject*) {}

void vcSelectionMonitor::SelectionChanged() {}

void vcSelectionMonitor::SelectionTransformed() {}

void vcSelectionMonitor::SelectionCleared() {}

bool vcSelectionMonitor::Attach(vcSelectionList* selection)
{
    // The new selection is asked first, so a refusal leaves the old attachment as it was.
    if (!selection || !selection->AddMonitor(this))
        return false;
    // A monitor listens to one selection: it leaves the one it was attached to before.
    if (m_selection && m_selection != selection)
        m_selection->RemoveMonitor(this);
    // Stored last, because RemoveMonitor on the old selection clears the remembered one.
    m_selection = selection;
    return true;
}

void vcSelectionMonitor::Detach()
{
    if (m_selection)
        m_selection->RemoveMonitor(this);
    m_selection = nullptr;
}
