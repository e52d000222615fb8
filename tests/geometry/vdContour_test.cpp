// The contour object: construction, queries, the path builder, copying and the archive record.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"
#include "vdTestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vdtest;

namespace {

// Restores millimetres at the end of a test that switches the job to inches.
struct InchJob
{
    // The unit is state shared by the whole program. Resetting it in the destructor also covers a
    // test that leaves early through a failed ASSERT.
    InchJob() { utSetInMM(false); }
    ~InchJob() { utSetInMM(true); }
};

// A line, an arc and a Bezier, each starting where the one before ends and the last one returning
// to the origin. The first LineTo takes the place of the starting point, so four calls leave three
// spans.
std::unique_ptr<vdContour> ThreeSpans()
{
    auto c = std::make_unique<vdContour>(7, 0.01);
    c->AppendPoint(gePoint3(0, 0, 0));
    c->LineTo(gePoint3(10, 0, 0));
    c->ArcTo(gePoint3(10, 10, 1), 0.5);
    c->BezierTo(gePoint3(0, 0, 0), gePoint2(5, 12), gePoint2(-2, 5));
    return c;
}

} // namespace

TEST(vdContourTest, Construction)
{
    vdContour a;
    EXPECT_EQ(a.GetTag(), -1);
    EXPECT_EQ(a.GetTolerance(), 1.0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a.IsForcedOpen());
    EXPECT_FALSE(a.CanJoinToParent());
    EXPECT_EQ(a.GetUUID(), UUID{});
    // With a tag given, the tolerance is taken as it is, even when zero or negative. The
    // constructor that takes the tolerance alone replaces such values by a default for the current
    // unit.
    vdContour b(4, -2.0);
    EXPECT_EQ(b.GetTag(), 4);
    EXPECT_EQ(b.GetTolerance(), -2.0); // kept
    vdContour c(-1, 0.0);
    EXPECT_EQ(c.GetTolerance(), 0.0);
    // The default depends on the unit, so it is set here and not taken over from whatever ran
    // before.
    utSetInMM(true);
    EXPECT_EQ(vdContour(0.0).GetTolerance(), 0.001);
    EXPECT_EQ(vdContour(-5.0).GetTolerance(), 0.001);
    EXPECT_EQ(vdContour(0.25).GetTolerance(), 0.25);
    {
        InchJob inches;
        EXPECT_EQ(vdContour(0.0).GetTolerance(), 0.00004);
        EXPECT_EQ(vdContour(0.0).GetTag(), -1);
    }
}

TEST(vdContourTest, EmptyContourAnswers)
{
    vdContour c(0.01);
    // Without spans a contour counts as open and not as a single point, and its end points are
    // invalid. Callers can test those points instead of checking for emptiness first.
    EXPECT_FALSE(c.IsClosed());
    EXPECT_TRUE(c.IsOpen());
    EXPECT_FALSE(c.IsSinglePoint());
    EXPECT_TRUE(c.StartPoint3D().IsInvalid());
    EXPECT_TRUE(c.EndPoint2D().IsInvalid());
    EXPECT_EQ(c.GetFirstSpan(), nullptr);
    EXPECT_EQ(c.GetLastSpan(), nullptr);
    EXPECT_EQ(c.GetSpan(0), nullptr);
    EXPECT_EQ(c.Count(), 0);
    // With no end to compare with, an empty contour accepts any point whose coordinates are set;
    // DBL_MAX marks one that is not.
    EXPECT_TRUE(c.IsAtCurrentPoint(gePoint3(5, 6, 7)));
    EXPECT_FALSE(c.IsAtCurrentPoint(gePoint3(5, DBL_MAX, 7)));
    // On an empty contour MoveTo adds the starting point. Later it merely checks the distance to
    // the end: 0.001 is within the tolerance of 0.01, 0.5 is not. Neither call adds a span, so the
    // count stays 1.
    EXPECT_TRUE(c.MoveTo(gePoint3(1, 2, 3)));
    EXPECT_TRUE(c.IsSinglePoint());
    EXPECT_TRUE(c.IsClosed());
    EXPECT_EQ(c.StartPoint3D().z, 3.0);
    EXPECT_TRUE(c.MoveTo(gePoint3(1, 2, 3.001))); // within tolerance of the end
    EXPECT_FALSE(c.MoveTo(gePoint3(1, 2.5, 3)));
    EXPECT_EQ(c.Count(), 1);
}

