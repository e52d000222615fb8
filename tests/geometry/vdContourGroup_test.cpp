// The contour group: list handling and ownership, the operations on every member, copies, clean-up (duplicates
// above all) and the archive record with its older versions.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "platform/fw/fwException.h"
#include "vdTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace vdtest;

namespace {

// Shared by the tests that use CountedContour, so each of them sets it back to 0 just before the
// part it measures.
int s_deleted = 0;

// A contour that counts its destruction.
class CountedContour : public vdContour
{
public:
    // A new one has no spans and counts as empty, so a test that wants it to stay in a group must
    // append a point first.
    CountedContour() : vdContour(-1, 0.001) {}
    ~CountedContour() override { ++s_deleted; }
};

// The corners run anticlockwise, which gives a positive signed area. The raw pointer passes
// ownership to the caller, usually straight on to an owning group.
vdContour* Square(double x, double y, double side, double tol = 0.001)
{
    return Polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, tol).release();
}

// Returns the member pointers themselves, so that tests can compare identity and order and not
// just geometry.
std::vector<const vdContour*> Members(const vdContourGroup& g)
{
    std::vector<const vdContour*> out;
    for (POSITION pos = g.GetHeadPosition(); pos;)
        out.push_back(vdContourGroup::GetNext(pos));
    return out;
}

// The bytes of a group record of an older version: a current record with the version changed and the fields
// that version did not have cut off (the flag is written when flag >= 0, the UUID when id is given).
Bytes GroupRecord(int32_t version, const std::vector<vdContour*>& contours, int flag, const UUID* id)
{
    // The group does not own the contours, because they belong to the caller and are used again
    // for further records.
    vdContourGroup g(false);
    for (vdContour* c : contours)
        g.AddTail(c);
    g.SetFlag(flag > 0);
    if (id)
        g.SetUUID(*id);
    Bytes b = StoreObject(&g);
    // Takes the contours out once the bytes are made; RemoveHead returns null on an empty group,
    // which ends the loop.
    while (g.RemoveHead()) {
    }
    // The tag takes 6 bytes (new-class marker, schema and name length, two bytes each) and the
    // name 14 characters, so the version starts at byte 20.
    const size_t versionAt = 6 + 14; // after the new-class tag of "vdContourGroup"
    std::memcpy(&b[versionAt], &version, 4);
    // The record ends with one flag byte and then 16 UUID bytes. Without an id 16 bytes go, and
    // without a flag one more, 17 in all. Bytes can only be dropped from the end, so a record
    // without a flag must also be without an id.
    b.resize(b.size() - (id ? 0 : 16) - (flag >= 0 ? 0 : 1));
    return b;
}

UUID SomeId()
{
    // The braces zero the remaining fields. The two values set lie in the first and the last
    // field, so a UUID that is shifted or cut short does not compare equal.
    UUID id{};
    id.Data1 = 0x12345678;
    id.Data4[7] = 9;
    return id;
}

} // namespace

TEST(vdContourGroupTest, EmptyContoursAreDeletedInsteadOfAdded)
{
    for (const bool owns : {true, false}) {
        vdContourGroup g(owns);
        s_deleted = 0;
        // An empty contour is deleted even by a group that does not own its members, so the caller
        // must not touch the pointer after the call. Null is accepted too: the result is true and
        // nothing is added.
        EXPECT_TRUE(g.AddTail(new CountedContour));
        EXPECT_TRUE(g.AddHead(new CountedContour));
        EXPECT_TRUE(g.AddTail(nullptr));
        EXPECT_EQ(g.Count(), 0);
        EXPECT_EQ(s_deleted, 2) << owns;
    }
    // The destructor deletes the members only in an owning group.
    s_deleted = 0;
    auto* kept = new CountedContour;
    // One point is enough for the contour to count as not empty, so AddTail keeps it instead of
    // deleting it.
    kept->AppendPoint(gePoint3(1, 1, 0));
    {
        vdContourGroup g(false);
        g.AddTail(kept);
    }
    EXPECT_EQ(s_deleted, 0);
    {
        vdContourGroup g(true);
        // The same contour now goes into an owning group, which is what finally frees it; it must
        // outlive the first group for this to be valid.
        g.AddTail(kept);
    }
    EXPECT_EQ(s_deleted, 1);
}

