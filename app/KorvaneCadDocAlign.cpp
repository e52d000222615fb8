// The align and centre commands: the selection centred on the job material, or every selected object aligned to
// the last selected one (the reference). Each command is one undo step of plain XY translations.

#include "app/KorvaneCadDoc.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "geometry/geFunctions.h"
#include "machining/mcMaterialBlock.h"

#include <vector>

namespace {

constexpr int kAlignString = 319; // "Alinhar Objectos"

// The offset that moves a box B to the reference box R by the kind.
geVector2 AlignOffset(KorvaneCadDoc::AlignKind kind, const geBox2& r, const geBox2& b)
{
    const double centreX = (r.XLength() - b.XLength()) / 2.0 + r.MinX() - b.MinX();
    const double centreY = (r.YLength() - b.YLength()) / 2.0 + r.MinY() - b.MinY();
    switch (kind) {
    case KorvaneCadDoc::AlignKind::Centre:
        return geVector2(centreX, centreY);
    case KorvaneCadDoc::AlignKind::Left:
        return geVector2(r.MinX() - b.MinX(), 0.0);
    case KorvaneCadDoc::AlignKind::Right:
        return geVector2(r.MaxX() - b.MaxX(), 0.0);
    case KorvaneCadDoc::AlignKind::Top:
        return geVector2(0.0, r.MaxY() - b.MaxY());
    case KorvaneCadDoc::AlignKind::Bottom:
        return geVector2(0.0, r.MinY() - b.MinY());
    case KorvaneCadDoc::AlignKind::CentreHorizontally:
        return geVector2(centreX, 0.0);
    case KorvaneCadDoc::AlignKind::CentreVertically:
        return geVector2(0.0, centreY);
    }
    return geVector2(0.0, 0.0);
}

} // namespace

void KorvaneCadDoc::CentreOnMaterial(bool inX, bool inY)
{
    const geBox2 box = m_selection.GetBoundingBox();
    if (box.IsInvalid())
        return;
    const gePoint3 material = mcGetMaterialBlock().GetBox().Centre();
    const gePoint2 centre = box.Centre();
    const geVector2 offset(inX ? material.x - centre.x : 0.0, inY ? material.y - centre.y : 0.0);
    const geMatrix3 m = TranslationMatrix2D(offset);
    AddUndoState(new umVectorTransformState(kAlignString, &m_selection, m));
    // The job has no component models whose composite would have to wait for the move.
    m_selection.Transform(m);
    if (IsNodeEditToolActive())
        ActivateSelectTool(0, false);
    RedrawView(true);
}

void KorvaneCadDoc::AlignSelection(AlignKind kind, bool asBlock)
{
    if (IsWorking() || m_selection.GetCount() < 2)
        return;
    vcCadObject* reference = m_selection.GetTail();
    const geBox2 r = reference->GetBoundingBox();
    geBox2 others;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;)
        if (vcCadObject* obj = vcCadObjectList::GetNext(pos); obj != reference)
            others.Merge(obj->GetBoundingBox());
    if (r.IsInvalid() || others.IsInvalid())
        return;
    // The reference leaves the selection while the others move and comes back at its tail.
    m_selection.Remove(reference, true);
    AddUndoState(new umBatchUndoRedoState(kAlignString, true));
    std::vector<vcCadObject*> moving;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;)
        moving.push_back(vcCadObjectList::GetNext(pos));
    for (vcCadObject* obj : moving) {
        const geBox2 b = asBlock ? others : obj->GetBoundingBox();
        if (b.IsInvalid())
            continue;
        const geMatrix3 m = TranslationMatrix2D(AlignOffset(kind, r, b));
        AddUndoState(new umVectorTransformState(kAlignString, obj, m));
        obj->Transform(m);
    }
    AddUndoState(new umBatchUndoRedoState(kAlignString, false));
    m_selection.InvalidateBoundingBox();
    m_selection.Add(reference, true, false);
    RedrawView(true);
}
