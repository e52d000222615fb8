// "Calcular" of the plate production dialog: one copy of the template a record, merged with the record, laid out
// in a grid on sheet layers, with copies of the template's toolpaths for each sheet, all one undoable batch.

#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerCreateState.h"
#include "drawing/umLayerDeleteState.h"
#include "drawing/umLayerVisibilityState.h"
#include "drawing/umToolpathCreateState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "forms/ui/uiPlateProductionDialog.h"
#include "geometry/geMatrix3.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utSoundSink.h"
#include "util/utUuid.h"
#include "view2d/vcViewDocument.h"
#include "view3d/y3dDrawableList.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr int kRunText = 471;
constexpr int kLayerCreateText = 457;
constexpr int kToolpathNameString = 477;
constexpr unsigned kMessageFlags = 0x80;
// Old sheet layers cleared before a run: "Folha 100" down to "Folha 1".
constexpr int kSheetLayersCleared = 100;
// Every object of a plate carries this parameter, holding the id of the template object it came
// from. MakeSheetToolpaths finds a toolpath's objects on a sheet through it.
const QString kTemplateUuid = QStringLiteral("_template_uuid");

bool SameId(const UUID& a, const UUID& b)
{
    return utUuidCompare(&a, &b) == 0;
}

// A new owning list of copies of the objects, made through an archive in memory. Throws on failure.
std::unique_ptr<vcCadObjectList> CopyObjects(const std::vector<vcCadObject*>& objects)
{
    // The objects in m_template are copied again for the next record, so this temporary list must
    // leave them alive when it goes.
    vcCadObjectList source(false);
    for (vcCadObject* obj : objects)
        source.AddTail(obj);
    fwMemFile memory;
    {
        // The inner block finishes the storing archive before the memory is rewound and read back.
        fwArchive ar(&memory, fwArchive::store);
        ar.WriteObject(&source);
        ar.Close();
    }
    memory.SeekToBegin();
    fwArchive ar(&memory, fwArchive::load);
    std::unique_ptr<vcCadObjectList> copy(ar.ReadObjectOf<vcCadObjectList>());
    ar.Abort();
    // The exception reaches the catch in Calculate, which takes back the whole run.
    if (!copy)
        throw fwTextException("the template could not be copied");
    return copy;
}

} // namespace

// Returns true only when the layer itself was removed and deleted, after which the caller's
// pointer is dead. With removeLayer false, or when this is the last layer of the drawing, the
// layer stays, emptied.
bool uiPlateProductionDialog::ClearLayer(vcCadLayer* layer, bool removeLayer)
{
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    if (!layer->IsEmpty()) {
        // The objects' deletion is recorded so that Undo of the run brings them back.
        m_doc->AddUndoState(new umVectorDeleteState(kRunText, &layer->GetObjects()));
        // The selection lets go of the layer's objects before they are deleted, so that it holds
        // none of them afterwards.
        if (vcSelectionList* selection = m_doc->GetSelection())
            selection->RemoveOnLayer(layer->GetId());
        layer->DeleteAllObjects();
    }
    if (!removeLayer || layers->GetLayerCount() <= 1)
        return false;
    // The undo state is built from the layer and its manager, so it has to be made while the layer
    // is still alive and still in the list. RemoveLayer only takes it out of the list; the delete
    // below ends it.
    m_doc->AddUndoState(new umLayerDeleteState(kRunText, layer, layers));
    layers->RemoveLayer(layer);
    delete layer;
    return true;
}

bool uiPlateProductionDialog::ClearSheetLayers()
{
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    for (int n = kSheetLayersCleared; n >= 1; --n)
        if (vcCadLayer* layer = layers->FindLayerWithName(SheetLayerName(n)))
            ClearLayer(layer, true);
    return true;
}

