/*
 * Brings the input curves into the unit square, strips vertices that give no usable direction, and
 * works out tangents. PrepareCurves drives the steps, and their order matters: the check keeps
 * NormaliseCurves from dividing by zero, the vertex removal uses absolute limits such as 1e-12
 * that suppose unit-sized coordinates, and the tangents must come from the vertices that remain.
 * The list is changed in place, while scale and offset go back to the caller.
 */
#include "engines/powerapx/src/CurvePreparation.h"

#include "engines/powerapx/src/CurveList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace apx {

bool CurvesCanBeNormalised(const CurveList& list)
{
    bool any = false;
    Point first;
    bool spread = false;
    for (const auto& c : list.Curves())
        for (const CurveNode* n : c->EachVertex()) {
            if (!std::isfinite(n->point.x) || !std::isfinite(n->point.y))
                return false;
            if (!any) {
                first = n->point;
                any = true;
            } else if (n->point != first) {
                // The loop goes on after this, since a later point may still be non-finite. An
                // empty list leaves spread false and is refused.
                spread = true;
            }
        }
    return spread;
}

void NormaliseCurves(CurveList& list, double& scale, Point& offset)
{
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (const auto& c : list.Curves())
        for (const CurveNode* n : c->EachVertex()) {
            minX = std::min(minX, n->point.x);
            maxX = std::max(maxX, n->point.x);
            minY = std::min(minY, n->point.y);
            maxY = std::max(maxY, n->point.y);
        }
    // The longer extent maps to 1, and a flat one is left out of the division. Extents of 200 by
    // 50 give min(1/50, 1/200) = 0.005, so x reaches 1 and y reaches 0.25.
    const double w = maxX - minX;
    const double h = maxY - minY;
    if (h <= 0.0)
        scale = 1.0 / w;
    else if (w <= 0.0)
        scale = 1.0 / h;
    else
        scale = std::min(1.0 / h, 1.0 / w);
    offset = {minX, minY};
    for (auto& c : list.Curves())
        for (CurveNode* n : c->EachVertex())
            n->point = {(n->point.x - offset.x) * scale, (n->point.y - offset.y) * scale};
}

int ClassifyCorner(Point a, Point b, Point c)
{
    const double lu = Dist(a, b);
    const double lv = Dist(b, c);
    if (lu < 1e-12 || lv < 1e-12)
        return 0;
    // With unit vectors the cross product is the sine of the turn, and the limit is about two
    // degrees. From (0,0) over (1,0), going on to (2,0.01) gives class 1 and going back to (0,0)
    // gives class 2.
    const Point u = (b - a) / lu;
    const Point v = (c - b) / lv;
    const double cross = Cross(u, v);
    if (std::fabs(cross) < 0.03490658503988659)
        return Dot(u, v) > 0.0 ? 1 : 2;
    return cross > 0.0 ? 3 : 4;
}

void RemoveDegenerateVertices(Curve& curve)
{
    const bool closed = curve.IsClosed();
    const int minimum = closed ? 3 : 2;
    if (curve.VertexCount() <= (closed ? 2 : 1))
        return;
    const CurveNode* sentinel = curve.Sentinel();
    CurveNode* start;
    CurveNode* prev;
    if (closed) {
        start = curve.FirstVertex();
        prev = curve.LastVertex();
    } else {
        curve.FirstVertex()->cornerClass = 1;
        curve.LastVertex()->cornerClass = 1;
        prev = curve.FirstVertex();
        start = prev->next;
    }
    // The walk's first predecessor: never examined again after a deletion.
    const CurveNode* firstPrev = prev;
    bool tooFew = false;
    CurveNode* v = start;
    while (v != sentinel) {
        if (!closed && v->next == sentinel)
            break; // the last vertex of an open curve keeps class 1
        CurveNode* nx = curve.NextVertex(v);
        v->cornerClass = ClassifyCorner(prev->point, v->point, nx->point);
        if (v->cornerClass == 1 || v->cornerClass == 3 || v->cornerClass == 4) {
            prev = v;
            v = v->next;
            continue;
        }
        CurveNode* following = v->next;
        curve.RemoveVertex(v);
        if (curve.VertexCount() < minimum) {
            tooFew = true;
            break;
        }
        // Taking out a spike can leave equal points side by side. In the open path (0,0), (1,0),
        // (2,0), (1,0), (1,1), the reversal at (2,0) goes first, then the earlier (1,0) is class 0
        // and goes too.
        if (prev != firstPrev) {
            // step back: the kept previous vertex is examined again with its new neighbour
            v = prev;
            prev = curve.PrevVertex(prev);
        } else {
            v = following;
        }
    }
    if (tooFew)
        curve.RemoveAllVertices();
}

void RemoveShortCurves(CurveList& list)
{
    auto& curves = list.Curves();
    for (auto& c : curves)
        RemoveDegenerateVertices(*c);
    curves.erase(
        std::remove_if(curves.begin(), curves.end(),
                       [](const std::unique_ptr<Curve>& c) { return c->VertexCount() < (c->IsClosed() ? 3 : 2); }),
        curves.end());
}

void ComputeTangents(Curve& curve)
{
    const std::vector<CurveNode*> vs = curve.Vertices();
    const int n = static_cast<int>(vs.size());
    if (n == 0)
        return;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        CurveNode* s = vs[i];
        CurveNode* r = curve.PrevVertex(s);
        CurveNode* nx = curve.NextVertex(s);
        if (r && nx && r != s && nx != s)
            s->tangent = Unit(Unit(nx->point - s->point) + Unit(s->point - r->point));
        if (nx && nx != s)
            total += Dist(s->point, nx->point);
    }
    if (!curve.IsClosed() && n >= 2) {
        vs.front()->tangent = Unit(vs[1]->point - vs[0]->point);
        vs.back()->tangent = Unit(vs[n - 1]->point - vs[n - 2]->point);
    }
    // A closed curve has as many segments as vertices, an open one has one fewer. A lone open
    // vertex gives 0.
    const int divisor = curve.IsClosed() ? n : n - 1;
    curve.m_averageSegment = divisor > 0 ? total / divisor : 0.0;
}

void ComputeTangents(CurveList& list)
{
    for (auto& c : list.Curves())
        ComputeTangents(*c);
}

} // namespace apx

namespace apx {

bool PrepareCurves(CurveList& list, double left, double right, double& scale, Point& offset)
{
    if (!CurvesCanBeNormalised(list))
        return false;
    NormaliseCurves(list, scale, offset);
    RemoveShortCurves(list);
    ComputeTangents(list);
    // Tolerances are lengths, so they take the scale but not the offset: 2 at scale 0.005 becomes
    // 0.01. Each curve gets its own copy because SmoothCurves narrows them curve by curve.
    list.m_dl = left * scale;
    list.m_dr = right * scale;
    for (auto& c : list.Curves()) {
        c->m_dl = list.m_dl;
        c->m_dr = list.m_dr;
    }
    return true;
}

} // namespace apx
