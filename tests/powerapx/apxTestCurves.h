#pragma once
// A curve of the approximation tests: appended to a list, cleaned and given tangents and its tolerances.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"

#include <vector>

inline apx::Curve* AddPreparedCurve(apx::CurveList& list, bool closed, const std::vector<apx::Point>& pts, double L,
                                    double R)
{
    apx::Curve* c = list.AddCurve(closed);
    for (const apx::Point& p : pts)
        c->AppendVertex(p);
    c->m_dl = L;
    c->m_dr = R;
    apx::RemoveDegenerateVertices(*c);
    apx::ComputeTangents(*c);
    return c;
}
