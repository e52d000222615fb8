#pragma once
// A polygon test of its own for the nesting tests, written apart from the engine: placed outlines in doubles,
// checked for crossing edges and for containment by ray casting.

#include "platform/nesting/nxEngine.h"

#include <cmath>
#include <vector>

namespace nxTest {

inline nxLoop Placed(const nxLoop& loop, const nxPlacement& p)
{
    const double r = p.angle * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    nxLoop out;
    for (nxPoint q : loop) {
        if (p.mirror)
            q.x = -q.x;
        out.push_back(nxPoint{c * q.x - s * q.y + p.x, s * q.x + c * q.y + p.y});
    }
    return out;
}

inline bool Inside(const nxPoint& p, const std::vector<nxLoop>& loops)
{
    bool in = false;
    for (const nxLoop& loop : loops)
        for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const nxPoint& a = loop[i];
            const nxPoint& b = loop[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
    return in;
}

// Segments cross properly (not merely touch within eps).
inline bool Cross(const nxPoint& a, const nxPoint& b, const nxPoint& c, const nxPoint& d, double eps)
{
    auto side = [](const nxPoint& p, const nxPoint& q, const nxPoint& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double ab = std::hypot(b.x - a.x, b.y - a.y), cd = std::hypot(d.x - c.x, d.y - c.y);
    const double d1 = side(a, b, c) / ab, d2 = side(a, b, d) / ab, d3 = side(c, d, a) / cd, d4 = side(c, d, b) / cd;
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

inline double Distance(const nxPoint& p, const nxPoint& a, const nxPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The smallest distance between the boundaries of two regions (0 when edges cross).
inline double Gap(const std::vector<nxLoop>& a, const std::vector<nxLoop>& b)
{
    double best = HUGE_VAL;
    for (const nxLoop& la : a)
        for (const nxLoop& lb : b)
            for (size_t i = 0; i < la.size(); ++i)
                for (size_t j = 0; j < lb.size(); ++j) {
                    const nxPoint &p = la[i], &q = la[(i + 1) % la.size()];
                    const nxPoint &r = lb[j], &s = lb[(j + 1) % lb.size()];
                    if (Cross(p, q, r, s, 0.0))
                        return 0.0;
                    best = std::fmin(best, std::fmin(std::fmin(Distance(p, r, s), Distance(q, r, s)),
                                                     std::fmin(Distance(r, p, q), Distance(s, p, q))));
                }
    return best;
}

// Two placed regions overlap: edges cross by more than eps, or a vertex of one lies inside the other and away
// from its boundary.
inline bool Overlap(const std::vector<nxLoop>& a, const std::vector<nxLoop>& b, double eps)
{
    for (const nxLoop& la : a)
        for (const nxLoop& lb : b)
            for (size_t i = 0; i < la.size(); ++i)
                for (size_t j = 0; j < lb.size(); ++j)
                    if (Cross(la[i], la[(i + 1) % la.size()], lb[j], lb[(j + 1) % lb.size()], eps))
                        return true;
    auto deepInside = [eps](const std::vector<nxLoop>& x, const std::vector<nxLoop>& y) {
        for (const nxLoop& l : x)
            for (const nxPoint& p : l)
                if (Inside(p, y) && Gap({nxLoop{p, p}}, y) > eps)
                    return true;
        return false;
    };
    return deepInside(a, b) || deepInside(b, a);
}

inline std::vector<nxLoop> PlacedPart(const nxPart& part, const nxPlacement& p)
{
    std::vector<nxLoop> out;
    for (const nxLoop& l : part.loops)
        out.push_back(Placed(l, p));
    return out;
}

inline nxLoop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

} // namespace nxTest
