// The cutter projection: runs on, off and across a height model, the lowest Z, the reduction with its turn rule,
// projected toolpaths, and unusable projectors.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "tests/machining/mcTestContours.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Passed as the lift height to each ProjectContour call here. It lies far above the model's
// surface at 2.0, so a z of 10 in a result can only mean a lifted point.
constexpr float kLift = 10.0f;

// Collects the start point and then the end of each span, so a contour of n spans gives n + 1
// points. The contour is only read and stays with the caller.
std::vector<gePoint3> Points(const vdContour& c)
{
    std::vector<gePoint3> out{c.StartPoint3D()};
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos)->EndPoint3D());
    return out;
}

// Gives each test a flat model of 10 x 10 mm with its surface at 2.0 and a projector set up on it.
// Tests may refill the model after SetUp, because the projector reads it when it projects.
class CutterProjector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unit setting and the material block are shared by the whole process, so both are set
        // again before each test instead of relying on what an earlier one left.
        utSetInMM(true);
        mcGetMaterialBlock().SetBlock(true, 10.0, 10.0, 10.0, BLC, gePoint2(0, 0), Z_TOP);
        model.Fill(2.0f, false);
        data.m_inMM = true;
        data.m_diameter = 1.0;
        tool = std::make_unique<mcEndMillTool>(data, 0.0, false);
        // The projector gets plain pointers to the tool and the model, so both must exist before
        // this call and stay alive while it is in use.
        projector.Init(tool.get(), &model, true, false, -model.GetBaseZ(), true, nullptr);
    }

    // Projects an open polyline through the given points. The default lowest Z of -100 lies far
    // below the surface, so the limit plays no part unless a test passes its own. The caller owns
    // the returned contour, which may be null.
    vdContour* Project(std::initializer_list<std::pair<double, double>> points, float lowest = -100.0f)
    {
        std::unique_ptr<vdContour> c(mcTestPolygon(points, false, 0.001));
        return projector.ProjectContour(c.get(), false, 0.001, kLift, 0.0f, lowest);
    }

    cmMeshModel model{20, 20, 10.0, 10.0}; // cells of 0.5 from the origin
    mcToolData data;
    std::unique_ptr<mcEndMillTool> tool;
    // Declared last so that it is destroyed first, before the tool and the model it was given
    // pointers to.
    mcCutterProjector projector;
};

TEST_F(CutterProjector, ARunOnTheModelFollowsItsSurface)
{
    ASSERT_TRUE(projector.IsUsable());
    std::unique_ptr<vdContour> c(Project({{1, 5}, {9, 5}}));
    ASSERT_TRUE(c);
    const auto p = Points(*c);
    ASSERT_EQ(p.size(), 2u); // the samples on the flat model reduce to the two ends
    EXPECT_NEAR(p[0].z, 2.0, 1e-6);
    EXPECT_NEAR(p[1].x, 9.0, 1e-9);
    EXPECT_NEAR(p[1].z, 2.0, 1e-6);
}

// The run enters the model at x = 0. The expected result is (0, 5, 10), straight down to (0, 5,
// 2), then along the surface to (5, 5, 2); the stretch from x = -5 leaves no point of its own.
TEST_F(CutterProjector, ARunStartingOffTheModelDescendsFromTheLiftHeight)
{
    std::unique_ptr<vdContour> c(Project({{-5, 5}, {5, 5}}));
    ASSERT_TRUE(c);
    const auto p = Points(*c);
    ASSERT_EQ(p.size(), 3u); // the level start at the lift height is removed
    EXPECT_NEAR(p[0].x, 0.0, 1e-9);
    EXPECT_NEAR(p[0].z, kLift, 1e-6);
    EXPECT_NEAR(p[1].x, 0.0, 1e-9);
    EXPECT_NEAR(p[1].z, 2.0, 1e-6);
    EXPECT_NEAR(p[2].x, 5.0, 1e-9);
}

// The path leaves over the edge x = 10 at y = 5, turns at x = 14 outside the model and comes back
// over the same edge at y = 8. Both ends lie on the model, so the first and last points must be at
// surface height.
TEST_F(CutterProjector, ARunLeavingTheModelLiftsAndDescendsWhereItReenters)
{
    std::unique_ptr<vdContour> c(Project({{2, 5}, {14, 5}, {14, 8}, {2, 8}}));
    ASSERT_TRUE(c);
    const auto p = Points(*c);
    ASSERT_GE(p.size(), 5u);
    EXPECT_NEAR(p.front().z, 2.0, 1e-6);
    EXPECT_NEAR(p.back().z, 2.0, 1e-6);
    // Collected over the whole loop, since only some of the points are at the lift height and a
    // check on each one would fail on the surface points.
    bool lifted = false;
    for (const gePoint3& q : p) {
        lifted = lifted || std::fabs(q.z - kLift) < 1e-6;
        EXPECT_LE(q.x, 10.0 + 1e-9); // nothing is kept beyond the model but the lift above its last point
    }
    EXPECT_TRUE(lifted);
}

