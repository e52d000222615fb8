// The profile calculator over small jobs: the sides and what they keep of open vectors, the directions of "Profile
// On", square corners and the tab distance, the pass rule, corner sharpening's depth limit, the inlay offsets and
// the stepped composite, fluting, leads clipped, tab problems, failed recalculations, the preview, and the
// parameters stored into the toolpath and read back (also the plain keys of older files).

#include "strategies/ProfileToolpath.h"

#include "geometry/geBox2.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_profile/ProfileTestJob.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QString Text(unsigned id)
{
    return kfxLoadString(id);
}

QString Stored(mcToolpath* toolpath, const char* key)
{
    return toolpath->GetParameterList().GetString(QString::fromLatin1(key), QString(), false);
}

const mcProfileToolpath& Profile(const mcToolpath* toolpath)
{
    return dynamic_cast<const mcProfileToolpath&>(*toolpath);
}

class ProfileCalculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params.SetName(QStringLiteral("Recorte 1"));
        params.m_cutDepth = 3.0;
        params.m_tolerance = 0.01;
        params.m_profileSide = PROFILE_OUTSIDE;
        SelectSquares({{20, 20, 40}});
    }
    void SelectSquares(std::vector<std::array<double, 3>> squares)
    {
        job.Select([squares](vdContourGroup& g) {
            for (const auto& s : squares)
                g.AddTail(ProfileSquare(s[0], s[1], s[2]));
        });
    }
    mcToolpath* Calculate(bool interactive = true, bool preview = false)
    {
        return CalculateProfileToolpath(interactive, params, tabs, ramping, leads, job.setup, tool.get(), nullptr,
                                        preview);
    }
    geBox2 Extents(const mcToolpath* toolpath) { return toolpath->GetXYExtents(); }

    ProfileTestJob job;
    mcProfileParameterData params;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;
    std::unique_ptr<mcTool> tool = ProfileEndMill(6.0);
};

TEST_F(ProfileCalculator, EachSideCutsItsOwnWayRoundTheVectorAndNamesItsType)
{
    struct Case
    {
        int side;
        double grow;
        const char* type;
    };
    for (const Case& c : {Case{PROFILE_OUTSIDE, 3.0, "Profile Outside"}, Case{PROFILE_INSIDE, -3.0, "Profile Inside"},
                          Case{PROFILE_ON, 0.0, "Profile On"}}) {
        params.m_profileSide = c.side;
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath) << c.type;
        const geBox2 box = Extents(toolpath);
        EXPECT_NEAR(box.MinX(), 20.0 - c.grow, 1e-3) << c.type;
        EXPECT_NEAR(box.MaxX(), 60.0 + c.grow, 1e-3) << c.type;
        EXPECT_NEAR(box.MaxY(), 60.0 + c.grow, 1e-3) << c.type;
        EXPECT_EQ(Stored(toolpath, "ToolpathType"), QLatin1String(c.type));
        EXPECT_EQ(Stored(toolpath, "EditingDialog"), QLatin1String("uiProfileMachineForm"));
    }
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 3);
    EXPECT_TRUE(job.sink.messages.empty());
}

TEST_F(ProfileCalculator, OpenVectorsAreKeptOnTheLineAndWhenTheyAreAllThereIs)
{
    const QString ignored = QString::asprintf(qUtf8Printable(Text(229)), 1, 0, 1);
    struct Case
    {
        int side;
        bool withSquare;
        int messages229;
    };
    for (const Case& c : {Case{PROFILE_OUTSIDE, false, 0}, Case{PROFILE_INSIDE, true, 1}, Case{PROFILE_ON, true, 0}}) {
        job.sink.messages.clear();
        params.m_profileSide = c.side;
        job.Select([&c](vdContourGroup& g) {
            if (c.withSquare)
                g.AddTail(ProfileSquare(20, 20, 40));
            g.AddTail(ProfilePolygon({{100, 100}, {150, 100}, {150, 140}}, false));
        });
        mcToolpath* toolpath = Calculate(true);
        ASSERT_TRUE(toolpath) << c.side;
        EXPECT_EQ(job.Count(ignored), c.messages229) << c.side;
        EXPECT_EQ(job.sink.messages.size(), size_t(c.messages229)) << c.side;
        // The open line is cut (it lies beyond the square) unless it was left out.
        EXPECT_EQ(Extents(toolpath).MaxX() > 140.0, c.messages229 == 0) << c.side;
    }
}

