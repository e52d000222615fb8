// The document's selection and structure commands: selecting all, open, duplicate or current-layer vectors,
// deleting, grouping and ungrouping, text to curves and to one block per line, joining and closing open vectors,
// and raster lines inside closed vectors.

#include "app/KorvaneCadDoc.h"

#include "app/KorvaneDocFrame.h"
#include "drawing/txtBlock.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorGroupState.h"
#include "drawing/umVectorUnGroupState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadToolpathPreview.h"
#include "engines/vrRasterPaths.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "resources/kfxStringTable.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcSelectTool.h"

#include <QHash>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// The first five ids are messages: the same number goes to ShowMessage and picks the text from
// kfxLoadString. From kDeleteString on, the ids name undo steps.
constexpr int kNoOpenVectorsString = 223;
constexpr int kNoDuplicatesString = 4004;
constexpr int kBitmapsDeselectedString = 426;
constexpr int kPreviewsDeselectedString = 568;
constexpr int kComponentsDeselectedString = 540;
constexpr int kDeleteString = 345;
constexpr int kGroupString = 306;
constexpr int kUngroupString = 307;
constexpr int kUngroupAllString = 308;
constexpr int kToCurvesString = 361;
constexpr int kJoinString = 371;
constexpr int kCloseString = 372;
constexpr int kToLinesString = 484;

// Hidden and locked layers are passed over, so a command working through this test cannot pick up
// an object the user can't see or has locked.
bool Usable(const vcCadLayer* layer)
{
    return layer->IsVisible() && !layer->IsLocked();
}

// Calls fn for every object of the active sheet on the usable layers, in layer and drawing order.
template <class Fn> void ForEachOnSheet(vcCadLayerManager& layers, Fn fn)
{
    // The sheet is read once, before the walk, so one pass compares every object with the same
    // sheet index.
    const int sheet = layers.GetActiveSheet();
    for (POSITION pos = layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (!Usable(layer))
            continue;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            // GetNext moves the position on before fn sees the object, so the walk doesn't depend
            // on what fn does to that object.
            vcCadObject* obj = vcCadObjectList::GetNext(o);
            if (obj->GetSheetIndex() == sheet)
                fn(obj);
        }
    }
}

// Takes the object off its layer (the layer of its own id) and deletes it.
void RemoveAndDelete(vcCadLayerManager& layers, vcCadObject* obj)
{
    // The layer must let go of the object before the delete, or it would keep a pointer to freed
    // memory. The selection is not handled here: callers remove the object from m_selection and
    // record their undo state first. An object whose layer id matches no layer is simply deleted.
    if (vcCadLayer* layer = layers.GetLayerWithId(obj->GetLayerId()))
        layer->RemoveObject(obj);
    delete obj;
}

// The selected objects of the class, in selection order.
std::vector<vcCadObject*> SelectedOf(vcSelectionList& selection, const fwRuntimeClass* cls)
{
    // The result is a snapshot, so callers can remove objects from the selection, or delete them,
    // while they walk it.
    std::vector<vcCadObject*> found;
    for (POSITION pos = selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->IsKindOf(cls))
            found.push_back(obj);
    }
    return found;
}

// False for anything that is not a vcCadContour and for a contour without spans. The area is
// compared without its sign because the sign depends on the direction of travel: a line from (0,0)
// to (10,0) and back has area 0, below 1e-6, and counts as open although its ends meet.
bool IsOpenVector(vcCadObject* obj)
{
    auto* contour = fwDynamicCast<vcCadContour>(obj);
    const vdContour* c = contour ? contour->GetContourConst() : nullptr;
    if (!c || c->Count() == 0)
        return false;
    // A closed vector of two spans that double back on each other encloses nothing: it counts as open.
    return c->IsOpen() || (c->Count() == 2 && std::fabs(c->GetSignedArea()) < 1e-6);
}

} // namespace

// Stops at the first match; an empty selection gives false. Members inside a group are not looked
// at, just the selected objects themselves.
bool KorvaneCadDoc::SelectionHasKindOf(const fwRuntimeClass* cls) const
{
    for (POSITION pos = m_selection.GetHeadPosition(); pos;)
        if (vcCadObjectList::GetNext(pos)->IsKindOf(cls))
            return true;
    return false;
}