TEST_F(CutterProjector, NoPointLiesBelowTheLowestZ)
{
    // Refilling after Init is enough to change the result. The surface at -20 now lies below the
    // limit of -10 passed next, so each point of the diagonal run has to be raised to -10.
    model.Fill(-20.0f, false);
    std::unique_ptr<vdContour> c(Project({{1, 1}, {9, 9}}, -10.0f));
    ASSERT_TRUE(c);
    for (const gePoint3& q : Points(*c)) {
        EXPECT_NEAR(q.z, -10.0, 1e-6);
    }
}

// Covers the two rules of the reduction separately: the distance from the straight run, and the
// turn that is kept however large the tolerance is.
TEST_F(CutterProjector, ReductionKeepsTurnsOfMoreThanAbout42Degrees)
{
    std::vector<gePoint3> line;
    for (int i = 0; i <= 1000; ++i)
        line.emplace_back(i * 0.01, 0.0, 0.0);
    std::vector<gePoint3> out;
    // The 1001 points lie on one line, so only its two ends remain. The return value is the number
    // of points kept.
    EXPECT_EQ(ReducePolyline(line.data(), int(line.size()), 0.001, out), 2);

    // Within a large tolerance a turn of 30 degrees is smoothed away, one of 50 degrees is kept.
    for (const auto& [degrees, kept] : {std::pair{30.0, 2}, std::pair{50.0, 3}}) {
        const double r = degrees * 3.14159265358979 / 180.0;
        // The bend sits at (1, 0) between two legs of length 1, so its distance from the chord is
        // below 1 and far within the tolerance of 100. By distance alone both bends would reduce
        // to 2 points; the third point at 50 degrees comes from the turn rule.
        std::vector<gePoint3> bend = {{0, 0, 0}, {1, 0, 0}, {1 + std::cos(r), std::sin(r), 0}};
        EXPECT_EQ(ReducePolyline(bend.data(), 3, 100.0, out), kept) << degrees;
    }
    // The middle point is 0.0005 off the line between its neighbours. FitsStraightLine takes the
    // squared tolerance, so 0.001 squared accepts the point and 0.0001 squared rejects it.
    const gePoint3 a[3] = {{0, 0, 0}, {1, 0.0005, 0}, {2, 0, 0}};
    EXPECT_TRUE(FitsStraightLine(a, 0, 2, 0.001 * 0.001));
    EXPECT_FALSE(FitsStraightLine(a, 0, 2, 0.0001 * 0.0001));
}

// Compares ReducePolyline with a slow reference on 801 points. A shortcut for straight runs may
// save tests but must not change which points are kept.
TEST_F(CutterProjector, ReductionOfStraightRunsGivesWhatTheTestOfEveryPointGives)
{
    // The plain rule: every point tested against the run from the anchor.
    auto plain = [](const std::vector<gePoint3>& p, double tol) {
        std::vector<gePoint3> out{p[0]};
        int anchor = 0;
        for (int j = 1; j < int(p.size()); ++j)
            if (!FitsStraightLine(p.data(), anchor, j, tol * tol)) {
                // When the run from the anchor to j no longer fits, the point before j is the last
                // one that did. It is kept and becomes the new anchor; j needs no second test,
                // since no point lies between the two.
                out.push_back(p[size_t(j - 1)]);
                anchor = j - 1;
            }
        out.push_back(p.back());
        return out;
    };
    // Level runs along the axes, a run doubling back on itself, a sloped run and small wiggles.
    std::vector<gePoint3> p;
    for (int i = 0; i <= 300; ++i)
        p.emplace_back(i * 0.1, 0.0, 1.0);
    for (int i = 1; i <= 200; ++i)
        p.emplace_back(30.0, i * 0.1, 1.0);
    for (int i = 1; i <= 100; ++i)
        p.emplace_back(30.0, 20.0 - i * 0.1, 1.0);
    // The height cycles through 0, 0.0004 and 0.0008 above 1.0, so the tolerances tried below lie
    // on both sides of the wiggle.
    for (int i = 1; i <= 200; ++i)
        p.emplace_back(30.0 + i * 0.03, 10.0 + i * 0.07, 1.0 + 0.0004 * (i % 3));
    for (double tol : {0.0, 0.0001, 0.001, 0.1}) {
        std::vector<gePoint3> fast;
        ReducePolyline(p.data(), int(p.size()), tol, fast);
        const std::vector<gePoint3> slow = plain(p, tol);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i. The coordinates are compared exactly, as kept points are input points and not
        // computed ones.
        ASSERT_EQ(fast.size(), slow.size()) << tol;
        for (size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].x, slow[i].x) << tol << " " << i;
            EXPECT_EQ(fast[i].y, slow[i].y) << tol << " " << i;
        }
    }
}

