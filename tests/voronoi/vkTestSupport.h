#pragma once
// Shapes and independent checks for the Voronoi kit's tests: input is kept as plain job-coordinate polylines, so
// that distances can be measured against it without the kit.

#include "platform/voronoi/vkDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vktest {

constexpr double kPi = 3.14159265358979323846;

struct Pt
{
    double x;
    double y;
};

// A polyline of the input, closed or open.
struct Chain
{
    std::vector<Pt> pts;
    bool closed = true;
};

using Shape = std::vector<Chain>;

inline void Feed(vkDiagram& d, const Shape& shape)
{
    for (const Chain& c : shape) {
        if (c.pts.empty())
            continue;
        int cur = d.AddPoint(c.pts[0].x, c.pts[0].y);
        const int first = cur;
        for (size_t i = 1; i < c.pts.size(); ++i)
            d.AddSegmentToNewPoint(cur, c.pts[i].x, c.pts[i].y);
        if (c.closed && c.pts.size() > 2)
            d.AddSegment(cur, first);
    }
}

inline double SegDist(const Pt& p, const Pt& a, const Pt& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double ll = dx * dx + dy * dy;
    double t = ll > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / ll : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Brute-force distance of a job point to the input.
inline double Distance(const Shape& shape, const Pt& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Chain& c : shape) {
        const size_t n = c.pts.size();
        if (n == 1)
            best = std::min(best, std::hypot(p.x - c.pts[0].x, p.y - c.pts[0].y));
        for (size_t i = 0; i + 1 < n; ++i)
            best = std::min(best, SegDist(p, c.pts[i], c.pts[i + 1]));
        if (c.closed && n > 2)
            best = std::min(best, SegDist(p, c.pts[n - 1], c.pts[0]));
    }
    return best;
}

// Even-odd containment in the closed chains.
inline bool Inside(const Shape& shape, const Pt& p)
{
    bool in = false;
    for (const Chain& c : shape) {
        if (!c.closed)
            continue;
        const size_t n = c.pts.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Pt& a = c.pts[i];
            const Pt& b = c.pts[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
    }
    return in;
}

inline Chain Rect(double x0, double y0, double x1, double y1, bool anticlockwise = true)
{
    Chain c;
    c.pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!anticlockwise)
        std::reverse(c.pts.begin(), c.pts.end());
    return c;
}