// The three flags let in text, groups and toolpath outlines; bitmaps and toolpath previews stay
// out whatever the flags say. The old selection is dropped first, so the result doesn't depend on
// what was selected before.
void KorvaneCadDoc::SelectAllOnSheet(bool texts, bool groups, bool outlines)
{
    m_selection.Clear();
    ForEachOnSheet(m_layers, [&](vcCadObject* obj) {
        if (obj->IsBitmap() || obj->IsKindOf(vcCadToolpathPreview::ThisClass()))
            return;
        if (!texts && obj->IsKindOf(txtBlock::ThisClass()))
            return;
        if (!groups && obj->IsKindOf(vcCadObjectGroup::ThisClass()))
            return;
        if (!outlines && obj->IsKindOf(vcCadToolpathOutline::ThisClass()))
            return;
        m_selection.Add(obj, true, true);
    });
    // Called once after the whole run of adds, not per object; the other selecting commands here
    // follow the same pattern.
    m_selection.GroupSelectionFinished();
    RedrawView(true);
}

void KorvaneCadDoc::SelectOpenVectors()
{
    if (IsWorking())
        return;
    m_selection.Clear();
    bool any = false;
    ForEachOnSheet(m_layers, [&](vcCadObject* obj) {
        // Add stands to the left of the || on purpose: with any first, short-circuiting would skip
        // the call once one vector had been added, and the remaining open vectors would stay
        // unselected.
        if (IsOpenVector(obj))
            any = m_selection.Add(obj, true, true) || any;
    });
    if (!any) {
        m_selection.GroupSelectionFinished();
        ShowMessage(kNoOpenVectorsString, kfxLoadString(kNoOpenVectorsString));
        return;
    }
    m_selection.GroupSelectionFinished();
    RedrawView(true);
    m_frame->UpdateStatusBar();
}

// Works by elimination: select all plain vectors of the sheet, let the contour group discard
// duplicates, then deselect the objects whose contours survived. Of three coinciding vectors A, B
// and C where the group keeps A, B and C end up selected, so deleting the selection leaves one of
// each. Vectors without a duplicate survive too and are deselected.
void KorvaneCadDoc::SelectDuplicateVectors()
{
    if (IsWorking())
        return;
    SelectAllOnSheet(false, false, false);
    std::unique_ptr<vdContourGroup> contours(GetSelectedContours(nullptr));
    if (!contours || contours->IsEmpty()) {
        ClearSelection();
        RedrawView(true);
        return;
    }
    // DeleteDuplicateContours is judged by the count before and after: an unchanged count means no
    // duplicates, and the temporary selection of the whole sheet is taken back.
    const int before = contours->GetCount();
    // The tolerance is a length in job units, hence one constant for millimetres and another for
    // inches.
    contours->DeleteDuplicateContours(InMM() ? kDuplicateToleranceMM : kDuplicateToleranceInch);
    if (contours->GetCount() == before) {
        ShowMessage(kNoDuplicatesString, kfxLoadString(kNoDuplicatesString));
        ClearSelection();
        RedrawView(true);
        return;
    }
    // The objects whose contour was kept lose their flag; the list is emptied without touching the flags, then
    // every object still flagged is selected again in layer order: the later copies of each duplicate.
    // The selected objects by their UUIDs (a table, not a search of the layers for each contour).
    auto key = [](const UUID& id) { return QByteArray(reinterpret_cast<const char*>(&id), sizeof id); };
    // The key is the raw bytes of the UUID. The lookup relies on a contour from
    // GetSelectedContours carrying the id of the object it came from; a contour whose id is not in
    // the table gives null and is passed over.
    QHash<QByteArray, vcCadObject*> byId;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        byId.insert(key(obj->GetId()), obj);
    }
    for (POSITION pos = contours->GetHeadPosition(); pos;)
        if (vcCadObject* kept = byId.value(key(vdContourGroup::GetNext(pos)->GetUUID())))
            kept->SetFlag(vcCadObject::kStateSelected, false);
    // Gathered while the list still holds the objects, since ResetList empties it.
    std::vector<vcCadObject*> flagged;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->IsSelected())
            flagged.push_back(obj);
    }
    m_selection.ResetList();
    // A set keeps the membership test cheap, as the walk below asks it for every object of the
    // sheet on the usable layers.
    std::unordered_set<vcCadObject*> again(flagged.begin(), flagged.end());
    ForEachOnSheet(m_layers, [&](vcCadObject* obj) {
        if (again.count(obj))
            m_selection.Add(obj, true, true);
    });
    m_selection.GroupSelectionFinished();
    RedrawView(true);
    m_frame->UpdateStatusBar();
}

