/*
 * Keeps the list of selected objects in step with their selected flag, with an index from object
 * to list node, and with the monitors that watch the selection. Monitors are asked before an
 * object enters, and one refusal is enough to keep it out. LinkMember and UnlinkMember change list
 * and index together. Adding or removing objects drops the cached bounding box, tells the monitors
 * about each object, and ends in GroupSelectionFinished, which counts the change and announces it
 * once; a silent call leaves that last step to the caller.
 */
#include "drawing/vcSelectionList.h"

#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionMonitor.h"

#include <new>

FW_IMPLEMENT_DYNAMIC(vcSelectionList, vcCadObjectList)

vcSelectionList::vcSelectionList() : vcCadObjectList(false) {}

// Clear runs while the monitors are still attached, so they hear of the emptied selection. Their
// back pointers are then reset, so that a monitor outliving the list does not point to it.
vcSelectionList::~vcSelectionList()
{
    Clear();
    while (!m_monitors.IsEmpty())
        m_monitors.RemoveHead()->m_selection = nullptr;
}

template <class Fn> void vcSelectionList::TellMonitors(Fn fn)
{
    // GetNext has already moved pos on when fn runs, so the walk does not continue from the node
    // of the monitor being told.
    for (POSITION pos = m_monitors.GetHeadPosition(); pos;)
        fn(vdPtrList<vcSelectionMonitor>::GetNext(pos));
}

// The first refusal ends the questions; without monitors every object is accepted.
bool vcSelectionList::CanSelect(vcCadObject* obj)
{
    for (POSITION pos = m_monitors.GetHeadPosition(); pos;)
        if (!vdPtrList<vcSelectionMonitor>::GetNext(pos)->CanSelect(obj))
            return false;
    return true;
}

// An object linked twice has a single index entry, which names the node linked last.
POSITION vcSelectionList::LinkMember(vcCadObject* obj, bool atTail)
{
    // Whatever emptied the list last, no node of the index survived it.
    if (IsEmpty())
        m_nodes.clear();
    const POSITION pos = atTail ? LinkTail(obj) : LinkHead(obj);
    if (!pos)
        return nullptr;
    try {
        m_nodes[obj] = pos;
    } catch (const std::bad_alloc&) {
        // The index entry could not be allocated. Undoing the link keeps list and index in
        // agreement, and the caller sees null just as for a failed link.
        Unlink(pos);
        return nullptr;
    }
    return pos;
}

vcCadObject* vcSelectionList::UnlinkMember(POSITION pos)
{
    vcCadObject* obj = Unlink(pos);
    const auto it = m_nodes.find(obj);
    // The entry goes only if it names this very node, since the same object may also be linked
    // elsewhere.
    if (it != m_nodes.end() && it->second == pos)
        m_nodes.erase(it);
    if (IsEmpty())
        m_nodes.clear();
    return obj;
}

// Tries the index first and falls back to a linear search. If an object was linked at A and then
// at B, the entry names B; once B is unlinked the entry is gone and only the search still finds A.
POSITION vcSelectionList::FindMember(const vcCadObject* obj) const
{
    if (IsEmpty())
        return nullptr;
    const auto it = m_nodes.find(obj);
    if (it != m_nodes.end() && GetAt(it->second) == obj)
        return it->second;
    return Find(obj);
}

bool vcSelectionList::Add(vcCadObject* obj, bool atTail, bool silent)
{
    if (!obj || !CanSelect(obj))
        return false;
    if (!LinkMember(obj, atTail))
        return false;
    // Set after linking has succeeded, so a refused or failed object is never marked as selected.
    obj->SetFlag(vcCadObject::kStateSelected, true);
    m_boundingBox.SetInvalid();
    TellMonitors([obj](vcSelectionMonitor* m) { m->ObjectSelected(obj); });
    if (!silent)
        GroupSelectionFinished();
    return true;
}

bool vcSelectionList::AddHead(vcCadObject* obj)
{
    return Add(obj, false, false);
}

bool vcSelectionList::AddTail(vcCadObject* obj)
{
    return Add(obj, true, false);
}

// Members enter at the head or tail, so inserting at a position is refused.
bool vcSelectionList::InsertAfter(POSITION, vcCadObject*)
{
    return false;
}

bool vcSelectionList::InsertBefore(POSITION, vcCadObject*)
{
    return false;
}

void vcSelectionList::GroupSelectionFinished()
{
    ++m_changeCounter;
    TellMonitors([](vcSelectionMonitor* m) { m->SelectionChanged(); });
}

void vcSelectionList::Deselected(vcCadObject* obj)
{
    obj->SetFlag(vcCadObject::kStateSelected, false);
    m_boundingBox.SetInvalid();
    TellMonitors([obj](vcSelectionMonitor* m) { m->ObjectDeselected(obj); });
}

bool vcSelectionList::Remove(vcCadObject* obj, bool silent)
{
    if (!obj)
        return false;
    // Cleared before the lookup, so an object that is not a member loses the flag too, although
    // the result is then false and no monitor is told.
    obj->SetFlag(vcCadObject::kStateSelected, false);
    const POSITION pos = FindMember(obj);
    if (!pos)
        return false;
    UnlinkMember(pos);
    Deselected(obj);
    if (!silent)
        GroupSelectionFinished();
    return true;
}

vcCadObject* vcSelectionList::RemoveHead()
{
    if (IsEmpty())
        return nullptr;
    vcCadObject* obj = UnlinkMember(GetHeadPosition());
    Deselected(obj);
    GroupSelectionFinished();
    return obj;
}