// The first cutting move along an open line tells which way the line is cut.
TEST_F(ProfileCalculator, ProfileOnOpenVectorsRunOppositeWaysForClimbAndConventional)
{
    params.m_profileSide = PROFILE_ON;
    params.KeepStartPoints = true; // else the toolpath itself turns open vectors for its optimised starts
    job.Select([](vdContourGroup& g) { g.AddTail(ProfilePolygon({{10, 50}, {90, 50}}, false)); });
    float startX[2] = {0, 0};
    for (int direction : {0, 1}) {
        params.m_cutDirection = direction;
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath);
        bool found = false;
        for (const mcMoveRecord* r : ProfileCuttingMoves(*toolpath)) {
            if (r->m_type == MT_FEED && std::fabs(r->m_endX - r->m_startX) > 1.0) {
                startX[direction] = r->m_startX;
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found);
    }
    EXPECT_FLOAT_EQ(startX[0], 90.0f); // climb: reversed
    EXPECT_FLOAT_EQ(startX[1], 10.0f);
}

// The signed area swept by the cutting moves that lie on the square ring at `half` about (40, 40): positive when
// that ring is cut anticlockwise.
double RingTurn(const mcToolpath& toolpath, double half)
{
    double area = 0.0;
    for (const mcMoveRecord* r : ProfileCuttingMoves(toolpath)) {
        auto on = [half](float x, float y) {
            return std::fabs(std::max(std::fabs(x - 40.0), std::fabs(y - 40.0)) - half) < 1e-3;
        };
        if (r->m_type == MT_FEED && on(r->m_startX, r->m_startY) && on(r->m_endX, r->m_endY))
            area += double(r->m_startX) * r->m_endY - double(r->m_endX) * r->m_startY;
    }
    return area / 2.0;
}

// Both squares drawn the wrong way round: the containment tree turns the outer one anticlockwise and the island
// clockwise, and conventional cutting keeps those directions.
TEST_F(ProfileCalculator, ProfileOnClosedVectorsAreOrientedByTheirNesting)
{
    params.m_profileSide = PROFILE_ON;
    params.m_cutDirection = 1;
    job.Select([](vdContourGroup& g) {
        g.AddTail(ProfilePolygon({{20, 20}, {20, 60}, {60, 60}, {60, 20}}));
        g.AddTail(ProfilePolygon({{30, 30}, {50, 30}, {50, 50}, {30, 50}}));
    });
    mcToolpath* toolpath = Calculate(false);
    ASSERT_TRUE(toolpath);
    EXPECT_NEAR(RingTurn(*toolpath, 20.0), 1600.0 * Profile(toolpath).GetData().PassDepths.size(), 1e-2);
    EXPECT_NEAR(RingTurn(*toolpath, 10.0), -400.0 * Profile(toolpath).GetData().PassDepths.size(), 1e-2);
}