TEST(vdContourGroupTest, ListHandling)
{
    vdContourGroup g;
    EXPECT_TRUE(g.OwnsContours());
    EXPECT_TRUE(g.GetFlag());
    EXPECT_EQ(g.GetUUID(), UUID{});
    EXPECT_EQ(g.GetHead(), nullptr);
    EXPECT_EQ(g.RemoveHead(), nullptr);
    vdContour* a = Square(0, 0, 1);
    vdContour* b = Polyline({{5, 5}, {6, 6}}).release();
    vdContour* c = Square(10, 0, 1);
    g.AddTail(a);
    g.AddTail(b);
    g.AddHead(c);
    EXPECT_EQ(Members(g), (std::vector<const vdContour*>{c, a, b}));
    EXPECT_EQ(g.ClosedCount(), 2);
    EXPECT_EQ(g.OpenCount(), 1);
    // RemoveAt hands the contour back to the caller, even from an owning group, so the unique_ptr
    // has to take it over. The second position holds a, as c was put in front.
    std::unique_ptr<vdContour> out(g.RemoveAt(g.GetHeadPosition()->next));
    EXPECT_EQ(out.get(), a);
    EXPECT_EQ(g.RemoveAt(nullptr), nullptr);

    auto other = std::make_unique<vdContourGroup>(true);
    other->AddTail(Square(20, 0, 1));
    other->AddTail(Square(30, 0, 1));
    other->GetTail()->DeleteAllSpans(); // emptied after it was added: dropped when moved
    EXPECT_FALSE(g.AppendGroup(nullptr));
    EXPECT_FALSE(g.AppendGroup(&g));
    // The group passed in is given up by the caller, hence the release. Of its two members only
    // the square at x = 20 arrives, so the count is c, b and that one.
    EXPECT_TRUE(g.AppendGroup(other.release()));
    EXPECT_EQ(g.Count(), 3);
    EXPECT_EQ(g.GetTail()->StartPoint2D().x, 20.0);
}

