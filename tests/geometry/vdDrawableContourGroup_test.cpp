// The drawable contour group: drawing through the view interface, its box and its archive record; the drawable
// base and its list.

#include "geometry/vdContourGroup.h"
#include "geometry/vdDrawableContourGroup.h"
#include "geometry/y3dDrawable.h"
#include "geometry/y3dGraphicsView.h"
#include "view3d/y3dDrawableList.h"
#include "platform/fw/fwException.h"
#include "tests/geometry/vdTestSupport.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A view that records what it is asked to draw.
class RecordingView : public y3dGraphicsView
{
public:
    // Each strip stands for one DrawLineStrip call, so the length of strips counts the calls and
    // its order is the drawing order.
    struct Strip
    {
        std::vector<gePoint2> points;
        double z;
        COLORREF colour;
    };
    std::vector<COLORREF> pens;
    std::vector<Strip> strips;

protected:
    void SelectPen(COLORREF colour) override { pens.push_back(colour); }
    void DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour) override
    {
        // The points are copied because the caller's buffer may be gone by the time a test looks
        // at them.
        strips.push_back({std::vector<gePoint2>(points, points + n), z, colour});
    }
};

// Restores millimetres after a test that switches the job to inches.
struct UnitsGuard
{
    explicit UnitsGuard(bool inMM) { utSetInMM(inMM); }
    // The destructor sets millimetres whatever was in force before, so guards do not nest: an
    // inner one would end the outer one's inch setting early. It also runs when a failed ASSERT
    // leaves the test.
    ~UnitsGuard() { utSetInMM(true); }
};

// Each contour is released into the group in the order given. The caller receives a raw pointer
// and must either delete the group or hand it on, as the tests do with a unique_ptr or a drawable.
vdContourGroup* GroupOf(std::vector<std::unique_ptr<vdContour>> contours)
{
    auto* g = new vdContourGroup(true);
    for (auto& c : contours)
        g->AddTail(c.release());
    return g;
}