TEST(vdContourTest, IsAtCurrentPointRefusesUnsetCoordinates)
{
    auto c = ThreeSpans();
    // An unset value in any one of the three coordinates is enough to refuse the point, whether or
    // not the contour has spans.
    for (const gePoint3& p : {gePoint3(DBL_MAX, 0, 0), gePoint3(0, DBL_MAX, 0), gePoint3(0, 0, DBL_MAX)})
        EXPECT_FALSE(c->IsAtCurrentPoint(p));
    vdContour empty;
    EXPECT_FALSE(empty.IsAtCurrentPoint(gePoint3(0, 0, DBL_MAX)));
    // The contour ends at the origin with tolerance 0.01, so 0.005 is close enough and 0.02 is
    // not.
    EXPECT_TRUE(c->IsAtCurrentPoint(gePoint3(0.005, 0, 0)));
    EXPECT_FALSE(c->IsAtCurrentPoint(gePoint3(0.02, 0, 0)));
    EXPECT_FALSE(c->IsAtCurrentPoint(gePoint3(0, 0, 0.02))); // in 3D
}

TEST(vdContourTest, ClosureAtATenThousandthOfTheTolerance)
{
    struct Case
    {
        // The distance between the end of the second span and the start of the first. At tolerance
        // 1 the limit is 0.0001, so 0.00005 still closes and 0.00015 does not.
        double gap;
        bool forcedOpen;
        bool closed;
    };
    const Case cases[] = {
        {0.0, false, true},
        {0.00005, false, true},  // 0.00005 x tolerance 1
        {0.00015, false, false}, //
        {0.0, true, false},      // forced open
    };
    for (const Case& c : cases) {
        vdContour k(-1, 1.0);
        k.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(5, 0, 0)));
        k.AppendSpan(new vdLineSpan(gePoint3(5, 0, 0), gePoint3(c.gap, 0, 0)));
        // The flag wins over the geometry: even with a gap of 0 the contour answers open.
        k.SetForcedOpen(c.forcedOpen);
        EXPECT_EQ(k.IsClosed(), c.closed) << c.gap;
    }
    vdContour one(-1, 1.0);
    one.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(0, 0, 0)));
    EXPECT_FALSE(one.IsClosed()); // one span closes only as a point
}

TEST(vdContourTest, IndexAndIteration)
{
    auto c = ThreeSpans();
    ASSERT_EQ(c->Count(), 3);
    vdSpan* s0 = c->GetSpan(0);
    vdSpan* s2 = c->GetSpan(2);
    EXPECT_EQ(s0, c->GetFirstSpan());
    EXPECT_EQ(s2, c->GetLastSpan());
    EXPECT_EQ(c->GetSpan(3), nullptr);
    EXPECT_EQ(c->GetSpan(-1), nullptr);
    EXPECT_EQ(c->IndexOf(s2), 2);
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 1));
    // An index of 0 does not prove that the span belongs to the contour. Find compares membership
    // and returns null for a stranger, so use it when that is in doubt.
    EXPECT_EQ(c->IndexOf(&stranger), 0); // the same as the first span
    EXPECT_EQ(c->Find(&stranger), nullptr);
    EXPECT_EQ(c->Find(s2), c->GetTailPosition());

    POSITION pos = c->GetTailPosition();
    // Returns the span at the position and then moves the position on, wrapping from tail to head.
    // The backward version wraps from head to tail.
    EXPECT_EQ(c->GetNextCircular(pos), s2);
    EXPECT_EQ(pos, c->GetHeadPosition());
    pos = c->GetHeadPosition();
    EXPECT_EQ(c->GetPrevCircular(pos), s0);
    EXPECT_EQ(pos, c->GetTailPosition());
    int n = 0;
    // The plain GetNext does not wrap: the position becomes null after the last span, which ends
    // the loop.
    for (POSITION p = c->GetHeadPosition(); p; ++n)
        c->GetNext(p);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(c->ContainsArcs());
    EXPECT_TRUE(c->ContainsBeziers());
    EXPECT_TRUE(c->IsClosed());
}

