/*
 * Lets the user edit one contour through handles on its nodes, control points and arc middles, and
 * through menu and key commands on a node or a span. The list builds the handles from the
 * contour's spans; a handle keeps the list positions of its span both in the contour and in a
 * working copy, and ApplyHandles writes moved handles to one or the other. Commands that change
 * the contour first check that they can act, then record an undo state, then edit the spans and
 * mark the object changed. Edits to the span list leave the handles as they were, so Rebuild has
 * to follow before the handles are used again; SmoothNode does this itself when it converts lines.
 */
#include "drawing/vcContourHandle.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcHandleEditHost.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"

#include <cmath>
#include <memory>
#include <new>

FW_IMPLEMENT_DYNAMIC(vcContourHandle, vcHandle)
FW_IMPLEMENT_DYNAMIC(vcContourHandleList, vcHandleList)

namespace {

using namespace vcNodeEdit;

constexpr unsigned kControlFlag = 0x0008; // the mouse and key messages' Ctrl bit
constexpr double kMinTangent = 1e-11;     // a tangent shorter than this gives no direction
// Two unit tangents whose sum is shorter than this are taken to run against each other. SmoothNode
// uses this limit, SmoothSelected the one below.
constexpr double kOppositeTangents = 1e-14;
constexpr double kOppositeTangentsSelected = 1e-15;

double DistSq(const gePoint2& a, const gePoint2& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

double Dist(const gePoint2& a, const gePoint2& b)
{
    return std::sqrt(DistSq(a, b));
}

// The unit direction of the sum of two unit tangents; the out tangent turned by 90 degrees when they cancel.
geVector2 CommonDirection(const geVector2& in, const geVector2& out, double cancel)
{
    geVector2 sum = in + out;
    // Tangents (1, 0) and (-1, 0) add up to nothing that could be normalised, and the answer
    // becomes (0, -1). For (1, 0) and (0, 1) the sum (1, 1) gives about (0.707, 0.707).
    if (sum.Length() < cancel)
        return geVector2(-out.y, out.x);
    return sum.Normalize();
}

// The spans smoothing can work with: a Bezier as it stands, a line after conversion. An arc or a
// null pointer answers false.
bool IsLineOrBezier(const vdSpan* s)
{
    return s && (s->IsLineType() || s->IsBezierType());
}

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Shared tail of the node menu and the span menu. The three closing commands are greyed together,
// also when there is no host to ask.
void AddCloseItems(vcContextMenu& menu, vcHandleEditHost* host)
{
    menu.Add(0, QString());
    menu.Add(kCmdCloseLine, Text("Fechar com uma &Recta"));
    menu.Add(kCmdCloseCurve, Text("Fechar com uma &Curva Suave"));
    menu.Add(kCmdCloseMoveEnds, Text("Fechar Movendo as &Extremidades"));
    const bool canClose = host && host->CanCloseSelection();
    for (int id : {kCmdCloseLine, kCmdCloseCurve, kCmdCloseMoveEnds})
        menu.SetEnabled(id, canClose);
    menu.Add(0, QString());
    menu.Add(kCmdLeaveNodeEditing, Text("Sair do Modo de Edição de Nós\tN"));
}

int CloseMode(int command)
{
    // Anything that is not one of the first two commands gives 2, so callers must have sorted out
    // the closing commands before.
    return command == kCmdCloseLine ? 0 : command == kCmdCloseCurve ? 1 : 2;
}

// Takes over the state in either case: the host receives it, or it is deleted here when there is
// no host. Callers can therefore pass a new state and forget it. A modify state has to be made
// before the edit, a create state after the new piece exists.
bool Record(vcHandleEditHost* host, umUndoRedoState* state)
{
    if (host)
        return host->RecordUndo(state);
    delete state;
    return false;
}

// Start and end markers of one undo step made of several states.
struct UndoBatch
{
    vcHandleEditHost* host;
    int text;
    UndoBatch(vcHandleEditHost* h, int t) : host(h), text(t) { Record(host, new umBatchUndoRedoState(text, true)); }
    // Runs on every way out of the enclosing block, early returns included, so a start marker gets
    // its end marker. The host must outlive the batch.
    ~UndoBatch() { Record(host, new umBatchUndoRedoState(text, false)); }
    UndoBatch(const UndoBatch&) = delete;
    UndoBatch& operator=(const UndoBatch&) = delete;
};

} // namespace

// --- vcContourHandle -----------------------------------------------------------------------------------------

vcContourHandle::vcContourHandle(const gePoint2& position, int spanIndex, int type, POSITION spanInContour,
                                 POSITION spanInCopy)
    : vcHandle(position, spanIndex), m_type(type), m_spanInContour(spanInContour), m_spanInCopy(spanInCopy)
{
}

vcContourHandle::~vcContourHandle() = default;

void vcContourHandle::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    // An unselected node is drawn as a filled box whose colour tells a smooth node from a corner.
    // Selected handles, control points, arc middles and XOR drawing are left to the base class.
    if (IsNode() && !m_selected && !xorMode) {
        const COLORREF c = m_smooth ? vcHandleLook::kSmoothFill : vcHandleLook::kNodeFill;
        view->DrawHandleBox(m_position, vcHandleLook::kHalfSize, c, false, true, c);
        return;
    }
    vcHandle::Draw(view, xorMode);
}

// Moves this handle and, when it is a smooth control point moved alone, turns the control point on
// the far side of the node so that the three stay on one line.
void vcContourHandle::MoveBy(double dx, double dy, bool several, vcHandleList* list)
{
    vcHandle::MoveBy(dx, dy, several, list);
    auto* contourList = fwDynamicCast<vcContourHandleList>(list);
    if (several || !m_smooth || !contourList || (m_type != vcNodeType::kControl1 && m_type != vcNodeType::kControl2))
        return;
    // Handles run node, control 1, control 2, next node. From control 2 the node is therefore the
    // next handle and its partner the one after; from control 1 both are found going backwards.
    const bool second = m_type == vcNodeType::kControl2;
    vcContourHandle* node = second ? contourList->NextHandle(this) : contourList->PrevHandle(this);
    if (!node || !node->IsNode())
        return;
    vcContourHandle* other = second ? contourList->NextHandle(node) : contourList->PrevHandle(node);
    // Next to a line or an arc the handle found here is not a control point, and there is nothing
    // to turn.
    if (!other || other == this || other->m_type == m_type ||
        (other->m_type != vcNodeType::kControl1 && other->m_type != vcNodeType::kControl2))
        return;
    // The node has become a corner since the flags were set, so the leftover marks on both control
    // points are dropped and later moves stop here early.
    if (!node->m_smooth) {
        m_smooth = false;
        other->m_smooth = false;
        return;
    }
    // With the node at (10, 0), this point at (6, 3) and the partner's stored distance 10, away is
    // (4, -3) with length 5, and the partner goes to (10, 0) + 2 * (4, -3) = (18, -6).
    const geVector2 away = node->m_position - m_position;
    const double len = away.Length();
    if (!(len > 0.0))
        return;
    // Measured from the partner's stored start, not from its current place, so rounding does not
    // add up over many small moves.
    const double keep = Dist(other->m_start, node->m_position);
    other->m_position = node->m_position + (keep / len) * away;
}

