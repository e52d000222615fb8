// drawing-build steps on the working height model:
//   working-model MODEL                 the model of the file becomes the working model
//   edit-working I0 J0 I1 J1 Z [text=N] records the edit's undo state (text 628 unless given), then sets the
//                                       block's cells that lie inside the grid to Z
//   save-working OUT                    writes the working model to the file
// The drawing-build "undo" and "redo" steps then take the edits back and make them again.

#include "drawing/umComponentModelManager.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umWorkingModelModify.h"
#include "tools/kfxtool/kfxDrawing2Undo.h"
#include "tools/kfxtool/kfxDrawingBuild.h"
#include "tools/kfxtool/kfxDrawingModels.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "view3d/cmMeshModel.h"
#include "view3d/rlfDrawableRelief.h"

#include <algorithm>
#include <memory>

namespace {

// Loads, edits and saves one height model held by the shared drawing components, each function
// being the handler of one build step. The manager's working model is the only link between them,
// so working-model has to succeed before the other two can run. An edit also puts a state on the
// undo manager before it touches the cells. A handler that fails fills in the error text and
// returns false; one that succeeds reports an event.
bool StepWorkingModel(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.size() != 1) {
        *error = QStringLiteral("working-model MODEL");
        return false;
    }
    std::unique_ptr<cmMeshModel> model = kfxReadModelFile(p[0], *error);
    if (!model)
        return false;
    KorvaneModelManager& manager = kfxDrawingComponents().manager;
    if (!manager.SetWorkingModel(*model)) {
        *error = QStringLiteral("the working model cannot be made");
        return false;
    }
    // The size is read back from the manager's working model, not from the local one, which is
    // freed on return.
    ctx.Event(QStringLiteral("working model %1 x %2")
                  .arg(manager.PeekWorkingModel()->GetCellsX())
                  .arg(manager.PeekWorkingModel()->GetCellsY()));
    return true;
}
const kfxDrawingStep s_workingModel("working-model", "working-model MODEL", StepWorkingModel);

bool StepEditWorking(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    cmMeshModel* model = kfxDrawingComponents().manager.PeekWorkingModel();
    // With no working model that message is given even if the word count is wrong as well.
    if (p.size() != 5 || !model) {
        *error = model ? QStringLiteral("edit-working I0 J0 I1 J1 Z") : QStringLiteral("no working model");
        return false;
    }
    bool ok = true;
    int v[4];
    for (int k = 0; k < 4; ++k) {
        bool good = false;
        v[k] = p[k].toInt(&good);
        ok = ok && good;
    }
    bool good = false;
    const float z = p[4].toFloat(&good);
    if (!ok || !good) {
        *error = QStringLiteral("edit-working I0 J0 I1 J1 Z: numbers expected");
        return false;
    }
    // The corners may come in any order: 5 2 1 7 gives columns 1 to 5 and rows 2 to 7.
    const int i0 = std::min(v[0], v[2]), i1 = std::max(v[0], v[2]);
    const int j0 = std::min(v[1], v[3]), j1 = std::max(v[1], v[3]);
    // The state is built and added before the loop below, while the model still has its old
    // heights. It receives the block as sorted, not cut to the grid.
    auto* state = new umWorkingModelModify(kfxDrawing2TextId(words, 628), model, i0, j1, i1, j0);
    // Read before AddState, after which the state is not used here again.
    const bool copied = state->GetCopy() != nullptr;
    const bool added = kfxDrawing2UndoManager().AddState(state);
    int changed = 0;
    // Cuts the block to the grid, both ends included. On a 10 x 10 grid, -2 0 3 1 sets columns 0
    // to 3 in rows 0 and 1, so 8 cells. A block wholly outside sets none, yet the step still
    // succeeds and reports 0 cells.
    for (int j = std::max(0, j0); j <= std::min(model->GetCellsY() - 1, j1); ++j)
        for (int i = std::max(0, i0); i <= std::min(model->GetCellsX() - 1, i1); ++i) {
            model->SetHeight(i, j, z);
            ++changed;
        }
    // Called once after the whole block is written, not for each cell.
    model->OnChanged(false);
    ctx.Event(QStringLiteral("edit-working %1 cells, copy %2, recorded %3")
                  .arg(changed)
                  .arg(copied ? QStringLiteral("yes") : QStringLiteral("no"))
                  .arg(added ? QStringLiteral("yes") : QStringLiteral("no")));
    return true;
}
const kfxDrawingStep s_editWorking("edit-working", "edit-working I0 J0 I1 J1 Z [text=N]", StepEditWorking);

bool StepSaveWorking(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    const cmMeshModel* working = kfxDrawingComponents().manager.PeekWorkingModel();
    if (p.size() != 1 || !working) {
        *error = working ? QStringLiteral("save-working OUT") : QStringLiteral("no working model");
        return false;
    }
    // The writer fills in the error itself, so it is passed on unchanged and no event is sent.
    if (!kfxWriteModelFile(*working, p[0], *error))
        return false;
    ctx.Event(QStringLiteral("saved working model"));
    return true;
}
const kfxDrawingStep s_saveWorking("save-working", "save-working OUT", StepSaveWorking);

} // namespace
