/*
 * Maps an undo state to the short word the tool prints by trying one dynamic cast after another
 * and falling back on the runtime class name.
 */
#include "tools/kfxtool/kfxUndoKinds.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/umVectorTransformState.h"
#include "platform/fw/fwRuntimeClass.h"

QString kfxUndoKind(const umUndoRedoState* state)
{
    // A null state gives a null QString.
    if (!state)
        return QString();
    // The first cast that fits decides, so a subclass of a listed state gets that state's word.
    if (auto* batch = dynamic_cast<const umBatchUndoRedoState*>(state))
        return batch->IsStart() ? QStringLiteral("batch-start") : QStringLiteral("batch-end");
    if (dynamic_cast<const umVectorModifyState*>(state))
        return QStringLiteral("modify");
    if (dynamic_cast<const umVectorCreateState*>(state))
        return QStringLiteral("create");
    if (dynamic_cast<const umVectorDeleteState*>(state))
        return QStringLiteral("delete");
    if (dynamic_cast<const umVectorTransformState*>(state))
        return QStringLiteral("transform");
    return QString::fromLatin1(state->GetRuntimeClass()->m_name);
}
