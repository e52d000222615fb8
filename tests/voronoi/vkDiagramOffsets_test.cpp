// Offsets of the Voronoi kit: closed element curves at a distance, on a side of the input, checked against the
// brute-force distance to the input.
#include "platform/voronoi/vkDiagram.h"

#include "vkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vktest;

namespace {

// The job-coordinate points of an element: its ends and, for arcs, points along it.
std::vector<Pt> ElementPoints(const vkDiagram& d, const vkOffsetElement& el, int samples, bool alone)
{
    // Yields samples + 1 points with both ends included, so samples = 2 gives start, middle and
    // end. Elements are stored in the diagram's scaled coordinates, and ToJob brings the points
    // back to those of the input.
    std::vector<Pt> out;
    if (el.orientation == 0) {
        for (int i = 0; i <= samples; ++i) {
            const double f = double(i) / samples;
            out.push_back(ToJob(d, el.x + f * (el.ex - el.x), el.y + f * (el.ey - el.y)));
        }
        return out;
    }
    const double a = std::atan2(el.y - el.cy, el.x - el.cx);
    const double b = std::atan2(el.ey - el.cy, el.ex - el.cx);
    // Clockwise angle from start to end. Adding 4 pi keeps the argument of fmod positive, as a - b
    // can fall to -2 pi. From -170 to 170 degrees: -340 + 720 = 380, which leaves 20.
    double sweep = std::fmod(a - b + 4.0 * kPi, 2.0 * kPi);
    // Equal ends give a sweep of exactly 0, which could mean an empty arc or a whole turn; only
    // the caller knows which, through alone.
    if (sweep == 0.0 && alone)
        sweep = 2.0 * kPi; // the only element of its curve: a full circle
    const double r = std::hypot(el.x - el.cx, el.y - el.cy);
    for (int i = 0; i <= samples; ++i) {
        // Subtracting the sweep walks clockwise, the direction CheckOffsets demands of arcs.
        const double angle = a - sweep * double(i) / samples;
        out.push_back(ToJob(d, el.cx + r * std::cos(angle), el.cy + r * std::sin(angle)));
    }
    return out;
}

// Signed area of a curve (job units), arcs sampled.
double CurveArea(const vkDiagram& d, const vkOffsetCurve& c)
{
    std::vector<Pt> ring;
    for (int i = 0; i < c.count; ++i) {
        std::vector<Pt> pts = ElementPoints(d, d.GetOffsetElements()[size_t(c.first + i)], 256, c.count == 1);
        // The last point is left out because the next element starts there.
        ring.insert(ring.end(), pts.begin(), pts.end() - 1);
    }
    double area = 0.0;
    // Shoelace sum with j one step behind i, starting at the last point so that the ring closes.
    // Anticlockwise curves come out positive, clockwise ones negative.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    return 0.5 * area;
}

// Every point of every curve lies at the distance from the input; consecutive elements join; closed curves close;
// each element starts on the edge it names.
void CheckOffsets(const vkDiagram& d, const Shape& shape, double distance)
{
    const double scale = d.GetScaleFactor();
    // Two units of the scaled coordinates, expressed in job units, plus a little for rounding.
    const double tol = 2.0 / scale + 1e-9;
    for (const vkOffsetCurve& c : d.GetOffsetCurves()) {
        ASSERT_GT(c.count, 0);
        for (int i = 0; i < c.count; ++i) {
            const vkOffsetElement& el = d.GetOffsetElements()[size_t(c.first + i)];
            for (const Pt& p : ElementPoints(d, el, 8, c.count == 1))
                EXPECT_NEAR(Distance(shape, p), distance, tol);
            // The input of these tests has no arcs, so a straight element must come from a segment
            // and an arc from a point. The arc is centred on that point, with the offset distance
            // as its radius.
            if (el.orientation != 0) {
                EXPECT_EQ(el.type, vkPNT);
                EXPECT_EQ(el.orientation, -1);
                EXPECT_NEAR(std::hypot(el.x - el.cx, el.y - el.cy), distance * scale, 1e-6 * distance * scale);
            } else {
                EXPECT_EQ(el.type, vkSEG);
            }
            // A negative edge means that the element starts on no edge. Otherwise the point on
            // that edge with this clearance must be the start of the element.
            if (el.edge >= 0) {
                double x, y;
                ASSERT_TRUE(d.EdgePointAtClearance(el.edge, distance * scale, x, y));
                EXPECT_NEAR(x, el.x, 1e-6);
                EXPECT_NEAR(y, el.y, 1e-6);
            }
            if (i + 1 < c.count || c.closed) {
                // The modulo leads the last element of a closed curve back to the first, and a
                // single element to itself. An open curve has no such successor, so its last
                // element is left out.
                const vkOffsetElement& next = d.GetOffsetElements()[size_t(c.first + (i + 1) % c.count)];
                // Exact comparison: neighbours must share the same joint, not merely lie close to
                // each other.
                EXPECT_EQ(el.ex, next.x);
                EXPECT_EQ(el.ey, next.y);
            }
        }
    }
}

void Compute(vkDiagram& d, const Shape& shape)
{
    d.SetQuiet(true);
    Feed(d, shape);
    d.ComputeVDWithRestarts();
    ASSERT_TRUE(d.IsVDComputed());
}

} // namespace

