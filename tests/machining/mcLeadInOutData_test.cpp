// Leads, overcuts and tabs settings: the lead contours joined to closed contours, the clearance check that trims
// a lead crossing a neighbour or drops one on the wrong side of its contour, and the stored keys.

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcTabFormData.h"
#include "tests/machining/mcTestContours.h"
#include "util/utParameterObject.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

constexpr double kTol = 0.01;

// Returns a contour the caller has to take over, either in a unique_ptr or by adding it to a
// group.
vdContour* Polygon(std::initializer_list<std::pair<double, double>> points, bool close = true)
{
    return mcTestPolygon(points, close, kTol);
}

// A 50 x 30 rectangle, anticlockwise from the origin.
vdContour* Rectangle()
{
    // Leads attach at the start point (0, 0). The first span leaves it along +x and the last one
    // comes down the left side to it, and these two directions decide where the leads lie.
    return Polygon({{0, 0}, {50, 0}, {50, 30}, {0, 30}});
}

// Compares x and y only; the height of the lead points is not checked.
void ExpectPoint(const gePoint3& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Holds the rectangle as the only contour, with a lead length and an arc radius of 5. The lead-in
// stays off until a test turns it on, and the other settings keep their defaults.
class Leads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetInMM(true);
        group.AddTail(Rectangle());
        leads.LeadLength = 5.0;
        leads.CircularLeadRadius = 5.0;
    }
    const vdContour* Rect() const { return group.GetHead(); }

    vdContourGroup group{true};
    mcLeadInOutData leads;
};

TEST_F(Leads, NothingIsAddedWithoutALeadIn)
{
    mcLeadInOutData defaults;
    // Starts as true so the check below proves that AddLeads clears the flag itself.
    bool changed = true;
    std::unique_ptr<vdContourGroup> copy(defaults.AddLeads(&group, false, changed));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(changed);
    EXPECT_EQ(copy->GetHead()->Count(), 4);

    // The lead-in is the main switch: a lead-out or an overcut alone leaves the contour with its 4
    // spans. The plus signs turn the lambdas into plain function pointers, which gives the list a
    // single element type.
    for (auto set :
         {+[](mcLeadInOutData& d) { d.DoLeadOut = true; }, +[](mcLeadInOutData& d) { d.OvercutDistance = 3; }}) {
        mcLeadInOutData d;
        set(d);
        std::unique_ptr<vdContourGroup> g(d.AddLeads(&group, false, changed));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetHead()->Count(), 4);
    }
    vdContourGroup empty(true);
    leads.DoLeadIn = true;
    EXPECT_EQ(leads.AddLeads(&empty, false, changed), nullptr);
    EXPECT_EQ(leads.AddLeads(nullptr, false, changed), nullptr);
}

// Leads need a closed contour. With the lead-in, lead-out and overcut all requested, the open one
// still comes back with just its own 2 spans.
TEST_F(Leads, AnOpenContourGetsNoLeads)
{
    leads.DoLeadIn = leads.DoLeadOut = true;
    leads.OvercutDistance = 4.0;
    std::unique_ptr<vdContour> open(Polygon({{0, 0}, {10, 0}, {10, 10}}, false));
    bool changed = false;
    std::unique_ptr<vdContour> c(leads.AddLeadsToContour(open.get(), &group, false, changed));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Count(), 2);
}

TEST_F(Leads, StraightLeadAnglesStandAtRightAnglesOrAlongTheContour)
{
    struct Case
    {
        double angle;
        double fromX, fromY; // the lead-in's free end
    };
    // The free end lies at (-5 cos a, -5 sin a) from the start: 60 degrees gives (-2.5, -4.33).
    // Angles outside 0 to 90, such as 120 and -10, give the same lead as 90.
    for (const Case& k :
         {Case{90, 0, -5}, Case{0, -5, 0}, Case{120, 0, -5}, Case{-10, 0, -5}, Case{60, -2.5, -4.330127}}) {
        leads.DoLeadIn = true;
        leads.LinearLeadAngle = k.angle;
        bool changed = false;
        std::unique_ptr<vdContour> in(leads.MakeLeadIn(Rect(), &group, false, changed));
        ASSERT_TRUE(in) << k.angle;
        ASSERT_EQ(in->Count(), 1);
        EXPECT_EQ(in->GetFirstSpan()->Type(), LeadInLine);
        EXPECT_EQ(in->GetTag(), -1);
        EXPECT_NEAR(in->StartPoint3D().x, k.fromX, 1e-6) << k.angle;
        EXPECT_NEAR(in->StartPoint3D().y, k.fromY, 1e-6) << k.angle;
        ExpectPoint(in->EndPoint3D(), 0, 0);
        EXPECT_FALSE(changed);
    }
    // The lead-out at angle 0 continues along the last span (up the left side towards the start).
    leads.LinearLeadAngle = 0;
    bool changed = false;
    std::unique_ptr<vdContour> out(leads.MakeLeadOut(Rect(), nullptr, &group, false, changed));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetFirstSpan()->Type(), LeadOutLine);
    ExpectPoint(out->StartPoint3D(), 0, 0);
    // The last span runs from (0, 30) to (0, 0), so going on for the lead length of 5 ends at (0,
    // -5).
    ExpectPoint(out->EndPoint3D(), 0, -5);
}

