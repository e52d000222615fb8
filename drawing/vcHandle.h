#pragma once
// The handles of node editing: points of a drawing object (its nodes and control points) that the node-editing
// tool selects and moves. A handle keeps where a drag started, so a drag moves it from there; the list writes
// the moved handles back into its object when the edit is committed. The generic handle and list do the
// selection, moving, aligning and drawing; the contour handles (vcContourHandle) add the node and span
// operations.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"
#include "util/utColour.h"

#include <QPoint>

#include <vector>

class vcCadObject;
class vcCadView;
class vcHandleEditHost;
class vcHandleList;
struct vCursorHitQuery;

namespace vcHandleLook {
constexpr int kHalfSize = 3;                       // pixels of a handle box each side of its point
constexpr COLORREF kOutline = COLORREF(0x787814);   // outlines of control points and selected handles
constexpr COLORREF kSelectedFill = COLORREF(0x0000C8);
constexpr COLORREF kSmoothFill = COLORREF(0xDC0000); // a smooth node
constexpr COLORREF kNodeFill = COLORREF(0x000000);
constexpr COLORREF kStartFill = COLORREF(0x00DC00); // the contour's start point
} // namespace vcHandleLook

class vcHandle : public fwObject
{
    FW_DECLARE_DYNAMIC(vcHandle)
public:
    vcHandle(const gePoint2& position, int spanIndex);
    ~vcHandle() override;
    vcHandle(const vcHandle&) = delete;
    vcHandle& operator=(const vcHandle&) = delete;

    // --- virtual operations, in the order of their slots -----------------------------------------------------
    // Handles are never stored.
    void Serialize(fwArchive& ar) override;
    // A box of half-size 3: selected (not XOR) outlined 0x787814 and filled 0x0000C8, else outlined 0x787814.
    virtual void Draw(vcCadView* view, bool xorMode);
    // Position = start position + (dx, dy); `several` tells whether other handles move with it.
    virtual void MoveBy(double dx, double dy, bool several, vcHandleList* list);
    virtual void SetSelected(bool on, vcHandleList* list, bool withNeighbours);
    virtual bool IsArcMidPoint() const;
    // The handle's context menu and keys; false (nothing changed) in the base.
    virtual bool ShowContextMenu(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned flags,
                                 const QPoint& pixel, const gePoint2& world);
    virtual bool OnKey(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned key, unsigned flags);

    const gePoint2& GetPosition() const { return m_position; }
    void SetPosition(const gePoint2& p) { m_position = p; }
    const gePoint2& GetStart() const { return m_start; }
    void SetStart(const gePoint2& p) { m_start = p; }
    int GetSpanIndex() const { return m_spanIndex; }
    bool IsSelected() const { return m_selected; }

protected:
    gePoint2 m_position;
    gePoint2 m_start;
    int m_spanIndex = 0;
    bool m_selected = false;
};

class vcHandleList : public fwObject
{
    FW_DECLARE_DYNAMIC(vcHandleList)
public:
    explicit vcHandleList(vcCadObject* object);
    ~vcHandleList() override;
    vcHandleList(const vcHandleList&) = delete;
    vcHandleList& operator=(const vcHandleList&) = delete;

    // --- virtual operations, in the order of their slots -----------------------------------------------------
    void Serialize(fwArchive& ar) override;
    // True when the list could not be built whole; it then edits nothing.
    virtual bool IsIncomplete() const;
    // Every selected handle moves to its start position + (dx, dy).
    virtual void MoveSelected(double dx, double dy);
    // Only with at least two selected: every selected handle takes x (inX) or y = value.
    virtual void AlignSelected(bool inX, double value);
    virtual void Draw(vcCadView* view, bool xorMode);
    virtual void StoreStart();
    virtual void RestoreStart();
    // Forgets the object and deletes the handles.
    virtual void Clear();
    // The span operations (on the span hit by the query) and the operations on several selected nodes; false
    // in the base.
    virtual bool ShowSpanMenu(vcHandleEditHost* host, vcCadView* view, const vCursorHitQuery& hit,
                              const QPoint& pixel);
    virtual bool OnSpanKey(vcHandleEditHost* host, vcCadView* view, const vCursorHitQuery& hit, unsigned key,
                           unsigned flags);
    virtual bool MergeSelected();
    virtual bool SmoothSelected();

    // --- the handles ---------------------------------------------------------------------------------------
    void AddHandle(vcHandle* handle);
    void DeselectAll();
    // Without toggle every handle is deselected first; handles strictly inside the box are selected (with
    // toggle: a selected one is deselected). True when any handle changed.
    bool SelectInBox(const geBox2& box, bool toggle);
    bool HasSeveralSelected() const;
    int CountSelected() const;
    // The box of the handles (of the selected ones only); invalid when there are none.
    void GetBox(geBox2& box, bool selectedOnly) const;
    // The handle nearest to p, null when even that one lies farther than tol.
    vcHandle* FindNearest(const gePoint2& p, double tol) const;
    int IndexOf(const vcHandle* handle) const;
    vcHandle* FirstSelected() const;
    int GetCount() const { return int(m_handles.size()); }
    vcHandle* GetHandle(int index) const;
    vcCadObject* GetObject() const { return m_object; }

protected:
    void DeleteHandles();

    std::vector<vcHandle*> m_handles; // owned
    vcCadObject* m_object = nullptr;
};
