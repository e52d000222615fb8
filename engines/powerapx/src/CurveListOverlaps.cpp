// Overlap resolution between the tolerance parts of far-apart portions of the input.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/PartGrid.h"

#include <algorithm>
#include <cfloat>

namespace apx {

bool CurveList::ResolveOverlaps()
{
    std::vector<PartBounds> records;
    long long n = 0;
    double sideSum = 0.0, segSum = 0.0;
    size_t partCount = 0;
    for (auto& c : m_curves) {
        int index = 0;
        for (CurveNode* v : c->EachVertex()) {
            // Parts lead back to their vertices, so each vertex gets its curve and position before
            // the grid compares parts.
            v->curve = c.get();
            v->index = index++;
            partCount += (v->corner ? 1 : 0) + (v->leftTrap ? 1 : 0) + (v->rightTrap ? 1 : 0);
        }
    }
    records.reserve(partCount);
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (auto& c : m_curves) {
        for (CurveNode* v : c->EachVertex()) {
            // The sign names the side of the curve: a right turn (class 4) has its outer side on
            // the left, hence 1, and a left turn has it on the right, hence -1.
            if (v->corner)
                records.emplace_back(v->corner.get(), v->cornerClass == 4 ? 1 : -1);
            if (v->leftTrap)
                records.emplace_back(v->leftTrap.get(), 1);
            if (v->rightTrap)
                records.emplace_back(v->rightTrap.get(), -1);
        }
        const double L = c->m_dl, R = c->m_dr;
        double side = L - R;
        // A band that contains the curve has parts on both sides, so the width of one part is
        // taken as half: 1 to -1 gives 1, while 3 to 1 gives 2.
        if (!(L < 0.0) && R <= 0.0)
            side /= 2.0;
        const int count = c->VertexCount();
        n += count;
        sideSum += side * count;
        segSum += c->m_averageSegment * count;
    }
    // Without parts the extents would still hold their DBL_MAX start values, so no grid is built.
    if (records.empty())
        return true;
    for (const PartBounds& r : records) {
        minX = std::min(minX, r.MinX());
        minY = std::min(minY, r.MinY());
        maxX = std::max(maxX, r.MaxX());
        maxY = std::max(maxY, r.MaxY());
    }
    const double meanSide = n > 0 ? sideSum / n : 0.0;
    const double meanSegment = n > 0 ? segSum / n : 0.0;
    PartGrid grid(minX, minY, maxX, maxY, n, meanSegment, meanSide);
    // The grid receives pointers into records, which must therefore not grow from here on.
    for (PartBounds& r : records)
        grid.Insert(&r);
    return grid.CheckOverlaps(m_curves.size() == 1 && m_curves.front()->IsClosed());
}

} // namespace apx
