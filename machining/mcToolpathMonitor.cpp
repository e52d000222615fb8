/*
 * Keeps a monitor's pointer and its manager's list in step: attaching stores the pointer and then
 * joins, detaching clears it and then leaves, and destruction ends the membership.
 */
#include "machining/mcToolpathMonitor.h"

#include "machining/mcToolpathManager.h"

mcToolpathMonitor::mcToolpathMonitor(mcToolpathManager* manager)
{
    mcToolpathMonitor::Attach(manager);
}

mcToolpathMonitor::~mcToolpathMonitor()
{
    // The qualified call runs this class's version, since a derived part is already gone here.
    // After an earlier Detach the pointer is null and nothing happens.
    mcToolpathMonitor::Detach();
}

bool mcToolpathMonitor::Attach(mcToolpathManager* manager)
{
    // A monitor is in one list at most: a second attach first leaves the old manager.
    if (m_manager && m_manager != manager)
        m_manager->RemoveMonitor(this);
    m_manager = manager;
    if (manager)
        manager->AddMonitor(this);
    return true;
}

bool mcToolpathMonitor::Detach()
{
    if (m_manager) {
        mcToolpathManager* manager = m_manager;
        m_manager = nullptr;
        manager->RemoveMonitor(this);
    }
    return true;
}

void mcToolpathMonitor::OnToolpathAdded(mcToolpath*) {}
void mcToolpathMonitor::OnToolpathRemoved(mcToolpath*) {}
void mcToolpathMonitor::OnToolpathChanged(mcToolpath*) {}
void mcToolpathMonitor::OnCurrentToolpathChanged(mcToolpath*) {}
void mcToolpathMonitor::OnToolpathListChanged() {}