// A diamond shows the corners: a round offset reaches r + A past each tip, a square one (r + A) x sqrt(2).
TEST_F(ProfileCalculator, SquareCornersAndTheTabDistanceFollowTheAllowance)
{
    job.Select([](vdContourGroup& g) { g.AddTail(ProfilePolygon({{100, 50}, {150, 100}, {100, 150}, {50, 100}})); });
    params.UseTabs = true;
    struct Case
    {
        bool square;
        double allowance;
        double reach;
        double tabDistance;
    };
    const double s2 = std::sqrt(2.0);
    for (const Case& c : {Case{false, 0.5, 3.5, 3.5}, Case{true, 0.5, 3.5 * s2, 3.5}, Case{true, 0.0, 3.0 * s2, 3.0},
                          Case{true, -0.5, 2.5 * s2, 2.5}}) {
        params.CreateSquareCorners = c.square;
        params.m_allowance = c.allowance;
        job.document.tabCalls.clear();
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath) << c.square << c.allowance;
        EXPECT_NEAR(Extents(toolpath).MaxX(), 150.0 + c.reach, 2e-3) << c.square << c.allowance;
        ASSERT_EQ(job.document.tabCalls.size(), 1u);
        EXPECT_NEAR(job.document.tabCalls[0].offset, c.tabDistance, 1e-9) << c.square << c.allowance;
        EXPECT_DOUBLE_EQ(job.document.tabCalls[0].length, 6.0 + params.TabLength);
        EXPECT_DOUBLE_EQ(job.document.tabCalls[0].thickness, params.TabThickness);
    }
}

// A sharp tip is squared only while the corner point lies within 5 x d (plus d) of the arc's centre: d / sin of
// half the tip angle.
TEST_F(ProfileCalculator, SquareCornersStopAtFiveTimesTheOffsetDistance)
{
    params.CreateSquareCorners = true;
    struct Case
    {
        double halfAngle; // degrees
        double reach;     // past the tip
    };
    for (const Case& c : {Case{12.5, 3.0 / std::sin(12.5 * M_PI / 180.0)}, Case{7.5, 3.0}}) {
        const double h = 100.0 * std::tan(c.halfAngle * M_PI / 180.0);
        job.Select([h](vdContourGroup& g) { g.AddTail(ProfilePolygon({{50, 100 - h}, {150, 100}, {50, 100 + h}})); });
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath) << c.halfAngle;
        EXPECT_NEAR(Extents(toolpath).MaxX(), 150.0 + c.reach, 2e-3) << c.halfAngle;
    }
}

TEST_F(ProfileCalculator, PassesAreEqualStepsWithOneMoreAboveATenthOfTheStepdown)
{
    struct Case
    {
        double cut;
        double stepdown;
        std::vector<double> depths;
    };
    for (const Case& c :
         {Case{9.2, 3.0, {9.2 / 3, 2 * 9.2 / 3, 9.2}}, Case{9.4, 3.0, {2.35, 4.7, 7.05, 9.4}}, Case{2.0, 3.0, {2.0}}}) {
        tool = ProfileEndMill(6.0, c.stepdown);
        params.m_cutDepth = c.cut;
        params.m_startDepth = 1.0;
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath);
        const std::vector<double>& got = Profile(toolpath).GetData().PassDepths;
        ASSERT_EQ(got.size(), c.depths.size()) << c.cut;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], 1.0 + c.depths[i], 1e-9) << c.cut << " pass " << i;
    }
}

TEST_F(ProfileCalculator, SharpeningBelowTheConeSaysWhereTheToolReachesItsRadiusAndMakesNothing)
{
    tool = PocketTestVBit(90.0, 6.0); // the cone is 3 deep
    params.m_cutDepth = 4.0;
    params.CornerSharpen = true;
    mcToolpath* edited = Calculate(false);
    ASSERT_FALSE(edited);

    // An existing toolpath being edited stays as it was.
    params.CornerSharpen = false;
    edited = Calculate(false);
    ASSERT_TRUE(edited);
    params.m_toolpathId = edited->GetUUID();
    params.CornerSharpen = true;
    EXPECT_FALSE(Calculate(true));
    const QString expected = QString::asprintf(qUtf8Printable(Text(359)), 2.97, qUtf8Printable(Text(125)));
    ASSERT_EQ(job.sink.messages.size(), 1u);
    EXPECT_EQ(job.sink.messages[0].text, expected);
    EXPECT_EQ(mcGetToolpathManager().FindToolpath(params.m_toolpathId), edited);
}

