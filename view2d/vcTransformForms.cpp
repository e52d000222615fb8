/*
 * Turns the numbers typed for a move, size or rotation into one matrix, and applies a matrix to
 * the selected vectors. A builder that returns false leaves its matrix unset, so the result must
 * be tested before the matrix goes on to the apply step. Mirroring takes its own path, because it
 * may first paste a copy and has to group several undo states. In both paths the undo state is
 * recorded before the vectors are transformed.
 */
#include "view2d/vcTransformForms.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

vcTransformFormValues& vcTransformFormValues::Instance()
{
    static vcTransformFormValues values;
    return values;
}

namespace vcTransform {

gePoint2 AnchorPoint(const geBox2& b, int index)
{
    switch (index) {
    case 0: return b.TLC();
    case 1: return b.TRC();
    case 2: return b.BLC();
    case 3: return b.BRC();
    case 4: return b.Centre();
    default: return gePoint2(0.0, 0.0);
    }
}

bool MoveMatrix(const geBox2& box, double x, double y, bool absolute, int anchor, geMatrix3& m)
{
    if (box.IsInvalid())
        return false;
    double dx = x;
    double dy = y;
    if (absolute) {
        const gePoint2 a = AnchorPoint(box, anchor);
        dx = x - a.x;
        dy = y - a.y;
    }
    // The test is on the offset, not on the typed position: with the anchor at (10, 5), an
    // absolute move to (10, 5) gives 0, 0 and is refused.
    if (std::abs(dx) < 0.0001 && std::abs(dy) < 0.0001)
        return false;
    m = TranslationMatrix2D(geVector2(dx, dy));
    return true;
}

bool SizeMatrix(const geBox2& box, double w, double h, double a, double b, bool linked, bool widthLast, int anchor,
                geMatrix3& m)
{
    if (std::abs(a - w) < 0.001 && std::abs(b - h) < 0.001)
        return false;
    double sx = 1.0;
    double sy = 1.0;
    if (linked) {
        // With widthLast the width leads: from 100 x 50 with a = 200, s is 2 on both axes whatever
        // b holds. A zero or negative size gives no factor, so the other axis is tried.
        double s = 0.0;
        if (widthLast && a > 0.0 && w > 0.0)
            s = a / w;
        else if (b > 0.0 && h > 0.0)
            s = b / h;
        else if (a > 0.0 && w > 0.0)
            s = a / w;
        else
            return false;
        sx = sy = s;
    } else {
        // Unlinked, an axis without a usable size keeps factor 1, so a flat line of height 0 can
        // still be widened.
        sx = (a > 0.0 && w > 0.0) ? a / w : 1.0;
        sy = (b > 0.0 && h > 0.0) ? b / h : 1.0;
    }
    if (box.IsInvalid())
        return false;
    m = ScalingMatrix2D(AnchorPoint(box, anchor), geVector2(sx, sy));
    return true;
}

double LinkedHeight(double typedWidth, double w, double h)
{
    // With w = 100 and h = 50, typing 30 gives 15. A zero width has no ratio, so the height stays
    // as it is.
    return w != 0.0 ? typedWidth * h / w : h;
}

double LinkedWidth(double typedHeight, double w, double h)
{
    return h != 0.0 ? typedHeight * w / h : w;
}

bool RotateMatrix(const gePoint2& centre, double degrees, geMatrix3& m)
{
    if (std::abs(degrees) < 0.0001 || centre.IsInvalid())
        return false;
    m = RotationMatrix2D(centre, degrees);
    return true;
}

bool ApplyToSelection(vcViewDocument* doc, vcCadViewFrame* view, int undoText, const geMatrix3& m)
{
    vcSelectionList* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel || sel->IsEmpty() || m.IsIdentity(1e-12))
        return false;
    if (view)
        view->AddUndoState(new umVectorTransformState(undoText, sel, m));
    else
        doc->AddUndoState(new umVectorTransformState(undoText, sel, m));
    doc->LockModelUpdates(true);
    sel->Transform(m);
    if (view)
        view->Invalidate();
    doc->LockModelUpdates(false);
    return true;
}

