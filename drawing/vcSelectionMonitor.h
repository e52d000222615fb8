#pragma once
// An observer of the selection (task-panel forms and tools). A monitor is built unattached, attaches with Attach
// and detaches with Detach or when destroyed. The selection tells its monitors in the order of its monitor list,
// which holds the most recently attached first. Monitors must not attach or detach others from inside a
// notification.

class vcCadObject;
class vcSelectionList;

class vcSelectionMonitor
{
public:
    vcSelectionMonitor() = default;
    // Detaches from the selection.
    virtual ~vcSelectionMonitor();
    vcSelectionMonitor(const vcSelectionMonitor&) = delete;
    vcSelectionMonitor& operator=(const vcSelectionMonitor&) = delete;

    // Whether the object may be added to the selection; true by default. The first refusal decides.
    virtual bool CanSelect(vcCadObject* obj);
    virtual void ObjectSelected(vcCadObject* obj);
    virtual void ObjectDeselected(vcCadObject* obj);
    virtual void SelectionChanged();
    virtual void SelectionTransformed();
    virtual void SelectionCleared();

    // False for null or when the selection refuses (already attached there); on success the monitor remembers it
    // and leaves the selection it was attached to before.
    bool Attach(vcSelectionList* selection);
    // Leaves the remembered selection; nothing when unattached.
    void Detach();
    vcSelectionList* GetSelection() const { return m_selection; }

private:
    friend class vcSelectionList;
    vcSelectionList* m_selection = nullptr;
};