// With add false the selection is replaced, otherwise extended. Unlike SelectAllOnSheet with its
// flags off, this takes text and groups as well.
void KorvaneCadDoc::SelectOnCurrentLayer(bool add)
{
    if (IsWorking())
        return;
    if (!add)
        m_selection.Clear();
    vcCadLayer* layer = m_layers.PeekActiveLayer();
    if (!layer || !Usable(layer))
        return;
    const int sheet = m_layers.GetActiveSheet();
    for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
        vcCadObject* obj = vcCadObjectList::GetNext(o);
        // Testing IsSelected keeps an object that is already in the selection from being added a
        // second time when add is true.
        if (obj->GetSheetIndex() != sheet || obj->IsBitmap() || obj->IsSelected() ||
            obj->IsKindOf(vcCadToolpathOutline::ThisClass()))
            continue;
        m_selection.Add(obj, true, true);
    }
    m_selection.GroupSelectionFinished();
    RedrawView(true);
    m_frame->UpdateStatusBar();
}

// Leaves an empty selection alone without recording an undo step. CutSelectedVectors calls this
// inside its own batch, so the pair of batch states here can be nested in another.
void KorvaneCadDoc::DeleteSelectedObjects()
{
    if (m_selection.IsEmpty() || !GetCadView())
        return;
    utWorkingFlag working(static_cast<bool*>(nullptr));
    // The state made with true opens the batch and the one with false closes it. Every path after
    // the opening has to reach the closing one.
    AddUndoState(new umBatchUndoRedoState(kDeleteString, true));
    {
        // The list borrows the objects: it is made non-owning and emptied before it goes out of
        // scope, while the objects stay on their layers until DeleteSelectedFromLayers.
        vcCadObjectList deleted(false);
        for (POSITION pos = m_selection.GetHeadPosition(); pos;)
            deleted.AddTail(vcCadObjectList::GetNext(pos));
        // Recorded before the objects leave their layers, while they can still be read.
        AddUndoState(new umVectorDeleteState(kDeleteString, &deleted));
        deleted.RemoveAll();
    }
    DeleteSelectedFromLayers();
    AddUndoState(new umBatchUndoRedoState(kDeleteString, false));
    RedrawView(true);
    m_frame->UpdateStatusBar();
}

