/*
 * Supplies the document's painting, guide line and tool switching code, along with many commands
 * that do nothing and answer with a neutral result such as false, null or an invalid box. The
 * working methods fetch the selection and the guide, layer and tool managers on each call and
 * accept that any of them may be null. Painting goes from the grid through the tool's first
 * feedback, the objects and the tool's second feedback to the guides. Guide changes mark the
 * document as modified, while switching tools only repaints.
 */
#include "view2d/vcViewDocument.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourGroup.h"
#include "util/utUnits.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"

vcViewDocument::~vcViewDocument() = default;

vcMachineLook vcViewDocument::GetMachineLook()
{
    return vcMachineLook();
}

bool vcViewDocument::InMM() const
{
    // The leading :: picks the global function; without it this member would call itself without
    // end.
    return ::InMM();
}

bool vcViewDocument::CopySelectedVectors()
{
    return false;
}

bool vcViewDocument::DoEditPaste(int)
{
    return false;
}

bool vcViewDocument::CopyObjectToClipboard(vcCadObject*)
{
    return false;
}

bool vcViewDocument::GetLastUndoStateId(UUID* id) const
{
    // The id is zeroed even though the answer is false, so a caller that ignores the result does
    // not read an unset value.
    if (id)
        *id = UUID{};
    return false;
}

void vcViewDocument::OnEditUndo() {}

void vcViewDocument::DropRedoStates() {}

int vcViewDocument::FilterSelection(int kind)
{
    vcSelectionList* sel = GetSelection();
    // Returns the count from RemoveNotTransformable, or 0 when there is no selection list.
    return sel ? sel->RemoveNotTransformable(kind) : 0;
}

void vcViewDocument::ShowMessage(int, const QString&) {}

bool vcViewDocument::IsWorking() const
{
    return false;
}

bool vcViewDocument::CanEditDocument() const
{
    return true;
}

void vcViewDocument::LockModelUpdates(bool) {}

bool vcViewDocument::GroupSelected()
{
    return false;
}

bool vcViewDocument::UngroupSelected(bool)
{
    return false;
}

void vcViewDocument::PostCommand(int) {}

bool vcViewDocument::IsCommandGreyed(int)
{
    return false;
}

bool vcViewDocument::ConvertSelectedTextToCurves()
{
    return false;
}

bool vcViewDocument::ConvertTextBlockToLines()
{
    return false;
}

bool vcViewDocument::JoinSelectedContours(int)
{
    return false;
}

bool vcViewDocument::CloseSelectedContour(int)
{
    return false;
}

bool vcViewDocument::SelectionHasText(bool, bool* multiLine)
{
    // Written before the false answer, so the flag is defined for the caller; null is accepted.
    if (multiLine)
        *multiLine = false;
    return false;
}

void vcViewDocument::EditGuideProperties(vcGuideLine*) {}

bool vcViewDocument::RunNewLayerDialog()
{
    return false;
}

void vcViewDocument::ShowObjectProperties(vcCadObject*) {}

bool vcViewDocument::EditToolpathOfPreview(vcCadToolpathPreview*)
{
    return false;
}

vdContourGroup* vcViewDocument::GetSelectedContours(bool*)
{
    return nullptr;
}

vdContourGroup* vcViewDocument::GetEntityGroupContours(veEntityGroup*, bool*, bool)
{
    return nullptr;
}

vcCadObject* vcViewDocument::AddContours(vdContourGroup* contours, bool, bool, int, bool, vcCadObjectList*, int)
{
    // The group belongs to this function once passed in, so it is freed even though nothing is
    // added. The caller must not use or delete it afterwards; null does no harm.
    delete contours;
    return nullptr;
}

bool vcViewDocument::SelectEntityGroup(veEntityGroup*)
{
    return false;
}

geBox2& vcViewDocument::DeleteSelection(geBox2& deletedBounds)
{
    // An invalid box tells the caller that no area was cleared; the reference returned is the
    // caller's own box.
    deletedBounds.SetInvalid();
    return deletedBounds;
}

void vcViewDocument::ClearSelection()
{
    if (vcSelectionList* sel = GetSelection())
        sel->Clear();
}

vcGuideLine* vcViewDocument::FindGuideAt(vcCadViewFrame* view, const gePoint2& p)
{
    vcGuideLineManager* guides = GetGuideManager();
    // Hidden guides cannot be found, which also keeps DeleteGuideAt from removing one that is not
    // on screen.
    if (!guides || !guides->IsShown() || !view || p.IsInvalid())
        return nullptr;
    // The reach is in world units: a pick radius of 4 at scale 0.5 covers 8 units.
    return guides->FindNearestGuide(p, view->GetPickRadius() / view->GetScale());
}

vcGuideLine* vcViewDocument::CreateVerticalGuide(vcCadViewFrame* view, const gePoint2& p)
{
    vcGuideLineManager* guides = GetGuideManager();
    if (!guides || p.IsInvalid())
        return nullptr;
    // The angle is in degrees, 90 here and 0 for a horizontal guide. What is returned is
    // AddGuide's result, not the pointer passed to it.
    vcGuideLine* guide = guides->AddGuide(new vcGuideLine(p.x, p.y, 90.0));
    SetModified();
    if (view)
        view->Invalidate();
    return guide;
}