TEST_F(ProfileCalculator, SharpeningWithinTheConeLiftsTheToolIntoTheCorners)
{
    tool = PocketTestVBit(90.0, 12.0); // the cone is 6 deep
    params.m_cutDepth = 2.0;
    params.m_profileSide = PROFILE_INSIDE;
    params.CornerSharpen = true;
    mcToolpath* toolpath = Calculate(false);
    ASSERT_TRUE(toolpath);
    float lowest = 1e9f, highest = -1e9f;
    for (const mcMoveRecord* r : ProfileCuttingMoves(*toolpath)) {
        if (r->m_type != MT_FEED)
            continue;
        lowest = std::min(lowest, r->m_endZ);
        highest = std::max(highest, r->m_endZ);
    }
    EXPECT_NEAR(lowest, -2.0f, 1e-3f);
    EXPECT_GT(highest, -1.0f); // up towards the surface where the corner is sharpened
}

TEST_F(ProfileCalculator, AFailedRecalculationDeletesTheToolpathItEdited)
{
    for (bool interactive : {true, false}) {
        SelectSquares({{20, 20, 40}});
        params.m_toolpathId = UUID();
        params.m_profileSide = PROFILE_INSIDE;
        mcToolpath* first = Calculate(false);
        ASSERT_TRUE(first);
        params.m_toolpathId = first->GetUUID();
        job.sink.messages.clear();
        SelectSquares({{20, 20, 4}}); // too small for the 6 mm tool inside
        EXPECT_FALSE(Calculate(interactive));
        EXPECT_FALSE(mcGetToolpathManager().FindToolpath(params.m_toolpathId));
        EXPECT_EQ(job.Count(Text(285)), interactive ? 1 : 0);
    }
}

TEST_F(ProfileCalculator, CalculatingAgainReplacesTheToolpathInPlaceWithItsPreview)
{
    mcToolpath* first = Calculate(true, true);
    ASSERT_TRUE(first);
    const UUID id = first->GetUUID();
    params.m_toolpathId = id;
    params.m_cutDepth = 5.0;
    mcToolpath* second = Calculate(true, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetUUID(), id);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    ASSERT_EQ(job.document.previews.size(), 2u);
    const auto& preview = job.document.previews[1];
    EXPECT_EQ(preview.id, id);
    EXPECT_EQ(preview.kind, 0);
    EXPECT_DOUBLE_EQ(preview.width, 6.0);
    EXPECT_TRUE(preview.inMM);
    EXPECT_EQ(job.document.startMarkers, (std::vector<bool>{true, true}));
    ASSERT_TRUE(preview.paths);
    EXPECT_EQ(preview.paths->Count(), 1);
}

TEST_F(ProfileCalculator, ProjectionOntoTheJobsModelReplacesTheFlatToolpathAndKeepsItsParameters)
{
    params.ProjectToolpath = true;
    mcToolpath* flat = Calculate(false); // no model: nothing to project onto
    ASSERT_TRUE(flat);
    EXPECT_TRUE(dynamic_cast<mcProfileToolpath*>(flat));

    cmMeshModel model(100, 100, 100.0, 100.0);
    model.Fill(2.0f, false);
    job.host.model = &model;
    mcToolpath* projected = Calculate(false);
    ASSERT_TRUE(projected);
    EXPECT_FALSE(dynamic_cast<mcProfileToolpath*>(projected));
    EXPECT_EQ(Stored(projected, "EditingDialog"), QLatin1String("uiProfileMachineForm"));
    EXPECT_EQ(projected->GetParameterList().GetInt(QStringLiteral("_ppdVersion"), 0, false), 6);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
    // The cut follows the model's surface, 2 above the flat cut.
    float lowest = 1e9f;
    for (const mcMoveRecord* r : ProfileCuttingMoves(*projected))
        lowest = std::min(lowest, r->m_endZ);
    EXPECT_NEAR(lowest, 2.0f - 3.0f, 1e-3f);
    job.host.model = nullptr;
    params.ProjectToolpath = false;
    EXPECT_TRUE(dynamic_cast<mcProfileToolpath*>(Calculate(false)));
}