// With a radius of 5 a quarter circle is about 7.85 long, so the requested length of 100 is cut
// down to that. The arc turns about (0, -5), from (-5, -5) to the start of the contour.
TEST_F(Leads, AnArcLeadLongerThanAQuarterCircleIsCutToOne)
{
    leads.DoLeadIn = true;
    leads.LeadType = CIRCULAR_LEAD;
    leads.LeadLength = 100.0;
    bool changed = false;
    std::unique_ptr<vdContour> in(leads.MakeLeadIn(Rect(), &group, false, changed));
    ASSERT_TRUE(in);
    ASSERT_EQ(in->Count(), 1);
    const vdSpan* s = in->GetFirstSpan();
    EXPECT_EQ(s->Type(), LeadInArc);
    ExpectPoint(s->StartPoint3D(), -5, -5);
    ExpectPoint(s->EndPoint3D(), 0, 0);
    // The bulge of an arc is the tangent of a quarter of its sweep, so 90 degrees gives tan(22.5
    // degrees), about 0.414. Its sign only tells the direction, hence the absolute value.
    EXPECT_NEAR(std::fabs(static_cast<const vdArcSpan*>(s)->Bulge()), std::tan(3.14159265358979 / 8.0), 1e-9);
    // It arrives at the start along the contour's direction.
    const geVector2 t = s->EndVector(true);
    EXPECT_NEAR(t.x, 1.0, 1e-6);
    EXPECT_NEAR(t.y, 0.0, 1e-6);

    // The lead-out sweeps the other way: it leaves the end tangentially and turns away from the rectangle.
    std::unique_ptr<vdContour> out(leads.MakeLeadOut(Rect(), nullptr, &group, false, changed));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetFirstSpan()->Type(), LeadOutArc);
    // The last span arrives heading down, so the arc leaves in that direction and turns about (-5,
    // 0). It ends at the same point where the lead-in begins.
    ExpectPoint(out->EndPoint3D(), -5, -5);
}

TEST_F(Leads, OvercutsCopyTheStartOfTheContourOrAllOfIt)
{
    leads.OvercutDistance = 60.0;
    std::unique_ptr<vdContour> over(leads.MakeOvercut(Rect()));
    ASSERT_TRUE(over);
    ASSERT_EQ(over->Count(), 2);
    // The 60 are used up as 50 along the bottom and 10 up the right side. The overcut of 200
    // further down exceeds the perimeter of 160 and is limited to one full round of 4 spans.
    ExpectPoint(over->EndPoint3D(), 50, 10);
    leads.OvercutDistance = 200.0;
    std::unique_ptr<vdContour> all(leads.MakeOvercut(Rect()));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count(), 4);

    leads.DoLeadIn = leads.DoLeadOut = true;
    leads.OvercutDistance = 60.0;
    bool changed = false;
    std::unique_ptr<vdContour> joined(leads.AddLeadsToContour(Rect(), &group, false, changed));
    ASSERT_TRUE(joined);
    // One lead-in span, the 4 sides, 2 overcut spans and one lead-out span, joined in that order.
    ASSERT_EQ(joined->Count(), 1 + 4 + 2 + 1);
    EXPECT_EQ(joined->GetFirstSpan()->Type(), LeadInLine);
    EXPECT_EQ(joined->GetLastSpan()->Type(), LeadOutLine);
    ExpectPoint(joined->StartPoint3D(), 0, -5);
    // The lead-out starts where the overcut ends, at (50, 10), and not at the contour's own end.
    // It stands at right angles to the right side and points away from the rectangle.
    ExpectPoint(joined->EndPoint3D(), 55, 10);
}