TEST(vdContourTest, TinyContours)
{
    vdContour oneShort(-1, 0.1);
    // A single line of 0.05 is shorter than the tolerance of 0.1 and makes the contour tiny; one
    // of 0.5 does not.
    oneShort.AppendLine(gePoint3(0, 0, 0), gePoint3(0.05, 0, 0));
    EXPECT_TRUE(oneShort.IsTiny());
    vdContour oneLong(-1, 0.1);
    oneLong.AppendLine(gePoint3(0, 0, 0), gePoint3(0.5, 0, 0));
    EXPECT_FALSE(oneLong.IsTiny());
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(square->Count(), 4);
    EXPECT_FALSE(square->IsTiny());
    vdContour temps(-1, 0.1);
    temps.AppendPoint(gePoint3(0, 0, 0));
    // These sides are ten times the tolerance, so length is not what makes the contour tiny. The
    // TempLine2 and TempLine3 spans do not count as normal lines, which leaves one.
    temps.LineTo(gePoint3(1, 0, 0), TempLine2);
    temps.LineTo(gePoint3(1, 1, 0), TempLine3);
    temps.LineTo(gePoint3(0, 1, 0), TempLine2);
    temps.LineTo(gePoint3(0, 0, 0), NormalLine);
    EXPECT_TRUE(temps.IsTiny()); // one normal line among four
}

TEST(vdContourTest, PathBuilderAppends)
{
    vdContour c(-1, 0.01);
    // The calls go through the base interface, as a path producer would make them. The point set
    // by MoveTo gives way to the first line, so a line and an arc make two spans.
    vdVoronoiPathBuilder& builder = c;
    EXPECT_TRUE(builder.MoveTo(gePoint3(0, 0, -1)));
    EXPECT_TRUE(builder.AddLine(gePoint3(0, 0, -1), gePoint3(4, 0, -1)));
    EXPECT_TRUE(builder.AddArc(gePoint3(4, 0, -1), gePoint3(4, 4, -2), 1.0, 0.0));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetFirstSpan()->Type(), NormalLine);
    EXPECT_EQ(c.GetLastSpan()->Type(), Arc);
    EXPECT_TRUE(builder.IsAtCurrentPoint(gePoint3(4, 4, -2)));
    // The path now ends at (4, 4, -2), and a contour cannot jump to a new start once it has spans.
    EXPECT_FALSE(builder.MoveTo(gePoint3(0, 0, -1)));
}