TEST(vdContourGroupTest, QueriesAndOperationsOnEveryMember)
{
    vdContourGroup g;
    // The starting value of 7 proves that the failing call still writes to both outputs and sets
    // them to 0.
    double lo = 7;
    double hi = 7;
    EXPECT_FALSE(g.GetZRange(&lo, &hi));
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_TRUE(g.BoundingBox2D().IsInvalid());
    g.AddTail(Square(0, 0, 2));
    g.AddTail(Square(5, 1, 1));
    // Only the second square moves down, so the range over the group becomes -3 to 0.
    g.GetTail()->SetZHeight(-3);
    const geBox2 box = g.BoundingBox2D();
    EXPECT_EQ(box.MinX(), 0.0);
    EXPECT_EQ(box.MaxX(), 6.0);
    EXPECT_EQ(box.MaxY(), 2.0);
    // Merging extends the box it is given: the corner at -1 stays, while the maximum grows to the
    // 6 of the second square.
    geBox2 merged(gePoint2(-1, -1), gePoint2(-1, -1));
    g.MergeBoundingBox(merged);
    EXPECT_EQ(merged.MinX(), -1.0);
    EXPECT_EQ(merged.MaxX(), 6.0);
    EXPECT_TRUE(g.GetZRange(&lo, &hi));
    EXPECT_EQ(lo, -3.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_EQ(g.BoundingBox3D().MinZ(), -3.0);
    // The perimeters add up: 4 * 2 + 4 * 1 = 12.
    EXPECT_DOUBLE_EQ(g.GetLength(), 12.0);
    EXPECT_FALSE(g.ContainsBeziers());

    g.OffsetInZ(1);
    // The height is absolute, so it overrides the offset of the line before and brings both
    // squares to 4.
    g.SetZHeight(4);
    EXPECT_TRUE(g.GetZRange(&lo, &hi));
    EXPECT_EQ(lo, 4.0);
    EXPECT_EQ(hi, 4.0);
    g.Reverse();
    // The squares are built anticlockwise with a positive area, so a negative one proves the
    // reversal.
    EXPECT_LT(g.GetHead()->GetSignedArea(), 0.0);
    ASSERT_TRUE(g.Transform(ScalingMatrix2D(geVector2(2, 2))));
    // Scaling by 2 about the origin takes the largest x from 6 to 12.
    EXPECT_EQ(g.BoundingBox2D().MaxX(), 12.0);
    // A negative tolerance is ignored and the members keep the 0.001 they were made with.
    g.SetTolerance(-1);
    EXPECT_EQ(g.GetHead()->GetTolerance(), 0.001);
    g.SetTolerance(0.01);
    EXPECT_EQ(g.GetTail()->GetTolerance(), 0.01);
}

TEST(vdContourGroupTest, SmashKeepsArcsOnlyWhenAsked)
{
    // Smash changes the contours in place, so the two modes need separate copies of the same
    // input. The first contour is a full circle made of two arcs; the second mixes a Bezier with
    // an arc.
    auto make = [] {
        auto g = std::make_unique<vdContourGroup>();
        auto* arcs = new vdContour(-1, 0.001);
        arcs->AppendPoint(gePoint3(0, 0, 0));
        arcs->ArcTo(gePoint3(2, 0, 0), 1.0);
        arcs->ArcTo(gePoint3(0, 0, 0), 1.0);
        auto* curve = new vdContour(-1, 0.001);
        curve->AppendPoint(gePoint3(5, 0, 0));
        curve->BezierTo(gePoint3(8, 0, 0), gePoint2(6, 2), gePoint2(7, 2));
        curve->ArcTo(gePoint3(5, 0, 0), 0.5);
        g->AddTail(arcs);
        g->AddTail(curve);
        return g;
    };
    auto g = make();
    // A tolerance of zero is refused with false, and the same group can still be used for the next
    // call.
    EXPECT_FALSE(g->Smash(0.0, true));
    ASSERT_TRUE(g->Smash(0.01, true));
    EXPECT_EQ(g->GetHead()->Count(), 2); // the arc-only contour untouched
    EXPECT_FALSE(g->GetTail()->ContainsBeziers());
    EXPECT_TRUE(g->GetTail()->ContainsArcs()); // kept beside the Bezier it had
    auto h = make();
    ASSERT_TRUE(h->Smash(0.01, false));
    EXPECT_FALSE(h->GetHead()->ContainsArcs());
    // Two arcs become a larger number of straight spans, as many as the tolerance of 0.01 calls
    // for.
    EXPECT_GT(h->GetHead()->Count(), 2);
    EXPECT_FALSE(h->GetTail()->ContainsArcs());
    EXPECT_FALSE(h->ContainsBeziers());
}

TEST(vdContourGroupTest, Copies)
{
    // The contours stay with the unique_ptrs below, so the group must not own them or they would
    // be deleted twice.
    vdContourGroup g(false);
    const UUID id = SomeId();
    g.SetUUID(id);
    g.SetFlag(false);
    std::unique_ptr<vdContour> a(Square(0, 0, 1));
    std::unique_ptr<vdContour> b(Square(3, 0, 1));
    g.AddTail(a.get());
    g.AddTail(b.get());
    // Emptied after being added, because AddTail would have deleted an empty contour and left b
    // dangling.
    b->DeleteAllSpans();
    std::unique_ptr<vdContourGroup> copy(g.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->OwnsContours());
    EXPECT_EQ(copy->Count(), 1); // the empty member is skipped
    EXPECT_EQ(copy->GetUUID(), id);
    // The UUID is carried over but the flag is not: the source has false and the copy has true,
    // the value of a new group.
    EXPECT_TRUE(copy->GetFlag());
    // The copy holds contours of its own and owns them, even though the source group does not own
    // its members.
    EXPECT_NE(copy->GetHead(), a.get());
    EXPECT_EQ(copy->GetHead()->GetSignedArea(), 1.0);

    // A tolerance of zero gives null, and so does a group without members, so callers have to
    // check the result.
    EXPECT_EQ(g.CreateTolerancedCopy(0.0), nullptr);
    vdContourGroup empty;
    EXPECT_EQ(empty.CreateTolerancedCopy(0.01), nullptr);
    std::unique_ptr<vdContourGroup> tol(g.CreateTolerancedCopy(0.01));
    ASSERT_NE(tol, nullptr);
    EXPECT_EQ(tol->Count(), 1);
    EXPECT_EQ(tol->GetHead()->Count(), 4);
    // A group whose only member was emptied after it was added copies to nothing: null.
    vdContourGroup onlyEmpty(true);
    onlyEmpty.AddTail(Square(0, 0, 1));
    onlyEmpty.GetHead()->DeleteAllSpans();
    EXPECT_EQ(onlyEmpty.CreateTolerancedCopy(0.01), nullptr);
    // Clone behaves differently for the same group: it returns a group with no members instead of
    // null.
    EXPECT_EQ(std::unique_ptr<vdContourGroup>(onlyEmpty.Clone())->Count(), 0);
}

TEST(vdContourGroupTest, DeleteOpenVectorsTinyAndSinglePoints)
{
    vdContourGroup g;
    g.AddTail(Polygon({{0, 0}, {1, 0}, {0, 1e-9}}).release()); // area 5e-10
    g.AddTail(Polygon({{0, 0}, {1, 0}, {0, 4e-9}}).release()); // area 2e-9
    g.AddTail(Polyline({{0, 0}, {1, 0}, {1, 1}}).release());
    // The open polyline and the smaller triangle go. The area limit therefore lies between 5e-10
    // and 2e-9, and a closed contour below it is treated like an open one.
    EXPECT_EQ(g.DeleteOpenVectors(), 2);
    ASSERT_EQ(g.Count(), 1);
    EXPECT_NEAR(g.GetHead()->Area(), 2e-9, 1e-20);

    vdContourGroup t;
    // The single span is 0.05 long, less than the contour's own tolerance of 0.1, and that makes
    // it tiny. DeleteTinyContours takes no tolerance argument.
    vdContour* tiny = new vdContour(-1, 0.1);
    tiny->AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(0.05, 0, 0)));
    t.AddTail(tiny);
    t.AddTail(Square(0, 0, 5));
    EXPECT_EQ(t.DeleteTinyContours(), 1);
    EXPECT_EQ(t.Count(), 1);

    for (const bool owns : {true, false}) {
        vdContourGroup p(owns);
        auto* point = new CountedContour;
        point->AppendPoint(gePoint3(1, 2, 0));
        p.AddTail(point);
        p.AddTail(Square(0, 0, 1));
        s_deleted = 0;
        p.DeleteSinglePoints();
        EXPECT_EQ(p.Count(), 1);
        // The point leaves the group in both cases, but only an owning group deletes it.
        EXPECT_EQ(s_deleted, owns ? 1 : 0);
        if (!owns) {
            // Without ownership the test has to free both contours itself: the one that was
            // dropped and the one still in the list.
            delete point;
            delete p.RemoveHead();
        }
    }
}

