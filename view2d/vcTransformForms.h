#pragma once
// The arithmetic of the selection transform forms (move, size, rotate, mirror) and the apply step they share:
// one matrix for the whole selection, recorded as one undo state, applied with model rebuilds held back.
// The forms' widgets (vcTransformFormWidgets.h) and the selection tool's H and V keys call these.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"

class vcCadViewFrame;
class vcSelectionList;
class vcViewDocument;

// Values that outlive the forms for the run of the program (never stored).
struct vcTransformFormValues
{
    int moveAnchor = 4;
    bool absoluteMove = true;
    int sizeAnchor = 4;
    bool linkXY = true;
    int rotateAnchor = 4;

    static vcTransformFormValues& Instance();
};

namespace vcTransform {

constexpr int kUndoMoveVectors = 320;
constexpr int kUndoSize = 305;
constexpr int kUndoRotate = 304;
constexpr int kUndoMirror = 325;

// The anchor of these forms' radio group: 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 centre;
// any other index (0, 0).
gePoint2 AnchorPoint(const geBox2& box, int index);

// The move to (x, y): absolute moves the anchor there, relative moves by it. False when under 0.0001 in both.
bool MoveMatrix(const geBox2& box, double x, double y, bool absolute, int anchor, geMatrix3& m);
// The scale from the current size (w, h) to the typed size (a, b); false when nothing changes or no factor
// can be found.
bool SizeMatrix(const geBox2& box, double w, double h, double a, double b, bool linked, bool widthLast, int anchor,
                geMatrix3& m);
// The linked partner of a typed width (or height): typed x h / w (or typed x w / h).
double LinkedHeight(double typedWidth, double w, double h);
double LinkedWidth(double typedHeight, double w, double h);
// False under 0.0001 degrees.
bool RotateMatrix(const gePoint2& centre, double degrees, geMatrix3& m);

// The common apply step: undo state, transform under the model lock, redraw. False when the selection is
// empty or the matrix is the identity.
bool ApplyToSelection(vcViewDocument* doc, vcCadViewFrame* view, int undoText, const geMatrix3& m);

// The mirror gap: 0.001 mm in the job's units, 0 without a copy.
double MirrorGap(bool inMM, bool copy);

} // namespace vcTransform

// Mirrors the selection: kind 0 about its left edge, 1 right, 2 top, 3 bottom, 4 flipped horizontally, 5
// vertically (about the job's centre line with aboutJobCentre). With copy (or Ctrl held) a pasted copy is
// mirrored, 0.001 mm beyond the edge; never a copy of toolpath outlines. One undo batch; a nested call
// returns false. The matrix applied goes to `applied` when given.
bool MirrorSelection(vcViewDocument* doc, vcCadViewFrame* view, int kind, vcSelectionList* selection, bool copy,
                     bool aboutJobCentre, geMatrix3* applied = nullptr);