// A tolerance other than the default makes the path a toleranced copy: lines within the tolerance.
TEST_F(ProfileCalculator, AToleranceOtherThanTheDefaultTurnsThePathIntoLinesWithinIt)
{
    job.Select([](vdContourGroup& g) {
        auto* c = new vdContour(0, 0.001);
        c->AppendArc(gePoint3(80, 100, 0), gePoint3(120, 100, 0), 1.0);
        c->ArcTo(gePoint3(80, 100, 0), 1.0);
        g.AddTail(c);
    });
    params.m_tolerance = 0.01; // the default 2D tolerance: the path as the offset gives it
    mcToolpath* fine = Calculate(false);
    ASSERT_TRUE(fine);
    params.m_tolerance = 0.2;
    mcToolpath* coarse = Calculate(false);
    ASSERT_TRUE(coarse);
    EXPECT_LT(ProfileCuttingMoves(*coarse).size() * 4, ProfileCuttingMoves(*fine).size());
    // Every corner of the lines lies on the circle of radius 23 within the tolerance.
    for (const mcMoveRecord* r : ProfileCuttingMoves(*coarse)) {
        if (r->m_type != MT_FEED)
            continue;
        const double d = std::hypot(r->m_endX - 100.0, r->m_endY - 100.0);
        EXPECT_LT(std::fabs(d - 23.0), 0.2 + 1e-3);
    }
    EXPECT_DOUBLE_EQ(coarse->GetParameterList().GetDouble(QStringLiteral("_2dToolpathTolerance"), 0, false), 0.2);
}

TEST_F(ProfileCalculator, TheMaterialQuestionIsAskedOfInteractiveCallsOnly)
{
    params.m_cutDepth = 25.0; // the block is 20 thick
    job.sink.answers = {IDCANCEL};
    EXPECT_FALSE(Calculate(true));
    EXPECT_EQ(job.sink.messages.size(), 1u);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    job.sink.messages.clear();
    EXPECT_TRUE(Calculate(false));
    EXPECT_TRUE(job.sink.messages.empty());
    // A diamond drag tool never cuts through.
    tool = std::make_unique<mcDiamondDragTool>(0.5, 90.0, PocketTestToolData(1.0, 1.0, 0.5));
    params.m_profileSide = PROFILE_ON;
    EXPECT_TRUE(Calculate(true));
    EXPECT_TRUE(job.sink.messages.empty());
}

TEST_F(ProfileCalculator, TabProblemsAreReportedInEveryCallAndTheToolpathIsMadeWithoutThem)
{
    params.UseTabs = true;
    struct Case
    {
        bool hasTabs;
        double length;
        bool applies;
        unsigned message;
    };
    for (bool interactive : {true, false}) {
        for (const Case& c : {Case{false, 10.0, true, 351}, Case{true, 0.0, true, 350}, Case{true, 10.0, false, 724}}) {
            job.sink.messages.clear();
            job.document.hasTabs = c.hasTabs;
            job.document.applyTabs = c.applies;
            params.TabLength = c.length;
            EXPECT_TRUE(Calculate(interactive)) << c.message;
            ASSERT_EQ(job.sink.messages.size(), 1u) << c.message;
            EXPECT_EQ(job.sink.messages[0].text, Text(c.message));
        }
    }
}