// The rectangle is the head and the circle the tail, and tests that compare strips by index rely
// on that order. The circle spans 3 to 7 in x and 0.5 to 4.5 in y, so it lies inside the
// rectangle.
vdContourGroup* RectangleAndCircle()
{
    std::vector<std::unique_ptr<vdContour>> cs;
    cs.push_back(vdtest::Polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    cs.push_back(std::unique_ptr<vdContour>(vdContour::CreateCircle(5, 2.5, 2, 0.001, 0)));
    return GroupOf(std::move(cs));
}

TEST(y3dGraphicsView, PenIsSelectedOnlyWhenTheColourChanges)
{
    RecordingView view;
    COLORREF c = 0;
    // Before a first SetPenColour there is no current colour to report, which is why even colour 0
    // has to be selected below.
    EXPECT_FALSE(view.GetPenColour(&c));
    view.SetPenColour(0); // the first colour is always selected, black included
    view.SetPenColour(0);
    view.SetPenColour(RGB(255, 0, 0));
    view.SetPenColour(RGB(255, 0, 0));
    view.SetPenColour(0);
    // Five calls leave three selections: 0, then red, then 0 again. The second call of each pair
    // repeats the current colour and is dropped.
    EXPECT_EQ(view.pens, (std::vector<COLORREF>{0, RGB(255, 0, 0), 0}));
    EXPECT_TRUE(view.GetPenColour(&c));
    EXPECT_EQ(c, 0u);
}

TEST(y3dGraphicsView, PolylineCountsAndShortStrips)
{
    struct Case
    {
        int points;
        int count;
        int drawn; // 0: nothing drawn
    };
    // A count of zero or less means the whole vector, and a count above its size is cut down to
    // it: {5, -3} and {5, 9} both draw 5 points. A strip needs two points, so {5, 1} draws
    // nothing.
    const Case cases[] = {{0, 0, 0},  {1, 0, 0}, {1, 1, 0}, {2, 0, 2}, {5, 0, 5},
                          {5, -3, 5}, {5, 3, 3}, {5, 1, 0}, {5, 9, 5}};
    for (const Case& k : cases) {
        RecordingView view;
        // The polyline call takes no colour; the strip gets the pen colour set here.
        view.SetPenColour(RGB(1, 2, 3));
        std::vector<gePoint2> pts;
        for (int i = 0; i < k.points; ++i)
            pts.emplace_back(i, 2 * i);
        // The answer is true even for the cases that draw nothing; too few points is not a
        // failure.
        EXPECT_TRUE(view.DrawPolyline2D(pts, 1.5, k.count));
        if (k.drawn == 0) {
            EXPECT_TRUE(view.strips.empty()) << k.points << " " << k.count;
            continue;
        }
        ASSERT_EQ(view.strips.size(), 1u);
        EXPECT_EQ(int(view.strips[0].points.size()), k.drawn);
        EXPECT_EQ(view.strips[0].z, 1.5);
        EXPECT_EQ(view.strips[0].colour, RGB(1, 2, 3));
    }
}

TEST(vdDrawableContourGroup, ConstructionDefaults)
{
    vdDrawableContourGroup d(RectangleAndCircle());
    EXPECT_EQ(d.drawTolerance, 0.03);
    EXPECT_EQ(d.GetZ(), 0.0);
    EXPECT_EQ(d.GetColour(), 0u);
    // Construction does not compute the box; it stays invalid until ComputeBoundingBox is called.
    EXPECT_TRUE(d.GetCachedBoundingBox().IsInvalid());
    EXPECT_TRUE(d.IsVisible());
    EXPECT_EQ(d.GetOwnerList(), nullptr);
    EXPECT_FALSE(d.DrawsBackground());
    // The ray runs straight down through (5, 2.5), the middle of both contours, and is still
    // answered with false.
    EXPECT_FALSE(d.HitTest(geRay3(gePoint3(5, 2.5, 10), geVector3(0, 0, -1)), 1.0));
    EXPECT_TRUE(d.IsKindOf(y3dDrawable::ThisClass()));
    EXPECT_STREQ(d.GetRuntimeClass()->m_name, "vdDrawableContourGroup");
    EXPECT_STREQ(y3dDrawable::ThisClass()->m_name, "y3dDrawable");
}

TEST(vdDrawableContourGroup, DrawsEveryContourAtItsHeightInItsColour)
{
    // The raw pointer is kept so that the expected points can be taken from the very contours the
    // drawable was given.
    vdContourGroup* g = RectangleAndCircle();
    vdDrawableContourGroup d(g);
    d.SetZ(2.0);
    d.SetColour(RGB(10, 20, 30));
    RecordingView view;
    EXPECT_TRUE(d.Draw(&view));
    // Two contours are drawn but the pen is selected once, since both use the drawable's colour.
    EXPECT_EQ(view.pens, (std::vector<COLORREF>{RGB(10, 20, 30)}));
    ASSERT_EQ(view.strips.size(), 2u);
    std::vector<gePoint2> rect;
    // The tolerance here has to match the drawable's default of 0.03, or the point counts would
    // differ.
    g->GetHead()->GetPolygonPoints(rect, 0.03);
    ASSERT_EQ(view.strips[0].points.size(), rect.size());
    // Four corners give five points because the closed outline ends where it began.
    EXPECT_EQ(view.strips[0].points.size(), 5u);
    std::vector<gePoint2> circle;
    g->GetTail()->GetPolygonPoints(circle, 0.03);
    ASSERT_EQ(view.strips[1].points.size(), circle.size());
    for (size_t i = 0; i < circle.size(); ++i) {
        // Exact comparison is possible because both sides come from the same polygonization at the
        // same tolerance.
        EXPECT_EQ(view.strips[1].points[i].x, circle[i].x);
        EXPECT_EQ(view.strips[1].points[i].y, circle[i].y);
    }
    for (const auto& s : view.strips) {
        EXPECT_EQ(s.z, 2.0);
        EXPECT_EQ(s.colour, RGB(10, 20, 30));
    }
    // Drawn again in the same colour: the pen stays.
    EXPECT_TRUE(d.Draw(&view));
    EXPECT_EQ(view.pens.size(), 1u);
    EXPECT_EQ(view.strips.size(), 4u);
}

TEST(vdDrawableContourGroup, InchJobPolygonizesAtTheConvertedTolerance)
{
    // The default tolerance of 0.03 mm is about 0.00118 inch, so an inch job cuts the same circle
    // into more chords.
    const double inchTol = 0.03 * 0.03937007874;
    // A circle of radius 50 polygonizes into different counts at the two tolerances.
    auto circle = [] {
        // Every call builds a fresh group, because the reference group is deleted at the end of
        // its block and each drawable needs its own.
        std::vector<std::unique_ptr<vdContour>> cs;
        cs.push_back(std::unique_ptr<vdContour>(vdContour::CreateCircle(0, 0, 50, 0.001, 0)));
        return GroupOf(std::move(cs));
    };
    std::vector<gePoint2> atInch;
    std::vector<gePoint2> atMM;
    {
        std::unique_ptr<vdContourGroup> g(circle());
        g->GetHead()->GetPolygonPoints(atInch, inchTol);
        g->GetHead()->GetPolygonPoints(atMM, 0.03);
    }
    // If both tolerances gave the same count, the loop below could not tell whether the conversion
    // took place.
    ASSERT_NE(atInch.size(), atMM.size());
    for (bool inMM : {true, false}) {
        // The guard lives for one pass and is built before the drawable, so the unit holds during
        // both construction and drawing and is millimetres again afterwards.
        UnitsGuard units(inMM);
        vdDrawableContourGroup d(circle());
        RecordingView view;
        EXPECT_TRUE(d.Draw(&view));
        ASSERT_EQ(view.strips.size(), 1u);
        EXPECT_EQ(view.strips[0].points.size(), inMM ? atMM.size() : atInch.size());
    }
}

TEST(vdDrawableContourGroup, NothingToDrawAndNoView)
{
    vdDrawableContourGroup empty(new vdContourGroup(true));
    RecordingView view;
    // A missing view is a failure, while having nothing to draw is a success. The difference
    // matters to DrawAll, which stops at the first false: an empty drawable must not keep later
    // ones from being drawn.
    EXPECT_FALSE(empty.Draw(nullptr));
    EXPECT_TRUE(empty.Draw(&view));
    EXPECT_TRUE(view.strips.empty());
    // With no contours the box remains invalid instead of collapsing to a point at the origin.
    empty.ComputeBoundingBox();
    EXPECT_TRUE(empty.GetBoundingBox().IsInvalid());

    // A null group is accepted and behaves like an empty one, both in drawing and in the box.
    vdDrawableContourGroup none(nullptr);
    EXPECT_TRUE(none.Draw(&view));
    none.ComputeBoundingBox();
    EXPECT_TRUE(none.GetBoundingBox().IsInvalid());
    EXPECT_TRUE(view.strips.empty());
}

TEST(vdDrawableContourGroup, BoxIsFlatJustBelowTheDrawingHeight)
{
    std::vector<std::unique_ptr<vdContour>> cs;
    cs.push_back(vdtest::Polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    vdDrawableContourGroup d(GroupOf(std::move(cs)));
    d.SetZ(2.0);
    d.ComputeBoundingBox();
    const geBox3& b = d.GetBoundingBox();
    ASSERT_FALSE(b.IsInvalid());
    EXPECT_EQ(b.BLC().x, 0.0);
    EXPECT_EQ(b.BLC().y, 0.0);
    EXPECT_EQ(b.TRC().x, 10.0);
    EXPECT_EQ(b.TRC().y, 5.0);
    // The box sits 0.0001 below the drawing height: 2.0 - 0.0001 = 1.9999. Bottom and top are
    // equal, so it has no thickness, yet it still counts as valid.
    EXPECT_DOUBLE_EQ(b.BLC().z, 1.9999);
    EXPECT_DOUBLE_EQ(b.TRC().z, 1.9999);
    d.InvalidateBoundingBox();
    EXPECT_TRUE(d.GetCachedBoundingBox().IsInvalid());
}

TEST(vdDrawableContourGroup, ArchiveRoundTrip)
{
    vdDrawableContourGroup d(RectangleAndCircle());
    // The three values differ from the constructor's defaults, so a field left out of the record
    // would show up after loading. 0.125 and -3.5 are also exact in binary.
    d.drawTolerance = 0.125;
    d.SetZ(-3.5);
    d.SetColour(RGB(200, 100, 50));
    const vdtest::Bytes bytes = vdtest::StoreObject(&d);

    // Class tag "vdDrawableContourGroup", schema 1, then version 1 and the group's own class tag.
    vdtest::RecordBuilder head;
    head.NewClass("vdDrawableContourGroup").Int(1).NewClass("vdContourGroup");
    // The size is asserted first because std::equal reads as many bytes from the record as the
    // expected head holds.
    ASSERT_GE(bytes.size(), head.bytes.size());
    EXPECT_TRUE(std::equal(head.bytes.begin(), head.bytes.end(), bytes.begin()));
    // The record ends with the tolerance, z and colour.
    vdtest::RecordBuilder tail;
    tail.Double(0.125).Double(-3.5).Int(int32_t(RGB(200, 100, 50)));
    // Reverse iterators line the two up at their last byte, so the length of the group's data in
    // between does not matter.
    EXPECT_TRUE(std::equal(tail.bytes.rbegin(), tail.bytes.rend(), bytes.rbegin()));

    auto back = vdtest::LoadObject<vdDrawableContourGroup>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->drawTolerance, 0.125);
    EXPECT_EQ(back->GetZ(), -3.5);
    EXPECT_EQ(back->GetColour(), RGB(200, 100, 50));
    ASSERT_NE(back->GetGroup(), nullptr);
    EXPECT_EQ(back->GetGroup()->Count(), 2);
    // Storing the loaded object again must give identical bytes, which also covers contour data
    // that the checks above do not look at.
    EXPECT_EQ(vdtest::StoreObject(back.get()), bytes);
}

TEST(vdDrawableContourGroup, CreatedByNameStartsWithToleranceZero)
{
    const fwRuntimeClass* cls = fwRuntimeClass::FromName("vdDrawableContourGroup");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->m_schema, 1);
    EXPECT_EQ(cls->m_base, y3dDrawable::ThisClass());
    std::unique_ptr<fwObject> obj(cls->CreateObject());
    auto* d = fwDynamicCast<vdDrawableContourGroup>(obj.get());
    ASSERT_NE(d, nullptr);
    // An object created by class name has tolerance 0 and no group, unlike the 0.03 of the
    // constructor that takes a group. Loading a record supplies both.
    EXPECT_EQ(d->drawTolerance, 0.0);
    EXPECT_EQ(d->GetGroup(), nullptr);
}

