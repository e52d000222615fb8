// The band of a run and the fit of all its curves.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/VoronoiWrapper.h"
#include "platform/voronoi/vkDiagram.h"

namespace apx {

bool CurveList::BuildBand()
{
    bool checkPoints = m_checkPoints;
    if (m_voronoiBand) {
        SetElementTolerances();
        if (m_dl - m_dr < 4e-6)
            return false;
        vkDiagram& kit = Kit();
        // The kit is the process-wide one: the other users of it get back the precision they had.
        struct PrecisionKept
        {
            vkDiagram& kit;
            double precision;
            ~PrecisionKept() { kit.SetPrecision(precision); }
        } kept{kit, kit.GetPrecision()};
        kit.SetQuiet(true);
        kit.ResetAll();
        BuildFirstDiagram();
        if (!kit.IsVDComputed() || !BuildOffsetElements())
            return false;
        BuildSecondDiagram();
        checkPoints = false;
    } else if (!BuildToleranceBand(m_checkPoints)) {
        return false;
    }
    for (auto& c : m_curves)
        if (!c->Fit(m_fittingMode, checkPoints, m_elementType, m_candidateCount, m_voronoiBand))
            return false;
    if (m_transitions)
        for (auto& c : m_curves)
            c->AddTransitions(!m_voronoiBand && checkPoints);
    return true;
}

} // namespace apx