TEST(vdContourGroupTest, DuplicateContours)
{
    // Two identical closed contours: one goes.
    vdContourGroup g;
    g.AddTail(Square(0, 0, 3));
    g.AddTail(Square(10, 0, 3));
    g.AddTail(Square(0, 0, 3));
    g.AddTail(Square(0.0004, 0.0003, 3)); // within the tolerance
    // The fourth square is shifted by 0.0005 in all, half the tolerance, so it counts as a copy
    // along with the third. One square at the origin and the one at x = 10 remain.
    EXPECT_EQ(g.DeleteDuplicateContours(0.001), 2);
    ASSERT_EQ(g.Count(), 2);
    // A second run finds nothing more, so the clean-up is stable once it has been done.
    EXPECT_EQ(g.DeleteDuplicateContours(0.001), 0);

    // Two identical one-span open contours: one goes.
    vdContourGroup lines;
    lines.AddTail(Polyline({{0, 0}, {10, 0}}).release());
    lines.AddTail(Polyline({{0, 0}, {10, 0}}).release());
    EXPECT_EQ(lines.DeleteDuplicateContours(0.001), 1);

    // Two one-span arcs with the same ends, boxes and centres within the tolerance but bulging to opposite
    // sides: the points at 0.43 differ, both stay.
    const double tol = 0.01;
    // The bulge is the sagitta divided by half the chord, here 0.008 / 5. The two arcs peak 0.008
    // above and below the chord, so their boxes differ by less than the tolerance of 0.01 while
    // their middles are 0.016 apart.
    const double bulge = 0.008 / 5.0; // sagitta 0.008
    vdContourGroup arcs;
    for (const double b : {bulge, -bulge}) {
        auto* c = new vdContour(-1, 0.001);
        c->AppendSpan(new vdArcSpan(gePoint3(0, 0, 0), gePoint3(10, 0, 0), b));
        arcs.AddTail(c);
    }
    EXPECT_EQ(arcs.DeleteDuplicateContours(tol), 0);
    EXPECT_EQ(arcs.Count(), 2);
    // Different centres of gravity (a square and a triangle sharing the lowest point and box): both stay.
    vdContourGroup shapes;
    shapes.AddTail(Square(0, 0, 4));
    shapes.AddTail(Polygon({{0, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}).release());
    shapes.AddTail(Polygon({{0, 0}, {4, 0}, {0, 4}, {4, 4}, {0, 0.5}}).release());
    EXPECT_EQ(shapes.DeleteDuplicateContours(0.001), 1); // the square with extra nodes is the same outline
    EXPECT_EQ(shapes.Count(), 2);

    vdContourGroup few;
    few.AddTail(Square(0, 0, 1));
    // A single contour has nothing to be compared with, so the result is 0.
    EXPECT_EQ(few.DeleteDuplicateContours(0.001), 0);
    EXPECT_EQ(g.DeleteDuplicateContours(0.0), 0);
}

TEST(vdContourGroupTest, TheDuplicateNearerTheSearchOriginSurvives)
{
    // The search origin lies beyond the upper right corner: of two duplicates within the tolerance the one
    // whose lowest point is nearer to it stays, whatever the list order.
    for (const bool swapped : {false, true}) {
        vdContourGroup g;
        // The two lowest points are about 0.0007 apart, which is within the tolerance of 0.001.
        // This one lies further up and to the right and must therefore be the survivor.
        vdContour* near = Square(0.0005, 0.0005, 3);
        vdContour* far = Square(0, 0, 3);
        g.AddTail(swapped ? far : near);
        g.AddTail(swapped ? near : far);
        // This square stretches the extent of the group to (51, 51), well away from the pair, and
        // it must survive as well.
        g.AddTail(Square(50, 50, 1));
        EXPECT_EQ(g.DeleteDuplicateContours(0.001), 1);
        ASSERT_EQ(g.Count(), 2);
        // Comparing the pointer shows which object was kept; the remaining contours hold their
        // order in the list, so the survivor stays in front.
        EXPECT_EQ(Members(g)[0], near);
    }
}

TEST(vdContourGroupTest, DeduplicationOfAManyThousandContourGroupIsQuick)
{
    // 3,000 distinct letters of 100 spans each, every one pasted twice: 600,000 spans.
    vdContourGroup g;
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < 3000; ++i) {
            auto* c = new vdContour(-1, 0.001);
            // The letters stand in 60 columns and 50 rows, 30 apart. With a radius of at most 12
            // they are no wider than 24, so neighbours do not touch.
            const double cx = (i % 60) * 30.0;
            const double cy = (i / 60) * 30.0;
            for (int k = 0; k < 100; ++k) {
                const double a = 2 * gePi * k / 100;
                // The phase i turns the five waves differently from one letter to the next, so the
                // outlines vary and not just the positions.
                const double r = 10 + 2 * std::sin(5 * a + i);
                const gePoint3 p(cx + r * std::cos(a), cy + r * std::sin(a), 0);
                // The first point only opens the contour. The 99 lines that follow and the closing
                // line after the loop make the 100 spans.
                if (k == 0)
                    c->AppendPoint(p);
                else
                    c->LineTo(p);
            }
            c->LineTo(c->StartPoint3D());
            g.AddTail(c);
        }
    }
    // The clock starts after the group has been built, so only the clean-up is timed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g.DeleteDuplicateContours(0.001), 3000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(g.Count(), 3000);
    // Linear in the spans apart from the sort (the extents are polygonized once per contour); quadratic
    // comparison of 6,000 contours would take far longer even without the sanitizers.
    EXPECT_LT(seconds, 30.0);
}

