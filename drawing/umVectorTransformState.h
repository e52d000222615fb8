#pragma once
// A transform of drawing objects: the matrix and its inverse instead of snapshots. Undo applies the inverse to
// the objects where they are, Redo the matrix.

#include "drawing/umVectorUndoRedoState.h"

#include "geometry/geMatrix3.h"

class umVectorTransformState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorTransformState)
public:
    umVectorTransformState(int textId, const vcCadObject* obj, const geMatrix3& m);
    umVectorTransformState(int textId, const vcCadObjectList* list, const geMatrix3& m);
    ~umVectorTransformState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
    // The base's size + 144 bytes of matrices.
    int GetMemorySize() const override;

    const geMatrix3& GetMatrix() const { return m_matrix; }
    const geMatrix3& GetInverse() const { return m_inverse; }

private:
    bool Apply(vcCadDocument* doc, const geMatrix3& m);

    geMatrix3 m_matrix;
    geMatrix3 m_inverse;
};