void vcContourHandle::SetSelected(bool on, vcHandleList* list, bool withNeighbours)
{
    // The list can then select the neighbouring control points too. It does so with withNeighbours
    // false, which ends the recursion after one step.
    vcHandle::SetSelected(on, list, withNeighbours);
    if (auto* contourList = fwDynamicCast<vcContourHandleList>(list))
        contourList->OnHandleSelected(this, on, withNeighbours);
}

vcContextMenu vcContourHandle::BuildContextMenu(vcHandleEditHost* host, vcContourHandleList* list)
{
    vcContextMenu menu;
    menu.resource = kNodeMenu;
    menu.Add(kCmdDeletePoint, Text("Apagar Ponto\tD"));
    menu.Add(kCmdSmoothPoint, Text("Suavizar Ponto\tS"));
    menu.Add(kCmdCutAtNode, Text("Cortar Vector\tC"));
    menu.Add(kCmdStartPoint, Text("Definir Ponto Inicial\tP"));
    AddCloseItems(menu, host);
    menu.Add(kCmdNodeProperties, Text("Propriedades ...\tX"));
    menu.SetChecked(kCmdSmoothPoint, m_smooth);
    const vcContourHandle* before = list ? list->PrevHandle(this) : nullptr;
    const vcContourHandle* after = list ? list->NextHandle(this) : nullptr;
    // A node as direct neighbour means a line on that side, which can be converted; a near control
    // point means a Bezier. An arc's middle handle, or no neighbour at an open end, greys the
    // command.
    const bool fitsBefore = before && (before->IsNode() || before->m_type == vcNodeType::kControl2);
    const bool fitsAfter = after && (after->IsNode() || after->m_type == vcNodeType::kControl1);
    menu.SetEnabled(kCmdSmoothPoint, fitsBefore && fitsAfter);
    menu.SetEnabled(kCmdStartPoint, list && list->CanSetStartPoint(this));
    // Commands that could not act here are greyed rather than left doing nothing.
    menu.SetEnabled(kCmdDeletePoint, list && list->CanDeleteNode(this));
    menu.SetEnabled(kCmdCutAtNode, list && list->CanCutAtNode(this));
    return menu;
}

bool vcContourHandle::ShowContextMenu(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned flags,
                                      const QPoint& pixel, const gePoint2&)
{
    auto* contourList = fwDynamicCast<vcContourHandleList>(list);
    if (!host || !contourList || !IsNode())
        return false;
    const vcContextMenu menu = BuildContextMenu(host, contourList);
    const int command = host->RunMenu(menu, pixel + QPoint(2, 2));
    // The answer is looked up in the menu that was shown, so a greyed or unknown command is not
    // run. An answer of 0 finds a separator, which counts as enabled, and ends in the default
    // branch of RunMenuCommand.
    const vcMenuItem* item = menu.Find(command);
    if (!item || !item->enabled)
        return false;
    return RunMenuCommand(command, host, contourList, view, flags);
}

bool vcContourHandle::RunMenuCommand(int command, vcHandleEditHost* host, vcContourHandleList* list,
                                     vcCadView* view, unsigned flags)
{
    vcCadContour* obj = list ? list->GetContourObject() : nullptr;
    if (!obj)
        return false;
    switch (command) {
    case kCmdDeletePoint:
        // Tested before the undo state is recorded, so a refused deletion leaves no empty undo
        // step. Cutting and setting the start point follow the same order.
        if (!list->CanDeleteNode(this))
            return false;
        Record(host, new umVectorModifyState(kUndoNodeEdit, obj));
        list->DeleteNode(this);
        return true;
    case kCmdSmoothPoint:
        Record(host, new umVectorModifyState(kUndoSmooth, obj));
        ToggleSmooth(this, host, list, view, (flags & kControlFlag) != 0);
        return false;
    case kCmdCutAtNode: {
        if (!list->CanCutAtNode(this))
            return false;
        // Cutting an open contour changes this object and creates a second one; the batch joins
        // both states into one undo step. On a closed contour no piece comes back and the modify
        // state stands alone.
        UndoBatch batch(host, kUndoCut);
        Record(host, new umVectorModifyState(kUndoCut, obj));
        bool cut = false;
        if (vcCadContour* piece = list->CutAtNode(this, host ? host->Layers() : nullptr, &cut))
            Record(host, new umVectorCreateState(kUndoCreate, piece));
        return true;
    }
    case kCmdStartPoint:
        if (!list->CanSetStartPoint(this))
            return false;
        Record(host, new umVectorModifyState(kUndoStartPoint, obj));
        list->SetStartPoint(this);
        return true;
    case kCmdCloseLine:
    case kCmdCloseCurve:
    case kCmdCloseMoveEnds:
        if (!host || !host->CloseSelection(CloseMode(command)))
            return false;
        // Clear deletes the handles, this one included, so no member may be touched between here
        // and the return.
        list->Clear(); // this handle is gone with it
        return true;
    case kCmdLeaveNodeEditing:
        // No more than a request to the host; the contour is unchanged, hence the false.
        if (host)
            host->PostCommand(kCmdToggleNodeEditing);
        return false;
    case kCmdNodeProperties: return ShowProperties(host, list);
    default: return false;
    }
}

bool vcContourHandle::OnKey(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned key,
                            unsigned flags)
{
    auto* contourList = fwDynamicCast<vcContourHandleList>(list);
    vcCadContour* obj = contourList ? contourList->GetContourObject() : nullptr;
    if (!obj || !IsNode())
        return false;
    switch (key) {
    case 'C': return RunMenuCommand(kCmdCutAtNode, host, contourList, view, flags);
    case 'D':
        if (!contourList->CanDeleteNode(this))
            return false;
        // Not routed through RunMenuCommand as C and P are, because the undo step carries another
        // text here: kUndoDeletePoint instead of kUndoNodeEdit.
        Record(host, new umVectorModifyState(kUndoDeletePoint, obj));
        contourList->DeleteNode(this);
        return true;
    case 'P': return RunMenuCommand(kCmdStartPoint, host, contourList, view, flags);
    case 'S': {
        // SmoothNode records a further modify state when it has to convert a line, so the batch
        // keeps that one and the state below together as one step.
        UndoBatch batch(host, kUndoSmooth);
        Record(host, new umVectorModifyState(kUndoSmooth, obj));
        ToggleSmooth(this, host, contourList, view, (flags & kControlFlag) != 0);
        return true;
    }
    case 'X': return ShowProperties(host, contourList);
    default: return false;
    }
}