TEST(vdContourGroupTest, OffsetCleanUpAndSurfaceRunsRemoveWhatTheyReject)
{
    vdContourGroup g;
    // Both spans are temporary lines, so nothing remains of this contour after the clean-up and
    // the group drops it. The square has none and keeps its four spans.
    auto* links = new vdContour(-1, 0.001);
    links->AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0), TempLine3));
    links->AppendSpan(new vdLineSpan(gePoint3(1, 0, 0), gePoint3(1, 1, 0), TempLine2));
    g.AddTail(links);
    g.AddTail(Square(0, 0, 10));
    g.CleanUpOffsetCorners(1.0);
    ASSERT_EQ(g.Count(), 1);
    EXPECT_EQ(g.GetHead()->Count(), 4);

    vdContourGroup s;
    s.AddTail(Square(0, 0, 10)); // wholly at the surface: emptied and removed
    // The contour climbs from -1 to the surface, runs along it from x = 1 to 2 and goes down
    // again, so only its middle span is a surface run.
    auto* dip = new vdContour(-1, 0.001);
    dip->AppendPoint(gePoint3(0, 0, -1));
    dip->LineTo(gePoint3(1, 0, 0));
    dip->LineTo(gePoint3(2, 0, 0));
    dip->LineTo(gePoint3(3, 0, -1));
    s.AddTail(dip);
    EXPECT_TRUE(s.LiftSurfaceRuns(0.5));
    ASSERT_EQ(s.Count(), 1);
    // Lifting the run adds two spans to the original three, while the ends below the surface keep
    // the contour in the group.
    EXPECT_EQ(s.GetHead()->Count(), 5);

    vdContourGroup m;
    // The square root of 2 less 1 is the bulge of a quarter circle, here the corner of radius 5
    // between (10, -5) and (15, 0).
    const double q = 0.41421356237309515;
    auto* rounded = new vdContour(-1, 0.01);
    rounded->AppendPoint(gePoint3(0, -5, 0));
    rounded->LineTo(gePoint3(10, -5, 0));
    rounded->ArcTo(gePoint3(15, 0, 0), q);
    rounded->LineTo(gePoint3(15, 10, 0));
    rounded->LineTo(gePoint3(0, -5, 0));
    m.AddTail(rounded);
    m.AddTail(Square(0, 0, 1));
    EXPECT_TRUE(m.MakeOffsetsSquare(5, true, 10));
    // The rounded corner has been replaced by straight spans. The plain square beside it has no
    // arc to replace and must not make the call fail.
    EXPECT_FALSE(m.GetHead()->ContainsArcs());
}

