// The job's import of DXF and DWG drawings: the file's layers join the job's by name, as one undo step.

#include "app/KorvaneCadDoc.h"

#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/veEntityGroup.h"
#include "io/odaImportMerge.h"
#include "util/utAppServices.h"

#include <QGuiApplication>

#include <unordered_set>
#include <vector>

namespace {

std::unordered_set<const vcCadObject*> JobObjects(vcCadLayerManager& layers)
{
    std::unordered_set<const vcCadObject*> objects;
    for (POSITION lp = layers.GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        for (POSITION op = layer->GetObjects().GetHeadPosition(); op;)
            objects.insert(vcCadObjectList::GetNext(op));
    }
    return objects;
}

} // namespace

bool KorvaneCadDoc::ImportDxfDwg(const QString& path, const QString& /*title*/, geBox2* bounds, bool recordUndo)
{
    if (bounds)
        bounds->SetInvalid();
    HideSplashScreen();
    // Shift held: the file is read in audit (recover) mode at once.
    // (Only a program with windows has a keyboard to ask; tools without one read plainly.)
    const bool audited = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                         (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    if (recordUndo)
        ClearSelection();
    // The objects the job had, so that those the import brought can be told apart afterwards.
    const std::unordered_set<const vcCadObject*> before = JobObjects(m_layers);
    // Without undo the merge's states go to a list of their own that forgets them.
    umUndoRedoManager scratch;
    if (!odaImportIntoDocument(path, audited, !InMM(), *this, recordUndo ? m_undo : scratch))
        return false;
    veEntityGroup imported;
    for (POSITION lp = m_layers.GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        for (POSITION op = layer->GetObjects().GetHeadPosition(); op;) {
            vcCadObject* object = vcCadObjectList::GetNext(op);
            if (before.count(object))
                continue;
            if (bounds)
                bounds->Merge(object->GetBoundingBox());
            if (recordUndo)
                imported.AddId(object->GetId());
        }
    }
    if (recordUndo && imported.GetCount() > 0)
        SelectEntityGroup(&imported);
    return true;
}
