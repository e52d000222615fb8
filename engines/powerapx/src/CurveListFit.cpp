// The band of a run and the fit of all its curves.

#include "engines/powerapx/src/CurveList.h"

namespace apx {

bool CurveList::BuildBand()
{
    bool checkPoints = m_checkPoints;
    if (m_voronoiBand) {
        // The band from the Voronoi diagrams of the input is not available in this build: the run fails, and
        // the callers keep their input.
        return false;
    }
    if (!BuildToleranceBand(m_checkPoints))
        return false;
    for (auto& c : m_curves)
        if (!c->Fit(m_fittingMode, checkPoints, m_elementType, m_candidateCount, m_voronoiBand))
            return false;
    if (m_transitions)
        for (auto& c : m_curves)
            c->AddTransitions(!m_voronoiBand && checkPoints);
    return true;
}

} // namespace apx
