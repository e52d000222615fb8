/*
 * Carries out the layer commands on a document's layers. Each command first asks Layers for the
 * manager and gives up without one, then changes the layer, and most finish in Changed, which
 * redraws and marks the document. DeleteLayer is the longest path: it asks what to do with the
 * contents, records undo states before each change, and only then removes and frees the layer.
 */
#include "forms/ui/uiLayerActions.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerDeleteState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiLayerDeleteDialog.h"
#include "forms/ui/uiLayerNewDialog.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcViewDocument.h"

#include <QAbstractScrollArea>
#include <QApplication>

namespace {

constexpr unsigned kMessageFlags = 0x80;

// A non-null result also proves that the document is not null, which the commands rely on when
// they use doc afterwards.
vcCadLayerManager* Layers(vcViewDocument* doc)
{
    return doc ? doc->GetLayerManager() : nullptr;
}

// Needs a non-null document; callers have checked it through Layers.
void Changed(vcViewDocument* doc)
{
    doc->RedrawViews(true);
    doc->SetModified();
}

} // namespace

void uiLayerActions::ToggleVisible(vcViewDocument* doc, vcCadLayer* layer)
{
    if (!Layers(doc) || !layer)
        return;
    layer->SetVisible(!layer->IsVisible());
    vcSelectionList* sel = doc->GetSelection();
    // Tested after the switch, so only a layer that has just been hidden loses its selected
    // objects.
    if (!layer->IsVisible() && sel && !sel->IsEmpty())
        sel->RemoveOnLayer(layer->GetId());
    Changed(doc);
}

void uiLayerActions::SetLocked(vcViewDocument* doc, vcCadLayer* layer, bool locked)
{
    if (!Layers(doc) || !layer)
        return;
    layer->SetLocked(locked);
    Changed(doc);
}

void uiLayerActions::SetColour(vcViewDocument* doc, vcCadLayer* layer, COLORREF colour)
{
    if (!Layers(doc) || !layer)
        return;
    layer->SetColour(colour);
    Changed(doc);
}

namespace {

// Counts the layers that are not system layers in n and the visible ones among them in v.
void CountOrdinary(vcCadLayerManager* layers, int* n, int* v)
{
    *n = 0;
    *v = 0;
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (layer->IsSystemLayer())
            continue;
        ++*n;
        if (layer->IsVisible())
            ++*v;
    }
}

} // namespace

void uiLayerActions::ToggleAllVisible(vcViewDocument* doc)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers)
        return;
    int n = 0;
    int v = 0;
    CountOrdinary(layers, &n, &v);
    // One layer needs its own case: 1 / 2 is 0, so v >= 0 would hold even for a hidden layer and
    // it could never be shown again. With 5 layers 2 visible ones are enough to hide all; with 4
    // layers 1 is not, and all are shown.
    const bool mostlyVisible = n == 1 ? v == 1 : v >= n / 2;
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (!layer->IsSystemLayer())
            layer->SetVisible(!mostlyVisible);
    }
    Changed(doc);
}

int uiLayerActions::AllVisibleState(vcViewDocument* doc)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers)
        return 0;
    int n = 0;
    int v = 0;
    CountOrdinary(layers, &n, &v);
    // Tested first so that a document without ordinary layers, where v and n are both 0, gives 0
    // and not 2.
    if (v == 0)
        return 0;
    return v == n ? 2 : 1;
}

bool uiLayerActions::Rename(vcViewDocument* doc, vcCadLayer* layer, const QString& text)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers || !layer)
        return false;
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    // Must come before the search, which would find this very layer and report its own name as
    // taken.
    if (name == layer->GetName())
        return true;
    if (layers->FindLayerWithName(name))
        return false;
    layer->SetName(name);
    layer->NotifyChanged();
    doc->SetModified();
    return true;
}

bool uiLayerActions::IsFreeName(vcViewDocument* doc, const QString& text)
{
    vcCadLayerManager* layers = Layers(doc);
    const QString name = text.trimmed();
    return layers && !name.isEmpty() && !layers->FindLayerWithName(name);
}

bool uiLayerActions::RunNewLayerDialog(vcViewDocument* doc, QWidget* parent)
{
    if (!Layers(doc))
        return false;
    uiLayerNewDialog dialog(doc, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    doc->SetModified();
    return ok;
}

bool uiLayerActions::DeleteLayer(vcViewDocument* doc, vcCadLayer* layer, QWidget* parent)
{
    vcCadLayerManager* layers = Layers(doc);
    if (!layers || !layer)
        return false;
    if (layers->GetLayerCount() <= 1) {
        utMessageBoxId(kLastLayerString, kMessageFlags);
        return false;
    }
    const int text = int(kDeleteUndoString);
    bool batch = false;
    if (!layer->IsEmpty()) {
        uiLayerDeleteDialog dialog(layer, layers, parent);
        // Cancelling leaves before any undo state is added, so nothing has to be taken back.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Opens a batch that the matching state with false closes below, tying the contents and
        // the layer into one undo step. An empty layer needs a single state and no batch.
        doc->AddUndoState(new umBatchUndoRedoState(text, true));
        batch = true;
        if (vcCadLayer* target = dialog.GetTarget()) {
            // The state receives the object list while the objects are still on the old layer, so
            // it must be added before the move.
            doc->AddUndoState(new umVectorLayerMoveState(text, &layer->GetObjects(), layer, target));
            layer->MoveAllObjectsTo(target);
        } else {
            doc->AddUndoState(new umVectorDeleteState(text, &layer->GetObjects()));
            vcSelectionList* sel = doc->GetSelection();
            // The selection lets go of the objects before they are deleted, so it does not keep
            // pointers to them.
            if (sel && !sel->IsEmpty())
                sel->RemoveOnLayer(layer->GetId());
            layer->DeleteAllObjects();
        }
    }
    doc->AddUndoState(new umLayerDeleteState(text, layer, layers));
    if (batch)
        doc->AddUndoState(new umBatchUndoRedoState(text, false));
    layers->RemoveLayer(layer);
    doc->RedrawViews(true);
    doc->SetModified();
    // Freed last, after the manager has dropped the layer and the views have been redrawn. When
    // the result is true the caller's pointer is no longer valid.
    delete layer;
    return true;
}

void uiLayerActions::FocusView(vcViewDocument* doc)
{
    vcCadViewFrame* frame = doc ? doc->GetView() : nullptr;
    if (!frame)
        return;
    // The view widget has no meta-object of its own: look among the scroll areas by its C++ type.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>()) {
            auto* view = dynamic_cast<vcCadViewWidget*>(area);
            // The address of the frame decides, so the view of another document is passed over.
            if (view && &view->Frame() == frame) {
                view->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
}