TEST(vdContourTest, CloneCopiesEverything)
{
    auto c = ThreeSpans();
    // The flags and the id are moved away from their defaults, so a copy that forgot one of them
    // would differ.
    c->SetCanJoinToParent(true);
    c->SetForcedOpen(true);
    UUID id{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    c->SetUUID(id);
    // Asking for the area and the box before cloning gives the values the copy has to reproduce.
    const double area = c->GetSignedArea();
    const geBox2 box = c->BoundingBox2D();
    std::unique_ptr<vdContour> copy(c->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTag(), 7);
    EXPECT_EQ(copy->GetTolerance(), 0.01);
    EXPECT_TRUE(copy->CanJoinToParent());
    EXPECT_TRUE(copy->IsForcedOpen());
    EXPECT_EQ(copy->GetUUID(), id);
    EXPECT_EQ(copy->GetSignedArea(), area);
    EXPECT_EQ(copy->BoundingBox2D(), box);
    ASSERT_EQ(copy->Count(), 3);
    // The spans are copied too: the same index gives a different object in each contour.
    EXPECT_NE(copy->GetSpan(1), c->GetSpan(1));
    QJsonObject a, b;
    c->Dump(a);
    copy->Dump(b);
    EXPECT_EQ(a, b);

    // A span that cannot copy itself (a point span carrying flags) makes the whole copy fail.
    vdContour bad(-1, 0.01);
    vdSpan* p = new vdSpan(gePoint3(0, 0, 0));
    // The extra bit makes the type something other than a plain point. Clone then returns null and
    // not a contour with a span missing.
    p->SetTypeInteger(Point | 0x400);
    ASSERT_TRUE(bad.AppendSpan(p));
    EXPECT_EQ(bad.Clone(), nullptr);
}

TEST(vdContourTest, DeleteAllSpansClearsTheJoinFlag)
{
    auto c = ThreeSpans();
    c->SetCanJoinToParent(true);
    // Fills the cached area first; without this call a value left over after the deletion would go
    // unnoticed.
    c->GetSignedArea();
    c->DeleteAllSpans();
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_FALSE(c->CanJoinToParent());
    EXPECT_EQ(c->GetSignedArea(), 0.0);
    EXPECT_TRUE(c->BoundingBox2D().IsInvalid());
}

TEST(vdContourTest, InvalidateClearsEveryCache)
{
    auto c = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(c->GetSignedArea(), 4.0);
    c->CentreOfGravity();
    c->BoundingBox2D();
    c->GetSnapPoints().SetValid();
    // Moves the start of the first side while the last side still ends at (0, 0). The contour is
    // not told, so its cached answers stay as they were until they are invalidated.
    c->GetFirstSpan()->SetStartPoint2D(gePoint2(-2, -2)); // behind the contour's back: still cached
    EXPECT_EQ(c->GetSignedArea(), 4.0);
    c->InvalidateBoundingBox();
    EXPECT_FALSE(c->GetSnapPoints().IsValid());
    // Resetting the snap points must keep their link to the contour they belong to.
    EXPECT_EQ(c->GetSnapPoints().GetContour(), c.get());
    EXPECT_EQ(c->BoundingBox2D().MinX(), -2.0);
    // The cross products of the four sides are now 4, 4, 4 and 0; half of their sum is 6.
    EXPECT_DOUBLE_EQ(c->GetSignedArea(), 6.0);
}

// --- archive record ------------------------------------------------------------------------------------

TEST(vdContourArchive, RecordBytes)
{
    vdContour c(3, 0.5);
    c.AppendPoint(gePoint3(0, 0, 0));
    c.LineTo(gePoint3(1, 0, 0));
    c.LineTo(gePoint3(1, 1, 0));
    c.SetForcedOpen(true);
    UUID id{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    c.SetUUID(id);
    // The record also stores the cached area and whether it is valid. This call fills it with 0.5,
    // the triangle (0, 0), (1, 0), (1, 1); without it the bytes for flag and area would not match.
    c.GetSignedArea();
    RecordBuilder r;
    // The order is version, tag, tolerance, area flag, area, forced-open flag and span count, and
    // the spans follow. From version 2 on the UUID closes the record with 4 + 2 + 2 + 8 = 16
    // bytes.
    r.NewClass("vdContour").Int(2).Int(3).Double(0.5).Byte(1).Double(0.5).Byte(1).Int(2);
    r.NewClass("vdLineSpan").Int(2).Int(NormalLine).Point(0, 0, 0).Point(1, 0, 0).Int(1);
    r.ClassRef(3).Int(2).Int(NormalLine).Point(1, 0, 0).Point(1, 1, 0).Int(1); // class index 3 (after two objects)
    r.Int(1).Word(2).Word(3).Raw(id.Data4, 8);
    EXPECT_EQ(StoreObject(&c), r.bytes);
}

TEST(vdContourArchive, RoundTrip)
{
    auto c = ThreeSpans();
    c->SetForcedOpen(true);
    c->SetUUID(UUID{9, 8, 7, {6, 5, 4, 3, 2, 1, 0, 255}});
    c->SetCanJoinToParent(true); // not stored
    const Bytes bytes = StoreObject(c.get());
    auto back = LoadObject<vdContour>(bytes);
    ASSERT_TRUE(back);
    QJsonObject a, b;
    c->Dump(a);
    back->Dump(b);
    // The join flag differs between the two contours but does not show in the dump, so it needs
    // the check of its own below.
    EXPECT_EQ(a, b);
    EXPECT_FALSE(back->CanJoinToParent());
    // Storing the loaded contour again must give the same bytes, which also covers fields the dump
    // leaves out.
    EXPECT_EQ(StoreObject(back.get()), bytes);
    // Read through the contour's own reader.
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    vdContour* read = nullptr;
    ar >> read;
    // The reader creates the object and the caller has to delete it.
    std::unique_ptr<vdContour> owned(read);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->Count(), 3);
}

TEST(vdContourArchive, OlderVersionsHaveNoUuid)
{
    for (int32_t version : {0, 1}) {
        RecordBuilder r;
        // Versions 0 and 1 end after the last span. The loader must not ask for the 16 bytes of
        // the UUID here, because nothing follows.
        r.NewClass("vdContour").Int(version).Int(5).Double(0.1).Byte(0).Double(0).Byte(0).Int(1);
        r.NewClass("vdLineSpan").SpanPart(2, NormalLine, 0, 0, 3, 0).Int(1);
        auto c = LoadObject<vdContour>(r.bytes);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetUUID(), UUID{});
        EXPECT_EQ(c->GetTag(), 5);
        EXPECT_EQ(c->Count(), 1);
    }
}

