#pragma once
// The transform of a selection-tool drag from the handle grabbed, the handle's point at the press, the cursor
// point and the selection box at the press. Handle codes: 2 a selected object and 16 the centre (move), 4 to 7
// the corners bottom-left, bottom-right, top-right, top-left and 8 to 11 the left, right, top and bottom side
// midpoints (scale), 12 to 15 the rotation handles beyond the corners (rotate).

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"

namespace vcDrag {

constexpr int kUndoTransform = 301;
constexpr int kUndoMove = 303;
constexpr int kUndoRotate = 304;
constexpr int kUndoSize = 305;

struct Result
{
    geMatrix3 matrix;
    int undoText = kUndoTransform;
};

// The fixed point of a scale or (with Alt) a rotation: the corner or side opposite the handle; unset for any
// other code.
gePoint2 GetAnchor(int kind, const geBox2& box);
// The cursor point moved so that the box keeps its aspect ratio about the anchor.
gePoint2 KeepAspect(const gePoint2& h, const gePoint2& c, const gePoint2& anchor);
// The anticlockwise angle in degrees, 0 to 360, from the direction u to the direction w.
double AngleBetween(const geVector2& u, const geVector2& w);
// constrain = Shift, alternate = Alt; `snapOffset`, when given, is the snap correction of a move (which then
// is not restricted to an axis).
Result Matrix(int kind, const gePoint2& c, const gePoint2& h, const geBox2& box, bool constrain, bool alternate,
              const geVector2* snapOffset);

} // namespace vcDrag
