#pragma once
// Transition elements: short elements of the run's type that replace the corner where a straight element meets
// its neighbour.

#include "engines/powerapx/src/ApxElem.h"

#include <memory>

namespace apx {

class ApxBiarc;

// lineFirst: the line comes before the neighbour. x: the fraction, positive and at most 0.5.
std::unique_ptr<ApxElem> MakeBiarcTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst);
std::unique_ptr<ApxElem> MakeEllTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst);
// control1 and control2 receive the new inner control points of the spline neighbour.
std::unique_ptr<ApxElem> MakeSplineTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst,
                                              Point& control1, Point& control2);
std::unique_ptr<ApxElem> MakeBiEllTransition(const ApxElem& line, const ApxElem& neighbour, double x, bool lineFirst);

// The fillet of radius rf between the line A-B and the arc from E to F about C; on success B and E are moved to
// the tangent points.
bool FilletLineArc(Point A, Point& B, Point C, Point& E, Point F, bool ccw, double rf, Point& filletCentre,
                   bool& filletCcw);
std::unique_ptr<ApxBiarc> MakeFilletTransition(const Cut& A, const Cut& B, Point C, const Cut& E, Point F, bool ccw,
                                               const Cut& startTemplate, const Cut& endTemplate, bool lineToArc,
                                               double x);

} // namespace apx
