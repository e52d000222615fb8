/*
 * Keeps the editable points of an object and moves them relative to a stored start, so that
 * repeated drag steps do not add up. StoreStart has to run before a new drag, MoveSelected then
 * takes the total offset each time, and RestoreStart puts the points back. The list changes
 * selection through each handle's virtual SetSelected and passes itself along, so a derived handle
 * can react. The menu, key, merge and smooth operations do nothing here and return false.
 */
#include "drawing/vcHandle.h"

#include "drawing/vcCadView.h"

FW_IMPLEMENT_DYNAMIC(vcHandle, fwObject)
FW_IMPLEMENT_DYNAMIC(vcHandleList, fwObject)

// --- vcHandle ------------------------------------------------------------------------------------------------

vcHandle::vcHandle(const gePoint2& position, int spanIndex)
    : m_position(position), m_start(position), m_spanIndex(spanIndex)
{
}

vcHandle::~vcHandle() = default;

void vcHandle::Serialize(fwArchive&) {}

void vcHandle::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    // In XOR mode a selected handle gets the same unfilled box as the others.
    if (m_selected && !xorMode)
        view->DrawHandleBox(m_position, vcHandleLook::kHalfSize, vcHandleLook::kOutline, false, true,
                            vcHandleLook::kSelectedFill);
    else
        view->DrawHandleBox(m_position, vcHandleLook::kHalfSize, vcHandleLook::kOutline, xorMode, false, 0);
}

// The offset counts from m_start, not from the current position: with a start of (10, 5), calls
// with (1, 0) and then (3, 0) end at (13, 5), not (14, 5).
void vcHandle::MoveBy(double dx, double dy, bool, vcHandleList*)
{
    m_position = gePoint2(m_start.x + dx, m_start.y + dy);
}

void vcHandle::SetSelected(bool on, vcHandleList*, bool)
{
    m_selected = on;
}

bool vcHandle::IsArcMidPoint() const
{
    return false;
}

bool vcHandle::ShowContextMenu(vcHandleEditHost*, vcHandleList*, vcCadView*, unsigned, const QPoint&,
                               const gePoint2&)
{
    return false;
}

bool vcHandle::OnKey(vcHandleEditHost*, vcHandleList*, vcCadView*, unsigned, unsigned)
{
    return false;
}

// --- vcHandleList --------------------------------------------------------------------------------------------

vcHandleList::vcHandleList(vcCadObject* object) : m_object(object)
{
    m_handles.reserve(10);
}

vcHandleList::~vcHandleList()
{
    DeleteHandles();
}

void vcHandleList::Serialize(fwArchive&) {}

bool vcHandleList::IsIncomplete() const
{
    return false;
}

void vcHandleList::MoveSelected(double dx, double dy)
{
    // Counted once before the loop, so each moved handle is told the same.
    const bool several = HasSeveralSelected();
    for (vcHandle* h : m_handles)
        if (h->IsSelected())
            h->MoveBy(dx, dy, several, this);
}

void vcHandleList::AlignSelected(bool inX, double value)
{
    if (!HasSeveralSelected())
        return;
    for (vcHandle* h : m_handles) {
        if (!h->IsSelected())
            continue;
        gePoint2 p = h->GetPosition();
        (inX ? p.x : p.y) = value;
        // Only the position changes. m_start keeps the unaligned point, so a MoveBy without a
        // StoreStart in between would drop the alignment.
        h->SetPosition(p);
    }
}

void vcHandleList::Draw(vcCadView* view, bool xorMode)
{
    for (vcHandle* h : m_handles)
        h->Draw(view, xorMode);
}

void vcHandleList::StoreStart()
{
    for (vcHandle* h : m_handles)
        h->SetStart(h->GetPosition());
}

void vcHandleList::RestoreStart()
{
    for (vcHandle* h : m_handles)
        h->SetPosition(h->GetStart());
}

