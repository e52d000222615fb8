// The fluting calculator over small vectors: the pass count, the ramp shapes of the three flute types and two
// profiles, the stacking of passes with their links, single plunges, sampling limits, the order of the flutes,
// the publishing of a new and a recalculated toolpath, the calculation that yields nothing, the record kept in the
// toolpath, and the 706 check of the form.

#include "strategies/FlutingToolpath.h"

#include "geometry/vdSpan.h"
#include "machining/mcContourGroupToolpath.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_fluteprism/FeedPoints.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kT = 0.001; // the units tolerance of a millimetre job

vdContour* Line(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y1);
    return c;
}

// A half circle of radius r from (0, 0) to (2 r, 0).
vdContour* HalfCircle(double r)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(0, 0);
    c->ArcTo(gePoint3(2 * r, 0, 0), 1.0);
    return c;
}

// The end points of the feed and plunge moves of the toolpath, in order.

std::vector<gePoint3> Points(const vdContour& c)
{
    std::vector<gePoint3> points{c.StartPoint3D()};
    for (POSITION pos = c.GetHeadPosition(); pos;)
        points.push_back(vdContour::GetNext(pos)->EndPoint3D());
    return points;
}

double MinZ(const vdContour& c)
{
    double z = 0.0;
    for (const gePoint3& p : Points(c))
        z = std::min(z, p.z);
    return z;
}

// The distance along the XY path of a straight flute on the X axis at which it first reaches the depth.
double FirstXAtDepth(const vdContour& c, double depth)
{
    for (const gePoint3& p : Points(c))
        if (p.z <= depth + 1e-9)
            return p.x;
    return NAN;
}

class FluteShapes : public ::testing::Test
{
protected:
    FluteShapes()
    {
        data.CutDepth = 6.0;
        data.FluteType = 0;
        data.RampType = 0;
    }
    std::unique_ptr<vdContour> Shape(const vdContour& vector, int passes = 1, vdContourGroup* preview = nullptr)
    {
        const auto profile = MakeFluteRampProfile(data, kT);
        return ShapeFlute(&vector, data, passes, profile.get(), preview);
    }
    PocketTestJob job;
    mcFlutingParameterData data;
};