TEST_F(ProfileCalculator, FlutingCutsOnePassAndWarnsWhenItGoesDeeperThanTheStepdown)
{
    params.m_profileSide = PROFILE_ON;
    params.DoFluting = true;
    params.UseTabs = true; // never on a flute
    job.document.hasTabs = false;
    struct Case
    {
        double cut;
        int warnings;
    };
    for (const Case& c : {Case{3.0, 0}, Case{3.01, 1}}) {
        job.sink.messages.clear();
        params.m_cutDepth = c.cut;
        mcToolpath* toolpath = Calculate(false);
        ASSERT_TRUE(toolpath);
        EXPECT_EQ(job.Count(Text(686)), c.warnings) << c.cut;
        EXPECT_EQ(job.sink.messages.size(), size_t(c.warnings));
        ASSERT_EQ(Profile(toolpath).GetData().PassDepths.size(), 1u);
        EXPECT_DOUBLE_EQ(Profile(toolpath).GetData().PassDepths[0], c.cut);
        EXPECT_EQ(toolpath->GetParameterList().GetInt(QStringLiteral("_mcrdRampingType"), -1, false), int(RAMP_SPIRAL));
    }
}

// A circle of 72 sides, so that the lead at its start does not lie along a neighbouring side.
TEST_F(ProfileCalculator, LeadsThatHadToBeClippedAreReportedToTheForm)
{
    job.Select([](vdContourGroup& g) {
        auto* c = ProfilePolygon({{120, 100}});
        for (int i = 1; i <= 72; ++i)
            c->LineTo(100 + 20 * std::cos(i * M_PI / 36), 100 + 20 * std::sin(i * M_PI / 36), 0.0);
        g.AddTail(c);
    });
    params.m_profileSide = PROFILE_INSIDE;
    leads.DoLeadIn = true;
    leads.LeadLength = 60.0; // across the circle and out beyond it
    for (bool interactive : {true, false}) {
        job.sink.messages.clear();
        ASSERT_TRUE(Calculate(interactive));
        EXPECT_EQ(job.Count(Text(440)), interactive ? 1 : 0);
    }
    leads.LeadLength = 2.0;
    job.sink.messages.clear();
    ASSERT_TRUE(Calculate(true));
    EXPECT_EQ(job.Count(Text(440)), 0);
}

TEST(ProfileInlaySteps, TheStepCountRoundsUpWhenTheRestExceedsAFifthOfTheStepover)
{
    struct Case
    {
        double distance, stepover;
        int count;
    };
    for (const Case& c : {Case{2.3, 1.0, 3}, Case{2.1, 1.0, 2}, Case{2.19, 1.0, 2}, Case{2.21, 1.0, 3},
                          Case{0.1, 1.0, 1}, Case{2.0, 0.0, 1}, Case{0.0, 1.0, 1}})
        EXPECT_EQ(ProfileInlayStepCount(c.distance, c.stepover), c.count) << c.distance << " " << c.stepover;
}

TEST_F(ProfileCalculator, TheSteppedMaleInlayIsOneCompositeOfTheStepAndTheDeeperOutline)
{
    params.ProfileMode = PROFILE_STEPPED_MALE_INLAY;
    params.m_cutDepth = 6.0;
    params.InlayStepDepth = 2.0;
    params.InlayStepWidth = 2.0;
    params.m_allowance = 0.3;
    params.UseTabs = true; // on the deeper outline only, which is cut as a male inlay
    mcToolpath* result = Calculate(false, true);
    ASSERT_TRUE(result);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(result);
    ASSERT_TRUE(composite);
    ASSERT_EQ(composite->GetCount(), 2);
    ASSERT_EQ(job.document.tabCalls.size(), 1u);
    EXPECT_NEAR(job.document.tabCalls[0].offset, 3.0 - 0.3 + 2.0, 1e-9);
    EXPECT_EQ(composite->GetParameterList().GetInt(QStringLiteral("_ppdProfileMode"), -1, false), 2);
    EXPECT_EQ(Stored(composite, "EditingDialog"), QLatin1String("uiProfileMachineForm"));
    const auto& step = Profile(composite->GetChild(0)).GetData();
    const auto& outline = Profile(composite->GetChild(1)).GetData();
    // The step is cut to InlayStepDepth; the outline from there down to the cut depth.
    ASSERT_FALSE(step.PassDepths.empty());
    EXPECT_DOUBLE_EQ(step.PassDepths.back(), 2.0);
    EXPECT_FALSE(step.OrientationFromSide);
    EXPECT_DOUBLE_EQ(outline.StartDepth, 2.0);
    EXPECT_DOUBLE_EQ(outline.PassDepths.back(), 6.0);
    // The plug's outline is the square (rounded in by the tool) grown by 2r - |A|: 3 - 0.3 outside the square's
    // sides, the deeper one InlayStepWidth wider still.
    const geBox2 outer = composite->GetChild(1)->GetXYExtents();
    EXPECT_NEAR(outer.MaxX(), 60.0 + 3.0 - 0.3 + 2.0, 2e-3);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    // |A| + w = 2.3 over the stepover 1: three step rings 2.3 / 3 apart around the step's outline, all in the
    // preview after the deeper outline.
    ASSERT_EQ(job.document.previews.size(), 1u);
    const vdContourGroup& preview = *job.document.previews[0].paths;
    ASSERT_EQ(preview.Count(), 5);
    std::vector<double> right;
    for (POSITION pos = preview.GetHeadPosition(); pos;)
        right.push_back(vdContourGroup::GetNext(pos)->BoundingBox2D().MaxX());
    std::sort(right.begin() + 1, right.end());
    EXPECT_NEAR(right[0], 64.7, 2e-3);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(right[size_t(i + 1)], 62.7 + i * 2.3 / 3, 2e-3) << i;
    EXPECT_NEAR(composite->GetChild(0)->GetXYExtents().MaxX(), right[4], 1e-4);
}