TEST(vdContourGroupTest, ArchiveRoundTrip)
{
    vdContourGroup g;
    g.SetUUID(SomeId());
    g.SetFlag(false);
    g.AddTail(Square(0, 0, 2));
    // A tag, a tolerance, a height and a span type that differ from those of the square, so that
    // mixed-up or lost fields show after loading.
    auto* arc = new vdContour(3, 0.01);
    arc->AppendPoint(gePoint3(0, 0, -1));
    arc->ArcTo(gePoint3(4, 0, -1), 0.5);
    g.AddTail(arc);
    const Bytes bytes = StoreObject(&g);
    // The header, version 3 and the count.
    const Bytes head = RecordBuilder().NewClass("vdContourGroup").Int(3).Int(2).bytes;
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The flag and the UUID close the record.
    EXPECT_EQ(bytes[bytes.size() - 17], 0);
    // The UUID is stored with the low byte of Data1 first, so 0x12345678 starts with 0x78.
    EXPECT_EQ(bytes[bytes.size() - 16], 0x78);
    auto back = LoadObject<vdContourGroup>(bytes);
    ASSERT_NE(back, nullptr);
    // Storing the loaded group again must give identical bytes, which covers the fields that are
    // not compared one by one below.
    EXPECT_EQ(StoreObject(back.get()), bytes);
    // Loading creates the contours, so the loaded group has to own them.
    EXPECT_TRUE(back->OwnsContours());
    EXPECT_EQ(back->Count(), 2);
    EXPECT_FALSE(back->GetFlag());
    EXPECT_EQ(back->GetUUID(), SomeId());
    EXPECT_EQ(back->GetTail()->GetTag(), 3);
    EXPECT_EQ(back->GetTail()->GetFirstSpan()->Type(), Arc);
    EXPECT_EQ(back->GetHead()->GetSignedArea(), 4.0);

    QJsonObject dump;
    g.Dump(dump);
    EXPECT_EQ(dump.value(QStringLiteral("class")).toString(), QStringLiteral("vdContourGroup"));
    EXPECT_EQ(dump.value(QStringLiteral("count")).toInt(), 2);
    EXPECT_FALSE(dump.value(QStringLiteral("flag")).toBool());
    // The text follows the stored byte order, not the usual notation: Data1 appears as 78563412
    // and the final 09 is Data4[7].
    EXPECT_EQ(dump.value(QStringLiteral("uuid")).toString(), QStringLiteral("78563412000000000000000000000009"));
    EXPECT_EQ(dump.value(QStringLiteral("contours")).toArray().size(), 2);
}