TEST(FlutePasses, TruncatedQuotientPlusOneAboveAFifthOfATenth)
{
    struct Case
    {
        double depth, pass;
        int passes;
    };
    const Case cases[] = {{10.0, 3.0, 4}, {9.1, 3.0, 3}, {9.16, 3.0, 4}, {3.0, 3.0, 1}, {4.2, 4.0, 1},
                          {3.15, 3.0, 1}, {0.0, 3.0, 1}, {2.0, 3.0, 1},  {6.0, 0.0, 1}, {-10.0, 3.0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(FlutePassCount(c.depth, c.pass), c.passes) << c.depth << " / " << c.pass;
}

TEST_F(FluteShapes, RampProfilesRunFromTheSurfaceToTheCutDepth)
{
    for (int type : {0, 1}) {
        data.RampType = type;
        const auto profile = MakeFluteRampProfile(data, kT);
        ASSERT_NE(profile, nullptr);
        EXPECT_NEAR(profile->StartPoint3D().x, 0.0, 1e-12);
        EXPECT_NEAR(profile->StartPoint3D().y, 0.0, 1e-12);
        EXPECT_NEAR(profile->EndPoint3D().x, 100.0, 1e-9);
        EXPECT_NEAR(profile->EndPoint3D().y, -6.0, 1e-9);
        for (POSITION pos = profile->GetHeadPosition(); pos;)
            EXPECT_TRUE(vdContour::GetNext(pos)->IsLineType());
        EXPECT_EQ(profile->Count() == 1, type == 0);
    }
}

TEST_F(FluteShapes, WholeLengthRampLinearAndSmooth)
{
    std::unique_ptr<vdContour> line(Line(0, 0, 100, 0));
    // Linear: a straight descent, merged into one line, at half depth half way.
    auto linear = Shape(*line);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->Count(), 1);
    EXPECT_NEAR(linear->StartPoint3D().z, 0.0, 1e-12);
    EXPECT_NEAR(linear->EndPoint3D().z, -6.0, 1e-9);
    EXPECT_NEAR(linear->EndPoint3D().x, 100.0, 1e-9);
    // Smooth: the curve through (12.5, -C/4) and (50, -C) sinks faster than the line at first.
    data.RampType = 1;
    auto smooth = Shape(*line);
    ASSERT_NE(smooth, nullptr);
    EXPECT_GT(smooth->Count(), 1);
    EXPECT_LT(FirstXAtDepth(*smooth, -3.0), 40.0);
    EXPECT_NEAR(smooth->EndPoint3D().z, -6.0, 1e-9);
}

TEST_F(FluteShapes, RampAtTheStartAndRampsAtBothEnds)
{
    std::unique_ptr<vdContour> line(Line(0, 0, 100, 0));
    struct Case
    {
        const char* what;
        int type;
        bool share;
        double ratio, length;
        double fullAt;   // where the full depth is first reached
        double endZ;     // depth at the vector's end
        double levelEnd; // where the level part ends (-1: none checked)
    };
    const Case cases[] = {
        {"share of 30 % at the start", 1, true, 0.3, 0.0, 30.0, -6.0, -1.0},
        {"length 20 at the start", 1, false, 1.0, 20.0, 20.0, -6.0, -1.0},
        {"length beyond the vector", 1, false, 1.0, 500.0, 100.0, -6.0, -1.0},
        {"length 0 plunges at the start", 1, false, 1.0, 0.0, 0.0, -6.0, -1.0},
        {"share of 40 % at both ends", 2, true, 0.4, 0.0, 20.0, 0.0, 80.0},
        {"share of 100 % at both ends: no level middle", 2, true, 1.0, 0.0, 50.0, 0.0, 50.0},
        {"length 10 at both ends", 2, false, 1.0, 10.0, 10.0, 0.0, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.FluteType = c.type;
        data.UseRampRatio = c.share;
        data.RampRatio = c.ratio;
        data.RampLength = c.length;
        auto flute = Shape(*line);
        ASSERT_NE(flute, nullptr);
        EXPECT_NEAR(flute->StartPoint3D().z, 0.0, 1e-12);
        EXPECT_NEAR(FirstXAtDepth(*flute, -6.0), c.fullAt, 0.05);
        EXPECT_NEAR(flute->EndPoint3D().z, c.endZ, 1e-9);
        EXPECT_NEAR(flute->EndPoint3D().x, 100.0, 1e-9);
        EXPECT_NEAR(MinZ(*flute), -6.0, 1e-9);
        if (c.levelEnd >= 0.0) {
            double lastFull = -1.0;
            for (const gePoint3& p : Points(*flute))
                if (p.z <= -6.0 + 1e-9)
                    lastFull = p.x;
            EXPECT_NEAR(lastFull, c.levelEnd, 0.05);
        }
    }
    // A length of 0 goes straight down at the start point.
    data.FluteType = 1;
    data.UseRampRatio = false;
    data.RampLength = 0.0;
    auto plunge = Shape(*line);
    const auto points = Points(*plunge);
    ASSERT_GE(points.size(), 3u);
    EXPECT_NEAR(points[1].x, 0.0, 1e-9);
    EXPECT_NEAR(points[1].z, -6.0, 1e-9);
    // An unknown flute type gives no flute.
    data.FluteType = 3;
    EXPECT_EQ(Shape(*line), nullptr);
}

TEST_F(FluteShapes, ShortVectorsAndPointsAreOnePlungeNeverStacked)
{
    vdContourGroup preview(true);
    std::unique_ptr<vdContour> tiny(Line(5, 5, 5 + 40 * kT, 5));
    auto plunge = Shape(*tiny, 4, &preview);
    ASSERT_NE(plunge, nullptr);
    EXPECT_TRUE(plunge->IsSinglePoint());
    EXPECT_NEAR(plunge->StartPoint3D().x, 5.0, 1e-12);
    EXPECT_NEAR(plunge->StartPoint3D().z, -6.0, 1e-12);
    auto point = std::make_unique<vdContour>(0, 0.01);
    point->AppendPoint(7, 8);
    auto fromPoint = Shape(*point, 4, &preview);
    ASSERT_NE(fromPoint, nullptr);
    EXPECT_TRUE(fromPoint->IsSinglePoint());
    EXPECT_TRUE(preview.IsEmpty());
    // Just above 50 t it is a flute.
    std::unique_ptr<vdContour> longer(Line(5, 5, 5 + 60 * kT, 5));
    auto flute = Shape(*longer, 1, &preview);
    ASSERT_NE(flute, nullptr);
    EXPECT_FALSE(flute->IsSinglePoint());
    EXPECT_EQ(preview.Count(), 1);
    vdContour empty(0, 0.01);
    EXPECT_EQ(Shape(empty), nullptr);
}

TEST_F(FluteShapes, SamplesPerSectionLimitedOnLinesAndOnCurves)
{
    // RampFluteStart samples a line with at most 50 steps, a curve with at most 1,000; the merge within 50 t keeps
    // the bends of the smooth ramp and of the curve. A half circle of radius 500 needs about 110 chords at 50 t.
    data.RampType = 1;
    std::unique_ptr<vdContour> line(Line(0, 0, 1000, 0));
    auto profile = MakeFluteRampProfile(data, kT);
    std::unique_ptr<vdContour> lineLines(line->CreatePolygonizedCopy(kT, 0.0));
    auto onLine = RampFluteStart(profile.get(), lineLines.get(), 1000.0, 1000.0, data);
    ASSERT_NE(onLine, nullptr);
    EXPECT_LE(onLine->Count(), 50);
    std::unique_ptr<vdContour> arc(HalfCircle(500.0));
    std::unique_ptr<vdContour> arcLines(arc->CreatePolygonizedCopy(kT, 0.0));
    auto onCurve = RampFluteStart(profile.get(), arcLines.get(), arcLines->Length(), arcLines->Length(), data);
    ASSERT_NE(onCurve, nullptr);
    EXPECT_GT(onCurve->Count(), 50);
    EXPECT_LE(onCurve->Count(), 1000);
    // Every point of the curve's flute lies on the half circle.
    for (const gePoint3& p : Points(*onCurve))
        EXPECT_NEAR(std::hypot(p.x - 500.0, p.y), 500.0, 0.01);
}

TEST_F(FluteShapes, StackedPassesRunBackAndForthJoinedByLinks)
{
    std::unique_ptr<vdContour> line(Line(0, 0, 100, 0));
    // Two passes: half depth from the end back to the start, then the full pass forwards; no link between them.
    auto two = Shape(*line, 2);
    ASSERT_NE(two, nullptr);
    auto points = Points(*two);
    EXPECT_NEAR(points.front().x, 100.0, 1e-9);
    EXPECT_NEAR(points.front().z, -3.0, 1e-9);
    EXPECT_NEAR(points.back().x, 100.0, 1e-9);
    EXPECT_NEAR(points.back().z, -6.0, 1e-9);
    for (POSITION pos = two->GetHeadPosition(); pos;)
        EXPECT_NE(vdContour::GetNext(pos)->Type(), kFlutePassLinkType);
    // Three passes: forwards at a third, a link straight down at the end, back at two thirds, forwards in full.
    auto three = Shape(*line, 3);
    ASSERT_NE(three, nullptr);
    int links = 0;
    for (POSITION pos = three->GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetNext(pos);
        if (span->Type() != kFlutePassLinkType)
            continue;
        ++links;
        EXPECT_NEAR(span->StartPoint3D().x, 100.0, 1e-9);
        EXPECT_NEAR(span->EndPoint3D().x, 100.0, 1e-9);
        EXPECT_NEAR(span->StartPoint3D().z, -2.0, 1e-9);
        EXPECT_NEAR(span->EndPoint3D().z, -4.0, 1e-9);
    }
    EXPECT_EQ(links, 1);
    points = Points(*three);
    EXPECT_NEAR(points.front().x, 0.0, 1e-9);
    EXPECT_NEAR(points.back().z, -6.0, 1e-9);
    // Ramps at both ends return to the surface: every pass starts where the last ended, no link at all.
    data.FluteType = 2;
    auto ends = Shape(*line, 3);
    for (POSITION pos = ends->GetHeadPosition(); pos;)
        EXPECT_NE(vdContour::GetNext(pos)->Type(), kFlutePassLinkType);
}

class FlutingCalculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.Name = QStringLiteral("Fluting 1");
        data.CutDepth = 6.0;
        job.document.make = [](vdContourGroup& g) {
            g.AddTail(Line(60, 10, 90, 10));
            g.AddTail(Line(10, 10, 40, 10));
        };
    }
    bool Calculate(bool interactive = true)
    {
        return CalculateFlutingToolpath(interactive, &data, &job.setup, tool.get(), nullptr, true);
    }

    PocketTestJob job;
    mcFlutingParameterData data;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0, 2.0);
};