TEST_F(Leads, ALeadCrossingANeighbourIsTrimmedBeforeTheSampleThatChangesSide)
{
    // The neighbour covers y from -4 to -3 across the lead that runs from (0, -5) to (0, 0). Both
    // ends of the lead are outside it, so only samples along the lead can find the crossing.
    group.AddTail(Polygon({{-2, -4}, {2, -4}, {2, -3}, {-2, -3}}));
    leads.DoLeadIn = true;
    bool changed = false;
    std::unique_ptr<vdContour> in(leads.MakeLeadIn(Rect(), &group, false, changed));
    ASSERT_TRUE(in);
    EXPECT_TRUE(changed);
    // Samples every 5/9 down the lead: the seventh (index 6) lies in the neighbour, so the lead keeps (6 - 1) / 10.
    ExpectPoint(in->StartPoint3D(), 0, -2.5);
    ExpectPoint(in->EndPoint3D(), 0, 0);
}

TEST_F(Leads, ALeadOnTheWrongSideOfItsOwnContourIsDropped)
{
    // An L shape starting at its inner corner: a lead along the first span's line, behind the start, runs
    // through the material the tool stays out of.
    vdContourGroup l(true);
    // The first span goes up from (10, 10), so a lead at angle 0 would come from (10, 5), which is
    // inside the L.
    l.AddTail(Polygon({{10, 10}, {10, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 10}}));
    leads.DoLeadIn = true;
    leads.LinearLeadAngle = 0;
    bool changed = false;
    EXPECT_EQ(leads.MakeLeadIn(l.GetHead(), &l, false, changed), nullptr);
    EXPECT_TRUE(changed);
    // The contour is then cut without a lead-in.
    std::unique_ptr<vdContourGroup> g(leads.AddLeads(&l, false, changed));
    ASSERT_TRUE(g);
    // Just the 6 sides of the L: dropping the lead must not drop the contour.
    EXPECT_EQ(g->GetHead()->Count(), 6);
}

// The values are written while the program works in mm and read while it works in inches, so
// ReadParameters has to convert the lengths: 25.4 becomes 1, 50.8 becomes 2 and 2.54 becomes 0.1.
TEST_F(Leads, SettingsRoundTripThroughTheParameterListWithTheLeadInFlagUnderItsOldName)
{
    leads.DoLeadIn = true;
    leads.LeadType = CIRCULAR_LEAD;
    leads.LeadLength = 25.4;
    leads.CircularLeadRadius = 50.8;
    leads.OvercutDistance = 2.54;
    utParameterObject owner;
    EXPECT_FALSE(mcLeadInOutData::HasParameters(&owner));
    mcLeadInOutData fresh;
    // Reading from an object without the settings reports false, so a caller can tell missing
    // settings from stored ones.
    EXPECT_FALSE(fresh.ReadParameters(&owner));
    ASSERT_TRUE(leads.WriteParameters(&owner));
    EXPECT_TRUE(owner.GetBool(QStringLiteral("_mcldDoRamping"), false, false));
    utSetInMM(false);
    mcLeadInOutData inch;
    ASSERT_TRUE(inch.ReadParameters(&owner));
    // The unit setting is shared by the process, so it goes back to mm as soon as the reading is
    // done.
    utSetInMM(true);
    EXPECT_TRUE(inch.DoLeadIn);
    EXPECT_EQ(inch.LeadType, CIRCULAR_LEAD);
    EXPECT_NEAR(inch.LeadLength, 1.0, 1e-9);
    EXPECT_NEAR(inch.CircularLeadRadius, 2.0, 1e-9);
    EXPECT_NEAR(inch.OvercutDistance, 0.1, 1e-9);
}

// Only three keys are stored, and the missing version does not stop the reading. The distance is
// converted from the unit stored beside it: 2 inches become 50.8 mm.
TEST(TabFormData, ReadsWithoutAVersionAndConvertsTheDistance)
{
    utSetInMM(true);
    utParameterObject owner;
    owner.SetInt(QStringLiteral("tabsNumTabs"), 4);
    owner.SetBool(QStringLiteral("tabsInMM"), false);
    owner.SetDouble(QStringLiteral("tabsTabDistance"), 2.0);
    mcTabFormData d;
    d.ReadParameters(&owner);
    EXPECT_EQ(d.NumTabs, 4);
    EXPECT_NEAR(d.TabDistance, 50.8, 1e-9);
    // Reading also changes the owner: the missing tabsTabAtStart key is there afterwards, while
    // the version key is only added by WriteParameters.
    EXPECT_TRUE(owner.ParameterExists(QStringLiteral("tabsTabAtStart"), UTP_BOOL));
    EXPECT_FALSE(owner.ParameterExists(QStringLiteral("tabsVersion"), UTP_INT));
    utParameterObject written;
    d.WriteParameters(&written);
    EXPECT_EQ(written.GetInt(QStringLiteral("tabsVersion"), 0, false), 1);
    EXPECT_EQ(written.GetInt(QStringLiteral("tabsMaxNumTabs"), 0, false), 10);
}

} // namespace
