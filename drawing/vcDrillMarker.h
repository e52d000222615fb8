#pragma once
// The marker of a drill point in a toolpath preview: a circle of the hole's diameter with a cross through it.

#include "geometry/gePoint2.h"

class vdContour;

// From the centre a line up to the top point, four clockwise quarter arcs through the right, bottom and left
// points back to the top, a line down to the bottom, to the centre, to the right and to the left; every span end
// at z = the diameter. Tag -1, tolerance 0.001 (millimetre jobs) or 0.00004 (inch jobs). Null for an unset point
// or a diameter of 0 or less.
vdContour* MakeDrillMarkerContour(const gePoint2& centre, double diameter);