TEST_F(FlutingCalculator, EveryCalculationAddsAToolpathWithItsRecordAndPreview)
{
    ASSERT_TRUE(Calculate());
    ASSERT_TRUE(Calculate());
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    auto* toolpath = dynamic_cast<mcContourGroupToolpath*>(manager.GetToolpath(0));
    ASSERT_NE(toolpath, nullptr);
    utParameterList& list = toolpath->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("Fluting"));
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiFlutingForm"));
    EXPECT_EQ(list.GetInt(QStringLiteral("_mcfpdVersion"), 0, false), 1);
    EXPECT_DOUBLE_EQ(list.GetDouble(QStringLiteral("_mcfpdCutDepth"), 0, false), 6.0);
    // One pass at 0 below the start depth: the contours carry the cut; three passes of 2 reach -6.
    ASSERT_EQ(toolpath->GetDepths().GetCount(), 1);
    EXPECT_NEAR(toolpath->GetBoundingBox().MinZ(), -6.0, 1e-4);
    // The preview: both flutes at one pass, widths from the tool (an end mill: its radius below the surface).
    ASSERT_EQ(job.document.previews.size(), 2u);
    EXPECT_EQ(job.document.previews[0].id, toolpath->GetUUID());
    EXPECT_EQ(job.document.previews[0].kind, 1);
    EXPECT_EQ(job.document.previews[0].paths->Count(), 2);
    EXPECT_TRUE(job.Texts().empty());
}

