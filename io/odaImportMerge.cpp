/*
 * Brings an imported drawing into the open document. The import fills a separate set of layers,
 * which is then merged by name into the job's layers, and the document is marked modified and
 * redrawn. Objects and layers are moved, not copied, and the moves are recorded between an opening
 * and a closing batch state, so that they form one group in the undo list.
 */
#include "io/odaImportMerge.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerCreateState.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"
#include "io/odaDwgImport.h"
#include "util/utMessageBox.h"

#include <vector>

int odaMergeImport(vcCadLayerManager& target, vcCadLayerManager& job, umUndoRedoManager& undo)
{
    // The layers are listed first because the loop takes layers out of target, which would upset a
    // walk over its own list.
    std::vector<vcCadLayer*> layers;
    for (POSITION lp = target.GetHeadPosition(); lp;)
        layers.push_back(vcCadLayerManager::GetNext(lp));
    int moved = 0;
    undo.AddState(new umBatchUndoRedoState(kImportUndoText, true));
    for (vcCadLayer* layer : layers) {
        // Looked up afresh for each layer: of two target layers sharing a name new to the job, the
        // first is added and the second is merged into it.
        vcCadLayer* into = job.FindLayerWithName(layer->GetName());
        vcCadObjectList objects(false);
        if (!into) {
            // the whole layer goes over: recorded empty, so that its undo can take it out after its objects
            vcCadObjectList carried(false);
            while (!layer->GetObjects().IsEmpty()) {
                vcCadObject* object = layer->GetObjects().GetHead();
                layer->RemoveObject(object);
                carried.AddTail(object);
            }
            target.RemoveLayer(layer);
            job.AddLayer(layer, -1);
            undo.AddState(new umLayerCreateState(kCreateLayerUndoText, layer));
            for (POSITION op = carried.GetHeadPosition(); op;) {
                vcCadObject* object = vcCadObjectList::GetNext(op);
                layer->AddObject(object, false);
                objects.AddTail(object);
            }
        } else {
            // Each object leaves its old layer before it enters the new one, and each removal
            // brings the loop nearer its end.
            while (!layer->GetObjects().IsEmpty()) {
                vcCadObject* object = layer->GetObjects().GetHead();
                layer->RemoveObject(object);
                into->AddObject(object, true);
                objects.AddTail(object);
            }
        }
        if (!objects.IsEmpty()) {
            moved += objects.GetCount();
            undo.AddState(new umVectorCreateState(kImportUndoText, &objects));
        }
    }
    undo.AddState(new umBatchUndoRedoState(kImportUndoText, false));
    return moved;
}

bool odaImportIntoDocument(const QString& path, bool audited, bool inchUnits, vcCadDocument& doc,
                           umUndoRedoManager& undo)
{
    vcCadLayerManager* job = doc.GetLayerManager();
    odaDwgImport import;
    if (!job || !import.Import(path, audited, kImportRetryQuestion, inchUnits)) {
        utMessageBox(QStringLiteral("Failed to import data"));
        return false;
    }
    // The merge has to come before DeleteTarget, as it moves the objects out of the target.
    odaMergeImport(*import.target, *job, undo);
    import.DeleteTarget();
    doc.SetModified();
    doc.RedrawViews(true);
    return true;
}
