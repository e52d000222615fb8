/*
 * Undoes and redoes a transform by applying a matrix to the live objects found by their recorded
 * ids. Both directions go through Apply and differ only in the matrix they pass.
 */
#include "drawing/umVectorTransformState.h"

#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"

#include <memory>

FW_IMPLEMENT_DYNAMIC(umVectorTransformState, umVectorUndoRedoState)

umVectorTransformState::umVectorTransformState(int textId, const vcCadObject* obj, const geMatrix3& m)
    : umVectorUndoRedoState(textId), m_matrix(m)
{
    if (obj)
        RecordId(obj->GetId());
    // The inverse is computed once here and written into m_inverse for Undo.
    m_matrix.Invert(m_inverse);
}

umVectorTransformState::umVectorTransformState(int textId, const vcCadObjectList* list, const geMatrix3& m)
    : umVectorUndoRedoState(textId), m_matrix(m)
{
    RecordIds(list);
    m_matrix.Invert(m_inverse);
}

umVectorTransformState::~umVectorTransformState() = default;

bool umVectorTransformState::Apply(vcCadDocument* doc, const geMatrix3& m)
{
    std::unique_ptr<vcCadObjectList> objects(GetObjects(doc));
    if (!objects)
        return false;
    objects->Transform(m);
    // The list is deleted on return but the objects still belong to their layers, so it must give
    // up ownership first.
    objects->SetOwning(false);
    return true;
}

bool umVectorTransformState::Undo(vcCadDocument* doc)
{
    return Apply(doc, m_inverse);
}

bool umVectorTransformState::Redo(vcCadDocument* doc)
{
    return Apply(doc, m_matrix);
}

int umVectorTransformState::GetMemorySize() const
{
    // 144 bytes cover the two matrices, 72 each.
    return umVectorUndoRedoState::GetMemorySize() + 144;
}