// Switches the node between corner and smooth. With Ctrl, a node that has a Bezier on one side
// only is lined up with the other span's tangent; without it, a line beside the node is converted
// to a Bezier first.
void vcContourHandle::ToggleSmooth(vcContourHandle* node, vcHandleEditHost* host, vcContourHandleList* list,
                                   vcCadView* view, bool ctrl)
{
    if (!node || !list || !node->IsNode())
        return;
    const double grow = view && view->GetScale() > 0.0 ? 5.0 : 0.0;
    // Taking smoothness away clears flags and moves nothing: the curve keeps its shape, but
    // dragging one control point no longer turns the other.
    if (node->m_smooth) {
        node->m_smooth = false;
        vcContourHandle* before = list->PrevHandle(node);
        vcContourHandle* after = list->NextHandle(node);
        if (before && before->m_type == vcNodeType::kControl2)
            before->m_smooth = false;
        if (after && after->m_type == vcNodeType::kControl1)
            after->m_smooth = false;
        if (host) {
            geBox2 box;
            box.Merge(node->m_position);
            host->InvalidateWorldBox(box, int(grow));
        }
        return;
    }
    vcCadContour* obj = list->GetContourObject();
    geBox2 box;
    // The box collects the extent before the change here and the extent after it further down, so
    // that both the old and the new picture are redrawn.
    list->GetBox(box, false);
    if (obj)
        box.Merge(obj->GetBoundingBox());
    // The list may be rebuilt inside: only the node it answers is valid afterwards.
    vcContourHandle* smoothed = list->SmoothNode(node, !ctrl, host, false);
    if (!smoothed)
        return;
    if (obj)
        obj->ApplyHandleEdits(list);
    // Must come before StoreStart: ApplyHandles skips handles that stand at their stored start, so
    // storing first would leave the working copy with the old shape.
    list->ApplyHandles(true);
    list->StoreStart();
    geBox2 after;
    list->GetBox(after, false);
    box.Merge(after);
    if (obj)
        box.Merge(obj->GetBoundingBox());
    if (host)
        host->InvalidateWorldBox(box, int(grow));
    // Marked last, because StoreStart may have detected the smooth nodes afresh. A node with a
    // curve on one side only stays unmarked, as its control point has no partner to turn.
    vcContourHandle* before = list->PrevHandle(smoothed);
    vcContourHandle* next = list->NextHandle(smoothed);
    if (before && before->m_type == vcNodeType::kControl2 && next && next->m_type == vcNodeType::kControl1) {
        before->m_smooth = true;
        next->m_smooth = true;
        smoothed->m_smooth = true;
    }
}