TEST(vkDiagramOffsets, SquareWithHoleOnEachSide)
{
    // The outline runs anticlockwise and the hole clockwise, so the left of both is the area
    // between them, and the right is the outside together with the inside of the hole.
    const Shape shape = {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7, false)};
    struct Case
    {
        int side;
        std::vector<double> areas; // sorted
        int arcs;
    };
    // Growing by 1 turns the side of 4 into 6. At each of the four corners a unit square gives way
    // to a quarter circle, which takes off 4 - pi in all: 36 - 0.858 = 35.142.
    const double rounded = 6.0 * 6.0 - (4.0 - kPi);   // the hole grown by 1, corners rounded
    const double outside = 12.0 * 12.0 - (4.0 - kPi); // the square grown by 1
    // Curves keep the input on their right, so one that goes round a square is clockwise and
    // negative, and one inside it is positive. Shrinking gives 8 * 8 = 64 and 2 * 2 = 4 with sharp
    // corners; only grown squares have arcs, four each.
    const Case cases[] = {
        {vkLEFT, {-rounded, 64.0}, 4},
        {vkRIGHT, {-outside, 4.0}, 4},
        {vkBOTH, {-outside, -rounded, 4.0, 64.0}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        vkDiagram d;
        Compute(d, shape);
        // ComputeOff takes the distance in scaled units, hence the factor.
        ASSERT_TRUE(d.ComputeOff(1.0 * d.GetScaleFactor(), c.side));
        std::vector<double> areas;
        for (const vkOffsetCurve& curve : d.GetOffsetCurves()) {
            EXPECT_TRUE(curve.closed);
            // For vkBOTH this compares the side with itself, so it demands something only when a
            // single side was asked for.
            EXPECT_EQ(curve.side, c.side == vkBOTH ? curve.side : c.side);
            areas.push_back(CurveArea(d, curve));
        }
        // The order of the curves is not part of the check, so both lists are sorted by signed
        // area.
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-3);
        int arcs = 0;
        for (const vkOffsetElement& el : d.GetOffsetElements())
            arcs += el.orientation != 0;
        EXPECT_EQ(arcs, c.arcs);
        CheckOffsets(d, shape, 1.0);
    }
}

TEST(vkDiagramOffsets, RandomPolygonsAtSeveralDistances)
{
    // Fixed seeds give the same polygons on each run, and the trace names the seed that failed.
    for (uint32_t seed : {21u, 22u, 23u}) {
        std::mt19937 rng(seed);
        const Shape shape = {Star(rng, 0, 0, 5, 20, 40), Star(rng, 50, 0, 5, 20, 60)};
        vkDiagram d;
        Compute(d, shape);
        d.InitializeEdgeData(false, true);
        const double widest = MaxClearance(d);
        // Fractions of the widest clearance, from close to the outline to almost at the widest
        // spot, where some curve must still be left. One diagram serves all the distances without
        // being computed again.
        for (double f : {0.05, 0.3, 0.7, 0.95}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(f));
            const double distance = f * widest;
            ASSERT_TRUE(d.ComputeOff(distance * d.GetScaleFactor(), vkLEFT));
            ASSERT_FALSE(d.GetOffsetCurves().empty());
            for (const vkOffsetCurve& c : d.GetOffsetCurves()) {
                EXPECT_TRUE(c.closed);
                EXPECT_EQ(c.side, vkLEFT);
                EXPECT_GT(CurveArea(d, c), 0.0); // inside anticlockwise outlines, the offsets run anticlockwise
                for (int i = 0; i < c.count; ++i)
                    for (const Pt& p : ElementPoints(d, d.GetOffsetElements()[size_t(c.first + i)], 4, c.count == 1))
                        EXPECT_TRUE(Inside(shape, p));
            }
            CheckOffsets(d, shape, distance);
        }
        // Nothing lies farther inside than the widest circle.
        ASSERT_TRUE(d.ComputeOff(1.01 * widest * d.GetScaleFactor(), vkLEFT));
        // Finding no curve is a valid result: the call above still returns true.
        EXPECT_TRUE(d.GetOffsetCurves().empty());
    }
}