// Pointers obtained earlier from GetHandle, FindNearest or FirstSelected dangle after this, and
// GetObject returns null.
void vcHandleList::Clear()
{
    m_object = nullptr;
    DeleteHandles();
}

bool vcHandleList::ShowSpanMenu(vcHandleEditHost*, vcCadView*, const vCursorHitQuery&, const QPoint&)
{
    return false;
}

bool vcHandleList::OnSpanKey(vcHandleEditHost*, vcCadView*, const vCursorHitQuery&, unsigned, unsigned)
{
    return false;
}

bool vcHandleList::MergeSelected()
{
    return false;
}

bool vcHandleList::SmoothSelected()
{
    return false;
}

void vcHandleList::AddHandle(vcHandle* handle)
{
    // The list deletes what it is given, so a handle must be added once only and must come from
    // new.
    if (handle)
        m_handles.push_back(handle);
}

void vcHandleList::DeselectAll()
{
    for (vcHandle* h : m_handles)
        if (h->IsSelected())
            h->SetSelected(false, this, false);
}

// The result reports handles touched, not a different outcome: without toggle, a selected handle
// inside the box is deselected and then selected again, which still returns true.
bool vcHandleList::SelectInBox(const geBox2& box, bool toggle)
{
    bool changed = false;
    if (!toggle) {
        for (vcHandle* h : m_handles) {
            if (h->IsSelected()) {
                h->SetSelected(false, this, false);
                changed = true;
            }
        }
    }
    // Tested after the deselection, so an invalid box without toggle still clears the selection.
    if (box.IsInvalid())
        return changed;
    for (vcHandle* h : m_handles) {
        const gePoint2& p = h->GetPosition();
        // A handle exactly on the border stays out, so a box of zero width or height selects
        // nothing.
        if (!(p.x > box.MinX() && p.x < box.MaxX() && p.y > box.MinY() && p.y < box.MaxY()))
            continue;
        const bool on = toggle ? !h->IsSelected() : true;
        if (h->IsSelected() != on) {
            h->SetSelected(on, this, false);
            changed = true;
        }
    }
    return changed;
}

bool vcHandleList::HasSeveralSelected() const
{
    return CountSelected() >= 2;
}

int vcHandleList::CountSelected() const
{
    int n = 0;
    for (const vcHandle* h : m_handles)
        n += h->IsSelected() ? 1 : 0;
    return n;
}

void vcHandleList::GetBox(geBox2& box, bool selectedOnly) const
{
    box.SetInvalid();
    for (const vcHandle* h : m_handles)
        if (!selectedOnly || h->IsSelected())
            box.Merge(h->GetPosition());
}

// Compares squared distances, which avoids the root. With tol 5, a handle offset by (3, 4) gives
// 25 <= 25 and is still found. Of equally near handles the first in the list wins.
vcHandle* vcHandleList::FindNearest(const gePoint2& p, double tol) const
{
    vcHandle* best = nullptr;
    double bestSq = 0.0;
    for (vcHandle* h : m_handles) {
        const double dx = h->GetPosition().x - p.x;
        const double dy = h->GetPosition().y - p.y;
        const double d = dx * dx + dy * dy;
        if (!best || d < bestSq) {
            best = h;
            bestSq = d;
        }
    }
    return best && bestSq <= tol * tol ? best : nullptr;
}

int vcHandleList::IndexOf(const vcHandle* handle) const
{
    for (size_t i = 0; i < m_handles.size(); ++i)
        if (m_handles[i] == handle)
            return int(i);
    return -1;
}

vcHandle* vcHandleList::FirstSelected() const
{
    for (vcHandle* h : m_handles)
        if (h->IsSelected())
            return h;
    return nullptr;
}

vcHandle* vcHandleList::GetHandle(int index) const
{
    return index >= 0 && index < GetCount() ? m_handles[size_t(index)] : nullptr;
}

void vcHandleList::DeleteHandles()
{
    for (vcHandle* h : m_handles)
        delete h;
    // Emptying the vector keeps the destructor from deleting the same handles again after a Clear.
    m_handles.clear();
}