bool vcContourHandle::ShowProperties(vcHandleEditHost* host, vcContourHandleList* list)
{
    vcCadContour* obj = list ? list->GetContourObject() : nullptr;
    if (!host || !obj)
        return false;
    double x = m_position.x;
    double y = m_position.y;
    // A cancelled dialog and values that are not finite numbers are turned away before the undo
    // state is made, so a bad coordinate does not reach the contour.
    if (!host->EditNodePosition(x, y) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    Record(host, new umVectorModifyState(kUndoNodePosition, obj));
    m_position = gePoint2(x, y);
    obj->ApplyHandleEdits(list);
    list->ApplyHandles(true);
    // Set after the writing, since ApplyHandles would take the handle for unmoved if position and
    // start already agreed.
    m_start = m_position;
    return true;
}

// --- vcContourHandleList -------------------------------------------------------------------------------------

vcContourHandleList::vcContourHandleList(vcCadContour* object, vdContour* contour)
    : vcHandleList(object), m_contour(contour)
{
    Rebuild();
}

vcContourHandleList::~vcContourHandleList()
{
    DeleteCopy();
}

vcCadContour* vcContourHandleList::GetContourObject() const
{
    return fwDynamicCast<vcCadContour>(m_object);
}

vcContourHandle* vcContourHandleList::GetContourHandle(int index) const
{
    return fwDynamicCast<vcContourHandle>(GetHandle(index));
}

// The list owns the copy. Once it is gone the handles' copy positions dangle, and the null pointer
// makes ApplyHandles(true) refuse instead of following them.
void vcContourHandleList::DeleteCopy()
{
    delete m_copy;
    m_copy = nullptr;
}

// Without its contour the list does nothing more: Rebuild, ApplyHandles, HitSpan and the Can...
// tests then answer false or null.
void vcContourHandleList::Clear()
{
    vcHandleList::Clear();
    m_contour = nullptr;
    DeleteCopy();
}

void vcContourHandleList::MarkChanged()
{
    if (vcCadContour* obj = GetContourObject()) {
        // The object and its contour each have bounds of their own, so both have to be invalidated
        // after an edit.
        obj->IncrementModificationCount();
        obj->InvalidateBounds();
    }
    if (m_contour)
        m_contour->InvalidateBoundingBox();
}

// Makes the working copy and the handles anew. Handle pointers taken before the call are invalid
// afterwards. If the contour is missing or cannot be cloned, the list ends up empty.
bool vcContourHandleList::Rebuild()
{
    DeleteCopy();
    DeleteHandles();
    if (!m_contour)
        return false;
    m_copy = m_contour->Clone();
    if (!m_copy)
        return false;
    const bool closed = m_contour->IsClosed();
    POSITION a = m_contour->GetHeadPosition();
    POSITION b = m_copy->GetHeadPosition();
    // Contour and copy are walked in step, so a handle gets matching positions in both. An open
    // contour of a line and a Bezier gives start, node, control 1, control 2 and end, five
    // handles; the same spans closed give four.
    for (int i = 0; a && b; ++i) {
        const POSITION pa = a;
        const POSITION pb = b;
        const vdSpan* s = vdContour::GetNext(a);
        vdContour::GetNext(b);
        const int nodeType = i == 0 ? vcNodeType::kStart : vcNodeType::kNode;
        AddHandle(new vcContourHandle(s->StartPoint2D(), i, nodeType, pa, pb));
        if (s->IsArcType()) {
            AddHandle(new vcContourHandle(s->GetControlPointPosition(0), i, vcNodeType::kArcMid, pa, pb));
        } else if (s->IsBezierType()) {
            AddHandle(new vcContourHandle(s->GetControlPointPosition(0), i, vcNodeType::kControl1, pa, pb));
            AddHandle(new vcContourHandle(s->GetControlPointPosition(1), i, vcNodeType::kControl2, pa, pb));
        }
        // GetNext has moved on, so a null position means this was the last span. The end handle
        // shares that span's position with the node at its start, and its type alone tells them
        // apart.
        if (!a && !closed)
            AddHandle(new vcContourHandle(s->EndPoint2D(), i, vcNodeType::kEnd, pa, pb));
    }
    // Has to wait until the handles are complete, because the start node of a closed contour is
    // compared with the last span.
    DetectSmoothNodes();
    return true;
}

// Writes the moved handles into the working copy or the contour itself. False means it could not
// start or stopped at a handle it could not place; handles before that one have then been written
// already.
bool vcContourHandleList::ApplyHandles(bool toWorkingCopy)
{
    vdContour* c = toWorkingCopy ? m_copy : m_contour;
    if (!c || IsIncomplete())
        return false;
    const bool closed = c->IsClosed();
    const bool several = HasSeveralSelected();
    bool ok = true;
    for (vcHandle* base : m_handles) {
        auto* h = fwDynamicCast<vcContourHandle>(base);
        if (!h) {
            ok = false;
            break;
        }
        const gePoint2 p = h->GetPosition();
        // Handles that have not moved are passed over, so spans nobody touched keep their exact
        // coordinates.
        if (Dist(p, h->GetStart()) < kWriteBack)
            continue;
        const POSITION at = toWorkingCopy ? h->GetCopyPosition() : h->GetSpanPosition();
        vdSpan* s = at ? vdContour::GetAt(at) : nullptr;
        if (!s) {
            ok = false;
            break;
        }
        switch (h->GetType()) {
        case vcNodeType::kStart:
            s->SetStartPoint2D(p);
            // On a closed contour the start is also the end of the last span; moving one without
            // the other would open a gap.
            if (closed)
                c->GetLastSpan()->SetEndPoint2D(p);
            break;
        case vcNodeType::kNode:
            s->SetStartPoint2D(p);
            // A node belongs to two spans: the end of the one before must follow, or the contour
            // would come apart.
            if (at->prev)
                vdContour::GetAt(at->prev)->SetEndPoint2D(p);
            break;
        case vcNodeType::kEnd: s->SetEndPoint2D(p); break;
        case vcNodeType::kArcMid:
            // The arc settles where its middle really lies, so the handle is read back from it.
            // With several handles selected the middle is not applied.
            if (!several) {
                s->MoveControlPoint(0, p);
                h->SetPosition(s->GetControlPointPosition(0));
            }
            break;
        case vcNodeType::kControl1: s->MoveControlPoint(0, p); break;
        case vcNodeType::kControl2: s->MoveControlPoint(1, p); break;
        default: ok = false; break;
        }
        if (!ok)
            break;
    }
    // Done after a failure as well, since some spans may have changed before it.
    c->InvalidateBoundingBox();
    // Moving the end of an arc shifts its middle, so those handles are read again from the
    // contour. Start is set along with position, or the next call would take them for moved by
    // hand.
    if (ok && !toWorkingCopy) {
        for (vcHandle* base : m_handles) {
            auto* h = fwDynamicCast<vcContourHandle>(base);
            if (h && h->IsArcMidPoint() && h->GetSpanPosition()) {
                const gePoint2 mid = vdContour::GetAt(h->GetSpanPosition())->GetControlPointPosition(0);
                h->SetPosition(mid);
                h->SetStart(mid);
            }
        }
    }
    return ok;
}

bool vcContourHandleList::IsClosed() const
{
    return m_contour && m_contour->IsClosed();
}

// The handle before this one, going round from the first to the last on a closed contour. For one
// closed Bezier the list is start, control 1, control 2, and the handle before start is control 2.
// Null at an open start or for a handle not in the list.
vcContourHandle* vcContourHandleList::PrevHandle(const vcHandle* handle) const
{
    const int i = IndexOf(handle);
    if (i < 0)
        return nullptr;
    if (i > 0)
        return GetContourHandle(i - 1);
    return IsClosed() && GetCount() > 1 ? GetContourHandle(GetCount() - 1) : nullptr;
}

vcContourHandle* vcContourHandleList::NextHandle(const vcHandle* handle) const
{
    const int i = IndexOf(handle);
    if (i < 0)
        return nullptr;
    if (i + 1 < GetCount())
        return GetContourHandle(i + 1);
    // The count test keeps a lone handle from being its own neighbour.
    return IsClosed() && GetCount() > 1 ? GetContourHandle(0) : nullptr;
}

// Finds the spans that meet at a node, in the contour or in the working copy. The outputs are
// filled even when the answer is false: at an open start, for example, next is set and prev is
// null.
bool vcContourHandleList::GetAdjacentSpans(const vcContourHandle* node, vdSpan** prev, vdSpan** next,
                                           bool inWorkingCopy) const
{
    vdSpan* before = nullptr;
    vdSpan* after = nullptr;
    const vdContour* c = inWorkingCopy ? m_copy : m_contour;
    const POSITION at = !node ? nullptr : inWorkingCopy ? node->GetCopyPosition() : node->GetSpanPosition();
    if (c && at && node->IsNode()) {
        // The end handle stores the last span, which lies before it; the other nodes store the
        // span that begins at them.
        if (node->GetType() == vcNodeType::kEnd) {
            before = vdContour::GetAt(at);
        } else {
            after = vdContour::GetAt(at);
            if (at->prev)
                before = vdContour::GetAt(at->prev);
            else if (c->IsClosed())
                before = c->GetLastSpan();
        }
    }
    if (prev)
        *prev = before;
    if (next)
        *next = after;
    // A closed contour made of one span has that span on both sides of its node. This counts as no
    // pair, so such a node can be neither cut nor smoothed.
    return before && after && before != after;
}

bool vcContourHandleList::IsSmoothNode(const vcContourHandle* node) const
{
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    if (!GetAdjacentSpans(node, &prev, &next, false) || !prev->IsBezierType() || !next->IsBezierType())
        return false;
    // Two unit tangents in the same direction give a squared length of 4, at a right angle 2, and
    // opposite ones 0. The larger the sum, the smaller the bend at the node.
    const geVector2 sum = prev->EndVector(true) + next->StartVector(true);
    return sum.LengthSq() > kSmoothSumSq;
}

void vcContourHandleList::DetectSmoothNodes()
{
    for (int i = 0; i < GetCount(); ++i) {
        vcContourHandle* h = GetContourHandle(i);
        if (!h || !h->IsNode())
            continue;
        const bool smooth = IsSmoothNode(h);
        // Nodes are set either way, control points are only switched on. A mark left on a control
        // point is cleared by MoveBy once it finds the node to be a corner.
        h->SetSmooth(smooth);
        if (smooth) {
            // Neighbours by index: looking each handle up again would make this quadratic in the handles.
            const int n = GetCount();
            if (vcContourHandle* before = i > 0 ? GetContourHandle(i - 1) : IsClosed() ? GetContourHandle(n - 1) : nullptr)
                before->SetSmooth(true);
            if (vcContourHandle* after = i + 1 < n ? GetContourHandle(i + 1) : IsClosed() ? GetContourHandle(0) : nullptr)
                after->SetSmooth(true);
        }
    }
}

void vcContourHandleList::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    const int n = GetCount();
    view->SetPen(vcHandleLook::kOutline, false, false);
    // The lines from the control points to their nodes go to the view together.
    m_lineEnds.clear();
    for (int i = 0; i < n; ++i) {
        vcContourHandle* h = GetContourHandle(i);
        if (!h)
            continue;
        const vcHandle* node = nullptr;
        // Control 1 belongs to the node before it, control 2 to the node after it. When control 2
        // is the last handle the contour is closed and its node is handle 0.
        if (h->GetType() == vcNodeType::kControl1)
            node = i > 0 ? GetHandle(i - 1) : nullptr;
        else if (h->GetType() == vcNodeType::kControl2)
            node = i + 1 < n ? GetHandle(i + 1) : GetHandle(0);
        if (node) {
            m_lineEnds.push_back(h->GetPosition());
            m_lineEnds.push_back(node->GetPosition());
        }
    }
    view->DrawLines(m_lineEnds.data(), int(m_lineEnds.size() / 2), xorMode);
    vcHandleList::Draw(view, xorMode);
    // Drawn last so that the start colour covers the ordinary node box. A selected start keeps the
    // look of a selection.
    if (!xorMode && n > 0 && !m_handles[0]->IsSelected())
        view->DrawHandleBox(m_handles[0]->GetPosition(), vcHandleLook::kHalfSize, vcHandleLook::kStartFill, false,
                            true, vcHandleLook::kStartFill);
}

