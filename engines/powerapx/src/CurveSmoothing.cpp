/*
 * Finds curves with runs of tight bends and replaces them by coarser ones before the final fit.
 * SmoothCurves measures each curve with WiggleSpacing, narrows the band of those that qualify and
 * queues their former tolerances; RefitCurves fits segments in the narrow band and hands back a
 * new list for the next pass. The queue holds no curve ids, so both loops must meet the flagged
 * curves in the same order.
 */
#include "engines/powerapx/src/CurveSmoothing.h"

#include "engines/powerapx/src/ApxElem.h"
#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"

#include <algorithm>
#include <cmath>

namespace apx {

double WiggleSpacing(const Curve& curve)
{
    if (curve.VertexCount() < 3)
        return 0.0;
    const double width = curve.m_dl - curve.m_dr;
    if (!(width > 0.0))
        return 0.0;
    // The limit is turn per length and falls as the band widens. Width 0.1 gives about 94.2, which
    // a bend followed by a segment of 0.005 exceeds once it turns by more than 0.47 radians.
    const double threshold = 9.42477796076938 / width;
    const double runBreak = 0.5 * width;
    double best = 0.0;
    bool haveCandidate = false;

    double sum = 0.0, straight = 0.0;
    int count = 0;
    bool inRun = false;
    Point firstBend, lastBend;
    auto closeRun = [&] {
        if (count > 5 && (lastBend.x != firstBend.x || lastBend.y != firstBend.y)) {
            const double c = sum / count;
            if (!haveCandidate || c < best)
                best = c;
            haveCandidate = true;
        }
        sum = 0.0;
        straight = 0.0;
        count = 0;
        inRun = false;
    };

    const CurveNode* end = curve.Sentinel();
    for (const CurveNode* q = curve.Sentinel()->next; q != end && q->next != end && q->next->next != end;
         q = q->next) {
        const CurveNode* r = q->next;
        const CurveNode* s = r->next;
        const double L = Dist(r->point, s->point);
        const Point u = r->point - q->point, v = s->point - r->point;
        const double nu = Norm(u), nv = Norm(v);
        double angle = 0.0;
        if (nu > 0.0 && nv > 0.0)
            angle = std::acos(std::clamp(Dot(u, v) / (nu * nv), -1.0, 1.0));
        const double bend = L > 0.0 ? angle / L : 0.0;
        if (std::fabs(bend) > threshold) {
            if (!inRun) {
                firstBend = r->point;
                inRun = true;
            }
            sum += L;
            ++count;
            lastBend = r->point;
            straight = 0.0;
        } else if (inRun) {
            // Gentle stretches of up to half the band width do not end the run, and their length
            // stays out of the average.
            straight += L;
            if (straight > runBreak)
                closeRun();
        }
    }
    // A run that is still open at the end of the curve counts too.
    closeRun();
    return haveCandidate ? best : 0.0;
}

std::unique_ptr<CurveList> RefitCurves(CurveList& list, std::deque<std::pair<double, double>>& tolerances)
{
    list.BuildParts();
    list.FixTriangles();
    if (!list.ResolveOverlaps())
        return nullptr;
    auto result = std::make_unique<CurveList>();
    result->m_dl = list.m_dl;
    result->m_dr = list.m_dr;
    for (auto& r : list.Curves()) {
        if (!r->m_changedBySmoothing) {
            Curve* copy = new Curve(*r);
            result->Curves().emplace_back(copy);
            continue;
        }
        r->BuildBoundaries();
        r->BuildCuts(true);
        if (!r->Fit(2, true, 1, 1, false))
            return nullptr;
        const auto& elements = r->Elements();
        Curve probe(r->IsClosed());
        for (const auto& e : elements)
            probe.AppendVertex(e->StartPoint());
        if (!r->IsClosed() && !elements.empty())
            probe.AppendVertex(elements.back()->EndPoint());
        // A closed fit with two elements gives two vertices, and RemoveShortCurves would drop it
        // as a closed curve; as an open one it stays.
        const bool closed = r->IsClosed() && probe.VertexCount() > 2;
        Curve* fitted = result->AddCurve(closed);
        for (const CurveNode* n : probe.Vertices())
            fitted->AppendVertex(n->point);
        std::pair<double, double> original{r->m_dl, r->m_dr};
        if (!tolerances.empty()) {
            original = tolerances.front();
            tolerances.pop_front();
        }
        // The refit has used the narrowed part, so only the rest is passed on: (0.05, -0.05)
        // narrowed to (0.01, -0.01) leaves (0.04, -0.04).
        fitted->m_dl = original.first - r->m_dl;
        fitted->m_dr = original.second - r->m_dr;
    }
    RemoveShortCurves(*result);
    ComputeTangents(*result);
    return result;
}

std::unique_ptr<CurveList> SmoothCurves(std::unique_ptr<CurveList> list, int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        std::deque<std::pair<double, double>> tolerances;
        bool narrowed = false;
        for (auto& c : list->Curves()) {
            const double w = WiggleSpacing(*c);
            if (w == 0.0)
                continue;
            c->m_changedBySmoothing = true;
            tolerances.emplace_back(c->m_dl, c->m_dr);
            // A band wholly on one side is laid against the curve with width w. Otherwise each
            // side is cut to w, and min and max keep a side that is already narrower.
            if (c->m_dl <= 0.0) {
                c->m_dl = 0.0;
                c->m_dr = -w;
            } else if (c->m_dr >= 0.0) {
                c->m_dl = w;
                c->m_dr = 0.0;
            } else {
                c->m_dl = std::min(w, c->m_dl);
                c->m_dr = std::max(-w, c->m_dr);
            }
            narrowed = true;
        }
        // With no curve narrowed, further passes would find the same, so the loop stops.
        if (!narrowed)
            break;
        std::unique_ptr<CurveList> next = RefitCurves(*list, tolerances);
        if (!next)
            return nullptr;
        list = std::move(next);
    }
    return list;
}

} // namespace apx
