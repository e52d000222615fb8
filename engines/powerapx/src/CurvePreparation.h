#pragma once
// Preparation of the input curves before a band is built: normalisation into the unit square, removal of
// vertices without direction or with a reversal, and vertex tangents.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

class Curve;
class CurveList;
struct CurveNode;

// Maps every point of every curve into the unit square; `scale` applies to x and y alike.
void NormaliseCurves(CurveList& list, double& scale, Point& offset);
// Whether the points of the list can be normalised: all coordinates finite and not all points equal.
bool CurvesCanBeNormalised(const CurveList& list);
// The corner class of the vertex b between a and c.
int ClassifyCorner(Point a, Point b, Point c);
void RemoveDegenerateVertices(Curve& curve);
void RemoveShortCurves(CurveList& list);
void ComputeTangents(Curve& curve);
void ComputeTangents(CurveList& list);

} // namespace apx

namespace apx {

// The preparation of a run: refuses points that are not finite or all equal (false, the list untouched); otherwise
// normalises every curve, removes degenerate and reversal vertices and too short curves, computes tangents and
// average segment lengths, and stores the tolerances, scaled into the unit frame, in the list and every curve.
bool PrepareCurves(CurveList& list, double left, double right, double& scale, Point& offset);

} // namespace apx
