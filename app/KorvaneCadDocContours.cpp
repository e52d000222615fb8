// The job document's exchange of geometry with the calculators: gathering copies of the contours of objects into
// one contour group, turning contour groups into drawing objects, and the selection operations around them.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "util/utMessageBox.h"

#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

double KorvaneCadDoc::GetUnitsTolerance()
{
    return mcGetMaterialBlock().IsInMM() ? kUnitsToleranceMM : kUnitsToleranceInch;
}

double KorvaneCadDoc::GetGatherTolerance()
{
    return mcGetMaterialBlock().IsInMM() ? kGatherToleranceMM : kGatherToleranceInch;
}

namespace {

// The output group of a gathering, the flag report set true first; null after message 101 when it cannot be made.
std::unique_ptr<vdContourGroup> NewGatherGroup(bool* allHaveFlag20)
{
    if (allHaveFlag20)
        *allHaveFlag20 = true;
    std::unique_ptr<vdContourGroup> contours(new (std::nothrow) vdContourGroup(true));
    if (!contours)
        utMessageBoxId(KorvaneCadDoc::kOutOfMemoryString, MB_USERICON);
    return contours;
}

// Hands the report over; a group without contours, when asked to report it, gives message 102 and null.
vdContourGroup* FinishGather(std::unique_ptr<vdContourGroup> contours, bool report, bool* allHaveFlag20,
                             bool reportEmpty)
{
    if (allHaveFlag20)
        *allHaveFlag20 = report;
    if (reportEmpty && contours->IsEmpty()) {
        utMessageBoxId(KorvaneCadDoc::kNoVectorsString, MB_USERICON);
        return nullptr;
    }
    return contours.release();
}

} // namespace

vdContourGroup* KorvaneCadDoc::GetEntityGroupContours(veEntityGroup* group, bool* allHaveFlag20, bool reportEmpty)
{
    if (!group || group->GetCount() == 0)
        return nullptr;
    bool report = true;
    std::unique_ptr<vdContourGroup> contours = NewGatherGroup(allHaveFlag20);
    if (!contours)
        return nullptr;
    group->AddContours(this, contours.get(), GetGatherTolerance(), &report);
    return FinishGather(std::move(contours), report, allHaveFlag20, reportEmpty);
}

vdContourGroup* KorvaneCadDoc::GetSelectedContours(bool* allHaveFlag20)
{
    if (m_selection.IsEmpty())
        return nullptr;
    bool report = true;
    std::unique_ptr<vdContourGroup> contours = NewGatherGroup(allHaveFlag20);
    if (!contours)
        return nullptr;
    const double tolerance = GetGatherTolerance();
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            vcCadObject* obj = vcCadObjectList::GetNext(o);
            if (obj->IsSelected())
                obj->AddContourCopy(contours.get(), tolerance, &report);
        }
    }
    return FinishGather(std::move(contours), report, allHaveFlag20, true);
}

vcCadObject* KorvaneCadDoc::AddContours(vdContourGroup* contours, bool grouped, bool recordUndo, int undoTextId,
                                        bool asToolpathOutline, vcCadObjectList* collector, int sheet)
{
    std::unique_ptr<vdContourGroup> input(contours);
    if (!input || input->IsEmpty())
        return nullptr;
    if (sheet < 0)
        sheet = m_layers.GetActiveSheet();
    if (sheet >= m_layers.GetSheetManager().GetSheetCount())
        sheet = 0;
    if (undoTextId == 0)
        undoTextId = int(kCreateVectorsString);

    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (!layer)
        return nullptr;
    if (!layer->IsVisible())
        layer->SetVisible(true);

    const bool plain = !grouped && !asToolpathOutline;
    vcCadObjectList made(false);
    while (!input->IsEmpty()) {
        vcCadContour* obj = new vcCadContour(input->RemoveHead());
        made.AddTail(obj);
        if (plain) {
            obj->SetSheetIndex(sheet);
            layer->AddObject(obj, false);
            if (collector)
                collector->AddTail(obj);
        }
    }
    input.reset();
    if (made.IsEmpty())
        return nullptr;

    if (plain) {
        if (recordUndo)
            m_undo.AddState(new umVectorCreateState(undoTextId, &made));
        return made.GetHead();
    }

    vcCadObjectGroup* container = asToolpathOutline ? new vcCadToolpathOutline : new vcCadObjectGroup;
    for (POSITION pos = made.GetHeadPosition(); pos;)
        container->AddObject(vcCadObjectList::GetNext(pos));
    container->SetSheetIndex(sheet);
    layer->AddObject(container, false);
    if (recordUndo)
        m_undo.AddState(new umVectorCreateState(undoTextId, container));
    if (collector)
        collector->AddTail(container);
    return container;
}

bool KorvaneCadDoc::SelectEntityGroup(veEntityGroup* group)
{
    if (!group)
        return false;
    ClearSelection();
    group->SelectInDocument(this, true);
    RedrawView(true);
    return true;
}

int KorvaneCadDoc::FilterSelection(int operation)
{
    if (m_selection.CountNotTransformable(operation) == 0)
        return 0;
    const int dropped = m_selection.RemoveNotTransformable(operation);
    m_frame->UpdateStatusBar();
    return dropped;
}

geBox2& KorvaneCadDoc::DeleteSelection(geBox2& deletedBounds)
{
    geBox2 box;
    if (!m_selection.IsEmpty() && GetCadView()) {
        // The state keeps a snapshot of a plain list of the objects (the selection itself is not stored).
        vcCadObjectList deleted(false);
        for (POSITION pos = m_selection.GetHeadPosition(); pos;)
            deleted.AddTail(vcCadObjectList::GetNext(pos));
        AddUndoState(new umVectorDeleteState(int(kDeleteVectorsString), &deleted));
        deleted.RemoveAll();
        box = m_selection.GetBoundingBox();
        DeleteSelectedFromLayers();
    }
    deletedBounds = box;
    return deletedBounds;
}

void KorvaneCadDoc::DeleteSelectedFromLayers()
{
    // The objects leave the selection from its head one by one; then each layer gives up its own in one walk
    // (a search of the layer for each object would grow with the square of the count).
    std::vector<vcCadObject*> taken;
    taken.reserve(size_t(m_selection.GetCount()));
    while (!m_selection.IsEmpty())
        if (vcCadObject* obj = m_selection.RemoveHead())
            taken.push_back(obj);
    std::unordered_set<vcCadObject*> doomed(taken.begin(), taken.end());
    std::unordered_set<vcCadObject*> removed;
    for (POSITION pos = m_layers.GetHeadPosition(); pos && removed.size() < doomed.size();) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            const POSITION at = o;
            vcCadObject* obj = vcCadObjectList::GetNext(o);
            if (obj->GetLayerId() == layer->GetId() && doomed.count(obj) && removed.insert(obj).second)
                layer->RemoveAt(at);
        }
    }
    // An object that no layer holds under its own layer id is not ours to delete.
    for (vcCadObject* obj : taken)
        if (removed.erase(obj))
            delete obj;
}
