// The containers of the approximation library and the preparation of its input curves.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using apx::Curve;
using apx::CurveList;
using apx::Point;

namespace {

// Appends the points exactly as given, with no cleaning or tangents, so duplicates and spikes
// reach the call under test. The list keeps the curve; the returned pointer is only for access
// while the list lives.
Curve* AddCurve(CurveList& list, bool closed, const std::vector<Point>& pts)
{
    Curve* c = list.AddCurve(closed);
    for (const Point& p : pts)
        c->AppendVertex(p);
    return c;
}

std::vector<Point> Points(const Curve& c)
{
    std::vector<Point> out;
    for (const apx::CurveNode* n : c.Vertices())
        out.push_back(n->point);
    return out;
}

// Walks the vertices in the same order as Points, so entry i of both results belongs to the same
// vertex.
std::vector<int> Classes(const Curve& c)
{
    std::vector<int> out;
    for (const apx::CurveNode* n : c.Vertices())
        out.push_back(n->cornerClass);
    return out;
}

} // namespace

// Both curves get the same three points, so the different results come from the closed flag alone.
// A loop with NextVertex has to end on null for an open curve, but on its own start vertex for a
// closed one, where the last vertex leads back to the first.
TEST(ApxCurve, NextAndPreviousVertexWrapOnlyOnClosedCurves)
{
    CurveList list;
    Curve* closed = AddCurve(list, true, {{0, 0}, {1, 0}, {1, 1}});
    Curve* open = AddCurve(list, false, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(closed->Sentinel()->kind, apx::CurveNode::ClosedSentinel);
    EXPECT_EQ(open->Sentinel()->kind, apx::CurveNode::OpenSentinel);
    EXPECT_EQ(closed->NextVertex(closed->LastVertex()), closed->FirstVertex());
    EXPECT_EQ(closed->PrevVertex(closed->FirstVertex()), closed->LastVertex());
    EXPECT_EQ(open->NextVertex(open->LastVertex()), nullptr);
    EXPECT_EQ(open->PrevVertex(open->FirstVertex()), nullptr);
    EXPECT_EQ(open->NextVertex(open->FirstVertex())->point, (Point{1, 0}));
}

TEST(ApxCurve, ACopyKeepsPointsAndTolerancesOnly)
{
    CurveList list;
    Curve* c = AddCurve(list, true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    c->m_dl = 0.1;
    c->m_dr = -0.2;
    // The original goes through every building step before it is copied, so the null and zero
    // checks below show that the copy leaves derived data behind, not that there was none.
    apx::ComputeTangents(*c);
    apx::RemoveDegenerateVertices(*c);
    c->BuildParts();
    c->BuildBoundaries();
    c->BuildCuts(true);
    const Curve copy(*c);
    EXPECT_TRUE(copy.IsClosed());
    EXPECT_EQ(Points(copy), Points(*c));
    EXPECT_EQ(copy.m_dl, 0.1);
    EXPECT_EQ(copy.m_dr, -0.2);
    EXPECT_EQ(copy.m_averageSegment, c->m_averageSegment);
    // The nodes of a copy are back at class 0 and a zero tangent, so a copy has to be prepared
    // again before code that reads these values can use it.
    for (const apx::CurveNode* n : copy.Vertices()) {
        EXPECT_EQ(n->cornerClass, 0);
        EXPECT_EQ(n->tangent, (Point{0, 0}));
        EXPECT_FALSE(n->corner || n->leftTrap || n->rightTrap);
    }
    EXPECT_EQ(copy.LeftBoundary(), nullptr);
    EXPECT_EQ(copy.Cuts(), nullptr);
}

TEST(ApxPreparation, CornerClassesWithTheTwoDegreeZone)
{
    struct Case
    {
        Point a, b, c;
        // Class 0 means that two neighbouring points coincide, 1 straight on, 2 turning back, 3 a
        // left turn and 4 a right turn. The last case is 5.7 degrees away from a full reversal,
        // outside the zone, so it counts as the left turn that its positive cross product gives.
        int cls;
    } cases[] = {
        {{0, 0}, {0, 0}, {1, 0}, 0},     {{0, 0}, {1, 0}, {1 + 1e-13, 0}, 0},
        {{0, 0}, {1, 0}, {2, 0.03}, 1},                                  // 1.7 degrees
        {{0, 0}, {1, 0}, {2, 0.04}, 3},                                  // 2.3 degrees
        {{0, 0}, {1, 0}, {2, -0.04}, 4}, {{0, 0}, {1, 0}, {0, 0.01}, 2}, // reversal within 2 degrees
        {{0, 0}, {1, 0}, {0, 0.1}, 3},
    };
    for (const Case& k : cases)
        EXPECT_EQ(apx::ClassifyCorner(k.a, k.b, k.c), k.cls) << k.c.x << "," << k.c.y;
}

TEST(ApxPreparation, CleaningTable)
{
    struct Case
    {
        const char* name;
        bool closed;
        std::vector<Point> in;
        std::vector<Point> out;
        std::vector<int> classes;
    } cases[] = {
        {"clockwise square with a repeated corner",
         true,
         {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}},
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         {4, 4, 4, 4}},
        {"spike: its predecessor is classified again",
         true,
         {{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 3}, {1, 2.0}, {0, 2}},
         {{0, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}},
         {3, 3, 3, 1, 3}},
        {"three points in a line", true, {{0, 0}, {1, 0}, {2, 0}}, {}, {}},
        {"open polyline with a duplicate",
         false,
         {{0, 0}, {1, 0}, {1, 0}, {2, 1}},
         {{0, 0}, {1, 0}, {2, 1}},
         {1, 3, 1}},
        {"open, with a reversal", false, {{0, 0}, {2, 0}, {1, 0.01}, {1, 1}}, {{0, 0}, {1, 0.01}, {1, 1}}, {1, 3, 1}},
    };
    for (const Case& k : cases) {
        CurveList list;
        AddCurve(list, k.closed, k.in);
        apx::RemoveShortCurves(list);
        if (k.out.empty()) {
            EXPECT_TRUE(list.Curves().empty()) << k.name;
            continue;
        }
        // A fatal check, because the lines below index the first curve.
        ASSERT_EQ(list.Curves().size(), 1u) << k.name;
        EXPECT_EQ(Points(*list.Curves()[0]), k.out) << k.name;
        EXPECT_EQ(Classes(*list.Curves()[0]), k.classes) << k.name;
    }
}

TEST(ApxPreparation, TangentsAndAverageSegmentLength)
{
    CurveList list;
    Curve* open = AddCurve(list, false, {{0, 0}, {2, 0}, {2, 2}});
    Curve* closed = AddCurve(list, true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    apx::ComputeTangents(list);
    const auto vs = open->Vertices();
    EXPECT_EQ(vs[0]->tangent, (Point{1, 0}));
    // An inner vertex takes the unit bisector of its two segment directions, here (1, 0) and (0,
    // 1); the end vertices take the direction of their only segment.
    EXPECT_NEAR(vs[1]->tangent.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(vs[1]->tangent.y, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(vs[2]->tangent, (Point{0, 1}));
    EXPECT_DOUBLE_EQ(open->m_averageSegment, 2.0);   // 4 / (3 - 1)
    EXPECT_DOUBLE_EQ(closed->m_averageSegment, 2.0); // 8 / 4
}

TEST(ApxPreparation, NormalisationIsIndependentOfTranslation)
{
    const std::vector<Point> shape{{0, 0}, {40, 0}, {40, 10}, {0, 10}};
    std::vector<std::vector<Point>> results;
    // Both shifts are exact in binary, and so are the moved corners, so the offset and the two
    // results can be compared without a tolerance.
    for (Point shift : {Point{0, 0}, Point{1234.5, -9876.25}}) {
        CurveList list;
        std::vector<Point> moved;
        for (Point p : shape)
            moved.push_back(p + shift);
        AddCurve(list, true, moved);
        double scale = 0;
        Point offset;
        ASSERT_TRUE(apx::PrepareCurves(list, 1.0, -1.0, scale, offset));
        EXPECT_DOUBLE_EQ(scale, 1.0 / 40.0); // the smaller of 1 / height and 1 / width
        EXPECT_EQ(offset, shift);
        // The tolerances shrink with the points: 1 / 40 = 0.025, stored on the list and on each
        // curve.
        EXPECT_DOUBLE_EQ(list.m_dl, 0.025);
        EXPECT_DOUBLE_EQ(list.Curves()[0]->m_dr, -0.025);
        results.push_back(Points(*list.Curves()[0]));
    }
    EXPECT_EQ(results[0], results[1]);
    // zero height: 1 / width
    CurveList flat;
    AddCurve(flat, false, {{0, 5}, {8, 5}});
    double scale = 0;
    Point offset;
    ASSERT_TRUE(apx::PrepareCurves(flat, 1, -1, scale, offset));
    EXPECT_DOUBLE_EQ(scale, 0.125);
}

TEST(ApxPreparation, CoincidentOrNonFinitePointsAreRefusedBeforeNormalising)
{
    CurveList same;
    AddCurve(same, true, {{3, 3}, {3, 3}, {3, 3}});
    // Arbitrary starting value: finding 7 again after the call shows that a refusal leaves the
    // scale alone.
    double scale = 7;
    Point offset{1, 1};
    EXPECT_FALSE(apx::PrepareCurves(same, 1, -1, scale, offset));
    EXPECT_EQ(scale, 7);
    // All three points are still there, so the refusal comes before the cleaning that would have
    // dropped this curve.
    EXPECT_EQ(Points(*same.Curves()[0]).size(), 3u);
    CurveList bad;
    // The other two points differ, so this refusal is due to the NaN and not to a lack of extent.
    AddCurve(bad, true, {{0, 0}, {1, std::numeric_limits<double>::quiet_NaN()}, {1, 1}});
    EXPECT_FALSE(apx::PrepareCurves(bad, 1, -1, scale, offset));
    CurveList inf;
    AddCurve(inf, false, {{0, 0}, {std::numeric_limits<double>::infinity(), 1}});
    EXPECT_FALSE(apx::PrepareCurves(inf, 1, -1, scale, offset));
    // a coincident curve next to one with extent is only dropped
    CurveList mixed;
    AddCurve(mixed, true, {{3, 3}, {3, 3}, {3, 3}});
    AddCurve(mixed, true, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(apx::PrepareCurves(mixed, 1, -1, scale, offset));
    EXPECT_EQ(mixed.Curves().size(), 1u);
}
