#pragma once
// The front end of the curve approximation library: process-wide parameters and curve list, filled point by point
// and approximated in one run whose elements are replayed into an OutputHandler in the input's units.
//
// Calling order for one command: SetParameters once; then per run BeginCurve (and SetCurveFlags) for each curve,
// AddPoint for each of its points, Approximate, and CleanUp whenever a list remains. Single-threaded.

namespace apx {

class CurveList;

// Receives the fitted curves. Every operation does nothing unless overridden.
class OutputHandler
{
public:
    virtual ~OutputHandler();
    virtual void OnBegin(int curveCount);
    // elementCount: the number of geometric calls that follow for this curve.
    virtual void OnCurveBegin(int elementCount, double x, double y);
    virtual void OnLine(double x1, double y1, double x2, double y2);
    virtual void OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw);
    // ux, uy: unit direction of the major axis; major, minor: the full axis lengths.
    virtual void OnEllipseArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw, double ux,
                              double uy, double major, double minor);
    virtual void OnBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
    virtual void OnCurveEnd();
    virtual void OnEnd();
};

// Element types: 1 straight segments, 2 biarcs, 3 elliptic arcs, 4 cubic splines, 5 bi-ellipses. Sets the
// smoothing passes and the candidate count to 5 and clears both fix flags; the curve list is left alone.
void SetParameters(int elementType, double left, double right, bool transitions, bool checkPoints, bool voronoiBand);
// The fix flags of the next run: an open curve's fit starts (ends) exactly at its first (last) point.
void SetCurveFlags(bool fixStart, bool fixEnd);
// Creates the curve list when there is none and appends an empty curve.
void BeginCurve(bool closed);
// Appends a point to the last curve; ignored without a list or curve.
void AddPoint(double x, double y);
// Runs the approximation of every curve of the list and replays it into the handler. False when the run failed:
// invalid tolerances or fix flags with a one-sided band leave the list in place (CleanUp discards it), any later
// failure deletes it; the handler receives nothing on failure. After a success the list is gone.
bool Approximate(OutputHandler& handler);
// Deletes the curve list, if any.
void CleanUp();

// The run without the replay (the list stays, with its fitted elements, on success).
bool RunApproximation();

// --- for tests and tools ---------------------------------------------------------------------------------

struct Parameters
{
    int elementType = 2;
    double left = 0.0;
    double right = 0.0;
    bool transitions = true;
    bool checkPoints = true;
    bool voronoiBand = false;
    int smoothingPasses = 5;
    int candidateCount = 5;
    bool fixStart = false;
    bool fixEnd = false;
};

Parameters& CurrentParameters();
// The process-wide curve list, or null.
CurveList* CurrentCurveList();
// The scale and offset of the last run's normalisation.
double NormalisationScale();
void NormalisationOffset(double& x, double& y);
// Parameters back to their initial values, the curve list and the Voronoi band's shared lists emptied.
void ResetApproximationState();

} // namespace apx