TEST_F(CutterProjector, ProjectedToolpathsCarryTheirToleranceAndRapidsAloneGiveNone)
{
    // Builds a toolpath of one rapid, followed on request by a plunge, a feed and a retract. Each
    // writer returns the bytes it wrote, so o has to be advanced by each result for the next
    // record to follow on.
    auto make = [&](bool cut) {
        auto t = std::make_unique<mcToolpath>(QStringLiteral("Flat"), new mcEndMillTool(data, 0.0, false),
                                              mcToolpathPosData(), nullptr);
        mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* b, int o) {
            mcMovePoint c(0, 0, 20);
            o += WritePointRecord(MT_START, c, b, o);
            o += WriteMoveRecord(MT_RAPID, c, mcMovePoint(1, 1, 6), b, o);
            if (cut) {
                o += WriteMoveRecord(MT_PLUNGE, mcMovePoint(1, 1, 6), mcMovePoint(1, 1, -1), b, o);
                o += WriteMoveRecord(MT_FEED, mcMovePoint(1, 1, -1), mcMovePoint(8, 1, -1), b, o);
                o += WriteMoveRecord(MT_RETRACT, mcMovePoint(8, 1, -1), mcMovePoint(8, 1, 6), b, o);
            }
            o += WritePointRecord(MT_END, mcMovePoint(0, 0, 20), b, o);
            return o;
        });
        // The stream's buffer is released to the toolpath together with its size, so the built
        // stream no longer owns it.
        t->SetMoves(built.data.release(), built.size);
        return t;
    };
    auto flat = make(true);
    std::unique_ptr<mcContourGroupToolpath> p(projector.ProjectToolpath(flat.get(), 0.01, false, mcGetMaterialBlock()));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->IsEmpty());
    EXPECT_DOUBLE_EQ(p->GetDouble(QStringLiteral("_3dToolpathTolerance"), 0.0, false), 0.01);
    EXPECT_EQ(p->GetDepths().m_depths, (std::vector<double>{0.0}));
    std::unique_ptr<mcContourGroupToolpath> moves(projector.ProjectMoves(flat.get(), 0.01, true, mcGetMaterialBlock()));
    ASSERT_TRUE(moves);
    EXPECT_FALSE(moves->IsEmpty());
    // The same stream without its three cutting records leaves nothing to project, and both calls
    // answer with null instead of an empty toolpath.
    auto rapids = make(false);
    EXPECT_EQ(projector.ProjectToolpath(rapids.get(), 0.01, false, mcGetMaterialBlock()), nullptr);
    EXPECT_EQ(projector.ProjectMoves(rapids.get(), 0.01, false, mcGetMaterialBlock()), nullptr);
}

TEST_F(CutterProjector, AnUnusableProjectorGivesNothing)
{
    mcCutterProjector none;
    // A null model is enough to make the projector unusable, even with a valid tool.
    none.Init(tool.get(), nullptr, true, false, 0.0f, true, nullptr);
    EXPECT_FALSE(none.IsUsable());
    std::unique_ptr<vdContour> c(mcTestPolygon({{1, 1}, {5, 5}}, false));
    EXPECT_EQ(none.ProjectContour(c.get(), false, 0.01, kLift, 0, 0), nullptr);
    // From here on the fixture's usable projector is called, so each null comes from the input: a
    // tolerance of zero, no points, and a group without contours.
    EXPECT_EQ(projector.ProjectContour(c.get(), false, 0.0, kLift, 0, 0), nullptr);
    EXPECT_EQ(projector.ProjectPolyline2D(nullptr, 0, false, 0.01, kLift, 0, 0), nullptr);
    vdContourGroup empty(true);
    EXPECT_EQ(projector.ProjectContourGroup(&empty, false, 0.01, kLift, 0, 0), nullptr);
}

} // namespace