TEST(vdDrawableContourGroup, NullGroupRecordLoads)
{
    vdtest::RecordBuilder b;
    // The fields after the class tag are version 1, the null object tag in place of a group,
    // tolerance 0.03, z 1.0 and colour 7.
    b.NewClass("vdDrawableContourGroup").Int(1).Word(0).Double(0.03).Double(1.0).Int(7);
    auto d = vdtest::LoadObject<vdDrawableContourGroup>(b.bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetGroup(), nullptr);
    EXPECT_EQ(d->GetZ(), 1.0);
    EXPECT_EQ(d->GetColour(), 7u);
    EXPECT_EQ(vdtest::StoreObject(d.get()), b.bytes);
}

TEST(vdDrawableContourGroup, ArchiveRefusals)
{
    struct Case
    {
        const char* name;
        vdtest::Bytes bytes;
        // When true, the load must throw fwTextException with exactly this text; when false, any
        // fwException will do and text is unused.
        bool textException;
        const char* text;
    };
    // The record ends right after the version, so the version has to be refused before anything
    // further is read; otherwise the error would be about missing data.
    auto record = [](int32_t version) {
        vdtest::RecordBuilder b;
        b.NewClass("vdDrawableContourGroup").Int(version);
        return b.bytes;
    };
    // A null group (the null object tag) and then a truncated tail.
    vdtest::RecordBuilder truncated;
    // The data stops after the tolerance, leaving z and colour to be read past the end.
    truncated.NewClass("vdDrawableContourGroup").Int(1).Word(0).Double(0.03);
    const Case cases[] = {
        {"version 2", record(2), true, "vdContourGroup::Serialize - wrong version"},
        {"negative version", record(-1), true, "vdContourGroup::Serialize - wrong version"},
        {"truncated", truncated.bytes, false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.textException) {
            // A try block is used because the message has to be compared. The failure line is
            // reached only if loading returns normally.
            try {
                vdtest::LoadObject<vdDrawableContourGroup>(k.bytes);
                ADD_FAILURE() << "no exception";
            } catch (const fwTextException& e) {
                EXPECT_STREQ(e.what(), k.text);
            }
        } else {
            EXPECT_THROW(vdtest::LoadObject<vdDrawableContourGroup>(k.bytes), fwException);
        }
    }
}

