#pragma once
// Orients the closed contours of a group by nesting so that the material lies on the left of every contour:
// contours nested in an even number of others (the outermost ones) run anticlockwise, those in an odd number
// clockwise. Open contours are left alone. False, with nothing changed, when two closed contours overlap (their
// polygons at the tolerance cross, or one lies partly inside and partly outside the other) or repeat each other.

class vdContourGroup;

bool vdOrientContoursByNesting(vdContourGroup& group, double tolerance);
