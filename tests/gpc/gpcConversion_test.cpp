// The conversions around the clipper, checked against a plain rendering of them: coordinates scaled with ldexp
// and rounded one by one, the source of every integer point kept in an ordered map (the first vertex at a point
// wins), the bare clipper run on the same paths, and its result scaled back the same plain way. The clipping
// must give the very same doubles, contour by contour, at every scale, the tiny and the huge included.
#include "gpcTestSupport.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>

using namespace gpctest;

namespace {

struct Reference
{
    std::vector<std::vector<gpc_vertex>> contours;
    std::vector<int> holes;
};

// The union the plain way, under the interface's rules (contours of fewer than 3 vertices take no part, the
// strictly simple mode where a contour touches itself, repeated vertices merged).
Reference PlainUnion(const std::vector<std::vector<Ring>>& operands)
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const auto& operand : operands) {
        for (const Ring& r : operand) {
            if (r.size() < 3)
                continue;
            for (const gpc_vertex& v : r) {
                minX = std::min(minX, v.x);
                minY = std::min(minY, v.y);
                maxX = std::max(maxX, v.x);
                maxY = std::max(maxY, v.y);
            }
        }
    }
    const double cx = 0.5 * minX + 0.5 * maxX, cy = 0.5 * minY + 0.5 * maxY;
    const double half = std::max({maxX - cx, cx - minX, maxY - cy, cy - minY});
    int exponent = 0;
    std::frexp(half, &exponent);
    const int shift = 36 - exponent;

    std::map<std::pair<ClipperLib::cInt, ClipperLib::cInt>, gpc_vertex> sources;
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    for (size_t side = 0; side < operands.size(); ++side) {
        for (const Ring& r : operands[side]) {
            if (r.size() < 3)
                continue;
            ClipperLib::Path path;
            for (const gpc_vertex& v : r) {
                const ClipperLib::IntPoint q(ClipperLib::cInt(std::llround(std::ldexp(v.x - cx, shift))),
                                             ClipperLib::cInt(std::llround(std::ldexp(v.y - cy, shift))));
                path.push_back(q);
                sources.emplace(std::make_pair(q.X, q.Y), v);
            }
            clipper.AddPath(path, side ? ClipperLib::ptClip : ClipperLib::ptSubject, true);
        }
    }
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    bool touches = false;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        std::vector<std::pair<ClipperLib::cInt, ClipperLib::cInt>> points;
        for (const ClipperLib::IntPoint& q : node->Contour)
            points.emplace_back(q.X, q.Y);
        std::sort(points.begin(), points.end());
        touches = touches || std::adjacent_find(points.begin(), points.end()) != points.end();
    }
    if (touches) {
        clipper.StrictlySimple(true);
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    }

    Reference out;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        std::vector<gpc_vertex> contour;
        for (const ClipperLib::IntPoint& q : node->Contour) {
            const auto found = sources.find(std::make_pair(q.X, q.Y));
            gpc_vertex v;
            if (found != sources.end()) {
                v = found->second;
            } else {
                v.x = std::clamp(cx + std::ldexp(double(q.X), -shift), minX, maxX);
                v.y = std::clamp(cy + std::ldexp(double(q.Y), -shift), minY, maxY);
            }
            if (!contour.empty() && v.x == contour.back().x && v.y == contour.back().y)
                continue;
            contour.push_back(v);
        }
        while (contour.size() > 1 && contour.back().x == contour[0].x && contour.back().y == contour[0].y)
            contour.pop_back();
        if (contour.size() < 3)
            continue;
        out.contours.push_back(std::move(contour));
        out.holes.push_back(node->IsHole() ? 1 : 0);
    }
    return out;
}

} // namespace

// Random overlapping polygons (self-intersecting ones among them, vertices repeated within an operand and across
// both, and vertices one unit in the last place from their predecessor) at scales from 1e-300 to 1e300, where the
// scaling's power of two runs from far above to far below what a double can hold as one factor.
TEST(GpcConversion, UnionGivesThePlainConversionsDoublesBitForBit)
{
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double scales[] = {1e-300, 1e-200, 1e-30, 1e-3, 1.0, 37.6, 1e6, 1e30, 1e200, 1e300};
    int checked = 0;
    for (const double scale : scales) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " trial " + std::to_string(trial));
            std::vector<std::vector<Ring>> operands(2);
            for (auto& operand : operands) {
                const int contours = 1 + int(u(rng) * 4);
                for (int c = 0; c < contours; ++c) {
                    Ring r;
                    const int n = 3 + int(u(rng) * 40);
                    const double x0 = u(rng) * 10, y0 = u(rng) * 10, size = 1 + u(rng) * 6;
                    for (int i = 0; i < n; ++i) {
                        const double pick = u(rng);
                        if (i > 0 && pick < 0.05) {
                            r.push_back(r.back()); // a repeated vertex
                            continue;
                        }
                        if (i > 0 && pick < 0.1) {
                            // A vertex a few units in the last place away: another double on the same grid point.
                            r.push_back({std::nextafter(r.back().x, HUGE_VAL), std::nextafter(r.back().y, -HUGE_VAL)});
                            continue;
                        }
                        const double a = 2 * 3.141592653589793 * i / n;
                        const double radius = trial % 3 == 0 ? (0.3 + u(rng)) * size : size;
                        gpc_vertex v{(x0 + radius * std::cos(a)) * scale, (y0 + radius * std::sin(a)) * scale};
                        if (trial % 4 == 1) {
                            // On a grid of 2^-33 of the scale: the scaled coordinates then fall on halves of
                            // the integer grid, where rounding goes away from zero.
                            const int e = std::ilogb(scale) - 33;
                            v = {std::ldexp(std::round(std::ldexp(v.x, -e)), e),
                                 std::ldexp(std::round(std::ldexp(v.y, -e)), e)};
                        }
                        r.push_back(v);
                    }
                    operand.push_back(r);
                }
            }
            // A vertex of the subject that the clip repeats exactly.
            operands[1][0][0] = operands[0][0][0];

            Polygon subject, clip;
            for (const Ring& r : operands[0])
                subject.Add(r);
            for (const Ring& r : operands[1])
                clip.Add(r);
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &subject.p, &clip.p, &result.p));
            const Reference want = PlainUnion(operands);
            ASSERT_EQ(result.p.num_contours, int(want.contours.size()));
            for (int c = 0; c < result.p.num_contours; ++c) {
                const gpc_vertex_list& list = result.p.contour[c];
                ASSERT_EQ(list.num_vertices, int(want.contours[size_t(c)].size())) << "contour " << c;
                EXPECT_EQ(result.p.hole[c], want.holes[size_t(c)]) << "contour " << c;
                for (int i = 0; i < list.num_vertices; ++i) {
                    const gpc_vertex& w = want.contours[size_t(c)][size_t(i)];
                    ASSERT_TRUE(SameBits(list.vertex[i].x, w.x) && SameBits(list.vertex[i].y, w.y))
                        << "contour " << c << " vertex " << i;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}