void vcContourHandleList::StoreStart()
{
    vcHandleList::StoreStart();
    // MoveBy does not turn partner points when several handles move, so smooth nodes may have
    // become corners. The test reads the contour, which therefore has to be written before this
    // call.
    if (HasSeveralSelected())
        DetectSmoothNodes();
}

// Selecting a node also selects the Bezier control points directly beside it. Deselecting does not
// spread.
void vcContourHandleList::OnHandleSelected(vcContourHandle* handle, bool selected, bool withNeighbours)
{
    if (!handle || !selected || !withNeighbours || !handle->IsNode())
        return;
    vcContourHandle* before = PrevHandle(handle);
    vcContourHandle* after = NextHandle(handle);
    if (before && before->GetType() == vcNodeType::kControl2 && !before->IsSelected())
        before->SetSelected(true, this, false);
    if (after && after->GetType() == vcNodeType::kControl1 && !after->IsSelected())
        after->SetSelected(true, this, false);
}

// Makes the tangents on both sides of a node agree. Where the spans allow it, the control point
// handles alone are moved and the caller writes them to the contour. Otherwise lines are
// converted, the handles rebuilt and the method called once more. Returns the node to go on with,
// which may be a new handle, or null.
vcContourHandle* vcContourHandleList::SmoothNode(vcContourHandle* node, bool bothCurves, vcHandleEditHost* host,
                                                 bool nested)
{
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    if (!node || !GetAdjacentSpans(node, &prev, &next, false))
        return nullptr;
    const bool prevCurve = prev->IsBezierType();
    const bool nextCurve = next->IsBezierType();
    // Two curves can be lined up at once; one curve is enough when bothCurves is false. Other
    // pairs go on to the conversion below.
    if ((prevCurve && nextCurve) || (!bothCurves && (prevCurve || nextCurve))) {
        vcContourHandle* before = prevCurve ? PrevHandle(node) : nullptr;
        vcContourHandle* after = nextCurve ? NextHandle(node) : nullptr;
        if ((prevCurve && (!before || before->GetType() != vcNodeType::kControl2)) ||
            (nextCurve && (!after || after->GetType() != vcNodeType::kControl1)))
            return nullptr;
        // Node (0, 0) with control points (-3, 0) and (0, 4): in is (1, 0), out is (0, 1) and
        // their common direction about (0.707, 0.707). The points go to about (-2.12, -2.12) and
        // (2.83, 2.83), still 3 and 4 away.
        const gePoint2 n = node->GetPosition();
        geVector2 in = prevCurve ? n - before->GetPosition() : prev->EndVector(true);
        geVector2 out = nextCurve ? after->GetPosition() - n : next->StartVector(true);
        // A control point lying on its node gives no direction to work with.
        if (in.Length() < kMinTangent || out.Length() < kMinTangent)
            return nullptr;
        in.Normalize();
        out.Normalize();
        geVector2 dir = CommonDirection(in, out, kOppositeTangents);
        // With one curve, the other span keeps its shape and its tangent sets the direction for
        // the curve.
        if (!prevCurve)
            dir = in;
        else if (!nextCurve)
            dir = out;
        if (before) {
            before->SetPosition(n - Dist(n, before->GetPosition()) * dir);
            before->SetSmooth(true);
        }
        if (after) {
            after->SetPosition(n + Dist(n, after->GetPosition()) * dir);
            after->SetSmooth(true);
        }
        return node;
    }
    vcCadContour* obj = GetContourObject();
    // The nested call must not convert again; without this test a node that still fails the check
    // above could recurse without end.
    if (nested || !obj || !IsLineOrBezier(prev) || !IsLineOrBezier(next))
        return nullptr;
    // Rebuild deletes this handle, so the place is remembered and the node is looked up by it
    // afterwards.
    const gePoint2 where = node->GetPosition();
    bool recorded = false;
    for (vdSpan* s : {prev, next}) {
        if (!s->IsLineType())
            continue;
        if (!recorded) {
            // Recorded once, before the first conversion, so the state holds both spans as they
            // were.
            Record(host, new umVectorModifyState(kUndoSmooth, obj));
            recorded = true;
        }
        obj->ConvertSpanToBezier(s);
    }
    obj->IncrementModificationCount();
    if (!Rebuild())
        return nullptr;
    vcContourHandle* again = nullptr;
    for (int i = 0; i < GetCount() && !again; ++i) {
        vcContourHandle* h = GetContourHandle(i);
        if (h && h->IsNode() && DistSq(h->GetPosition(), where) <= kFindAgain * kFindAgain)
            again = h;
    }
    return again ? SmoothNode(again, bothCurves, host, true) : nullptr;
}