vcGuideLine* vcViewDocument::CreateHorizontalGuide(vcCadViewFrame* view, const gePoint2& p)
{
    vcGuideLineManager* guides = GetGuideManager();
    if (!guides || p.IsInvalid())
        return nullptr;
    vcGuideLine* guide = guides->AddGuide(new vcGuideLine(p.x, p.y, 0.0));
    SetModified();
    if (view)
        view->Invalidate();
    return guide;
}

bool vcViewDocument::DeleteGuide(vcCadViewFrame* view, vcGuideLine* guide, bool redraw)
{
    vcGuideLineManager* guides = GetGuideManager();
    // The document is marked as modified only after the manager confirms the removal, so a failed
    // delete changes nothing.
    if (!guides || !guides->DeleteGuide(guide))
        return false;
    SetModified();
    // With redraw false the repaint is left to the caller, which can then delete several guides
    // and repaint once.
    if (redraw && view)
        view->Invalidate();
    return true;
}

bool vcViewDocument::DeleteGuideAt(vcCadViewFrame* view, const gePoint2& p)
{
    vcGuideLine* guide = FindGuideAt(view, p);
    return guide && DeleteGuide(view, guide, true);
}

void vcViewDocument::Draw(vcCadViewFrame* view)
{
    if (!view)
        return;
    if (GetSnapGrid())
        vcSnapGrid::Draw(view);
    // Fetched once, so both feedback passes go to the same tool.
    vcCadTool* tool = GetToolManager() ? GetToolManager()->GetCurrentTool() : nullptr;
    if (tool)
        tool->DrawFeedback(view, true);
    DrawObjects(view, false);
    DrawObjects(view, true);
    if (tool)
        tool->DrawFeedback(view, false);
    if (vcGuideLineManager* guides = GetGuideManager())
        guides->DrawGuides(view);
}

void vcViewDocument::DrawObjects(vcCadViewFrame* view, bool selectedPass)
{
    vcCadLayerManager* layers = view ? GetLayerManager() : nullptr;
    if (!layers)
        return;
    // The layers' own order and passes (unselected objects and bitmaps first, the selected ones over them),
    // leaving out the objects that lie wholly outside the rectangle being painted.
    geBox2 paint = view->GetPaintBox();
    // The margin is 4 divided by the scale, so 4 units at scale 1 and 0.4 at scale 10. It keeps
    // objects whose drawing reaches slightly beyond their box from being cut off at the edge.
    paint.Expand(4.0 / view->GetScale());
    const int sheet = layers->GetActiveSheet();
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        // GetNext moves the position on before the layer is examined, so the continue statements
        // cannot stall the loop.
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        if (!layer->IsVisible())
            continue;
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION op = objects.GetHeadPosition(); op;) {
            vcCadObject* obj = vcCadObjectList::GetNext(op);
            if (obj->GetSheetIndex() != sheet)
                continue;
            // kDisplayAlways overrides the object's own visibility but not the layer's, which has
            // already been tested.
            if (!obj->GetDisplayFlag(vcCadObject::kDisplayAlways) && !obj->IsVisible())
                continue;
            // Each object qualifies in exactly one of the two passes: a bitmap in the first, even
            // when selected, and any other object in the pass that equals its selected state.
            if (!(obj->IsBitmap() ? !selectedPass : obj->IsSelected() == selectedPass))
                continue;
            const geBox2& box = obj->GetBoundingBox();
            // An object is left out only when both boxes are valid, so one whose box is not known
            // is still drawn.
            if (!box.IsInvalid() && !paint.IsInvalid() && !box.Intersects(paint, true, 0.0))
                continue;
            obj->Draw(view, layer, nullptr);
        }
    }
}

void vcViewDocument::ActivateSelectTool(int mode, bool sticky)
{
    vcCadToolManager* tools = GetToolManager();
    if (!tools)
        return;
    const QString name = QStringLiteral("vcSelectTool");
    // A tool that is already current is not set again; only its mode may change below.
    if (!IsCurrentTool(name))
        tools->SetCurrentTool(name, m_view);
    // Read again after the switch, since the current tool may have changed; the cast gives null if
    // it is not a select tool.
    auto* select = dynamic_cast<vcSelectTool*>(tools->GetCurrentTool());
    // Only zero or nonzero counts in mode: a call with 2 and false leaves a tool alone that is
    // already in transform mode and not sticky.
    if (select && (select->IsTransformMode() != (mode != 0) || select->IsSticky() != sticky))
        select->SetTransformMode(mode != 0, sticky);
    if (m_view)
        m_view->Invalidate();
}

void vcViewDocument::ActivateNodeEditTool()
{
    vcCadToolManager* tools = GetToolManager();
    const QString name = QStringLiteral("vcHandleEditTool");
    if (tools && !IsCurrentTool(name))
        tools->SetCurrentTool(name, m_view);
    if (m_view)
        m_view->Invalidate();
}

bool vcViewDocument::IsCurrentTool(const QString& name)
{
    vcCadToolManager* tools = GetToolManager();
    return tools && tools->GetCurrentTool() && tools->GetCurrentTool()->IsNamed(name);
}