// Filters the selection, then moves what is left from its layers into one new group on the active
// layer. The members may come from several layers; the group itself lies on one. Fewer than two
// remaining objects make no group.
bool KorvaneCadDoc::GroupSelected()
{
    if (!GetCadView())
        return false;
    // Bitmaps, toolpath previews and component previews cannot join a group; each kind says so when it went.
    struct Dropped
    {
        int message;
        // Counts just the objects that the selection really gave up, so a message appears for a
        // kind only if something was deselected.
        int count;
    };
    Dropped dropped[] = {
        {kComponentsDeselectedString, 0}, {kBitmapsDeselectedString, 0}, {kPreviewsDeselectedString, 0}};
    for (vcCadObject* obj : SelectedOf(m_selection, vcCadObject::ThisClass())) {
        // The number is the index into dropped, so the order of that table and these cases must
        // change together; -1 marks an object that can be grouped.
        const int kind = obj->IsModelPreview()                              ? 0
                         : obj->IsBitmap()                                  ? 1
                         : obj->IsKindOf(vcCadToolpathPreview::ThisClass()) ? 2
                                                                            : -1;
        if (kind >= 0 && m_selection.Remove(obj, true))
            ++dropped[kind].count;
    }
    // Messages come in the order bitmaps, toolpath previews, components, which differs from the
    // table order.
    for (int kind : {1, 2, 0})
        if (dropped[kind].count > 0) {
            m_selection.GroupSelectionFinished();
            ShowMessage(dropped[kind].message, kfxLoadString(unsigned(dropped[kind].message)));
        }
    // Counted after the filtering: a vector selected together with a bitmap leaves 1, so nothing
    // is grouped and the bitmap stays deselected.
    if (m_selection.GetCount() < 2)
        return false;
    vcCadLayer* active = m_layers.GetActiveLayer();
    if (!active)
        return false;
    auto group = std::make_unique<vcCadObjectGroup>();
    {
        vcCadObjectList members(false);
        for (POSITION pos = m_selection.GetHeadPosition(); pos;)
            members.AddTail(vcCadObjectList::GetNext(pos));
        // The state gets the id of the group before the group holds anything, and the members
        // while they are still on their own layers.
        AddUndoState(new umVectorGroupState(kGroupString, group->GetId(), &members));
        members.RemoveAll();
    }
    // The selection order becomes the order of the members in the group.
    std::vector<vcCadObject*> order = SelectedOf(m_selection, vcCadObject::ThisClass());
    for (vcCadObject* obj : order) {
        vcCadLayer* layer = m_layers.GetLayerWithId(obj->GetLayerId());
        // An object goes into the group only after its layer has released it, so that a layer and
        // the group never both hold it.
        if (!layer || !layer->RemoveObject(obj))
            continue;
        if (!group->AddObject(obj)) {
            ClearSelection();
            RedrawView(true);
            return false;
        }
    }
    m_selection.Clear();
    if (!active->IsVisible())
        active->SetVisible(true);
    // Ownership passes from the unique_ptr to the layer; the plain pointer stays in use for the
    // sheet index and for selecting the group.
    vcCadObjectGroup* made = group.release();
    made->SetSheetIndex(m_layers.GetActiveSheet());
    active->AddObject(made, false);
    m_selection.Add(made, true, false);
    RedrawView(true);
    return true;
}

bool KorvaneCadDoc::UngroupSelected(bool allLevels)
{
    return UngroupSelected(allLevels, true);
}

// Takes every selected group apart and selects the freed members; selected objects that are not
// groups stay selected. The outer batch makes one step of several groups, each with its own state
// inside.
bool KorvaneCadDoc::UngroupSelected(bool allLevels, bool toOwnLayers)
{
    vcCadLayer* active = m_layers.PeekActiveLayer();
    if (!GetCadView() || !active || m_selection.IsEmpty())
        return false;
    const std::vector<vcCadObject*> groups = SelectedOf(m_selection, vcCadObjectGroup::ThisClass());
    if (groups.empty())
        return false;
    const int text = allLevels ? kUngroupAllString : kUngroupString;
    AddUndoState(new umBatchUndoRedoState(text, true));
    vcCadObjectList members(false);
    for (vcCadObject* obj : groups) {
        auto* group = static_cast<vcCadObjectGroup*>(obj);
        // The group leaves the selection before it can be deleted, or the selection would be left
        // with a dangling pointer.
        m_selection.Remove(group, true);
        // Must come before Ungroup, while the group still has its members.
        AddUndoState(new umVectorUnGroupState(kUngroupString, group, allLevels));
        // The emptied group is deleted only when Ungroup reports success; otherwise it stays on
        // its layer.
        if (group->Ungroup(active, allLevels, toOwnLayers, &members))
            RemoveAndDelete(m_layers, group);
    }
    AddUndoState(new umBatchUndoRedoState(text, false));
    // Appended after the loop, so the selection grows once with the members of all groups
    // together.
    m_selection.AppendList(&members, false);
    members.RemoveAll();
    RedrawView(true);
    return true;
}

