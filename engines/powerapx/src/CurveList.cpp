/*
 * Takes all curves of a run through the tolerance-part band, each pass finishing over the whole
 * list before the next begins. Element tolerances come first because they can narrow the band that
 * the parts are built from. Overlaps are resolved before boundaries and cuts, and a failed stage
 * ends the sequence with false.
 */
#include "engines/powerapx/src/CurveList.h"

namespace apx {

Curve* CurveList::AddCurve(bool closed)
{
    m_curves.push_back(std::make_unique<Curve>(closed));
    return m_curves.back().get();
}

bool CurveList::BuildParts()
{
    bool ok = true;
    // The call stands before the test of ok, so later curves still get their parts after one has
    // failed.
    for (auto& c : m_curves)
        ok = c->BuildParts() && ok;
    return ok;
}

void CurveList::FixTriangles()
{
    for (auto& c : m_curves)
        c->FixTriangles();
}

void CurveList::SetElementTolerances()
{
    const double width = m_dl - m_dr;
    for (auto& c : m_curves) {
        c->m_elementType = m_elementType;
        c->m_elementTolerance = 0.02 * width;
        // Changes the curve's band in place, so a second call narrows it again: 1 to -1 becomes
        // 0.96 to -0.96.
        if (m_elementType == 4) {
            c->m_dl -= c->m_elementTolerance;
            c->m_dr += c->m_elementTolerance;
        }
    }
}

bool CurveList::BuildToleranceBand(bool clamp)
{
    const double width = m_dl - m_dr;
    SetElementTolerances();
    if (width < 2e-10)
        return false;
    if (!BuildParts())
        return false;
    FixTriangles();
    if (!ResolveOverlaps())
        return false;
    for (auto& c : m_curves)
        c->BuildBoundaries();
    for (auto& c : m_curves)
        c->BuildCuts(clamp);
    for (auto& c : m_curves)
        c->SmoothCuts();
    if (m_elementType == 3 || m_elementType == 5)
        for (auto& c : m_curves)
            c->FlattenArcs();
    return true;
}

} // namespace apx