TEST(vdContourGroupTest, OlderArchiveVersions)
{
    std::unique_ptr<vdContour> a(Square(0, 0, 1));
    const UUID id = SomeId();
    // Versions 0 and 1 have neither flag nor UUID, version 2 adds the flag and version 3 the UUID.
    // A missing flag loads as true and a missing UUID as zeros.
    struct Case
    {
        int32_t version;
        int flag; // -1: not in the record
        bool withId;
        bool expectedFlag;
        bool expectedId;
    };
    const Case cases[] = {
        {0, -1, false, true, false}, {1, -1, false, true, false}, {2, 0, false, false, false},
        {2, 1, false, true, false},  {3, 0, true, false, true},
    };
    for (const Case& k : cases) {
        // The same contour serves for the whole table, because GroupRecord only borrows it and the
        // loaded group gets a new one.
        auto g = LoadObject<vdContourGroup>(GroupRecord(k.version, {a.get()}, k.flag, k.withId ? &id : nullptr));
        ASSERT_NE(g, nullptr) << k.version;
        EXPECT_EQ(g->Count(), 1);
        EXPECT_EQ(g->GetFlag(), k.expectedFlag) << k.version;
        EXPECT_EQ(g->GetUUID() == id, k.expectedId) << k.version;
        EXPECT_EQ(g->GetUUID() == UUID{}, !k.expectedId);
    }
    // The exception is caught by hand to compare its text; EXPECT_THROW would check the type only.
    // Versions above 3 and below 0 are refused alike.
    try {
        LoadObject<vdContourGroup>(GroupRecord(4, {a.get()}, 1, &id));
        FAIL() << "version 4 read";
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "vdContourGroup::Serialize - wrong version");
    }
    EXPECT_THROW(LoadObject<vdContourGroup>(GroupRecord(-1, {}, 1, &id)), fwTextException);
}