// Gives a new text block that the caller owns and puts in place of the copy, or null when the copy
// stays as it is. Null with *removed set means that the merged text came out empty and the copy
// must go. Only text blocks that carry layout settings are merged, and counters advance here, so
// the method must run once for each object and record.
vcCadObject* uiPlateProductionDialog::MergeText(vcCadObject* copy, int record, bool* removed)
{
    *removed = false;
    auto* block = fwDynamicCast<txtBlock>(copy);
    if (!block || m_variables->GetCount() == 0 || !txtAutoLayoutData::Exists(copy))
        return nullptr;
    txtAutoLayoutData settings;
    QString text;
    if (!settings.LoadFromObject(copy, &text))
        return nullptr;
    // The loaded box and anchor don't include the block's own transform, so it is applied here. A
    // transform can swap the corners: mirrored in x, (0,0) and (10,5) become (0,0) and (-10,5),
    // and min/max turn these into a box from (-10,0) to (0,5). Without a valid box the anchor is
    // moved instead.
    if (block->HasTransform()) {
        const geMatrix3& m = block->GetTransform();
        if (!settings.m_box.IsInvalid()) {
            const gePoint2 a = m * settings.m_box.BLC();
            const gePoint2 b = m * settings.m_box.TRC();
            settings.m_box = geBox2(gePoint2(std::min(a.x, b.x), std::min(a.y, b.y)),
                                    gePoint2(std::max(a.x, b.x), std::max(a.y, b.y)));
        } else {
            settings.m_anchor = m * settings.m_anchor;
        }
    }
    bool found = false;
    for (int i = 0; i < m_variables->GetCount(); ++i) {
        txtVariable* variable = m_variables->GetAt(i);
        const QString placeholder = QStringLiteral("!!%1!!").arg(variable->GetName());
        if (!text.contains(placeholder))
            continue;
        found = true;
        // A variable with no column that is not a counter leaves this value empty, so its
        // placeholder simply disappears from the text.
        QString value;
        if (variable->GetColumnIndex() >= 0) {
            variable->SetValue(m_textData.GetRecordField(record, variable->GetColumnIndex()));
            value = variable->GetValue();
        } else if (variable->GetType() == txtVariable::kCounter) {
            value = variable->GetValue();
            // The counter moves on once for each text object that uses it, however often the
            // placeholder occurs in that text.
            variable->Increment();
        }
        // The replaced text is what the later variables search, so a field value that contains a
        // later variable's placeholder is expanded too.
        text.replace(placeholder, value);
    }
    if (!found)
        return nullptr;
    // A text of nothing but "!!Name!!" with an empty field ends here, and CopyTemplate drops the
    // object from the plate.
    if (text.isEmpty()) {
        *removed = true;
        return nullptr;
    }
    txtBlock* merged = settings.CreateTextBlock(text);
    if (!merged) {
        utMessageBox(QStringLiteral("Failed to create text"), kMessageFlags);
        return nullptr;
    }
    return merged;
}

// Puts one plate on the sheet: copies the template, merges the record into the copies, moves them
// by dx and dy and adds them to the drawing. Calculate must have made the sheet's layer active
// before the call, because AddObjects is given no layer.
bool uiPlateProductionDialog::CopyTemplate(int record, double dx, double dy, vcCadLayer*)
{
    std::unique_ptr<vcCadObjectList> list = CopyObjects(m_template);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the position of the current object is kept for SetAt and
        // RemoveAt.
        const POSITION at = pos;
        vcCadObject* copy = vcCadObjectList::GetNext(pos);
        // The copy still has the id of its template object here; CreateNewIds below replaces it,
        // so it has to be stored before that.
        const UUID templateId = copy->GetId();
        copy->SetUUIDParameter(kTemplateUuid, templateId);
        bool removed = false;
        vcCadObject* merged = MergeText(copy, record, &removed);
        if (merged) {
            // The merged block is a new object without the parameter, and MakeSheetToolpaths stops
            // at an object that lacks it.
            merged->SetUUIDParameter(kTemplateUuid, templateId);
            list->SetAt(at, merged);
            delete copy;
        } else if (removed) {
            list->RemoveAt(at);
            delete copy;
        }
    }
    // A plate whose texts all came out empty adds nothing, yet Calculate still counts its place in
    // the grid.
    if (list->IsEmpty())
        return true;
    const geMatrix3 move(geVector3(1.0, 0.0, dx), geVector3(0.0, 1.0, dy), geVector3(0.0, 0.0, 1.0));
    list->Transform(move);
    list->CreateNewIds();
    // Recorded only after the move and the new ids, so that the undo state is made from the
    // objects in their final form.
    m_doc->AddUndoState(new umVectorCreateState(kRunText, list.get()));
    if (!m_doc->GetLayerManager()->AddObjects(list.get(), false, false))
        throw fwTextException("the plate could not be added to its sheet");
    return true;
}

