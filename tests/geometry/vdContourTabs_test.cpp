// Holding tabs: stretches turned into tab lines on lines, arcs and across the end of closed contours, the 90
// percent cap, overlapping tabs, refusals, and the rectangular and ramped heights of the runs.
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<vdContour> One(const char* text)
{
    auto list = vdContourFixture::Read(text);
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : std::move(list[0]);
}

std::string Text(const vdContour& c)
{
    std::string out;
    vdContourFixture::WriteContour(c, out);
    return out;
}

std::vector<vdSpan*> Spans(const vdContour& c)
{
    std::vector<vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

const vdTabLineSpan* Tab(const vdSpan* s)
{
    return s && s->Type() == TabLine ? fwDynamicCast<vdTabLineSpan>(s) : nullptr;
}

double TabLength(const vdContour& c)
{
    double sum = 0.0;
    for (const vdSpan* s : Spans(c))
        if (Tab(s))
            sum += s->GetLength(c.GetTolerance());
    return sum;
}

void ExpectAt(const gePoint3& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// The spans join in 3D: every span starts where the one before it ends (around the end when closed).
void ExpectJoined(const vdContour& c)
{
    const std::vector<vdSpan*> spans = Spans(c);
    for (size_t i = 1; i < spans.size(); ++i) {
        const gePoint3 a = spans[i - 1]->EndPoint3D();
        const gePoint3 b = spans[i]->StartPoint3D();
        EXPECT_NEAR(a.x, b.x, 1e-9) << i;
        EXPECT_NEAR(a.y, b.y, 1e-9) << i;
        EXPECT_NEAR(a.z, b.z, 1e-9) << i;
    }
    if (c.IsClosed() && spans.size() > 1) {
        EXPECT_NEAR(spans.back()->EndPoint3D().z, spans.front()->StartPoint3D().z, 1e-9) << "across the end";
    }
}

const char* const kLine100 = R"(contour open tol=0.001
  p 0 0 0
  l 100 0 0
end
)";

const char* const kSquare = R"(contour closed tol=0.001
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
  l 0 0 0
end
)";

} // namespace

TEST(ContourTabs, TenOnAStraightSpanOfHundred)
{
    auto c = One(kLine100);
    ASSERT_TRUE(c->CreateTab(gePoint2(50.0, 1.0), 10.0, 2.0, false, 5.0));
    const std::vector<vdSpan*> s = Spans(*c);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->Type(), NormalLine);
    EXPECT_EQ(s[2]->Type(), NormalLine);
    const vdTabLineSpan* tab = Tab(s[1]);
    ASSERT_NE(tab, nullptr);
    EXPECT_NEAR(tab->StartPoint3D().x, 45.0, 1e-9);
    EXPECT_NEAR(tab->EndPoint3D().x, 55.0, 1e-9);
    EXPECT_EQ(tab->Thickness(), 2.0);
    EXPECT_EQ(tab->StartZParameter(), 1.0);
    EXPECT_EQ(tab->EndZParameter(), 1.0);
    // No height yet: that is AddZMovesToTabs' work.
    EXPECT_EQ(tab->StartPoint3D().z, 0.0);
    EXPECT_EQ(tab->EndPoint3D().z, 0.0);
    ExpectJoined(*c);
}

