#include "view2d/vcToolpathTabTool.h"

#include "drawing/vCursorHitInfo.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geVector2.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

namespace {
vcToolpathTabTool::Form* gOpenForm = nullptr;
} // namespace

vcToolpathTabTool::Form::~Form() = default;

vcToolpathTabTool::vcToolpathTabTool(vcViewDocument* doc) : vcCadTool(QStringLiteral("vcToolpathTabTool"), doc) {}

vcToolpathTabTool::~vcToolpathTabTool() = default;

bool vcToolpathTabTool::Activate(vcCadViewFrame* view)
{
    const bool ok = vcCadTool::Activate(view);
    vcCadContour::SetTabDisplay(true);
    return ok;
}

void vcToolpathTabTool::Deactivate(vcCadViewFrame* view)
{
    EndDrag();
    vcCadContour::SetTabDisplay(false);
    vcCadTool::Deactivate(view);
    if (gOpenForm && !gOpenForm->IsClosing())
        gOpenForm->CloseForToolSwitch();
}

void vcToolpathTabTool::SetOpenForm(Form* form)
{
    gOpenForm = form;
}

vcToolpathTabTool::Form* vcToolpathTabTool::GetOpenForm()
{
    return gOpenForm;
}

namespace {

double PickDistance(const vcCadViewFrame* view)
{
    return view && view->GetScale() > 0.0 ? view->GetPickRadius() / view->GetScale() : 0.0;
}

template <class Fn> void ForSelectedContours(vcViewDocument* doc, Fn fn)
{
    vcSelectionList* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel)
        return;
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        auto* contour = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos));
        if (contour && !contour->IsEmpty() && fn(contour))
            return;
    }
}

} // namespace

vcToolpathTab* vcToolpathTabTool::FindSelectedTab(const gePoint2& p, double tol, vcCadContour** contour) const
{
    vcToolpathTab* found = nullptr;
    ForSelectedContours(GetDocument(), [&](vcCadContour* c) {
        found = c->FindTabNear(p, tol);
        if (found && contour)
            *contour = c;
        return found != nullptr;
    });
    return found;
}

vcToolpathTab* vcToolpathTabTool::AddTabToSelected(const gePoint2& p, double tol)
{
    vcToolpathTab* added = nullptr;
    ForSelectedContours(GetDocument(), [&](vcCadContour* c) {
        vcToolpathTab* tab = c->AddTabAt(p);
        if (!tab)
            return false;
        if ((tab->Position(c->GetContourConst()) - p).Length() <= tol) {
            added = tab;
            return true;
        }
        c->DeleteTab(tab);
        return false;
    });
    return added;
}

bool vcToolpathTabTool::ToggleSelectionAt(vcCadViewFrame* view, const gePoint2& p, double tol)
{
    vcCadLayerManager* layers = GetLayerManager();
    vcSelectionList* sel = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    if (!layers || !sel)
        return false;
    vCursorHitQuery query(view, p, tol, vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    if (!layers->HitTest(&query) || !query.result || !query.result->m_object)
        return false;
    vcCadObject* obj = query.result->m_object;
    if (obj->GetFlag(vcCadObject::kStateSelected))
        sel->Remove(obj, false);
    else if (sel->CanSelect(obj))
        sel->Add(obj, true, false);
    return true;
}

void vcToolpathTabTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint, gePoint2 world)
{
    EndDrag();
    const double tol = PickDistance(view);
    if (!view || !(tol > 0.0))
        return;
    if (flags & kMkShift) {
        if (ToggleSelectionAt(view, world, tol))
            view->Invalidate();
        return;
    }
    vcCadContour* contour = nullptr;
    if (vcToolpathTab* tab = FindSelectedTab(world, tol, &contour)) {
        // A click deletes the tab, a drag moves it: decided when the button comes up.
        m_dragContour = contour;
        m_dragTab = tab;
        m_pressPoint = world;
        m_moved = false;
        CaptureMouse(view);
        return;
    }
    if (AddTabToSelected(world, tol))
        view->Invalidate();
}

void vcToolpathTabTool::OnMouseMove(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    if (!m_dragTab || !m_dragContour)
        return;
    if (!m_moved && (world - m_pressPoint).Length() > PickDistance(view))
        m_moved = true;
    if (m_moved) {
        m_dragTab->UpdatePosition(m_dragContour->GetContourConst(), world);
        if (view)
            view->Invalidate();
    }
}

void vcToolpathTabTool::OnLButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    if (!m_dragTab || !m_dragContour)
        return;
    if (m_moved)
        m_dragTab->UpdatePosition(m_dragContour->GetContourConst(), world);
    else
        m_dragContour->DeleteTab(m_dragTab);
    EndDrag();
    if (view) {
        ReleaseMouse(view);
        view->Invalidate();
    }
}

void vcToolpathTabTool::EndDrag()
{
    m_dragContour = nullptr;
    m_dragTab = nullptr;
    m_moved = false;
}