TEST(vkDiagramOffsets, OpenChainIsCutAtItsEndsOnOneSide)
{
    Chain chain;
    chain.pts = {{0, 0}, {10, 0}, {10, 5}};
    chain.closed = false;
    const Shape shape = {chain};
    const double t = 1.0;
    struct Case
    {
        int side;
        bool closed;
        Pt first, last;
    };
    // The cuts lie on the legs extended by t past the ends: (-1, 0) and (10, 6). The left curve
    // runs from the first to the second and the right one back, so together they make the
    // clockwise loop that vkBOTH returns whole. Its points here are unused.
    const Case cases[] = {
        {vkBOTH, true, {0, 0}, {0, 0}},
        {vkLEFT, false, {-t, 0}, {10, 5 + t}},
        {vkRIGHT, false, {10, 5 + t}, {-t, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        vkDiagram d;
        Compute(d, shape);
        ASSERT_TRUE(d.ComputeOff(t * d.GetScaleFactor(), c.side));
        ASSERT_EQ(d.GetOffsetCurves().size(), 1u);
        const vkOffsetCurve& curve = d.GetOffsetCurves().front();
        EXPECT_EQ(curve.closed, c.closed);
        // A curve that goes round the whole chain belongs to neither side and reports vkBOTH.
        EXPECT_EQ(curve.side, c.side);
        CheckOffsets(d, shape, t);
        if (c.closed) {
            // Round both ends: the whole curve about the chain, with the chain on its right (clockwise).
            EXPECT_LT(CurveArea(d, curve), 0.0);
            continue;
        }
        const vkOffsetElement& first = d.GetOffsetElements()[size_t(curve.first)];
        const vkOffsetElement& last = d.GetOffsetElements()[size_t(curve.first + curve.count - 1)];
        const Pt a = ToJob(d, first.x, first.y);
        const Pt b = ToJob(d, last.ex, last.ey);
        EXPECT_NEAR(a.x, c.first.x, 1e-9);
        EXPECT_NEAR(a.y, c.first.y, 1e-9);
        EXPECT_NEAR(b.x, c.last.x, 1e-9);
        EXPECT_NEAR(b.y, c.last.y, 1e-9);
        EXPECT_EQ(first.edge, -1); // it starts inside the end point's cell
        for (int i = 0; i < curve.count; ++i) {
            const vkOffsetElement& el = d.GetOffsetElements()[size_t(curve.first + i)];
            // With two samples, index 1 is the middle of the element. Its ends would not do, as
            // the cut points lie on the line of the chain.
            const Pt mid = ElementPoints(d, el, 2, false)[1];
            // Left of the chain: above the first leg and left of the second; right: the other way.
            const bool left = mid.y > 0.0 && mid.x < 10.0;
            EXPECT_EQ(left, c.side == vkLEFT) << mid.x << " " << mid.y;
        }
    }
}

TEST(vkDiagramOffsets, LonePointGivesAFullCircle)
{
    // The points are 38 apart, so their circles stay separate up to a radius of 19: 1.5 gives two
    // curves and 25 gives one.
    const Shape shape = {Chain{{{2, 3}}, false}, Chain{{{40, 3}}, false}};
    vkDiagram d;
    Compute(d, shape);
    ASSERT_TRUE(d.ComputeOff(1.5 * d.GetScaleFactor(), vkLEFT));
    ASSERT_EQ(d.GetOffsetCurves().size(), 2u);
    for (const vkOffsetCurve& c : d.GetOffsetCurves()) {
        ASSERT_EQ(c.count, 1);
        const vkOffsetElement& el = d.GetOffsetElements()[size_t(c.first)];
        // The equal ends make the sweep exactly 0, which ElementPoints reads as a full circle
        // because the element is alone.
        EXPECT_EQ(el.x, el.ex);
        EXPECT_EQ(el.y, el.ey);
        EXPECT_EQ(el.type, vkPNT);
        // The absolute value is taken because the circle runs clockwise. The polygon of 256 sides
        // falls short of the true 7.0686 by about 0.0007, just within the tolerance; half as many
        // samples would miss it.
        EXPECT_NEAR(std::fabs(CurveArea(d, c)), kPi * 1.5 * 1.5, 1e-3);
        EXPECT_EQ(el.edge, -1); // it touches no edge
    }
    CheckOffsets(d, shape, 1.5);
    // Wider than half the distance between the points: one curve round both.
    ASSERT_TRUE(d.ComputeOff(25.0 * d.GetScaleFactor(), vkBOTH));
    ASSERT_EQ(d.GetOffsetCurves().size(), 1u);
    CheckOffsets(d, shape, 25.0);
}

TEST(vkDiagramOffsets, OffsetsNeedADiagramAndAPositiveDistance)
{
    vkDiagram d;
    d.SetQuiet(true);
    // ComputeOff reports failure by returning false and setting the error code, not by an abort.
    // The same diagram can then be fed, computed and offset.
    EXPECT_FALSE(d.ComputeOff(1.0, vkLEFT));
    EXPECT_EQ(d.GetErrorCode(), vkDiagram::vkErrNotComputed);
    Compute(d, {Rect(0, 0, 10, 10)});
    EXPECT_FALSE(d.ComputeOff(0.0, vkLEFT));
    EXPECT_FALSE(d.ComputeOff(std::nan(""), vkLEFT));
    EXPECT_EQ(d.GetErrorCode(), vkDiagram::vkErrOffset);
    // A distance of 2 is below the square's clearance of 5, so one curve is left, and the earlier
    // refusals do not stand in its way.
    EXPECT_TRUE(d.ComputeOff(2.0 * d.GetScaleFactor(), vkLEFT));
    EXPECT_EQ(d.GetOffsetCurves().size(), 1u);
    d.ResetOffsetData();
    EXPECT_TRUE(d.GetOffsetCurves().empty());
    EXPECT_TRUE(d.GetOffsetElements().empty());
}
