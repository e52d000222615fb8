#pragma once
// The curves of one approximation run and the run's settings.

#include "engines/powerapx/src/Curve.h"

#include <memory>
#include <vector>

namespace apx {

class CurveList
{
public:
    CurveList() = default;
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;

    Curve* AddCurve(bool closed);
    std::vector<std::unique_ptr<Curve>>& Curves() { return m_curves; }
    const std::vector<std::unique_ptr<Curve>>& Curves() const { return m_curves; }

    // Every curve's tolerance parts, the clip of folded neighbours and the overlap resolution.
    bool BuildParts();
    void FixTriangles();
    bool ResolveOverlaps();
    // The tolerance-part band of every curve: parts, overlaps, boundaries, cuts, smoothed cuts and, for the
    // elliptic element types, flattened boundary arcs. Sets every curve's element type and element tolerance
    // first (narrowing the band of splines). False when the band is too narrow or parts or overlaps failed.
    bool BuildToleranceBand(bool clamp);
    // Every curve's element type and element tolerance (two hundredths of the band), the band of splines
    // narrowed by it on each side.
    void SetElementTolerances();
    // The band of the run's mode and the fit of every curve, with the transitions when asked for.
    bool BuildBand();

    // Voronoi band mode, in this order: the first diagram of the curves, the offset elements at both tolerances
    // (completed across narrow gaps) and the second diagram of them, with every curve's boundaries and cuts.
    void BuildFirstDiagram();
    bool BuildOffsetElements();
    void BuildSecondDiagram();
    // The offset elements of the first diagram at distance x (positive: left).
    bool OffsetCurves(double x);

    double m_dl = 0.0;
    double m_dr = 0.0;
    int m_elementType = 1;
    bool m_checkPoints = true;
    int m_fittingMode = 2;
    bool m_transitions = false;
    int m_candidateCount = 1;
    bool m_voronoiBand = false;

private:
    std::vector<std::unique_ptr<Curve>> m_curves;
};

} // namespace apx