TEST(vdContourArchive, Refusals)
{
    // Writes everything up to the span count, so each case below can add its own broken list of
    // spans. It does not add the UUID that version 2 needs at the end.
    auto header = [](int32_t version, int32_t count) {
        RecordBuilder r;
        r.NewClass("vdContour").Int(version).Int(5).Double(0.1).Byte(7).Double(2.5).Byte(0).Int(count);
        return r;
    };
    // Version 2 is the newest one accepted, so 3 is the first above the range and -1 the first
    // below it.
    for (int32_t version : {3, -1}) {
        RecordBuilder r = header(version, 0);
        try {
            LoadObject<vdContour>(r.bytes);
            ADD_FAILURE();
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), "vdContour::Serialize - wrong version");
        }
    }
    // A count far beyond the bytes left fails before anything is read or allocated.
    {
        RecordBuilder r = header(2, 100000000);
        EXPECT_THROW(LoadObject<vdContour>(r.bytes), fwArchiveException);
    }
    {
        RecordBuilder r = header(2, -4);
        EXPECT_THROW(LoadObject<vdContour>(r.bytes), fwArchiveException);
    }
    // A span list may hold spans only.
    {
        RecordBuilder r = header(1, 1);
        r.NewClass("vdContour").Int(1).Int(5).Double(0.1).Byte(0).Double(0).Byte(0).Int(0);
        // The padding leaves plenty of bytes, so the load does not fail for want of data before it
        // reaches the check on the class.
        r.Raw(std::vector<uint8_t>(100, 0).data(), 100);
        try {
            LoadObject<vdContour>(r.bytes);
            ADD_FAILURE();
        } catch (const fwArchiveException& e) {
            EXPECT_EQ(e.GetCause(), fwArchiveException::badClass);
        }
    }
    // The same span twice (a reference to an object already read) would be owned twice.
    {
        RecordBuilder r = header(1, 2);
        r.NewClass("vdLineSpan").SpanPart(2, NormalLine, 0, 0, 3, 0).Int(1);
        r.Word(4); // object 4: the span just read (1 and 3 are classes, 2 the contour)
        r.Raw(std::vector<uint8_t>(100, 0).data(), 100);
        try {
            LoadObject<vdContour>(r.bytes);
            ADD_FAILURE();
        } catch (const fwArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find("refers to an object read before"), std::string::npos) << e.what();
        }
    }
    // A null span.
    {
        RecordBuilder r = header(1, 1);
        // A zero word stands for a null object in the archive; a contour cannot hold one in its
        // list.
        r.Word(0);
        r.Raw(std::vector<uint8_t>(100, 0).data(), 100);
        EXPECT_THROW(LoadObject<vdContour>(r.bytes), fwArchiveException);
    }
    // A span of a code that is not its class's.
    {
        RecordBuilder r = header(1, 1);
        // The class is the line but the stored type code is the Bezier one; the two have to agree.
        r.NewClass("vdLineSpan").SpanPart(2, Bezier, 0, 0, 3, 0).Int(1);
        EXPECT_THROW(LoadObject<vdContour>(r.bytes), fwArchiveException);
    }
    // Every truncation of a good record fails cleanly.
    auto c = ThreeSpans();
    const Bytes bytes = StoreObject(c.get());
    // Tries the lengths 0, 3, 6 and so on and stays below the full size, which would load. The
    // base exception type is expected because the kind of failure may depend on where the cut
    // falls.
    for (size_t n = 0; n + 1 < bytes.size(); n += 3) {
        const Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_THROW(LoadObject<vdContour>(cut), fwException) << n;
    }
}

TEST(vdContourArchive, CachedAreaComesBackFromTheRecord)
{
    RecordBuilder r;
    // There are no spans, and an area worked out from none would be 0. An answer of 2.5 can
    // therefore come only from the record.
    r.NewClass("vdContour").Int(2).Int(5).Double(0.1).Byte(7).Double(2.5).Byte(0).Int(0);
    // Fills the place of the UUID, which a version 2 record must have.
    r.Raw(std::vector<uint8_t>(16, 0).data(), 16);
    auto c = LoadObject<vdContour>(r.bytes);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetSignedArea(), 2.5); // a flag byte other than 0 reads as true
}