// The outlines of all selected blocks are gathered in one contour group and turned into vectors by
// a single AddContours call. BooleanOnSelection offers this when text is selected. Selected
// objects other than text stay as they are.
bool KorvaneCadDoc::ConvertSelectedTextToCurves()
{
    if (!GetCadView() || m_selection.IsEmpty())
        return false;
    const std::vector<vcCadObject*> blocks = SelectedOf(m_selection, txtBlock::ThisClass());
    if (blocks.empty())
        return false;
    auto contours = std::make_unique<vdContourGroup>(true);
    AddUndoState(new umBatchUndoRedoState(kToCurvesString, true));
    for (vcCadObject* block : blocks) {
        m_selection.Remove(block, true);
        AddUndoState(new umVectorDeleteState(kToCurvesString, block));
        bool flag = false;
        // The outlines are copied while the block exists; the next statement deletes it.
        block->AddContourCopy(contours.get(), GetUnitsTolerance(), &flag);
        RemoveAndDelete(m_layers, block);
    }
    vcCadObjectList made(false);
    // The contour group is handed over with release, and made collects the new vectors so that
    // they can be selected afterwards.
    AddContours(contours.release(), false, true, kToCurvesString, false, &made, -1);
    AddUndoState(new umBatchUndoRedoState(kToCurvesString, false));
    m_selection.AppendList(&made, false);
    made.RemoveAll();
    RedrawView(true);
    return true;
}

bool KorvaneCadDoc::ConvertTextBlockToLines()
{
    if (!GetCadView() || m_selection.IsEmpty())
        return false;
    const std::vector<vcCadObject*> blocks = SelectedOf(m_selection, txtBlock::ThisClass());
    if (blocks.empty())
        return false;
    AddUndoState(new umBatchUndoRedoState(kToLinesString, true));
    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (!layer) {
        // The batch is already open at this point, so it is closed before leaving to keep the
        // states paired.
        AddUndoState(new umBatchUndoRedoState(kToLinesString, false));
        return false;
    }
    layer->SetVisible(true);
    vcCadObjectList made(false);
    for (vcCadObject* obj : blocks) {
        auto* block = static_cast<txtBlock*>(obj);
        // A block of one line is already what the command produces, so it stays untouched and
        // selected.
        if (block->GetLineCount() < 2)
            continue;
        std::unique_ptr<vcCadObjectList> lines(block->SplitIntoLines());
        if (!lines || lines->IsEmpty())
            continue;
        // From here on the block is given up: it is taken out of the selection and recorded only
        // once its lines are known to exist.
        m_selection.Remove(block, true);
        AddUndoState(new umVectorDeleteState(kToLinesString, block));
        // The lines pass to the layer, so the list must not delete them when it is destroyed.
        lines->SetOwning(false);
        while (vcCadObject* line = lines->RemoveHead()) {
            line->SetSheetIndex(m_layers.GetActiveSheet());
            layer->AddObject(line, false);
            made.AddTail(line);
        }
        RemoveAndDelete(m_layers, block);
    }
    // One create state covers the lines of all blocks; when no block was split there is nothing to
    // record.
    if (!made.IsEmpty())
        AddUndoState(new umVectorCreateState(kToLinesString, &made));
    AddUndoState(new umBatchUndoRedoState(kToLinesString, false));
    made.RemoveAll();
    RedrawView(true);
    return true;
}

