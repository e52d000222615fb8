#pragma once
// Helpers of the polygon clipper tests: polygons that free themselves, built from vertex lists, and the
// measures the tests compare.

#include "platform/gpc/gpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace gpctest {

using Ring = std::vector<gpc_vertex>;

// A polygon released when it goes out of scope.
struct Polygon
{
    gpc_polygon p{0, nullptr, nullptr};

    Polygon() = default;
    explicit Polygon(const std::vector<Ring>& rings, int hole = 0)
    {
        for (const Ring& r : rings)
            Add(r, hole);
    }
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
    ~Polygon() { gpc_free_polygon(&p); }

    void Add(const Ring& r, int hole = 0)
    {
        gpc_vertex_list list{int(r.size()), const_cast<gpc_vertex*>(r.data())};
        ASSERT_TRUE(gpc_add_contour(&p, &list, hole));
    }
};

inline Ring Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Shoelace signed area, positive anticlockwise.
inline double SignedArea(const gpc_vertex_list& c)
{
    double a = 0.0;
    for (int i = 0; i < c.num_vertices; ++i) {
        const gpc_vertex& p = c.vertex[i];
        const gpc_vertex& q = c.vertex[(i + 1) % c.num_vertices];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5 * a;
}

inline double SignedArea(const Ring& r)
{
    gpc_vertex_list list{int(r.size()), const_cast<gpc_vertex*>(r.data())};
    return SignedArea(list);
}

// The area a result covers: outer contours add, holes take away.
inline double NetArea(const gpc_polygon& p)
{
    double a = 0.0;
    for (int c = 0; c < p.num_contours; ++c)
        a += SignedArea(p.contour[c]);
    return a;
}

inline int CountHoles(const gpc_polygon& p)
{
    int n = 0;
    for (int c = 0; c < p.num_contours; ++c)
        n += p.hole[c] ? 1 : 0;
    return n;
}

// Even-odd containment of a point in a polygon: every contour counts, whatever its hole flag.
inline bool InsideEvenOdd(const gpc_polygon& p, double x, double y)
{
    bool inside = false;
    for (int c = 0; c < p.num_contours; ++c) {
        const gpc_vertex_list& list = p.contour[c];
        if (list.num_vertices < 3)
            continue;
        for (int i = 0, j = list.num_vertices - 1; i < list.num_vertices; j = i++) {
            const gpc_vertex& a = list.vertex[i];
            const gpc_vertex& b = list.vertex[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

inline bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The shape rules every result keeps: contours of 3 or more finite vertices, no vertex repeated in a
// contour, outer contours anticlockwise and holes clockwise, arrays present exactly when there are contours.
inline void ExpectWellFormedResult(const gpc_polygon& p)
{
    ASSERT_GE(p.num_contours, 0);
    if (p.num_contours == 0) {
        EXPECT_EQ(p.hole, nullptr);
        EXPECT_EQ(p.contour, nullptr);
        return;
    }
    ASSERT_NE(p.hole, nullptr);
    ASSERT_NE(p.contour, nullptr);
    for (int c = 0; c < p.num_contours; ++c) {
        const gpc_vertex_list& list = p.contour[c];
        ASSERT_GE(list.num_vertices, 3) << "contour " << c;
        for (int i = 0; i < list.num_vertices; ++i) {
            const gpc_vertex& a = list.vertex[i];
            const gpc_vertex& b = list.vertex[(i + 1) % list.num_vertices];
            EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y));
            EXPECT_FALSE(a.x == b.x && a.y == b.y) << "contour " << c << " vertex " << i;
        }
        // No contour touches itself: every vertex of a contour is a different point.
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < list.num_vertices; ++i)
            points.emplace_back(list.vertex[i].x, list.vertex[i].y);
        std::sort(points.begin(), points.end());
        EXPECT_TRUE(std::adjacent_find(points.begin(), points.end()) == points.end()) << "contour " << c;
        EXPECT_TRUE(p.hole[c] == 0 || p.hole[c] == 1);
        if (p.hole[c]) {
            EXPECT_LT(SignedArea(list), 0.0) << "hole " << c;
        } else {
            EXPECT_GT(SignedArea(list), 0.0) << "outer contour " << c;
        }
    }
}

} // namespace gpctest