TEST_F(ProfileCalculator, FemaleInlayShapesAreOffsetOneByOneAndASmallOneFailsThemAll)
{
    params.ProfileMode = PROFILE_FEMALE_INLAY;
    params.m_profileSide = PROFILE_INSIDE;
    SelectSquares({{20, 20, 40}, {100, 20, 40}});
    mcToolpath* toolpath = Calculate(true);
    ASSERT_TRUE(toolpath);
    const geBox2 box = Extents(toolpath);
    EXPECT_NEAR(box.MinX(), 23.0, 2e-3);
    EXPECT_NEAR(box.MaxX(), 137.0, 2e-3);
    EXPECT_TRUE(job.sink.messages.empty());

    SelectSquares({{20, 20, 40}, {100, 20, 4}});
    EXPECT_FALSE(Calculate(true));
    ASSERT_EQ(job.sink.messages.size(), 2u);
    EXPECT_EQ(job.sink.messages[0].text, Text(690));
    EXPECT_EQ(job.sink.messages[1].text, Text(285));
}

TEST_F(ProfileCalculator, TheParametersAreStoredInTheirOrderAndReadBack)
{
    params.m_allowance = 0.25;
    params.UseTabs = true;
    ramping.DoRamping = true;
    ramping.RampDistance = 33.0;
    leads.DoLeadOut = true;
    leads.LeadLength = 7.0;
    tabs.NumTabs = 4;
    mcToolpath* toolpath = Calculate(false);
    ASSERT_TRUE(toolpath);
    utParameterList& list = toolpath->GetParameterList();
    std::vector<QString> order;
    for (const utParameter* entry : list)
        order.push_back(entry->GetName());
    auto at = [&order](const char* key) {
        return int(std::find(order.begin(), order.end(), QString::fromLatin1(key)) - order.begin());
    };
    EXPECT_LT(at("_ppdVersion"), at("_mcrdVersion"));
    EXPECT_LT(at("_mcrdVersion"), at("_mcldVersion"));
    EXPECT_LT(at("_mcldVersion"), at("EditingDialog"));
    EXPECT_LT(at("EditingDialog"), at("ToolpathType"));
    EXPECT_LT(at("ToolpathType"), at("_2dToolpathTolerance"));
    EXPECT_LT(at("_2dToolpathTolerance"), at("tabsVersion"));
    EXPECT_LT(at("tabsVersion"), int(order.size()));
    EXPECT_EQ(list.GetInt(QStringLiteral("_ppdVersion"), 0, false), 6);

    mcProfileParameterData readParams;
    mcTabFormData readTabs;
    mcRampingData readRamping;
    mcLeadInOutData readLeads;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadProfileParameters(toolpath, readParams, readTabs, readRamping, readLeads, readTool));
    ASSERT_TRUE(readTool);
    EXPECT_DOUBLE_EQ(readTool->GetRadius(true), 3.0);
    EXPECT_EQ(readParams.GetName(), QLatin1String("Recorte 1"));
    EXPECT_EQ(readParams.m_toolpathId, toolpath->GetUUID());
    EXPECT_DOUBLE_EQ(readParams.m_allowance, 0.25);
    EXPECT_TRUE(readParams.UseTabs);
    EXPECT_TRUE(readRamping.DoRamping);
    EXPECT_DOUBLE_EQ(readRamping.RampDistance, 33.0);
    EXPECT_TRUE(readLeads.DoLeadOut);
    EXPECT_DOUBLE_EQ(readLeads.LeadLength, 7.0);
    EXPECT_EQ(readTabs.NumTabs, 4);
    EXPECT_EQ(job.document.selectedGroups, std::vector<int>{1}); // its sources became the selection
}