bool vcContourHandleList::CanDeleteNode(const vcContourHandle* node) const
{
    if (!node || !node->IsNode() || !m_contour)
        return false;
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    // In a closed contour of two spans, A to B and B to A, removing B would leave a span from A
    // back to A, so it is refused. With three spans or more it goes through.
    if (GetAdjacentSpans(node, &prev, &next, false)) // joining two spans whose far ends meet needs a third
        return m_contour->Count() >= 3 || !prev->StartPoint3D().IsCoincident(next->EndPoint3D(), m_contour->GetTolerance());
    // Left over are the ends of an open contour, which may go as long as another span remains, and
    // the node of a closed contour of one span, which may not.
    return !IsClosed() && m_contour->Count() > 1;
}

bool vcContourHandleList::DeleteNode(vcContourHandle* node)
{
    if (!CanDeleteNode(node))
        return false;
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    bool done = false;
    // An inner node goes by merging its two spans into one; an open end goes together with its
    // whole span. The handles still describe the old spans afterwards.
    if (GetAdjacentSpans(node, &prev, &next, false))
        done = m_contour->MergeAdjacentSpans(prev, next);
    else if (node->GetType() == vcNodeType::kStart)
        done = m_contour->DeleteHead();
    else if (node->GetType() == vcNodeType::kEnd)
        done = m_contour->DeleteTail();
    if (done)
        MarkChanged();
    return done;
}

bool vcContourHandleList::CanCutAtNode(const vcContourHandle* node) const
{
    return GetAdjacentSpans(node, nullptr, nullptr, false);
}

// Separates the contour at a node. An open contour loses the part from the node onwards to a new
// object, which is returned. A closed one stays a single object, so the answer is null and success
// shows in cut alone.
vcCadContour* vcContourHandleList::CutAtNode(vcContourHandle* node, vcCadLayerManager* layers, bool* cut)
{
    if (cut)
        *cut = false;
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    vcCadContour* obj = GetContourObject();
    if (!obj || !GetAdjacentSpans(node, &prev, &next, false))
        return nullptr;
    if (IsClosed()) {
        // The start is moved to the node first, so that the opening lies there. Start and end
        // still share that point, and the forced flag is what keeps the contour from counting as
        // closed.
        if (!m_contour->SetStartSpan(next))
            return nullptr;
        m_contour->SetForcedOpen(true);
        MarkChanged();
        if (cut)
            *cut = true;
        return nullptr;
    }
    vcCadContour* piece = obj->BreakAtSpan(next, false, layers);
    MarkChanged();
    if (cut)
        *cut = piece != nullptr;
    return piece;
}

bool vcContourHandleList::CanSetStartPoint(const vcContourHandle* node) const
{
    // An open contour can only swap its direction, so its end node qualifies and inner nodes do
    // not.
    return node && node->IsNode() && m_contour && (IsClosed() || node->GetType() == vcNodeType::kEnd);
}

bool vcContourHandleList::SetStartPoint(vcContourHandle* node)
{
    if (!CanSetStartPoint(node))
        return false;
    bool done = false;
    if (IsClosed()) {
        vdSpan* s = vdContour::GetAt(node->GetSpanPosition());
        // Closed: the span list is turned so that the node's span comes first, with nothing to do
        // if it already is. Open: reversing makes the old end the start.
        done = s == m_contour->GetFirstSpan() || m_contour->SetStartSpan(s);
    } else {
        done = m_contour->Reverse();
    }
    MarkChanged();
    return done;
}

// Finds the span of a hit, or null when the hit belongs to another object or its span is no longer
// in this contour. The stored position is compared along the list and not followed before it has
// been found.
vdSpan* vcContourHandleList::HitSpan(const vCursorHitQuery& hit) const
{
    const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
    if (!info || !m_contour || !m_object || info->m_contour != GetContourObject() || !info->m_spanPosition)
        return nullptr;
    for (POSITION pos = m_contour->GetHeadPosition(); pos; pos = pos->next)
        if (pos == info->m_spanPosition)
            return vdContour::GetAt(pos);
    return nullptr;
}

bool vcContourHandleList::InsertNodeAt(vcHandleEditHost*, const vCursorHitQuery& hit, bool makeStart,
                                       vdSpan** newSpan)
{
    if (newSpan)
        *newSpan = nullptr;
    vdSpan* s = HitSpan(hit);
    const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
    // At 0 or 1 the split would fall on an existing node. Written as a negated test, it also turns
    // away a parameter that is not a number.
    if (!s || !info || !(info->m_parameter > 0.0 && info->m_parameter < 1.0))
        return false;
    vdSpan* second = nullptr;
    // The new node can become the start on a closed contour alone; on an open one makeStart has no
    // effect. The span returned is the part behind the new node.
    if (!m_contour->SplitSpanAt(s, info->m_parameter, makeStart && IsClosed(), nullptr, &second))
        return false;
    if (newSpan)
        *newSpan = second;
    MarkChanged();
    return true;
}

bool vcContourHandleList::ConvertSpanToLine(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vdSpan* s = HitSpan(hit);
    // Tests the exact type and not IsLineType, so a line of another kind can still be turned into
    // a normal one.
    if (!s || s->Type() == NormalLine || s->Type() == Point)
        return false;
    // The three conversions record their own undo state, whereas InsertNodeAt, CutSpan and
    // DeleteSpan rely on the caller having recorded the contour before.
    Record(host, new umVectorModifyState(kUndoToLine, GetContourObject()));
    const bool done = GetContourObject()->ConvertSpanToLine(s);
    MarkChanged();
    return done;
}

bool vcContourHandleList::ConvertSpanToArc(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vdSpan* s = HitSpan(hit);
    if (!s || s->IsArcType() || s->Type() == Point)
        return false;
    Record(host, new umVectorModifyState(kUndoToArc, GetContourObject()));
    const bool done = GetContourObject()->ConvertSpanToArc(s);
    MarkChanged();
    return done;
}

bool vcContourHandleList::ConvertSpanToBezier(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vdSpan* s = HitSpan(hit);
    if (!s || s->IsBezierType() || s->Type() == Point)
        return false;
    Record(host, new umVectorModifyState(kUndoToBezier, GetContourObject()));
    const bool done = GetContourObject()->ConvertSpanToBezier(s);
    MarkChanged();
    return done;
}