TEST_F(FlutingCalculator, FlutesOrderedFromHomeWithoutBeingReversed)
{
    // Home at the right: the flute from (60, 10) comes first, and each flute is cut from its own start point.
    job.setup.m_homeX = 100.0f;
    job.setup.m_homeY = 10.0f;
    ASSERT_TRUE(Calculate());
    const auto feeds = FeedPoints(*mcGetToolpathManager().GetToolpath(0));
    ASSERT_FALSE(feeds.empty());
    EXPECT_NEAR(feeds.front()[0], 60.0, 1e-4);
    std::vector<double> startsAtSurface;
    for (const auto& p : feeds)
        if (std::fabs(p[2]) < 1e-6)
            startsAtSurface.push_back(p[0]);
    EXPECT_EQ(startsAtSurface.front(), 60.0);
    ASSERT_GE(startsAtSurface.size(), 2u);
    EXPECT_NEAR(startsAtSurface.back(), 10.0, 1e-4);
    // Home at the left: the other way round.
    job.setup.m_homeX = 0.0f;
    data.ToolpathUUID = UUID();
    ASSERT_TRUE(Calculate());
    EXPECT_NEAR(FeedPoints(*mcGetToolpathManager().GetToolpath(1)).front()[0], 10.0, 1e-4);
}

TEST_F(FlutingCalculator, RecalculationReplacesAndNothingMadeDeletesTheEditedToolpath)
{
    ASSERT_TRUE(Calculate());
    mcToolpathManager& manager = mcGetToolpathManager();
    const UUID id = manager.GetToolpath(0)->GetUUID();
    data.ToolpathUUID = id;
    data.CutDepth = 4.0;
    ASSERT_TRUE(Calculate());
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetToolpath(0)->GetUUID(), id);
    EXPECT_NEAR(manager.GetToolpath(0)->GetBoundingBox().MinZ(), -4.0, 1e-4);
    // Nothing comes out (here: no tool): the recalculation deletes the toolpath and its preview, and says so.
    tool.reset();
    EXPECT_FALSE(Calculate());
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(job.document.removedPreviews, std::vector<UUID>{id});
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(285)});
}