TEST(ContourTabs, RefusalsChangeNothing)
{
    struct Case
    {
        const char* name;
        gePoint2 p;
        double length;
        double thickness;
        double maxDistance;
    };
    const Case cases[] = {
        {"unset point", gePoint2(), 10.0, 2.0, 5.0},
        {"unset x", gePoint2(DBL_MAX, 0.0), 10.0, 2.0, 5.0},
        {"unset y", gePoint2(50.0, DBL_MAX), 10.0, 2.0, 5.0},
        {"zero length", gePoint2(50.0, 0.0), 0.0, 2.0, 5.0},
        {"negative length", gePoint2(50.0, 0.0), -10.0, 2.0, 5.0},
        {"length not a number", gePoint2(50.0, 0.0), std::nan(""), 2.0, 5.0},
        {"zero thickness", gePoint2(50.0, 0.0), 10.0, 0.0, 5.0},
        {"negative thickness", gePoint2(50.0, 0.0), 10.0, -1.0, 5.0},
        {"farther than the limit", gePoint2(50.0, 5.001), 10.0, 2.0, 5.0},
        {"far to the side of an end", gePoint2(-4.0, 4.0), 10.0, 2.0, 5.0},
        // A stretch that runs off the start of an open contour.
        {"centred at the open start", gePoint2(0.0, 0.0), 10.0, 2.0, 5.0},
        {"centred near the open end", gePoint2(97.0, 0.0), 10.0, 2.0, 5.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = One(kLine100);
        const std::string before = Text(*c);
        EXPECT_FALSE(c->CreateTab(k.p, k.length, k.thickness, false, k.maxDistance));
        EXPECT_EQ(Text(*c), before);
        EXPECT_EQ(c->Count(), 1);
    }
    vdContour empty(0.001);
    EXPECT_FALSE(empty.CreateTab(gePoint2(0.0, 0.0), 10.0, 2.0, false, 5.0));
    // Exactly at the limit is accepted, and a stretch that ends exactly at the open end too.
    auto c = One(kLine100);
    EXPECT_TRUE(c->CreateTab(gePoint2(50.0, 5.0), 10.0, 2.0, false, 5.0));
    auto d = One(kLine100);
    EXPECT_TRUE(d->CreateTab(gePoint2(95.0, 0.0), 10.0, 2.0, false, 5.0));
    EXPECT_EQ(d->Count(), 2);
    EXPECT_NEAR(TabLength(*d), 10.0, 1e-9);
}

TEST(ContourTabs, StretchesAndTheirTabLength)
{
    struct Case
    {
        const char* name;
        const char* contour;
        gePoint2 centre;
        double length;
        double expectedTabLength;
        int tabSpans;
    };
    const Case cases[] = {
        // 90 percent of 40: a tab never covers the whole contour.
        {"longer than a closed contour", kSquare, gePoint2(5.0, 0.0), 100.0, 36.0, 5},
        {"exactly 90 percent", kSquare, gePoint2(5.0, 0.0), 36.0, 36.0, 5},
        {"over a corner", kSquare, gePoint2(10.0, 0.0), 4.0, 4.0, 2},
        {"across the end of the list", kSquare, gePoint2(1.0, 0.0), 4.0, 4.0, 2},
        {"on the start point", kSquare, gePoint2(0.0, 0.0), 6.0, 6.0, 2},
        {"longer than an open contour", kLine100, gePoint2(50.0, 0.0), 1000.0, 90.0, 1},
        {"spanning three spans", kSquare, gePoint2(10.0, 5.0), 14.0, 14.0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = One(k.contour);
        const double area = c->GetSignedArea();
        ASSERT_TRUE(c->CreateTab(k.centre, k.length, 1.5, false, 1.0));
        EXPECT_NEAR(TabLength(*c), k.expectedTabLength, 1e-6);
        int tabs = 0;
        for (const vdSpan* s : Spans(*c)) {
            if (Tab(s)) {
                ++tabs;
                EXPECT_EQ(Tab(s)->Thickness(), 1.5);
            }
        }
        EXPECT_EQ(tabs, k.tabSpans);
        // The outline in x and y is unchanged.
        EXPECT_NEAR(c->GetSignedArea(), area, 1e-9);
        EXPECT_EQ(c->IsClosed(), std::string(k.contour) == kSquare);
        ExpectJoined(*c);
    }
}

TEST(ContourTabs, StretchNearlyAllRoundAThinRectangle)
{
    // 100 x 1: 90 percent of the 202 around is 181.8. Centred on the bottom side, the 20.2 left untabbed lie in
    // the middle of the top side, inside one span.
    auto c = One(R"(contour closed tol=0.001
  p 0 0 0
  l 100 0 0
  l 100 1 0
  l 0 1 0
  l 0 0 0
end
)");
    ASSERT_TRUE(c->CreateTab(gePoint2(50.0, 0.0), 1000.0, 1.0, false, 1.0));
    EXPECT_NEAR(TabLength(*c), 181.8, 1e-6);
    double plain = 0.0;
    for (const vdSpan* s : Spans(*c)) {
        if (Tab(s))
            continue;
        plain += s->GetLength(0.001);
        EXPECT_NEAR(s->StartPoint2D().y, 1.0, 1e-12);
        EXPECT_NEAR(s->EndPoint2D().y, 1.0, 1e-12);
        EXPECT_NEAR(0.5 * (s->StartPoint2D().x + s->EndPoint2D().x), 50.0, 1e-6);
    }
    EXPECT_NEAR(plain, 20.2, 1e-6);
    ExpectJoined(*c);
}

TEST(ContourTabs, OverlappingTabsMakeOneRun)
{
    auto c = One(kLine100);
    ASSERT_TRUE(c->CreateTab(gePoint2(40.0, 0.0), 10.0, 2.0, false, 1.0)); // 35 .. 45
    ASSERT_TRUE(c->CreateTab(gePoint2(48.0, 0.0), 10.0, 2.0, false, 1.0)); // 43 .. 53
    EXPECT_NEAR(TabLength(*c), 18.0, 1e-9);
    // Repeating a tab changes nothing.
    const std::string before = Text(*c);
    ASSERT_TRUE(c->CreateTab(gePoint2(40.0, 0.0), 10.0, 2.0, false, 1.0));
    EXPECT_EQ(Text(*c), before);

    ASSERT_TRUE(c->AddZMovesToTabs(false));
    int rises = 0;
    for (const vdSpan* s : Spans(*c)) {
        const gePoint3 a = s->StartPoint3D();
        const gePoint3 b = s->EndPoint3D();
        if (a.x == b.x && a.y == b.y && a.z != b.z)
            ++rises;
        if (a.x > 35.0 + 1e-9 && b.x < 53.0 - 1e-9) {
            EXPECT_EQ(a.z, 2.0);
            EXPECT_EQ(b.z, 2.0);
        }
    }
    EXPECT_EQ(rises, 2); // one rise and one fall: one run
    ExpectJoined(*c);
}

TEST(ContourTabs, RectangularHeights)
{
    auto c = One(R"(contour open tol=0.001
  p 0 0 -5
  l 100 0 -5
end
)");
    ASSERT_TRUE(c->CreateTab(gePoint2(50.0, 0.0), 10.0, 2.0, false, 1.0));
    ASSERT_TRUE(c->AddZMovesToTabs(false));
    const std::vector<vdSpan*> s = Spans(*c);
    ASSERT_EQ(s.size(), 5u);
    const vdTabLineSpan* rise = Tab(s[1]);
    const vdTabLineSpan* top = Tab(s[2]);
    const vdTabLineSpan* fall = Tab(s[3]);
    ASSERT_TRUE(rise && top && fall);
    ExpectAt(rise->StartPoint3D(), 45.0, 0.0, -5.0);
    ExpectAt(rise->EndPoint3D(), 45.0, 0.0, -3.0);
    EXPECT_EQ(rise->StartZParameter(), 0.0);
    EXPECT_EQ(rise->EndZParameter(), 1.0);
    EXPECT_EQ(top->StartPoint3D().z, -3.0);
    EXPECT_EQ(top->EndPoint3D().z, -3.0);
    EXPECT_EQ(top->StartZParameter(), 1.0);
    EXPECT_EQ(top->EndZParameter(), 1.0);
    ExpectAt(fall->StartPoint3D(), 55.0, 0.0, -3.0);
    ExpectAt(fall->EndPoint3D(), 55.0, 0.0, -5.0);
    EXPECT_EQ(fall->StartZParameter(), 1.0);
    EXPECT_EQ(fall->EndZParameter(), 0.0);
    EXPECT_EQ(rise->Thickness(), 2.0);
    EXPECT_EQ(fall->Thickness(), 2.0);
    EXPECT_EQ(s[0]->EndPoint3D().z, -5.0);
    EXPECT_EQ(s[4]->StartPoint3D().z, -5.0);
    ExpectJoined(*c);
}

TEST(ContourTabs, TabAcrossTheEndIsShapedAsOneRun)
{
    auto c = One(kSquare);
    ASSERT_TRUE(c->CreateTab(gePoint2(1.0, 0.0), 4.0, 1.0, false, 1.0)); // (0, 1) .. (0, 0) .. (3, 0)
    ASSERT_TRUE(Tab(c->GetFirstSpan()));
    ASSERT_TRUE(Tab(c->GetLastSpan()));
    ASSERT_TRUE(c->AddZMovesToTabs(false));
    int vertical = 0;
    for (const vdSpan* s : Spans(*c)) {
        const gePoint3 a = s->StartPoint3D();
        const gePoint3 b = s->EndPoint3D();
        if (a.x == b.x && a.y == b.y) {
            ++vertical;
            continue;
        }
        const bool onTab = Tab(s) != nullptr;
        EXPECT_EQ(a.z, onTab ? 1.0 : 0.0);
        EXPECT_EQ(b.z, onTab ? 1.0 : 0.0);
    }
    EXPECT_EQ(vertical, 2);
    ExpectJoined(*c);
    EXPECT_TRUE(c->IsClosed());

    // Ramped, the same tab peaks at its middle (1, 0) on the first span and slopes across the end.
    auto r = One(kSquare);
    ASSERT_TRUE(r->CreateTab(gePoint2(1.0, 0.0), 4.0, 1.0, true, 1.0));
    ASSERT_TRUE(r->AddZMovesToTabs(true));
    int peaks = 0;
    for (const vdSpan* s : Spans(*r)) {
        const gePoint3 a = s->StartPoint3D();
        EXPECT_FALSE(a.x == s->EndPoint3D().x && a.y == s->EndPoint3D().y);
        if (std::fabs(a.z - 1.0) < 1e-9) {
            ++peaks;
            EXPECT_NEAR(a.x, 1.0, 1e-9);
            EXPECT_NEAR(a.y, 0.0, 1e-9);
        }
    }
    EXPECT_EQ(peaks, 1);
    // The end of the list, (0, 0), is half way up.
    EXPECT_NEAR(r->GetFirstSpan()->StartPoint3D().z, 0.5, 1e-9);
    ExpectJoined(*r);
}

TEST(ContourTabs, RampedTabOnOneSpanSplitsAtItsMiddle)
{
    auto c = One(R"(contour open tol=0.001
  p 0 0 -1
  l 30 0 -1
end
)");
    ASSERT_TRUE(c->CreateTab(gePoint2(15.0, 0.0), 10.0, 2.0, true, 1.0)); // 10 .. 20
    ASSERT_TRUE(c->AddZMovesToTabs(true));
    const std::vector<vdSpan*> s = Spans(*c);
    ASSERT_EQ(s.size(), 4u);
    const vdTabLineSpan* up = Tab(s[1]);
    const vdTabLineSpan* down = Tab(s[2]);
    ASSERT_TRUE(up && down);
    ExpectAt(up->StartPoint3D(), 10.0, 0.0, -1.0);
    EXPECT_NEAR(up->EndPoint3D().x, 15.0, 1e-9);
    EXPECT_NEAR(up->EndPoint3D().z, 1.0, 1e-12);
    EXPECT_EQ(up->StartZParameter(), 0.0);
    EXPECT_EQ(up->EndZParameter(), 1.0);
    EXPECT_NEAR(down->StartPoint3D().z, 1.0, 1e-12);
    EXPECT_NEAR(down->EndPoint3D().x, 20.0, 1e-9);
    EXPECT_NEAR(down->EndPoint3D().z, -1.0, 1e-12);
    EXPECT_EQ(down->StartZParameter(), 1.0);
    EXPECT_NEAR(down->EndZParameter(), 0.0, 1e-12);
    EXPECT_TRUE(up->Is3D());
    EXPECT_TRUE(down->Is3D());
    ExpectJoined(*c);
}

TEST(ContourTabs, RampedTabOverSeveralSpansFollowsTheRamp)
{
    // A tab of 8 over the corner at (10, 0) of the square at z = 0 with thickness 1: spans of 4 and 4, the
    // top at the corner. Then one of 10 over three spans: 2, 6 (holding the middle), 2 along the right side.
    auto c = One(kSquare);
    ASSERT_TRUE(c->CreateTab(gePoint2(10.0, 0.0), 8.0, 1.0, true, 1.0));
    ASSERT_TRUE(c->AddZMovesToTabs(true));
    // Along the tab the height at distance u from its start is ramp(u / 8).
    for (const vdSpan* s : Spans(*c)) {
        const gePoint3 a = s->StartPoint3D();
        const gePoint3 b = s->EndPoint3D();
        if (!Tab(s)) {
            EXPECT_EQ(a.z, 0.0);
            EXPECT_EQ(b.z, 0.0);
            continue;
        }
        for (const gePoint3& p : {a, b}) {
            // Distance along the contour from the tab's start (6, 0).
            const double u = p.y == 0.0 ? p.x - 6.0 : 4.0 + p.y;
            const double t = u / 8.0;
            const double expected = t <= 0.5 ? 2.0 * t : 1.0 - (t - 0.5) * 2.0;
            EXPECT_NEAR(p.z, expected, 1e-9) << p.x << " " << p.y;
        }
    }
    EXPECT_NEAR(c->GetSpan(2)->StartPoint3D().z, 1.0, 1e-9);
    ExpectJoined(*c);

    // A ramp over three spans: the middle one is split at the tab's middle.
    auto d = One(R"(contour open tol=0.001
  p 0 0 0
  l 4 0 0
  l 10 0 0
  l 14 0 0
  l 20 0 0
end
)");
    ASSERT_TRUE(d->CreateTab(gePoint2(7.0, 0.0), 10.0, 2.0, true, 1.0)); // 2 .. 12
    ASSERT_TRUE(d->AddZMovesToTabs(true));
    // Nodes: 0, 2, 4, 7 (top), 10, 12, 14, 20.
    const double xs[] = {0.0, 2.0, 4.0, 7.0, 10.0, 12.0, 14.0};
    const double zs[] = {0.0, 0.0, 0.8, 2.0, 0.8, 0.0, 0.0};
    const std::vector<vdSpan*> s = Spans(*d);
    ASSERT_EQ(s.size(), 7u);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s[i]->StartPoint3D().x, xs[i], 1e-9) << i;
        EXPECT_NEAR(s[i]->StartPoint3D().z, zs[i], 1e-9) << i;
    }
    ExpectJoined(*d);
}