TEST(y3dDrawable, ListMembershipAndDestruction)
{
    y3dDrawableList list;
    auto a = std::make_unique<vdDrawableContourGroup>(RectangleAndCircle());
    auto b = std::make_unique<vdDrawableContourGroup>(RectangleAndCircle());
    EXPECT_TRUE(list.AddDrawable(a.get(), false, false));
    // A second add of the same drawable and an add of null are both refused with false, and
    // neither changes the count.
    EXPECT_FALSE(list.AddDrawable(a.get(), false, false));
    EXPECT_FALSE(list.AddDrawable(nullptr, false, false));
    EXPECT_TRUE(list.AddDrawable(b.get(), false, false));
    EXPECT_EQ(a->GetOwnerList(), &list);
    ASSERT_EQ(list.Count(), 2);
    // The list does not own its drawables: the unique_ptr deletes this one, and its destruction
    // takes it out of the list so that no dangling pointer remains.
    a.reset(); // leaves the list
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems().front(), b.get());

    // A drawable is in at most one list: another list refuses it until it has left the first.
    y3dDrawableList other;
    EXPECT_FALSE(other.AddDrawable(b.get(), false, false));
    // Removal only ends the membership; the drawable lives on and can join the other list.
    EXPECT_TRUE(list.RemoveDrawable(b.get(), false));
    EXPECT_TRUE(other.AddDrawable(b.get(), false, false));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b->GetOwnerList(), &other);
    // The second list is declared after b and is therefore destroyed before it, so b is taken out
    // here while both exist.
    EXPECT_TRUE(other.RemoveDrawable(b.get(), false));
    EXPECT_FALSE(other.RemoveDrawable(b.get(), false));
    EXPECT_EQ(b->GetOwnerList(), nullptr);
}