TEST(vdContourGroupTest, MalformedArchivesAreRefused)
{
    std::unique_ptr<vdContour> a(Square(0, 0, 1));
    const UUID id = SomeId();
    // A count that the bytes cannot hold: refused before anything is read or allocated.
    Bytes huge = RecordBuilder().NewClass("vdContourGroup").Int(3).Int(1000000000).bytes;
    EXPECT_THROW(LoadObject<vdContourGroup>(huge), fwArchiveException);
    // A negative count is refused as an archive error as well, so it cannot pass for an empty
    // group.
    Bytes negative = RecordBuilder().NewClass("vdContourGroup").Int(3).Int(-2).bytes;
    EXPECT_THROW(LoadObject<vdContourGroup>(negative), fwArchiveException);
    // Truncated within the UUID.
    Bytes cut = GroupRecord(3, {a.get()}, 1, &id);
    // The UUID is the last field, so dropping 10 bytes leaves only 6 of its 16.
    cut.resize(cut.size() - 10);
    EXPECT_THROW(LoadObject<vdContourGroup>(cut), fwArchiveException);
    // The same contour twice in one record: the second is a reference to the first, which would then be owned
    // twice.
    vdContourGroup twice(false);
    twice.AddTail(a.get());
    twice.AddTail(a.get());
    // Storing a repeated object is allowed: the archive writes a reference the second time. The
    // refusal has to come from the reader, whose loaded group would delete the contour twice.
    const Bytes doubled = StoreObject(&twice);
    try {
        LoadObject<vdContourGroup>(doubled);
        FAIL() << "a contour referred to twice was read";
    } catch (const fwArchiveException& e) {
        // The text is checked because other damage raises the same exception type, and the test
        // must fail for this reason alone.
        EXPECT_NE(std::string(e.what()).find("read before"), std::string::npos) << e.what();
    }
    // A null object where a contour belongs.
    Bytes nullContour = RecordBuilder()
                            .NewClass("vdContourGroup")
                            .Int(3)
                            .Int(1)
                            .Word(0)
                            .Raw(std::vector<uint8_t>(49, 0).data(), 49)
                            .bytes;
    // The zero word is the tag of a null object. Zero bytes follow it, so the record does not
    // simply end after the tag.
    EXPECT_THROW(LoadObject<vdContourGroup>(nullContour), fwArchiveException);
    // Another class where a contour belongs.
    vdContourGroup inner;
    // The inner group is a valid object with a contour of its own, so it is only its class that is
    // wrong in that place.
    inner.AddTail(Square(0, 0, 1));
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        // The new-class tag is written by hand: the marker, schema 1 and the name length 14
        // (0x0E), low byte first. The name itself follows as 14 characters without a terminator.
        const uint8_t headBytes[] = {0xFF, 0xFF, 0x01, 0x00, 0x0E, 0x00};
        ar.Write(headBytes, sizeof headBytes);
        ar.Write("vdContourGroup", 14);
        ar << int32_t(3) << int32_t(1);
        ar.WriteObject(&inner);
        // The flag and the UUID complete the record, so apart from the wrong class it has the full
        // layout of version 3.
        ar << uint8_t(1) << id;
        // The archive is closed before the data is taken from the file, so that buffered bytes are
        // written out.
        ar.Close();
    }
    EXPECT_THROW(LoadObject<vdContourGroup>(file.TakeData()), fwArchiveException);
}

TEST(vdContourGroupTest, GroupList)
{
    s_deleted = 0;
    {
        vdContourGroupList list(true);
        auto* g = new vdContourGroup;
        auto* c = new CountedContour;
        c->AppendPoint(gePoint3(0, 0, 0));
        g->AddTail(c);
        list.AddTail(g);
        // Unlike a contour group with empty contours, the list keeps an empty group, so the count
        // is 2.
        list.AddTail(new vdContourGroup);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.GetHead(), g);
    }
    // Deletion runs through both levels: the owning list deletes its groups, and the owning group
    // deletes its contour.
    EXPECT_EQ(s_deleted, 1);
    vdContourGroup kept;
    {
        // The group is a local variable, so the list must not own it; it is still usable after the
        // list has gone.
        vdContourGroupList list(false);
        list.AddTail(&kept);
    }
    EXPECT_TRUE(kept.IsEmpty());
}