// Copies each template toolpath for one sheet and points the copy at the sheet's own objects. The
// loop ends at the first template toolpath that has no source objects, finds none on this sheet or
// can't be copied; those after it get no copy.
void uiPlateProductionDialog::MakeSheetToolpaths(vcCadLayer* layer, int sheet)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    for (const ToolpathTemplate& t : m_toolpathTemplates) {
        auto* sources = fwDynamicCast<veEntityGroup>(t.toolpath->GetEntityGroup());
        if (!sources || sources->GetCount() == 0)
            break;
        m_doc->ClearSelection();
        auto group = std::make_unique<veEntityGroup>();
        bool stop = false;
        for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos && !stop;) {
            vcCadObject* obj = vcCadObjectList::GetNext(pos);
            if (!obj->ParameterExists(kTemplateUuid, UTP_UUID)) {
                stop = true;
                break;
            }
            const UUID* from = obj->GetUUIDParameter(kTemplateUuid, nullptr, false);
            // With four plates on the sheet, a toolpath made for one template object gathers four
            // ids here, one from each plate, and so machines them all in a single toolpath.
            if (from && sources->ContainsId(*from))
                group->AddId(obj->GetId());
        }
        if (stop || group->GetCount() == 0)
            break;
        mcToolpath* copy = manager.CopyToolpath(t.toolpath->GetUUID(), true, false);
        if (!copy)
            break;
        // The "%d" in the loaded string becomes the sheet number, which tells apart the copies of
        // one toolpath on different sheets.
        QString prefix = kfxLoadString(kToolpathNameString);
        prefix.replace(QLatin1String("%d"), QString::number(sheet));
        copy->SetName(prefix + copy->GetName());
        copy->SetEntityGroup(group.release());
        manager.RecalculateToolpath(copy, nullptr);
    }
    m_doc->ClearSelection();
}

// The batch is closed first, so that a single OnEditUndo takes back everything recorded since it
// was opened. hadState and before describe the newest undo state from before the run; if that is
// still the newest, nothing was recorded and nothing is undone.
void uiPlateProductionDialog::UndoFailedRun(bool hadState, const UUID& before)
{
    m_doc->AddUndoState(new umBatchUndoRedoState(kRunText, false));
    // Only a batch that recorded something is undone: an empty one leaves the user's last step the newest.
    UUID newest{};
    if (m_doc->GetLastUndoStateId(&newest) && !(hadState && SameId(newest, before))) {
        m_doc->OnEditUndo();
        // The half-made run is no step a user can redo.
        m_doc->DropRedoStates();
    }
    m_doc->RedrawViews(true);
    utMessageBoxId(kNoDataMessage, kMessageFlags);
}