TEST_F(ProfileCalculator, OlderToolpathsAreReadFromTheirPlainKeysInTheirOwnUnits)
{
    mcToolpath toolpath(QStringLiteral("  Antigo  "), ProfileEndMill(6.0).release(), job.setup, nullptr);
    utParameterList& list = toolpath.GetParameterList();
    list.SetDouble(QStringLiteral("StartDepth"), 0.1);
    list.SetDouble(QStringLiteral("CutDepth"), 0.5);
    list.SetDouble(QStringLiteral("TabLength"), 0.25);
    list.SetBool(QStringLiteral("SquareCorners"), true);
    list.SetBool(QStringLiteral("3dTabs"), true);
    list.SetBool(QStringLiteral("InMM"), false);
    list.SetInt(QStringLiteral("ProfileType"), PROFILE_INSIDE);

    mcProfileParameterData read;
    read.m_allowance = 0.7;  // no key: kept as it is, in the job's units
    read.m_cutDirection = 1; // no key: kept
    read.TabThickness = 2.0; // no key: kept as it is
    mcTabFormData readTabs;
    mcRampingData readRamping;
    readRamping.RampDistance = 11.0;
    mcLeadInOutData readLeads;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadProfileParameters(&toolpath, read, readTabs, readRamping, readLeads, readTool));
    EXPECT_EQ(read.GetName(), QLatin1String("Antigo"));
    EXPECT_NEAR(read.m_startDepth, 2.54, 1e-12);
    EXPECT_NEAR(read.m_cutDepth, 12.7, 1e-12);
    EXPECT_NEAR(read.TabLength, 6.35, 1e-12);
    EXPECT_DOUBLE_EQ(read.m_allowance, 0.7);
    EXPECT_DOUBLE_EQ(read.TabThickness, 2.0);
    EXPECT_TRUE(read.CreateSquareCorners);
    EXPECT_TRUE(read.Use3dTabs);
    EXPECT_EQ(read.m_profileSide, PROFILE_INSIDE);
    EXPECT_EQ(read.m_cutDirection, 1);
    EXPECT_DOUBLE_EQ(readRamping.RampDistance, 11.0); // no ramping set in the list

    // A bare tool record (what a damaged file can hold) has no copy: read as a toolpath without a tool.
    mcToolpath bare(QStringLiteral("Bare"), new mcTool(), job.setup, nullptr);
    EXPECT_FALSE(ReadProfileParameters(&bare, read, readTabs, readRamping, readLeads, readTool));
    EXPECT_FALSE(readTool);

    // Without a job nothing is read.
    job.host.document = nullptr;
    EXPECT_FALSE(ReadProfileParameters(&toolpath, read, readTabs, readRamping, readLeads, readTool));
    EXPECT_FALSE(readTool);
}

} // namespace