TEST(ContourTabs, ArcStretchBecomesChordsAtTheArcsStartZ)
{
    // A circle of radius 10 (four quarter arcs) at z = -2: a tab of 6 on the top.
    std::unique_ptr<vdContour> c(vdContour::CreateCircle(0.0, 0.0, 10.0, 0.01, -2.0));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->CreateTab(gePoint2(0.0, 10.5), 6.0, 1.0, false, 1.0));
    int chords = 0;
    for (const vdSpan* s : Spans(*c)) {
        if (!Tab(s)) {
            EXPECT_TRUE(s->IsArcType());
            continue;
        }
        ++chords;
        EXPECT_EQ(s->StartPoint3D().z, -2.0);
        EXPECT_EQ(s->EndPoint3D().z, -2.0);
        for (const gePoint2& p : {s->StartPoint2D(), s->EndPoint2D()}) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-6);
            EXPECT_GT(p.y, 9.0);
        }
        // Each chord stays within the tolerance of the circle.
        const gePoint2 m((s->StartPoint2D().x + s->EndPoint2D().x) / 2.0,
                         (s->StartPoint2D().y + s->EndPoint2D().y) / 2.0);
        EXPECT_LT(10.0 - std::hypot(m.x, m.y), 0.01 * 1.7);
    }
    EXPECT_GT(chords, 2);
    // The stretch ends where carriages moved by half the length from the nearest point put them. (A carriage
    // takes the parameter of an arc as a fraction of its length, which the arc's own parameter is not, so on
    // arcs the stretch comes out somewhat shorter than asked.)
    std::unique_ptr<vdContour> fresh(vdContour::CreateCircle(0.0, 0.0, 10.0, 0.01, -2.0));
    const vdContourCarriage centre(fresh.get(), gePoint2(0.0, 10.5));
    vdContourCarriage back(centre);
    vdContourCarriage ahead(centre);
    ASSERT_TRUE(back.Move(fresh.get(), -3.0));
    ASSERT_TRUE(ahead.Move(fresh.get(), 3.0));
    const gePoint2 from = back.Position(fresh.get());
    const gePoint2 to = ahead.Position(fresh.get());
    const std::vector<vdSpan*> spans = Spans(*c);
    size_t firstTab = 0;
    while (firstTab < spans.size() && (Tab(spans[firstTab]) || !Tab(spans[(firstTab + 1) % spans.size()])))
        ++firstTab;
    ASSERT_LT(firstTab, spans.size());
    firstTab = (firstTab + 1) % spans.size();
    size_t lastTab = firstTab;
    while (Tab(spans[(lastTab + 1) % spans.size()]))
        lastTab = (lastTab + 1) % spans.size();
    EXPECT_NEAR(spans[firstTab]->StartPoint2D().x, from.x, 1e-9);
    EXPECT_NEAR(spans[firstTab]->StartPoint2D().y, from.y, 1e-9);
    EXPECT_NEAR(spans[lastTab]->EndPoint2D().x, to.x, 1e-9);
    EXPECT_NEAR(spans[lastTab]->EndPoint2D().y, to.y, 1e-9);
    EXPECT_NEAR(TabLength(*c), 6.0, 0.6);
    ExpectJoined(*c);
    EXPECT_TRUE(c->IsClosed());
}

