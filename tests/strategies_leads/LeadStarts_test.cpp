// Leads on contours that start at a corner: the lead-in of an inside profile at a corner of a rectangle runs along
// the side before it, so a start the user left free moves to the middle of a long side where the lead fits whole,
// past a neighbour in the way; a lead that fits stays where it is, and one that fits nowhere (or a start the user
// kept) is still clipped and reported with message 440.

#include "strategies/ProfileToolpath.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "tests/machining/mcTestContours.h"
#include "tests/strategies_profile/ProfileTestJob.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lead spans at the head of a contour, and the length of the rest.
double LeadInLength(const vdContour& c)
{
    return c.GetLeadInLength(c.GetTolerance());
}

double OutlineLength(const vdContour& c)
{
    double length = 0.0;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (!s->IsLeadInType())
            length += s->GetLength(c.GetTolerance());
    }
    return length;
}

// The first point of the contour that is not on its lead-in.
gePoint3 OutlineStart(const vdContour& c)
{
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (!s->IsLeadInType())
            return s->StartPoint3D();
    }
    return c.StartPoint3D();
}

// The 50 x 30 rectangle anticlockwise from the origin; the side flag true puts its leads inside.
class FreeLeadStarts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetInMM(true);
        group.AddTail(mcTestPolygon({{0, 0}, {50, 0}, {50, 30}, {0, 30}}));
        leads.DoLeadIn = true;
        leads.LeadLength = 5.0;
        leads.CircularLeadRadius = 5.0;
    }
    std::unique_ptr<vdContourGroup> Add(bool inside, bool freeStarts, bool& changed)
    {
        return std::unique_ptr<vdContourGroup>(leads.AddLeads(&group, inside, changed, freeStarts));
    }

    vdContourGroup group{true};
    mcLeadInOutData leads;
};

TEST_F(FreeLeadStarts, AnInsideLeadAtACornerMovesToTheMiddleOfTheLongestSideWhole)
{
    for (mcLeadType type : {LINEAR_LEAD, CIRCULAR_LEAD}) {
        leads.LeadType = type;
        bool changed = false;
        std::unique_ptr<vdContourGroup> kept = Add(true, false, changed);
        ASSERT_TRUE(kept) << type;
        EXPECT_TRUE(changed) << type; // at the corner the lead is clipped away
        EXPECT_LT(LeadInLength(*kept->GetHead()), 1.0) << type;

        std::unique_ptr<vdContourGroup> moved = Add(true, true, changed);
        ASSERT_TRUE(moved) << type;
        EXPECT_FALSE(changed) << type;
        const vdContour& c = *moved->GetHead();
        EXPECT_NEAR(LeadInLength(c), 5.0, 0.01) << type; // an arc measured along its chords
        EXPECT_TRUE(c.GetFirstSpan()->IsLeadInType()) << type;
        const gePoint3 s = OutlineStart(c);
        EXPECT_NEAR(s.x, 25.0, 1e-9) << type;
        EXPECT_NEAR(s.y, 0.0, 1e-9) << type;
        EXPECT_NEAR(c.EndPoint3D().x, 25.0, 1e-9) << type;
        EXPECT_NEAR(OutlineLength(c), 160.0, 1e-6) << type;
        // The lead's free end lies inside the rectangle.
        const gePoint3 free = c.StartPoint3D();
        EXPECT_TRUE(group.GetHead()->IsPointInside(gePoint2(free.x, free.y))) << type;
        EXPECT_GT(free.y, 1.0) << type;
    }
}

TEST_F(FreeLeadStarts, ALeadThatFitsKeepsItsStartAndOneThatFitsNowhereStaysClipped)
{
    // Outside, the lead at the corner points away from the rectangle and fits.
    bool changed = true;
    std::unique_ptr<vdContourGroup> outside = Add(false, true, changed);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(changed);
    EXPECT_NEAR(LeadInLength(*outside->GetHead()), 5.0, 1e-6);
    EXPECT_NEAR(OutlineStart(*outside->GetHead()).x, 0.0, 1e-9);
    EXPECT_NEAR(OutlineStart(*outside->GetHead()).y, 0.0, 1e-9);

    // Longer than the rectangle is wide: clipped wherever it starts, so the start stays at the corner.
    leads.LeadLength = 55.0;
    std::unique_ptr<vdContourGroup> kept = Add(true, false, changed);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(changed);
    changed = false;
    std::unique_ptr<vdContourGroup> tried = Add(true, true, changed);
    ASSERT_TRUE(tried);
    EXPECT_TRUE(changed);
    EXPECT_EQ(tried->GetHead()->GetCount(), kept->GetHead()->GetCount());
    EXPECT_NEAR(OutlineStart(*tried->GetHead()).x, 0.0, 1e-9);
    EXPECT_NEAR(OutlineStart(*tried->GetHead()).y, 0.0, 1e-9);
}

TEST_F(FreeLeadStarts, ANeighbourAcrossTheLongestSidesMiddleSendsTheStartToTheNextLongest)
{
    // An island just above the bottom side's middle.
    group.AddTail(mcTestPolygon({{22, 2}, {28, 2}, {28, 4}, {22, 4}}));
    bool changed = true;
    std::unique_ptr<vdContourGroup> moved = Add(true, true, changed);
    ASSERT_TRUE(moved);
    const vdContour& c = *moved->GetHead();
    EXPECT_NEAR(LeadInLength(c), 5.0, 1e-6);
    EXPECT_NEAR(OutlineStart(c).x, 25.0, 1e-9);
    EXPECT_NEAR(OutlineStart(c).y, 30.0, 1e-9);
    EXPECT_NEAR(c.StartPoint3D().y, 25.0, 1e-9);
}