// A random star-shaped polygon (anticlockwise) about a centre.
inline Chain Star(std::mt19937& rng, double cx, double cy, double rmin, double rmax, int n)
{
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Chain c;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * (i + 0.5 + jitter(rng)) / n;
        const double r = radius(rng);
        c.pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

inline Pt ToJob(const vkDiagram& d, double x, double y)
{
    d.KitToJob(x, y);
    return {x, y};
}

inline Pt NodeJob(const vkDiagram& d, int node)
{
    return ToJob(d, d.Node(node).x, d.Node(node).y);
}

// The largest node clearance of the kept edges, in job units.
inline double MaxClearance(const vkDiagram& d)
{
    double m = 0.0;
    for (int e : d.GetEdgeList())
        m = std::max({m, d.Clearance(d.Edge(e).n1), d.Clearance(d.Edge(e).n2)});
    return m / d.GetScaleFactor();
}

// The tangent direction of an edge leaving a node, from a point of the edge close to that node.
inline void LeavingDirection(const vkDiagram& d, int e, int node, double& dx, double& dy)
{
    const int other = d.OtherNode(e, node);
    const double r0 = d.Clearance(node);
    const double r1 = d.Clearance(other);
    double x = d.Node(other).x, y = d.Node(other).y;
    if (std::fabs(r1 - r0) > 1e-9 * std::max(1.0, r1) && d.GetBisector(e).kind != vkLINE_LINE) {
        ASSERT_TRUE(d.EdgePointAtClearance(e, r0 + 1e-4 * (r1 - r0), x, y)) << "edge " << e;
    }
    dx = x - d.Node(node).x;
    dy = y - d.Node(node).y;
}

// Checks the model of a computed diagram: sites, clearances, neighbour links in rotational order, monotone edges.
inline void CheckModel(const vkDiagram& d, const Shape& shape)
{
    const double scale = d.GetScaleFactor();
    ASSERT_GT(d.GetNumberOfEdges(), 0);
    std::map<int, std::vector<int>> about;
    for (int e = 0; e < d.GetNumberOfEdges(); ++e) {
        const vkEdge& ed = d.Edge(e);
        if (ed.del)
            continue;
        SCOPED_TRACE("edge " + std::to_string(e));
        ASSERT_TRUE(d.InNodesList(ed.n1));
        ASSERT_TRUE(d.InNodesList(ed.n2));
        ASSERT_NE(ed.n1, ed.n2);
        // Two sites of the kinds that the kit hands out.
        for (const auto& [site, type] : {std::pair{ed.lft, ed.ltype}, std::pair{ed.rgt, ed.rtype}}) {
            ASSERT_TRUE(type == vkSEG || type == vkPNT);
            ASSERT_TRUE(type == vkSEG ? d.InSegsList(site) : d.InPntsList(site));
            if (type == vkSEG) {
                ASSERT_FALSE(d.Seg(site).dropped);
            } else {
                ASSERT_LT(d.Pnt(site).alias, 0);
            }
        }
        about[ed.n1].push_back(e);
        about[ed.n2].push_back(e);
        // Links: the first neighbour's second neighbour is the edge again, and the other way round.
        for (int v : {ed.n1, ed.n2}) {
            const int f = d.FirstNeighbour(e, v);
            const int s = d.SecondNeighbour(e, v);
            ASSERT_TRUE(d.InEdgesList(f));
            ASSERT_TRUE(d.InEdgesList(s));
            ASSERT_FALSE(d.Edge(f).del);
            ASSERT_EQ(d.SecondNeighbour(f, v), e);
            ASSERT_EQ(d.FirstNeighbour(s, v), e);
        }
        // A point of the edge is equally far from both sites, at the clearance it is asked for; the left site
        // lies on the left of the edge's direction.
        const double r1 = d.Clearance(ed.n1), r2 = d.Clearance(ed.n2);
        const double t = 0.5 * (r1 + r2);
        double x, y;
        ASSERT_TRUE(d.EdgePointAtClearance(e, t, x, y));
        const double tol = 1e-6 * std::max(1.0, t);
        EXPECT_NEAR(d.DistanceToSite(x, y, ed.lft, ed.ltype), t, tol);
        EXPECT_NEAR(d.DistanceToSite(x, y, ed.rgt, ed.rtype), t, tol);
        // Clearance monotone along the edge: no foot or parabola vertex strictly inside it.
        const vkBisector bi = d.GetBisector(e);
        if (bi.kind == vkPARABOLA || bi.kind == vkPOINT_POINT) {
            const double sa = (d.Node(ed.n1).x - bi.fx) * bi.ux + (d.Node(ed.n1).y - bi.fy) * bi.uy;
            const double sb = (d.Node(ed.n2).x - bi.fx) * bi.ux + (d.Node(ed.n2).y - bi.fy) * bi.uy;
            EXPECT_FALSE(sa * sb < 0.0 && std::fabs(sa) > 1e-5 && std::fabs(sb) > 1e-5) << sa << " " << sb;
        }
    }
    // Nodes: the clearance is the distance to the input (and to the sites of their edges); nodes on the input
    // name the input point they lie on.
    for (const auto& [v, edges] : about) {
        SCOPED_TRACE("node " + std::to_string(v));
        const vkNode& n = d.Node(v);
        const vkEdge& ed = d.Edge(edges.front());
        EXPECT_NEAR(d.Clearance(v), d.DistanceToSite(n.x, n.y, ed.lft, ed.ltype), 1e-6 * std::max(1.0, n.r));
        if (!d.IsAuxiliarySite(ed.lft, ed.ltype) && !d.IsAuxiliarySite(ed.rgt, ed.rtype)) {
            const double brute = Distance(shape, NodeJob(d, v));
            EXPECT_NEAR(d.Clearance(v) / scale, brute, 1e-6 * std::max(1.0, brute));
        }
        if (n.pnt >= 0) {
            EXPECT_EQ(d.Clearance(v), 0.0);
            EXPECT_EQ(n.x, d.Pnt(n.pnt).x);
            EXPECT_EQ(n.y, d.Pnt(n.pnt).y);
        }
        if (d.Clearance(v) == 0.0) {
            EXPECT_GE(n.pnt, 0);
        }
        // The first-neighbour rotation runs through every edge at the node once, anticlockwise.
        std::set<int> seen;
        int e = edges.front();
        double previous = 0.0;
        double turned = 0.0;
        for (size_t k = 0; k <= edges.size(); ++k) {
            double dx, dy;
            LeavingDirection(d, e, v, dx, dy);
            const double angle = std::atan2(dy, dx);
            if (k > 0) {
                // Two edges may leave in one direction (the sides of a cell without area): a step of 0.
                double step = angle - previous;
                while (step < -1e-12)
                    step += 2.0 * kPi;
                turned += std::max(step, 0.0);
            }
            previous = angle;
            if (k == edges.size())
                break;
            seen.insert(e);
            e = d.FirstNeighbour(e, v);
        }
        EXPECT_EQ(e, edges.front());
        EXPECT_EQ(seen.size(), std::set<int>(edges.begin(), edges.end()).size());
        if (edges.size() > 2) {
            EXPECT_NEAR(turned, 2.0 * kPi, 1e-6) << "the rotation is not anticlockwise";
        }
    }
}

} // namespace vktest