TEST(y3dDrawable, DrawAllSkipsHiddenDrawables)
{
    // The list is declared before the drawables, so they are destroyed first and can still leave
    // it.
    y3dDrawableList list;
    vdDrawableContourGroup a(RectangleAndCircle());
    vdDrawableContourGroup b(RectangleAndCircle());
    // The colours must differ, because the recorded pens are what shows which drawable was drawn;
    // with equal colours the second would leave no entry.
    a.SetColour(RGB(1, 0, 0));
    b.SetColour(RGB(0, 1, 0));
    list.AddDrawable(&a, false, false);
    list.AddDrawable(&b, false, false);
    RecordingView view;
    EXPECT_TRUE(list.DrawAll(&view, true));
    EXPECT_EQ(view.pens, (std::vector<COLORREF>{RGB(1, 0, 0), RGB(0, 1, 0)}));
    b.SetVisible(false);
    // This clears the record but not the view's current colour, which is still that of b. Drawing
    // a therefore changes the pen again and leaves the one expected entry.
    view.pens.clear();
    EXPECT_TRUE(list.DrawAll(&view, true));
    EXPECT_EQ(view.pens, (std::vector<COLORREF>{RGB(1, 0, 0)}));
    // A drawable answering false stops the loop.
    EXPECT_FALSE(list.DrawAll(nullptr, true));
}

} // namespace