bool vcContourHandleList::CutSpan(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vdSpan* second = nullptr;
    // Cuts between nodes by putting a node at the hit and separating there. The span behind the
    // new node marks the place.
    if (!InsertNodeAt(host, hit, false, &second) || !second)
        return false;
    if (IsClosed()) {
        // A closed triangle cut in the middle of a side becomes one open contour of four spans,
        // with both ends at the cut.
        m_contour->SetStartSpan(second);
        m_contour->SetForcedOpen(true);
        MarkChanged();
        return true;
    }
    // An open contour falls into two objects. The new one's create state can be recorded no
    // earlier than here, inside the batch of RunSpanCommand.
    if (vcCadContour* piece = GetContourObject()->BreakAtSpan(second, false, host ? host->Layers() : nullptr))
        Record(host, new umVectorCreateState(kUndoCreate, piece));
    MarkChanged();
    return true;
}

bool vcContourHandleList::DeleteSpan(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vdSpan* s = HitSpan(hit);
    // The last remaining span cannot go, as the contour would be left empty.
    if (!s || m_contour->Count() <= 1)
        return false;
    // The true argument, where CutSpan passes false, leaves the span itself out. What lies behind
    // it may become a new object, which then gets its own create state.
    if (vcCadContour* piece = GetContourObject()->BreakAtSpan(s, true, host ? host->Layers() : nullptr))
        Record(host, new umVectorCreateState(kUndoCreate, piece));
    MarkChanged();
    return true;
}

vcContextMenu vcContourHandleList::BuildSpanMenu(vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vcContextMenu menu;
    menu.resource = kSpanMenu;
    menu.Add(kCmdToLine, Text("para &Recta\tL"));
    menu.Add(kCmdToBezier, Text("para &Bezier\tB"));
    menu.Add(kCmdToArc, Text("para &Arco\tA"));
    menu.Add(kCmdInsertPoint, Text("Inserir um &Ponto\tI"));
    menu.Add(kCmdCutSpan, Text("&Cortar Vector\tC"));
    menu.Add(kCmdDeleteSpan, Text("A&pagar Selecção\tD"));
    AddCloseItems(menu, host);
    const vdSpan* s = HitSpan(hit);
    menu.SetEnabled(kCmdToLine, s && !s->IsLineType());
    menu.SetEnabled(kCmdToArc, s && !s->IsArcType());
    menu.SetEnabled(kCmdToBezier, s && !s->IsBezierType());
    const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
    // The same test as in InsertNodeAt and RunSpanCommand, so the greyed items match what the
    // commands would refuse.
    const bool inside = s && info && info->m_parameter > 0.0 && info->m_parameter < 1.0;
    menu.SetEnabled(kCmdInsertPoint, inside);
    menu.SetEnabled(kCmdCutSpan, inside);
    // A span found by HitSpan implies a contour, so the pointer needs no test of its own.
    menu.SetEnabled(kCmdDeleteSpan, s && m_contour->Count() > 1);
    return menu;
}

bool vcContourHandleList::ShowSpanMenu(vcHandleEditHost* host, vcCadView*, const vCursorHitQuery& hit,
                                       const QPoint& pixel)
{
    if (!host || !HitSpan(hit))
        return false;
    const vcContextMenu menu = BuildSpanMenu(host, hit);
    const int command = host->RunMenu(menu, pixel + QPoint(2, 2));
    const vcMenuItem* item = menu.Find(command);
    if (!item || !item->enabled)
        return false;
    return RunSpanCommand(command, host, hit);
}

bool vcContourHandleList::RunSpanCommand(int command, vcHandleEditHost* host, const vCursorHitQuery& hit)
{
    vcCadContour* obj = GetContourObject();
    vdSpan* s = HitSpan(hit);
    if (!obj || !s)
        return false;
    switch (command) {
    case kCmdToLine: return ConvertSpanToLine(host, hit);
    case kCmdToBezier: return ConvertSpanToBezier(host, hit);
    case kCmdToArc: return ConvertSpanToArc(host, hit);
    case kCmdInsertPoint: {
        const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
        // Tested again although InsertNodeAt does so too, because the undo state must not be
        // recorded for a split that will be refused.
        if (!info || !(info->m_parameter > 0.0 && info->m_parameter < 1.0))
            return false;
        Record(host, new umVectorModifyState(kUndoInsertPoint, obj));
        return InsertNodeAt(host, hit, false, nullptr);
    }
    case kCmdCutSpan: {
        const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
        if (!info || !(info->m_parameter > 0.0 && info->m_parameter < 1.0))
            return false;
        // Destroyed after CutSpan has returned, so the end marker follows the create state of a
        // new piece.
        UndoBatch batch(host, kUndoCut);
        Record(host, new umVectorModifyState(kUndoCut, obj));
        return CutSpan(host, hit);
    }
    case kCmdDeleteSpan: {
        if (m_contour->Count() <= 1)
            return false;
        UndoBatch batch(host, kUndoRemoveSpan);
        Record(host, new umVectorModifyState(kUndoRemoveSpan, obj));
        return DeleteSpan(host, hit);
    }
    case kCmdCloseLine:
    case kCmdCloseCurve:
    case kCmdCloseMoveEnds: return host && host->CloseSelection(CloseMode(command));
    case kCmdLeaveNodeEditing:
        if (host)
            host->PostCommand(kCmdToggleNodeEditing);
        return false;
    default: return false;
    }
}

bool vcContourHandleList::OnSpanKey(vcHandleEditHost* host, vcCadView*, const vCursorHitQuery& hit, unsigned key,
                                    unsigned)
{
    vcCadContour* obj = GetContourObject();
    vdSpan* s = HitSpan(hit);
    if (!obj || !s)
        return false;
    bool acted = false;
    switch (key) {
    case 'A': acted = ConvertSpanToArc(host, hit); break;
    case 'B': acted = ConvertSpanToBezier(host, hit); break;
    case 'C': acted = RunSpanCommand(kCmdCutSpan, host, hit); break;
    case 'D': acted = RunSpanCommand(kCmdDeleteSpan, host, hit); break;
    case 'I': acted = RunSpanCommand(kCmdInsertPoint, host, hit); break;
    case 'L': acted = ConvertSpanToLine(host, hit); break;
    case 'P': {
        const auto* info = fwDynamicCast<vcCadContourHitInfo>(hit.result);
        if (!info || !(info->m_parameter > 0.0 && info->m_parameter < 1.0))
            break;
        // Puts a node at the hit and, on a closed contour, makes it the start; the span menu has
        // no item for this.
        Record(host, new umVectorModifyState(kUndoStartPoint, obj));
        acted = InsertNodeAt(host, hit, true, nullptr);
        break;
    }
    default: break;
    }
    if (acted)
        obj->SetStateFlag40(false);
    return acted;
}

