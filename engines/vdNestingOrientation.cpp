/*
 * Turns each usable closed contour into a polygon, counts how many of the others contain it, and
 * reverses the contour where its direction does not fit the parity of that count. The work runs in
 * three stages: collecting polygons with their bounding boxes, comparing them in pairs, and
 * reversing. The pair stage can still refuse the group, so no contour is reversed before it has
 * finished. The polygons only point at the contours, which stay with the group.
 */
#include "engines/vdNestingOrientation.h"

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Polygon
{
    vdContour* contour = nullptr;
    std::vector<gePoint2> pts;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Squared, so that it compares with a squared tolerance without a root. Clamping f keeps the
// nearest point on the edge, and an edge of no length counts as its start point.
double DistanceToPolygonSq(const gePoint2& p, const Polygon& poly)
{
    double best = INFINITY;
    const size_t n = poly.pts.size();
    for (size_t i = 0; i < n; ++i) {
        const gePoint2& a = poly.pts[i];
        const gePoint2& b = poly.pts[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = dx * dx + dy * dy;
        double f = len > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        const double ex = p.x - a.x - f * dx, ey = p.y - a.y - f * dy;
        best = std::min(best, ex * ex + ey * ey);
    }
    return best;
}

// Even-odd test along a ray towards larger x. Level edges fail the first condition, so the
// division never meets zero. In a square from 0 to 10, the point (5, 5) crosses only the edge at x
// = 10 and is inside.
bool Inside(const gePoint2& p, const Polygon& poly)
{
    bool in = false;
    const size_t n = poly.pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const gePoint2& a = poly.pts[i];
        const gePoint2& b = poly.pts[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// How the vertices of a lie with respect to b: -1 some inside and some outside (overlap), 1 inside, 0 outside,
// 2 every vertex on b's border.
int Relation(const Polygon& a, const Polygon& b, double tolSq)
{
    int inside = 0, outside = 0;
    for (const gePoint2& p : a.pts) {
        if (p.x < b.minX || p.x > b.maxX || p.y < b.minY || p.y > b.maxY) {
            ++outside;
        } else if (DistanceToPolygonSq(p, b) > tolSq) {
            if (Inside(p, b))
                ++inside;
            else
                ++outside;
        }
        if (inside && outside)
            return -1;
    }
    if (inside)
        return 1;
    return outside ? 0 : 2;
}

} // namespace

bool vdOrientContoursByNesting(vdContourGroup& group, double tolerance)
{
    std::vector<Polygon> polys;
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        if (!c || c->IsEmpty() || c->IsSinglePoint() || !c->IsClosed())
            continue;
        Polygon poly;
        poly.contour = c;
        if (c->GetPolygonPoints(poly.pts, tolerance) <= 0)
            continue;
        poly.pts.resize(size_t(c->GetPolygonPoints(poly.pts, tolerance)));
        // The loops over pts wrap round by themselves; a repeated closing point would add an edge
        // of no length and let two distinct points pass the size test below.
        if (poly.pts.size() > 1 && poly.pts.front().x == poly.pts.back().x && poly.pts.front().y == poly.pts.back().y)
            poly.pts.pop_back();
        if (poly.pts.size() < 3)
            continue;
        poly.minX = poly.maxX = poly.pts[0].x;
        poly.minY = poly.maxY = poly.pts[0].y;
        for (const gePoint2& p : poly.pts) {
            poly.minX = std::min(poly.minX, p.x);
            poly.maxX = std::max(poly.maxX, p.x);
            poly.minY = std::min(poly.minY, p.y);
            poly.maxY = std::max(poly.maxY, p.y);
        }
        polys.push_back(std::move(poly));
    }

    const double tolSq = tolerance * tolerance;
    std::vector<int> depth(polys.size(), 0);
    for (size_t i = 0; i < polys.size(); ++i) {
        for (size_t j = i + 1; j < polys.size(); ++j) {
            const Polygon& a = polys[i];
            const Polygon& b = polys[j];
            if (a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY)
                continue;
            const int ab = Relation(a, b, tolSq);
            const int ba = Relation(b, a, tolSq);
            if (ab < 0 || ba < 0 || (ab == 2 && ba == 2) || (ab == 1 && ba == 1))
                return false;
            if (ab == 1)
                ++depth[i];
            else if (ba == 1)
                ++depth[j];
        }
    }
    for (size_t i = 0; i < polys.size(); ++i) {
        vdContour* c = polys[i].contour;
        // An outline, its hole and an island in that hole have depths 0, 1 and 2 and so run
        // anticlockwise, clockwise and anticlockwise.
        const bool wantCCW = depth[i] % 2 == 0;
        if (c->IsCCW() != wantCCW)
            c->Reverse();
    }
    return true;
}