// The profile calculator over a 50 x 30 rectangle from (20, 20) with a 6 mm end mill, three millimetres deep.
class LeadsOnRectangles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params.SetName(QStringLiteral("Recorte 1"));
        params.m_cutDepth = 3.0;
        params.m_tolerance = 0.01;
        job.Select([](vdContourGroup& g) { g.AddTail(ProfilePolygon({{20, 20}, {70, 20}, {70, 50}, {20, 50}})); });
        leads.DoLeadIn = true;
    }
    mcToolpath* Calculate()
    {
        job.sink.messages.clear();
        job.document.previews.clear();
        return CalculateProfileToolpath(true, params, tabs, ramping, leads, job.setup, tool.get(), nullptr, true);
    }

    ProfileTestJob job;
    mcProfileParameterData params;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;
    std::unique_ptr<mcTool> tool = ProfileEndMill(6.0);
};

TEST_F(LeadsOnRectangles, InsideAndOutsideProfilesKeepTheirWholeLeadsWithoutMessage440)
{
    struct Case
    {
        int side;
        mcLeadType type;
        double length;
        double radius;
        bool doLeadOut;
    };
    const Case cases[] = {
        {PROFILE_INSIDE, LINEAR_LEAD, 5.0, 5.0, false},   {PROFILE_INSIDE, CIRCULAR_LEAD, 5.0, 5.0, false},
        {PROFILE_OUTSIDE, LINEAR_LEAD, 5.0, 5.0, false},  {PROFILE_OUTSIDE, CIRCULAR_LEAD, 5.0, 5.0, false},
        {PROFILE_INSIDE, LINEAR_LEAD, 10.0, 5.0, true},   {PROFILE_INSIDE, CIRCULAR_LEAD, 7.0, 4.0, true},
    };
    for (const Case& c : cases) {
        const std::string name = "side " + std::to_string(c.side) + " type " + std::to_string(c.type) + " length " +
                                 std::to_string(c.length);
        params.m_profileSide = c.side;
        leads.LeadType = c.type;
        leads.LeadLength = c.length;
        leads.CircularLeadRadius = c.radius;
        leads.DoLeadOut = c.doLeadOut;
        mcToolpath* toolpath = Calculate();
        ASSERT_TRUE(toolpath) << name;
        EXPECT_EQ(job.Count(kfxLoadString(440)), 0) << name;
        ASSERT_FALSE(job.document.previews.empty()) << name;
        const vdContourGroup& preview = *job.document.previews.back().paths;
        ASSERT_EQ(preview.Count(), 1) << name;
        const vdContour& path = *preview.GetHead();
        // An arc lead is at most a quarter circle, and measured along its chords.
        const double whole = c.type == CIRCULAR_LEAD ? std::min(c.length, M_PI * c.radius / 2.0) : c.length;
        EXPECT_NEAR(LeadInLength(path), whole, 0.01) << name;
        if (c.doLeadOut) {
            EXPECT_TRUE(path.GetLastSpan()->Type() == LeadOutLine || path.GetLastSpan()->Type() == LeadOutArc)
                << name;
        }

        // The tool enters at the lead's free end: its centre at least a radius from the rectangle, on the side
        // that is cut away, and no cutting move takes it nearer the rectangle's edges than its radius.
        const gePoint3 free = path.StartPoint3D();
        const std::vector<const mcMoveRecord*> moves = ProfileCuttingMoves(*toolpath);
        ASSERT_FALSE(moves.empty()) << name;
        EXPECT_NEAR(moves.front()->m_endX, free.x, 1e-3) << name;
        EXPECT_NEAR(moves.front()->m_endY, free.y, 1e-3) << name;
        for (const mcMoveRecord* m : moves) {
            const double x = m->m_endX, y = m->m_endY;
            if (c.side == PROFILE_INSIDE) {
                EXPECT_TRUE(x > 23.0 - 1e-3 && x < 67.0 + 1e-3 && y > 23.0 - 1e-3 && y < 47.0 + 1e-3)
                    << name << " at " << x << ", " << y;
            } else {
                const double dx = std::max({20.0 - x, 0.0, x - 70.0});
                const double dy = std::max({20.0 - y, 0.0, y - 50.0});
                EXPECT_GT(std::hypot(dx, dy), 3.0 - 1e-3) << name << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(LeadsOnRectangles, LeadsThatCannotFitOrAStartTheUserKeptAtTheCornerStillShowMessage440)
{
    struct Case
    {
        mcLeadType type;
        double length;
        double radius;
        bool keepStart;
    };
    // Longer than the 44 x 24 inside path is wide at every start, or kept at the corner where it runs along a side.
    for (const Case& c : {Case{LINEAR_LEAD, 50.0, 5.0, false}, Case{CIRCULAR_LEAD, 50.0, 30.0, false},
                          Case{LINEAR_LEAD, 5.0, 5.0, true}}) {
        params.m_profileSide = PROFILE_INSIDE;
        params.KeepStartPoints = c.keepStart;
        leads.LeadType = c.type;
        leads.LeadLength = c.length;
        leads.CircularLeadRadius = c.radius;
        ASSERT_TRUE(Calculate()) << c.type << " " << c.length;
        EXPECT_EQ(job.Count(kfxLoadString(440)), 1) << c.type << " " << c.length;
        ASSERT_FALSE(job.document.previews.empty());
        const vdContour& path = *job.document.previews.back().paths->GetHead();
        EXPECT_LT(LeadInLength(path), c.length - 1.0) << c.type << " " << c.length;
    }
}

} // namespace