// Replaces the spans between selected nodes by straight lines. With lines A-B, B-C and C-D and
// nodes B and C selected, one line A-D remains. Were B-C a curve, it would first become a line of
// its own, and the result would be A-B and B-D.
bool vcContourHandleList::MergeSelected()
{
    if (m_handles.empty() || !m_contour || m_contour->Count() < 2)
        return false;
    // Nodes are matched by position, because the spans are replaced during the walk and the
    // handles' positions cannot be relied on.
    std::vector<gePoint2> chosen;
    for (const vcHandle* h : m_handles)
        if (h->IsSelected())
            chosen.push_back(h->GetPosition());
    auto selected = [&](const gePoint2& p) {
        for (const gePoint2& q : chosen)
            if (DistSq(p, q) <= kSameNode * kSameNode)
                return true;
        return false;
    };
    // Both spans replaced by one line from the first's start to the second's end, at the first's place.
    auto joinAsLine = [&](POSITION first, POSITION second) {
        vdSpan* a = vdContour::GetAt(first);
        vdSpan* b = vdContour::GetAt(second);
        auto* line = new (std::nothrow) vdLineSpan(a->StartPoint3D(), b->EndPoint3D(), NormalLine);
        // The old spans are deleted after the new line is in place, so a failure leaves the
        // contour as it was.
        if (!line || !m_contour->SetAt(first, line)) {
            delete line;
            return false;
        }
        delete a;
        delete m_contour->RemoveAt(second);
        return true;
    };
    const bool closed = m_contour->IsClosed();
    bool changed = false;
    POSITION prevPos = nullptr;
    for (POSITION pos = m_contour->GetHeadPosition(); pos;) {
        const POSITION here = pos;
        // GetNext has already moved pos past this span, so removing the span below does not break
        // the walk. prevPos is the last span kept and stays put after a join, letting a run of
        // spans collapse into it.
        vdSpan* cur = vdContour::GetNext(pos);
        const vdSpan* prev = prevPos ? vdContour::GetAt(prevPos) : nullptr;
        const bool startChosen = selected(cur->StartPoint2D());
        const bool endChosen = selected(cur->EndPoint2D());
        if (prev && selected(prev->StartPoint2D()) && startChosen && endChosen) {
            changed |= joinAsLine(prevPos, here);
        } else if (!cur->IsLineType() && startChosen && endChosen) {
            auto* line = new (std::nothrow) vdLineSpan(cur->StartPoint3D(), cur->EndPoint3D(), NormalLine);
            if (line && m_contour->SetAt(here, line)) {
                delete cur;
                changed = true;
            } else {
                delete line;
            }
            prevPos = here;
        } else if (startChosen && prev) {
            changed |= joinAsLine(prevPos, here);
        } else {
            prevPos = here;
        }
    }
    if (closed && m_contour->Count() > 1) {
        const vdSpan* last = m_contour->GetLastSpan();
        const vdSpan* first = m_contour->GetFirstSpan();
        // The walk has no previous span at the head, so the joint between last and first span is
        // treated here, and only when the three nodes around it are selected.
        if (selected(last->StartPoint2D()) && selected(first->StartPoint2D()) && selected(first->EndPoint2D())) {
            auto* line = new (std::nothrow) vdLineSpan(last->StartPoint3D(), first->EndPoint3D(), NormalLine);
            const POSITION head = m_contour->GetHeadPosition();
            if (line && m_contour->SetAt(head, line)) {
                delete first;
                // The first span's place now holds the line from the last span's start, so the
                // tail would cover the same stretch twice.
                delete m_contour->RemoveTail();
                changed = true;
            } else {
                delete line;
            }
        }
    }
    if (!changed)
        return false;
    MarkChanged();
    // The copy no longer matches the contour's spans, and handles may refer to spans that are
    // gone; Rebuild has to follow.
    DeleteCopy();
    return true;
}

// Toggles the selected nodes: smooth ones lose their mark, corners are smoothed in the contour
// itself and not through their handles. No undo state is recorded here, so the caller has to do it
// beforehand.
bool vcContourHandleList::SmoothSelected()
{
    vcCadContour* obj = GetContourObject();
    if (m_handles.empty() || !m_contour || !obj || m_contour->Count() <= 1)
        return false;
    bool changed = false;
    bool moved = false;
    for (int i = 0; i < GetCount(); ++i) {
        vcContourHandle* node = GetContourHandle(i);
        if (!node || !node->IsSelected() || node->GetType() == vcNodeType::kEnd || !node->IsNode())
            continue;
        vdSpan* prev = nullptr;
        vdSpan* next = nullptr;
        if (!GetAdjacentSpans(node, &prev, &next, false))
            continue;
        if (node->IsSmooth()) {
            // Changes a flag and no geometry, so moved stays as it is and the working copy can be
            // kept.
            node->SetSmooth(false);
            changed = true;
            continue;
        }
        if (!IsLineOrBezier(prev) || !IsLineOrBezier(next))
            continue;
        // The conversions keep the spans' places in the list, so the node's neighbours are found again there.
        const POSITION nextPos = node->GetSpanPosition();
        // No span before this one means the node is the start of a closed contour, where the tail
        // is the neighbour.
        const POSITION prevPos = nextPos->prev ? nextPos->prev : m_contour->GetTailPosition();
        for (POSITION at : {prevPos, nextPos}) {
            if (vdContour::GetAt(at)->IsLineType()) {
                obj->ConvertSpanToBezier(vdContour::GetAt(at));
                moved = changed = true;
            }
        }
        auto* before = fwDynamicCast<vdBezierSpan>(vdContour::GetAt(prevPos));
        auto* after = fwDynamicCast<vdBezierSpan>(vdContour::GetAt(nextPos));
        if (!before || !after)
            continue;
        const gePoint2 n = after->StartPoint2D();
        // Both lengths are taken before either point moves and are kept; the points only turn
        // about the node. If one lies practically on the node it has no direction, and the node is
        // skipped, though lines converted above stay converted.
        const double dIn = Dist(n, before->ControlPoint2());
        const double dOut = Dist(after->ControlPoint1(), n);
        if (!(dIn > kWriteBack && dOut > kWriteBack))
            continue;
        const geVector2 dir = CommonDirection(before->EndVector(true), after->StartVector(true), kOppositeTangentsSelected);
        before->MoveControlPoint(1, n - dIn * dir);
        after->MoveControlPoint(0, n + dOut * dir);
        moved = changed = true;
    }
    // Done once after the loop, since the positions used in it remain valid throughout. Newly
    // smoothed nodes get their mark when Rebuild detects them.
    if (moved) {
        MarkChanged();
        DeleteCopy();
    }
    return changed;
}
