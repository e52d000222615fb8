#pragma once
// The document's selection: a non-owning object list that keeps every member's selected flag (state flag 0x10) in
// step, caches the selection's bounding box, counts changes and tells its monitors about every change.
//
// Order of notifications: every monitor in list order (most recently attached first). A change of membership tells
// ObjectSelected or ObjectDeselected per object and, unless silent, then raises the change counter and tells
// SelectionChanged; a run of silent changes ends with GroupSelectionFinished.

#include "drawing/vcCadObjectList.h"
#include "geometry/geBox2.h"

#include <unordered_map>

class vcSelectionMonitor;
struct vCursorHitQuery;

class vcSelectionList : public vcCadObjectList
{
    FW_DECLARE_DYNAMIC(vcSelectionList)

public:
    vcSelectionList();
    // Clears the selection (with Clear's notifications), then releases every monitor.
    ~vcSelectionList() override;

    // Add at the head or the tail, not silent.
    bool AddHead(vcCadObject* obj) override;
    bool AddTail(vcCadObject* obj) override;
    // Always false: the selection takes objects only at its ends.
    bool InsertAfter(POSITION pos, vcCadObject* obj) override;
    bool InsertBefore(POSITION pos, vcCadObject* obj) override;
    // Each object of the other list in order is offered to CanSelect first; an accepted one is taken out of the
    // other list when asked, appended and selected (ObjectSelected); a refused one stays where it was. Then one
    // SelectionChanged. False only when a node cannot be allocated, which ends the walk.
    bool AppendList(vcCadObjectList* other, bool removeFromOther) override;
    // Transforms every member and tells SelectionTransformed; the change counter stays.
    void Transform(const geMatrix3& m) override;
    vcCadObject* RemoveHead() override;
    vcCadObject* RemoveTail() override;
    void RemoveAt(POSITION pos) override;

    // CanSelect, insert, set the flag, ObjectSelected, then (unless silent) the change. False when refused or on
    // allocation failure. The object is not looked for in the list.
    bool Add(vcCadObject* obj, bool atTail, bool silent);
    // Clears the flag (also of an object that is not a member); false when it is not a member. Otherwise unlinks,
    // ObjectDeselected, then (unless silent) GroupSelectionFinished.
    bool Remove(vcCadObject* obj, bool silent);
    // Clears every member's flag, empties the list, SelectionCleared, then the change (also when empty).
    void Clear();
    // As Clear, without touching the members' flags.
    void ResetList();
    // Raises the change counter and tells SelectionChanged.
    void GroupSelectionFinished();

    // The merged boxes of the members (cached); invalid when empty.
    const geBox2& GetBoundingBox();
    // Empties the cache after a member changed in place.
    void InvalidateBoundingBox() { m_boundingBox.SetInvalid(); }
    // Asks the monitors in turn; the first refusal answers false.
    bool CanSelect(vcCadObject* obj);
    // True at the first visible member that is hit; the hit stays in the query.
    bool HitTest(vCursorHitQuery* query);
    // Remove the members of the class, on the layer, or refusing the transform kind; the count removed.
    int RemoveKindOf(const fwRuntimeClass* cls);
    int RemoveOnLayer(const UUID& layerId);
    int RemoveNotTransformable(int kind);
    // The number of members whose CanTransform refuses the kind.
    int CountNotTransformable(int kind) const;

    // Refuses null and a monitor already listed; inserts at the head.
    bool AddMonitor(vcSelectionMonitor* monitor);
    // Takes the monitor off the list and clears its remembered selection; false when it is not listed.
    bool RemoveMonitor(vcSelectionMonitor* monitor);
    int GetMonitorCount() const { return int(m_monitors.GetCount()); }

    int GetChangeCounter() const { return m_changeCounter; }

private:
    template <class Fn> void TellMonitors(Fn fn);
    void Deselected(vcCadObject* obj);
    // Links and unlinks members, keeping the index of their nodes.
    POSITION LinkMember(vcCadObject* obj, bool atTail);
    vcCadObject* UnlinkMember(POSITION pos);
    // The node of a member (through the index, else by walking the list); null for a non-member.
    POSITION FindMember(const vcCadObject* obj) const;
    // Removes every member for which pred is true (silently, then one GroupSelectionFinished).
    template <class Pred> int RemoveWhere(Pred pred);

    geBox2 m_boundingBox;
    // The node of each member, so that removing one of many members does not walk the list. An object listed
    // twice has the node of its latest insertion here; the walk finds the others.
    std::unordered_map<const vcCadObject*, POSITION> m_nodes;
    vdPtrList<vcSelectionMonitor> m_monitors;
    int32_t m_changeCounter = 0;
};
