#pragma once
// Smoothing of wiggly curves before the final fit: a curve with a run of tight bends is refitted with straight
// segments in a band about as narrow as its bend spacing, and keeps the rest of its band for the final fit.

#include <deque>
#include <memory>
#include <utility>

namespace apx {

class Curve;
class CurveList;

// The smallest average bend spacing of a run of more than five sharp bends (normalised units); 0 without one.
double WiggleSpacing(const Curve& curve);
// At most `passes` passes of narrowing and refitting; null when a refit failed (the list is then gone).
std::unique_ptr<CurveList> SmoothCurves(std::unique_ptr<CurveList> list, int passes);
// The replacement list: narrowed curves refitted with segments, the others copied. `tolerances` holds the
// unnarrowed (left, right) tolerances of the narrowed curves in curve order. Null on failure.
std::unique_ptr<CurveList> RefitCurves(CurveList& list, std::deque<std::pair<double, double>>& tolerances);

// Empties the shared lists of the Voronoi band construction.
void ResetVoronoiBandState();

} // namespace apx