vcCadObject* vcSelectionList::RemoveTail()
{
    if (IsEmpty())
        return nullptr;
    vcCadObject* obj = UnlinkMember(GetTailPosition());
    Deselected(obj);
    GroupSelectionFinished();
    return obj;
}

// The position must belong to this list; only null and an empty list are caught.
void vcSelectionList::RemoveAt(POSITION pos)
{
    if (!pos || IsEmpty())
        return;
    vcCadObject* obj = UnlinkMember(pos);
    Deselected(obj);
    GroupSelectionFinished();
}

// The flags have to be cleared first: ResetList drops the nodes, which are the way to the objects,
// and leaves the flags alone.
void vcSelectionList::Clear()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        GetNext(pos)->SetFlag(vcCadObject::kStateSelected, false);
    ResetList();
}

// Monitors get one SelectionCleared instead of a message for each object, and the change is
// counted even if the list was already empty.
void vcSelectionList::ResetList()
{
    m_objects.RemoveAll();
    m_nodes.clear();
    m_boundingBox.SetInvalid();
    TellMonitors([](vcSelectionMonitor* m) { m->SelectionCleared(); });
    GroupSelectionFinished();
}

bool vcSelectionList::AppendList(vcCadObjectList* other, bool removeFromOther)
{
    if (!other || other == this)
        return false;
    bool ok = true;
    for (POSITION pos = other->GetHeadPosition(); pos;) {
        // Kept because GetNext moves pos past the node that RemoveAt needs.
        const POSITION at = pos;
        vcCadObject* obj = GetNext(pos);
        // A refused object stays where it was: it is asked about before it leaves the other list.
        if (!CanSelect(obj))
            continue;
        if (removeFromOther)
            other->RemoveAt(at);
        if (!LinkMember(obj, true)) {
            // Not lost: back into the other list when it was taken out.
            if (removeFromOther)
                other->AddTail(obj);
            ok = false;
            break;
        }
        obj->SetFlag(vcCadObject::kStateSelected, true);
        TellMonitors([obj](vcSelectionMonitor* m) { m->ObjectSelected(obj); });
    }
    m_boundingBox.SetInvalid();
    // One announcement covers the whole batch. It is also sent after a failure, because the
    // objects moved before it stay selected.
    GroupSelectionFinished();
    return ok;
}

// Membership does not change, so the change counter stays and monitors get SelectionTransformed
// instead.
void vcSelectionList::Transform(const geMatrix3& m)
{
    m_boundingBox.SetInvalid();
    for (POSITION pos = GetHeadPosition(); pos;)
        GetNext(pos)->Transform(m);
    TellMonitors([](vcSelectionMonitor* mon) { mon->SelectionTransformed(); });
}

// Merged on demand and kept until something invalidates it. An empty selection returns an invalid
// box.
const geBox2& vcSelectionList::GetBoundingBox()
{
    if (!m_boundingBox.IsInvalid())
        return m_boundingBox;
    for (POSITION pos = GetHeadPosition(); pos;)
        m_boundingBox.Merge(GetNext(pos)->GetBoundingBox());
    return m_boundingBox;
}

// Stops at the first visible member that reports a hit, in list order from the head.
bool vcSelectionList::HitTest(vCursorHitQuery* query)
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        vcCadObject* obj = GetNext(pos);
        if (obj->IsVisible() && obj->HitTest(query))
            return true;
    }
    return false;
}

template <class Pred> int vcSelectionList::RemoveWhere(Pred pred)
{
    int removed = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const POSITION at = pos;
        vcCadObject* obj = GetNext(pos);
        if (!pred(obj))
            continue;
        obj->SetFlag(vcCadObject::kStateSelected, false);
        // Sent while the object is still linked, whereas Remove unlinks before it tells the
        // monitors.
        TellMonitors([obj](vcSelectionMonitor* m) { m->ObjectDeselected(obj); });
        UnlinkMember(at);
        ++removed;
    }
    // If nothing matched, the box, the counter and the monitors are left alone.
    if (removed > 0) {
        m_boundingBox.SetInvalid();
        GroupSelectionFinished();
    }
    return removed;
}

int vcSelectionList::RemoveKindOf(const fwRuntimeClass* cls)
{
    return RemoveWhere([cls](vcCadObject* obj) { return obj->IsKindOf(cls); });
}

int vcSelectionList::RemoveOnLayer(const UUID& layerId)
{
    return RemoveWhere([&layerId](vcCadObject* obj) { return obj->GetLayerId() == layerId; });
}

int vcSelectionList::RemoveNotTransformable(int kind)
{
    return RemoveWhere([kind](vcCadObject* obj) { return !obj->CanTransform(kind); });
}

// Counts what RemoveNotTransformable would take out for the same kind.
int vcSelectionList::CountNotTransformable(int kind) const
{
    int count = 0;
    for (POSITION pos = GetHeadPosition(); pos;)
        if (!GetNext(pos)->CanTransform(kind))
            ++count;
    return count;
}

bool vcSelectionList::AddMonitor(vcSelectionMonitor* monitor)
{
    if (!monitor || m_monitors.Find(monitor))
        return false;
    try {
        // Added at the head, so the newest monitor is asked and told first.
        m_monitors.AddHead(monitor);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool vcSelectionList::RemoveMonitor(vcSelectionMonitor* monitor)
{
    const POSITION pos = monitor ? m_monitors.Find(monitor) : nullptr;
    if (!pos)
        return false;
    m_monitors.RemoveAt(pos);
    monitor->m_selection = nullptr;
    return true;
}
