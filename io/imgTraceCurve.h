#pragma once
// The curve stages of bitmap tracing: a traced boundary passed through potrace (optimal polygon, vertex
// adjustment, corner smoothing with the corner limit, curve optimisation with the pixel tolerance) and rebuilt as
// a contour of lines and Beziers in pixel units, in which nearly straight line pairs are then merged.
//
// potrace's library decomposes a bitmap itself, so the boundary's polygon is filled into a bitmap of its box
// plus a one-pixel margin and that bitmap is traced; the one path found is mapped back into the boundary's
// place and direction. The vertex adjustment cannot be left out: it belongs to potrace's polygon stage.

class imgBoundary;
class vdContour;

// A new contour (tag -1, the unit's closure tolerance) or null for two points or fewer or a failing stage.
// Without `optimisePolygon` the contour runs through all the boundary's points; without `smoothCorners` every
// vertex of the adjusted polygon is a corner; `optimiseCurves` joins curve segments within the pixel tolerance.
vdContour* TraceBoundaryCurve(const imgBoundary& boundary, bool optimisePolygon, bool adjustVertices,
                              bool smoothCorners, bool optimiseCurves);

// Merges nearly straight line pairs: walking the spans, a line span that follows a line span is merged with it
// when the squared length of the sum of their unit directions exceeds 3.9 and the shared node lies less than
// 0.4 from the segment joining the first span's start to the second span's end. A merged pair is not compared
// with the span after it. The number of merges.
int MergeStraightLinePairs(vdContour& contour);