double MirrorGap(bool inMM, bool copy)
{
    if (!copy)
        return 0.0;
    // 0.001 mm divided by 25.4 gives the inch value.
    return inMM ? 0.001 : 0.00003937007874;
}

} // namespace vcTransform

bool MirrorSelection(vcViewDocument* doc, vcCadViewFrame* view, int kind, vcSelectionList* sel, bool copy,
                     bool aboutJobCentre, geMatrix3* applied)
{
    static bool busy = false;
    if (busy)
        return false;
    // The destructor clears the flag on every return below, so an early exit cannot leave
    // mirroring blocked.
    struct Guard
    {
        Guard() { busy = true; }
        ~Guard() { busy = false; }
    } guard;
    if (!doc || !sel || sel->IsEmpty())
        return false;
    const geBox2 b = sel->GetBoundingBox();
    if (b.IsInvalid())
        return false;
    if (!copy && view && view->GetHost())
        copy = (view->GetHost()->Modifiers() & Qt::ControlModifier) != 0;
    // Tested after the Ctrl key, so that outlines override both the argument and the key. The gap
    // below depends on the final value of copy.
    if (sel->ContainsKindOf(vcCadToolpathOutline::ThisClass(), false))
        copy = false;
    const double g = vcTransform::MirrorGap(doc->InMM(), copy);
    const gePoint2 c = b.Centre();
    gePoint2 about;
    geVector2 factors;
    // An axis with factor 1 ignores its coordinate of the mirror point, hence the zeros. For a box
    // from x = 10 to 30, kind 1 without a copy mirrors about 30, and x = 10 lands on 50.
    switch (kind) {
    case 0: about = gePoint2(b.MinX() - g, 0.0); factors = geVector2(-1.0, 1.0); break;
    case 1: about = gePoint2(b.MaxX() + g, 0.0); factors = geVector2(-1.0, 1.0); break;
    case 2: about = gePoint2(0.0, b.MaxY() + g); factors = geVector2(1.0, -1.0); break;
    case 3: about = gePoint2(0.0, b.MinY() - g); factors = geVector2(1.0, -1.0); break;
    case 4:
        about = gePoint2(aboutJobCentre ? doc->GetJobBounds().Centre().x : c.x, 0.0);
        factors = geVector2(-1.0, 1.0);
        break;
    case 5:
        about = gePoint2(0.0, aboutJobCentre ? doc->GetJobBounds().Centre().y : c.y);
        factors = geVector2(1.0, -1.0);
        break;
    default: return false;
    }
    doc->AddUndoState(new umBatchUndoRedoState(vcTransform::kUndoMirror, true));
    if (copy) {
        // The copy is mirrored and the original stays; without a copy nothing is mirrored at all.
        if (!doc->CopySelectedVectors() || !doc->DoEditPaste(1)) {
            // The batch is already open here, so it has to be closed before leaving.
            doc->AddUndoState(new umBatchUndoRedoState(vcTransform::kUndoMirror, false));
            return false;
        }
        if (view)
            view->Invalidate();
    }
    const geMatrix3 m = ScalingMatrix2D(about, factors);
    if (applied)
        *applied = m;
    // The selection is read again from the document, because after a paste the vectors to mirror
    // are the pasted ones.
    vcSelectionList* target = doc->GetSelection();
    doc->AddUndoState(new umVectorTransformState(vcTransform::kUndoMirror, target, m));
    doc->AddUndoState(new umBatchUndoRedoState(vcTransform::kUndoMirror, false));
    doc->LockModelUpdates(true);
    target->Transform(m);
    if (view)
        view->Invalidate();
    doc->LockModelUpdates(false);
    return true;
}
