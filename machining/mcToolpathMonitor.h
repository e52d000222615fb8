#pragma once
// The observer of the toolpath manager. A monitor attaches to a manager when it is built (a null manager leaves it
// unattached) and detaches when it is destroyed; the manager calls its notifications in registration order, from
// the thread that changed the list, after the change. The notifications do nothing here.

class mcToolpath;
class mcToolpathManager;

class mcToolpathMonitor
{
public:
    explicit mcToolpathMonitor(mcToolpathManager* manager);
    virtual ~mcToolpathMonitor();
    mcToolpathMonitor(const mcToolpathMonitor&) = delete;
    mcToolpathMonitor& operator=(const mcToolpathMonitor&) = delete;

    // Stores the manager and, when it is not null, joins its monitor list. True.
    virtual bool Attach(mcToolpathManager* manager);
    // When attached: forgets the manager and leaves its list. True.
    virtual bool Detach();

    // The new toolpath, already in the list, current and in the 3D view.
    virtual void OnToolpathAdded(mcToolpath* toolpath);
    // The toolpath, out of the list and out of its texture slot, not yet deleted.
    virtual void OnToolpathRemoved(mcToolpath* toolpath);
    virtual void OnToolpathChanged(mcToolpath* toolpath);
    // The toolpath now current, or null.
    virtual void OnCurrentToolpathChanged(mcToolpath* toolpath);
    virtual void OnToolpathListChanged();

    mcToolpathManager* GetManager() const { return m_manager; }

private:
    mcToolpathManager* m_manager = nullptr;
};