TEST(ContourTabs, CreateTabOnSpanParts)
{
    struct Case
    {
        const char* name;
        double t0;
        double t1;
        int spans;       // after the call
        int tabIndex;    // the tab line, or -1 for none
        double tabStart; // x
        double tabEnd;
    };
    const Case cases[] = {
        {"middle", 0.3, 0.6, 3, 1, 30.0, 60.0},
        {"from the start", 0.00005, 0.4, 2, 0, 0.0, 40.0},
        {"to the end", 0.5, 0.99995, 2, 1, 50.0, 100.0},
        {"nearly whole", 0.004, 0.998, 1, 0, 0.0, 100.0},
        {"long but under 1e-3", 0.5, 0.500009, 1, -1, 0.0, 0.0},
        {"two long", 0.5, 0.52, 3, 1, 50.0, 52.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = One(kLine100);
        ASSERT_TRUE(c->CreateTabOnSpan(c->GetFirstSpan(), k.t0, k.t1, 3.0));
        ASSERT_EQ(c->Count(), k.spans);
        for (int i = 0; i < c->Count(); ++i)
            EXPECT_EQ(Tab(c->GetSpan(i)) != nullptr, i == k.tabIndex) << i;
        if (k.tabIndex >= 0) {
            EXPECT_NEAR(c->GetSpan(k.tabIndex)->StartPoint3D().x, k.tabStart, 1e-9);
            EXPECT_NEAR(c->GetSpan(k.tabIndex)->EndPoint3D().x, k.tabEnd, 1e-9);
        }
        ExpectJoined(*c);
    }
    // On a very short span the length test lets a large fraction through only when it is short in length.
    auto tiny = One(R"(contour open tol=0.0001
  p 0 0 0
  l 0.0015 0 0
end
)");
    ASSERT_TRUE(tiny->CreateTabOnSpan(tiny->GetFirstSpan(), 0.2, 0.6, 1.0)); // 0.0006 long but 40 percent
    EXPECT_EQ(tiny->Count(), 3);
    // A span that is not in the contour cannot be split.
    auto c = One(kLine100);
    vdLineSpan stranger(gePoint3(0.0, 0.0, 0.0), gePoint3(1.0, 0.0, 0.0));
    EXPECT_FALSE(c->CreateTabOnSpan(&stranger, 0.2, 0.5, 1.0));
    EXPECT_FALSE(c->CreateTabOnSpan(nullptr, 0.2, 0.5, 1.0));
}

TEST(ContourTabs, ConvertSpanToTabLines)
{
    auto c = One(R"(contour open tol=0.001
  p 0 0 0
  l 10 0 1
  a 20 0 3 -0.5
end
)");
    vdSpan* line = c->GetSpan(0);
    ASSERT_TRUE(c->ConvertSpanToTabLines(line, 2.0));
    const vdTabLineSpan* tab = Tab(c->GetSpan(0));
    ASSERT_NE(tab, nullptr);
    ExpectAt(tab->StartPoint3D(), 0.0, 0.0, 0.0);
    ExpectAt(tab->EndPoint3D(), 10.0, 0.0, 1.0);
    EXPECT_EQ(tab->Thickness(), 2.0);
    // Already a tab line: stays, thickness and all.
    ASSERT_TRUE(c->ConvertSpanToTabLines(c->GetSpan(0), 5.0));
    EXPECT_EQ(c->GetSpan(0), tab);
    EXPECT_EQ(tab->Thickness(), 2.0);
    // The arc: chords at its start z (1), the end point kept in x and y.
    ASSERT_TRUE(c->ConvertSpanToTabLines(c->GetSpan(1), 2.0));
    EXPECT_GT(c->Count(), 3);
    for (int i = 1; i < c->Count(); ++i) {
        ASSERT_NE(Tab(c->GetSpan(i)), nullptr);
        EXPECT_EQ(c->GetSpan(i)->StartPoint3D().z, 1.0);
        EXPECT_EQ(c->GetSpan(i)->EndPoint3D().z, 1.0);
    }
    ExpectAt(c->EndPoint3D(), 20.0, 0.0, 1.0);

    // A line carrying the tab code without being a tab line becomes a real one.
    auto d = One(kLine100);
    vdSpan* old = d->GetFirstSpan();
    auto* coded = new vdLineSpan(old->StartPoint3D(), old->EndPoint3D(), TabLine);
    ASSERT_TRUE(d->ReplaceSpan(old, coded));
    delete old;
    ASSERT_TRUE(d->ConvertSpanToTabLines(coded, 1.0));
    ASSERT_NE(Tab(d->GetFirstSpan()), nullptr);

    // Refused: nothing, a span of another contour, a point span.
    EXPECT_FALSE(d->ConvertSpanToTabLines(nullptr, 1.0));
    vdLineSpan stranger(gePoint3(0.0, 0.0, 0.0), gePoint3(1.0, 0.0, 0.0));
    EXPECT_FALSE(d->ConvertSpanToTabLines(&stranger, 1.0));
    vdArcSpan strangeArc(gePoint3(0.0, 0.0, 0.0), gePoint3(1.0, 0.0, 0.0), 0.5);
    EXPECT_FALSE(d->ConvertSpanToTabLines(&strangeArc, 1.0));
    vdContour point(0.001);
    ASSERT_TRUE(point.AppendPoint(1.0, 2.0));
    EXPECT_FALSE(point.ConvertSpanToTabLines(point.GetFirstSpan(), 1.0));
    EXPECT_EQ(point.Count(), 1);
}

TEST(ContourTabs, ShapingWithoutRunsAndRefusedRuns)
{
    vdContour empty(0.001);
    EXPECT_TRUE(empty.AddZMovesToTabs(false));
    EXPECT_TRUE(empty.AddZMovesToTabs(true));

    // No tab lines: nothing changes.
    auto plain = One(kSquare);
    const std::string before = Text(*plain);
    EXPECT_TRUE(plain->AddZMovesToTabs(false));
    EXPECT_EQ(Text(*plain), before);

    // Tab lines all round a closed contour, and end to end on an open one: no run to rise from.
    for (const char* text : {kSquare, kLine100}) {
        auto all = One(text);
        for (int i = 0; i < all->Count(); ++i)
            ASSERT_TRUE(all->ConvertSpanToTabLines(all->GetSpan(i), 1.0));
        const std::string tabbed = Text(*all);
        EXPECT_TRUE(all->AddZMovesToTabs(false));
        EXPECT_TRUE(all->AddZMovesToTabs(true));
        EXPECT_EQ(Text(*all), tabbed);
    }

    // ShapeTab's refusals.
    auto c = One(kLine100);
    ASSERT_TRUE(c->CreateTab(gePoint2(50.0, 0.0), 10.0, 2.0, false, 1.0));
    const POSITION plainPos = c->GetHeadPosition();
    const POSITION tabPos = plainPos->next;
    EXPECT_FALSE(c->ShapeTab(nullptr, tabPos, 10.0, false));
    EXPECT_FALSE(c->ShapeTab(tabPos, nullptr, 10.0, false));
    EXPECT_FALSE(c->ShapeTab(tabPos, tabPos, 0.0, false));
    EXPECT_FALSE(c->ShapeTab(tabPos, tabPos, -1.0, true));
    EXPECT_FALSE(c->ShapeTab(plainPos, tabPos, 10.0, false));
    EXPECT_FALSE(c->ShapeTab(tabPos, plainPos, 10.0, true));
    auto other = One(kLine100);
    EXPECT_FALSE(c->ShapeTab(other->GetHeadPosition(), other->GetHeadPosition(), 10.0, false));
    fwDynamicCast<vdTabLineSpan>(vdContour::GetAt(tabPos))->SetThickness(0.0);
    EXPECT_FALSE(c->ShapeTab(tabPos, tabPos, 10.0, false));
    EXPECT_FALSE(c->AddZMovesToTabs(false));
    fwDynamicCast<vdTabLineSpan>(vdContour::GetAt(tabPos))->SetThickness(2.0);
    EXPECT_EQ(c->Count(), 3);
    // A "run" whose walk meets a plain span before its last span.
    auto two = One(kLine100);
    ASSERT_TRUE(two->CreateTab(gePoint2(20.0, 0.0), 10.0, 2.0, false, 1.0));
    ASSERT_TRUE(two->CreateTab(gePoint2(70.0, 0.0), 10.0, 2.0, false, 1.0));
    ASSERT_EQ(two->Count(), 5);
    const POSITION firstTab = two->GetHeadPosition()->next;
    const POSITION secondTab = firstTab->next->next;
    ASSERT_TRUE(Tab(vdContour::GetAt(firstTab)) && Tab(vdContour::GetAt(secondTab)));
    EXPECT_FALSE(two->ShapeTab(firstTab, secondTab, 20.0, true));
    auto three = One(kLine100);
    ASSERT_TRUE(three->CreateTab(gePoint2(20.0, 0.0), 10.0, 2.0, false, 1.0));
    ASSERT_TRUE(three->CreateTab(gePoint2(70.0, 0.0), 10.0, 2.0, false, 1.0));
    const POSITION f3 = three->GetHeadPosition()->next;
    const POSITION l3 = f3->next->next;
    EXPECT_FALSE(three->ShapeTab(f3, l3, 20.0, false));
    EXPECT_FALSE(c->AddZMovesToTab(nullptr, tabPos, vdContour::GetAt(tabPos), vdContour::GetAt(tabPos), 1.0));
    EXPECT_FALSE(c->AddZMovesToTab(tabPos, tabPos, nullptr, vdContour::GetAt(tabPos), 1.0));
}

TEST(ContourTabs, AddZMovesToTabDirectly)
{
    // The thickness handed in wins over the spans' own.
    auto c = One(R"(contour open tol=0.001
  p 0 0 1
  l 4 0 1
  l 8 0 1
  l 12 0 1
end
)");
    ASSERT_TRUE(c->ConvertSpanToTabLines(c->GetSpan(1), 9.0));
    const POSITION pos = c->GetHeadPosition()->next;
    ASSERT_TRUE(c->AddZMovesToTab(pos, pos, vdContour::GetAt(pos), vdContour::GetAt(pos), 0.5));
    ASSERT_EQ(c->Count(), 5);
    ExpectAt(c->GetSpan(1)->StartPoint3D(), 4.0, 0.0, 1.0);
    ExpectAt(c->GetSpan(1)->EndPoint3D(), 4.0, 0.0, 1.5);
    EXPECT_EQ(Tab(c->GetSpan(2))->Thickness(), 0.5);
    EXPECT_EQ(c->GetSpan(2)->StartPoint3D().z, 1.5);
    ExpectAt(c->GetSpan(3)->EndPoint3D(), 8.0, 0.0, 1.0);
    ExpectJoined(*c);
}