TEST_F(FlutingCalculator, NoSelectionAndNoToolMakeNothing)
{
    job.document.selected = 0;
    EXPECT_FALSE(Calculate(true));
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(102)});
    EXPECT_FALSE(Calculate(false));
    EXPECT_EQ(job.Texts().size(), 1u);
    job.document.selected = 1;
    tool.reset();
    EXPECT_FALSE(Calculate(false));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
}

TEST_F(FlutingCalculator, RecordReadBackForEditingAndRecalculation)
{
    data.StartDepth = 1.5;
    data.FluteType = 2;
    data.RampType = 1;
    data.UseRampRatio = false;
    data.RampLength = 7.0;
    ASSERT_TRUE(Calculate());
    mcToolpath* toolpath = mcGetToolpathManager().GetToolpath(0);
    toolpath->SetName(QStringLiteral("  Fluting 1  "));
    mcFlutingParameterData read;
    mcTool* tool = nullptr;
    ASSERT_TRUE(ReadFlutingParameters(toolpath, read, &tool));
    std::unique_ptr<mcTool> owned(tool);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(read.Name, QStringLiteral("Fluting 1"));
    EXPECT_EQ(read.ToolpathUUID, toolpath->GetUUID());
    EXPECT_DOUBLE_EQ(read.StartDepth, 1.5);
    EXPECT_DOUBLE_EQ(read.CutDepth, 6.0);
    EXPECT_EQ(read.FluteType, 2);
    EXPECT_EQ(read.RampType, 1);
    EXPECT_FALSE(read.UseRampRatio);
    EXPECT_DOUBLE_EQ(read.RampLength, 7.0);
    EXPECT_FALSE(read.NewerVersion);
    toolpath->GetParameterList().SetInt(QStringLiteral("_mcfpdVersion"), 2);
    ASSERT_TRUE(ReadFlutingParameters(toolpath, read, &tool));
    delete tool;
    EXPECT_TRUE(read.NewerVersion);
    // Recalculate All: in place, without messages.
    const UUID id = toolpath->GetUUID();
    ASSERT_TRUE(RecalculateFlutingToolpath(toolpath, job.setup));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    EXPECT_TRUE(job.Texts().empty());
    EXPECT_FALSE(ReadFlutingParameters(nullptr, read, &tool));
    // A bare tool record (what a damaged file can hold) has no copy: read as a toolpath without a tool.
    mcToolpath bare(QStringLiteral("Bare"), new mcTool(), job.setup, nullptr);
    tool = reinterpret_cast<mcTool*>(&bare);
    EXPECT_FALSE(ReadFlutingParameters(&bare, read, &tool));
    EXPECT_EQ(tool, nullptr);
}

TEST(FlutingRampShare, OnlyRampsGivenAsAShareAreChecked)
{
    PocketTestJob job;
    struct Case
    {
        int type;
        bool share;
        double ratio;
        bool ok;
    };
    const Case cases[] = {{1, true, 0.0, false}, {2, true, 1.01, false}, {1, true, -0.5, false}, {2, true, 1.0, true},
                          {1, true, 0.01, true}, {0, true, 5.0, true},   {1, false, 0.0, true},  {2, true, NAN, false}};
    int refused = 0;
    for (const Case& c : cases) {
        mcFlutingParameterData data;
        data.FluteType = c.type;
        data.UseRampRatio = c.share;
        data.RampRatio = c.ratio;
        EXPECT_EQ(CheckFlutingRampShare(data), c.ok) << c.type << " " << c.ratio;
        refused += c.ok ? 0 : 1;
    }
    EXPECT_EQ(job.Texts(), std::vector<QString>(size_t(refused), kfxLoadString(706)));
}

} // namespace