// Up to the opening of the undo batch a failed check may simply return. Once the batch is open,
// the only ways out are the closing state at the end and the catch, which closes it through
// UndoFailedRun; a plain return in between would leave it open. A return after step 2 has already
// taken back the previous run.
void uiPlateProductionDialog::Calculate()
{
    if (!m_doc || !m_doc->GetLayerManager())
        return;
    // 1. The controls; a value the form cannot take stops the run (the form has beeped).
    if (!UpdateData(true))
        return;
    // A sheet holds at least one plate each way (a plate that does not fit gives no sheet at all).
    if (m_platesX < 1 || m_platesY < 1 || m_platesX > kMaxPlates || m_platesY > kMaxPlates) {
        utBeep(2000, 250);
        return;
    }
    if (m_textData.GetRecordCount() <= 0) {
        utMessageBoxId(kNoDataMessage, kMessageFlags);
        return;
    }
    // 2. A second press replaces the previous run, while it is still the newest thing done.
    if (m_hasRun) {
        UUID newest{};
        // If the user has done something since, the last run is not undone, as that would take
        // back the wrong step. Its sheets are then cleared inside the new batch by
        // ClearSheetLayers.
        if (m_doc->GetLastUndoStateId(&newest) && SameId(newest, m_runUndoId))
            m_doc->OnEditUndo();
        m_doc->RedrawViews(true);
        m_hasRun = false;
    }
    // 3. Toolpath outlines take no part; nor do objects on sheet layers, which the run rebuilds.
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    std::vector<UUID> sheetLayerIds;
    for (int n = 1; n <= kSheetLayersCleared; ++n)
        if (vcCadLayer* layer = layers->FindLayerWithName(SheetLayerName(n)))
            sheetLayerIds.push_back(layer->GetId());
    // ClearSheetLayers deletes the objects on these layers, and m_template would be left pointing
    // at them when CopyTemplate reads it. The names searched above must therefore cover the same
    // range that is cleared there.
    std::erase_if(m_template, [&](vcCadObject* obj) {
        if (fwDynamicCast<vcCadToolpathOutline>(obj))
            return true;
        return std::any_of(sheetLayerIds.begin(), sheetLayerIds.end(),
                           [&](const UUID& id) { return SameId(id, obj->GetLayerId()); });
    });
    if (m_template.empty()) {
        utMessageBoxId(kNoDataMessage, kMessageFlags);
        return;
    }
    // 4. Counters start again.
    for (int i = 0; i < m_variables->GetCount(); ++i)
        m_variables->GetAt(i)->ResetCounter();
    // 5. The toolpaths that exist before the run.
    mcToolpathManager& manager = mcGetToolpathManager();
    const bool makeToolpaths = m_createToolpaths && !m_toolpathTemplates.empty();
    // Step 13 finds the run's toolpaths as those whose ids are missing from this list, so it has
    // to be filled before the first copy is made.
    std::vector<UUID> before;
    if (m_createToolpaths)
        for (int i = 0; i < manager.GetCount(); ++i)
            before.push_back(manager.GetToolpath(i)->GetUUID());
    // 6. The template box.
    geBox2 box;
    for (vcCadObject* obj : m_template) {
        const geBox2& b = obj->GetBoundingBox();
        if (!b.IsInvalid())
            box.Merge(b);
    }
    if (box.IsInvalid()) {
        utMessageBoxId(kNoDataMessage, kMessageFlags);
        return;
    }
    // 9 (opened before 7, so that clearing the old sheets is undone with the run).
    UUID beforeRun{};
    // Taken before the batch opens; UndoFailedRun compares against it to see whether the run
    // recorded anything.
    const bool hadState = m_doc->GetLastUndoStateId(&beforeRun);
    m_doc->AddUndoState(new umBatchUndoRedoState(kRunText, true));
    try {
        // 7. The old sheet layers go.
        ClearSheetLayers();
        // 8. The grid's origin.
        const geBox3& block = mcGetMaterialBlock().GetBox();
        const plMargins& m = m_layout.margins;
        const double originX = block.MinX() + m.left;
        const double originY = block.MinY() + m.bottom;
        // The pitch is the template's size plus the gap. A template 80 wide with a gap of 10 gives
        // 90; with the block at 0 and a left margin of 5, column 2 starts at 5 + 2 * 90 = 185. If
        // the template's own left edge lies at 20, its copies move by 165.
        const double pitchX = box.XLength() + m.xSpacing;
        const double pitchY = box.YLength() + m.ySpacing;
        // 10. The plates.
        vcCadLayer* sheetLayer = nullptr;
        vcCadLayer* firstSheet = nullptr;
        int row = 0, column = 0, sheet = 1;
        const int records = m_textData.GetRecordCount();
        for (int r = 0; r < records; ++r) {
            // A sheet is opened only when a record needs it, so a last sheet that is exactly full
            // is not followed by an empty one. With 2 by 2 plates and 5 records, records 0 to 3
            // fill sheet 1 and record 4 opens sheet 2.
            if (!sheetLayer) {
                const QString name = SheetLayerName(sheet);
                sheetLayer = layers->FindLayerWithName(name);
                if (sheetLayer) {
                    // A layer of this name can still exist, for example one numbered above
                    // kSheetLayersCleared, or the drawing's last layer, which ClearLayer empties
                    // but keeps.
                    ClearLayer(sheetLayer, false);
                } else {
                    sheetLayer = new vcCadLayer(name);
                    if (!layers->AddLayer(sheetLayer, -1)) {
                        // The manager did not take the layer, so it is still owned here and is
                        // deleted before the throw.
                        delete sheetLayer;
                        throw fwTextException("no sheet layer could be made");
                    }
                    m_doc->AddUndoState(new umLayerCreateState(kLayerCreateText, sheetLayer));
                }
                layers->SetActiveLayer(sheetLayer);
                sheetLayer->SetVisible(false);
                if (!firstSheet)
                    firstSheet = sheetLayer;
            }
            const double x = originX + column * pitchX;
            const double y = originY + row * pitchY;
            CopyTemplate(r, x - box.MinX(), y - box.MinY(), sheetLayer);
            // Plates fill a row from the left, then the rows from the bottom up. A full sheet gets
            // its toolpaths at once, and the null pointer makes the next record open a new sheet.
            if (++column == m_platesX) {
                column = 0;
                if (++row == m_platesY) {
                    row = 0;
                    if (makeToolpaths)
                        MakeSheetToolpaths(sheetLayer, sheet);
                    ++sheet;
                    sheetLayer = nullptr;
                }
            }
        }
        // 11. The toolpaths of a sheet that was not filled.
        if (makeToolpaths && sheetLayer)
            MakeSheetToolpaths(sheetLayer, sheet);
        // 12. Only the first sheet shows.
        if (firstSheet) {
            for (POSITION pos = layers->GetHeadPosition(); pos;) {
                vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
                // The run's sheets were hidden when they were opened, so only the other visible
                // layers get an undo state and are hidden here.
                if (!layer->IsVisible())
                    continue;
                m_doc->AddUndoState(new umLayerVisibilityState(kRunText, layer));
                layer->SetVisible(false);
            }
            firstSheet->SetVisible(true);
            layers->SetActiveLayer(firstSheet);
        }
        // 13. The new toolpaths, those of the first sheet shown.
        if (makeToolpaths) {
            for (int i = 0; i < manager.GetCount(); ++i) {
                mcToolpath* toolpath = manager.GetToolpath(i);
                const UUID& id = toolpath->GetUUID();
                if (std::none_of(before.begin(), before.end(), [&](const UUID& b) { return SameId(b, id); }))
                    m_doc->AddUndoState(new umToolpathCreateState(kRunText, toolpath));
            }
            manager.HideAllToolpaths();
            mcToolpath* first = nullptr;
            bool shown = false;
            std::vector<UUID> onFirstSheet;
            for (int i = 0; i < manager.GetCount(); ++i) {
                mcToolpath* toolpath = manager.GetToolpath(i);
                auto* sources = fwDynamicCast<veEntityGroup>(toolpath->GetEntityGroup());
                // All the sources of a toolpath made by the run lie on one sheet, so looking up
                // the first id is enough to tell which sheet it belongs to.
                if (firstSheet && sources && sources->GetCount() > 0 && firstSheet->Find(sources->GetIdAt(0)))
                    onFirstSheet.push_back(toolpath->GetUUID());
            }
            for (const UUID& id : onFirstSheet) {
                mcToolpath* toolpath = manager.FindToolpath(id);
                if (!toolpath)
                    continue;
                if (!toolpath->IsVisible()) {
                    manager.SetToolpathVisibleByUUID(id, true, false);
                    shown = true;
                }
                // The first toolpath found for the first sheet becomes the current one; the rest
                // are only made visible.
                if (!first) {
                    first = toolpath;
                    manager.SetCurrentToolpathByPointer(first, true);
                }
            }
            if (shown)
                if (y3dDrawableList* drawables = y3dGetDrawableList())
                    drawables->RedrawView();
        }
    } catch (const std::exception& e) {
        // A copy that fails part way: everything of the run so far is taken back.
        m_failure = QString::fromUtf8(e.what());
        UndoFailedRun(hadState, beforeRun);
        return;
    }
    // 14. The batch closes.
    m_doc->AddUndoState(new umBatchUndoRedoState(kRunText, false));
    m_doc->RedrawViews(true);
    m_hasRun = true;
    // Read after the batch has closed, so that it names the finished run. The next press compares
    // it with the newest state to decide whether the run can be undone.
    m_doc->GetLastUndoStateId(&m_runUndoId);
    m_doc->SetModified();
    // 15. The settings.
    WriteRegistry();
    WriteDocumentParameters();
}