namespace {

// Which ends of A (a0 start, a1 end) and B meet, by the strict comparisons of the squared distances: ties
// fall to the later cases and finally to a1 with b1.
struct JoinChoice
{
    // True when A meets B with its start a0, false when it does so with its end a1.
    bool reverseFirst;
    // True when B meets A with its start b0, false when with its end b1.
    bool secondInOrder;
};

// Squared distances order the same way as distances, so no root is needed. For A from (0,0) to
// (10,0) and B from (12,0) to (20,0) they are d00 = 144, d01 = 400, d10 = 4 and d11 = 100: the
// first two tests fail, the third holds, and A's end meets B's start.
JoinChoice ChooseJoin(const gePoint2& a0, const gePoint2& a1, const gePoint2& b0, const gePoint2& b1)
{
    auto sq = [](const gePoint2& p, const gePoint2& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    const double d00 = sq(b0, a0);
    const double d01 = sq(b1, a0);
    const double d10 = sq(b0, a1);
    const double d11 = sq(b1, a1);
    if (d01 > d00 && d00 < d10 && d00 < d11)
        return {true, true}; // a0 to b0
    if (d01 < d00 && d01 < d10 && d01 < d11)
        return {true, false}; // a0 to b1
    if (d00 > d10 && d01 > d10 && d10 < d11)
        return {false, true}; // a1 to b0
    // Also reached by ties: for A from (0,0) to (10,0) and B from (0,1) to (10,1), d00 and d11 are
    // both 1, the strict d00 < d11 fails, and the vectors meet at a1 and b1.
    return {false, false};    // a1 to b1
}

} // namespace

// The check for exactly this kind of selection is what allows head and tail to be cast and used
// without a test. The vector at the head is A in ChooseJoin, and its layer receives the result.
bool KorvaneCadDoc::JoinSelectedContours(int mode)
{
    if (!GetCadView() || !IsTwoOpenContoursSelection(&m_selection))
        return false;
    auto* a = fwDynamicCast<vcCadContour>(m_selection.GetHead());
    auto* b = fwDynamicCast<vcCadContour>(m_selection.GetTail());
    const JoinChoice choice = ChooseJoin(a->GetStartPoint(), a->GetEndPoint(), b->GetStartPoint(), b->GetEndPoint());
    return ReplaceSelectionWith(a->CreateJoinedCopy(b, choice.reverseFirst, choice.secondInOrder, mode),
                                m_layers.GetLayerWithId(a->GetLayerId()), kJoinString);
}

// Owns made from the first line, so an early return deletes it. A null made, as from a copy that
// could not be built, returns before the selection or the undo list is touched. Callers build the
// copy first because DeleteSelection destroys its sources.
bool KorvaneCadDoc::ReplaceSelectionWith(vcCadContour* made, vcCadLayer* layer, int undoText)
{
    std::unique_ptr<vcCadContour> owned(made);
    if (!owned)
        return false;
    if (!layer)
        layer = m_layers.PeekActiveLayer();
    if (!layer)
        return false;
    layer->SetVisible(true);
    AddUndoState(new umBatchUndoRedoState(undoText, true));
    geBox2 deleted;
    DeleteSelection(deleted);
    AddUndoState(new umVectorCreateState(undoText, owned.get()));
    owned->SetSheetIndex(m_layers.GetActiveSheet());
    // The layer owns the vector from here on; made still points to it for the selection below.
    layer->AddObject(owned.release(), false);
    AddUndoState(new umBatchUndoRedoState(undoText, false));
    m_selection.Add(made, true, false);
    RedrawView(true);
    return true;
}

// The single-vector counterpart of JoinSelectedContours: the closed copy replaces its source on
// the source's own layer.
bool KorvaneCadDoc::CloseSelectedContour(int mode)
{
    if (!GetCadView() || !IsOneOpenContourSelection(&m_selection))
        return false;
    auto* a = fwDynamicCast<vcCadContour>(m_selection.GetHead());
    return ReplaceSelectionWith(a->CreateClosedCopy(mode), m_layers.GetLayerWithId(a->GetLayerId()), kCloseString);
}

// Walks the layers rather than m_selection, so the contours come in layer order and selected
// objects on hidden or locked layers are left out.
bool KorvaneCadDoc::CreateRasterVectors(double stepover, double angle, double tolerance)
{
    if (m_selection.IsEmpty())
        return false;
    auto contours = std::make_unique<vdContourGroup>(true);
    bool flag = true;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (Usable(layer))
            for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
                if (vcCadObject* obj = vcCadObjectList::GetNext(o); obj->IsSelected())
                    obj->AddContourCopy(contours.get(), tolerance, &flag);
    }
    // Raster lines need an inside, which an open vector doesn't have; if nothing closed remains,
    // the command ends without a change.
    contours->DeleteOpenVectors();
    if (contours->IsEmpty())
        return false;
    // The generator gets a plain pointer, and contours keeps ownership; being declared earlier, it
    // outlives the generator.
    vrRasterPathGenerator generator(contours.get(), false, tolerance);
    vdContourGroup* paths = generator.CreateRasterPaths(stepover, angle);
    return AddContours(paths, true, true, int(kCreateVectorsString), false, nullptr, -1) != nullptr;
}
