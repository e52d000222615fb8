// The span base class (the point span), the line and the tab line: type codes, the polygonizing protocol,
// splits, vectors and the archive records.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"
#include "platform/fw/fwException.h"
#include "vdTestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace vdtest;

namespace {

struct Report
{
    gePoint3 point;
    int kind;
    int pieceType;
};

// The polygonizing callback with its state. Polygonize hands the user pointer back to Call, which
// casts it to this struct, so the address passed must be that of a Recorder that outlives the
// call.
struct Recorder
{
    std::vector<Report> reports;
    // The default -1 never equals an index, which starts at 0, so nothing is refused unless a test
    // sets this.
    int stopAfter = -1; // refuse the call with this index
    static bool Call(const gePoint3& p, int kind, const vdSpan*, int pieceType, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        // Recorded before the answer is worked out, so a refused call is still in the list: with
        // stopAfter 0 the first call leaves one report and returns false.
        r->reports.push_back({p, kind, pieceType});
        return int(r->reports.size()) - 1 != r->stopAfter;
    }
};

// The two points differ by (3, 4) in the plane and by 1 in z. The 2D length is therefore exactly 5
// while the 3D length is the square root of 26, which lets a test tell which of the two a method
// uses.
const gePoint3 kA(0.0, 0.0, 1.0);
const gePoint3 kB(3.0, 4.0, 2.0);

} // namespace

TEST(vdSpanTypes, PredicatesLookAtTheLowByte)
{
    struct Case
    {
        int32_t type;
        bool line, arc, bezier, leadIn, leadOut, overcut;
    };
    // Each row gives the whole type integer and the answer of the six predicates in member order.
    // The last two rows repeat Arc and LeadInArc with the corner flag added and expect unchanged
    // answers, so a predicate that compared the whole integer would fail there.
    const Case cases[] = {
        {Arc, false, true, false, false, false, false},
        {NormalLine, true, false, false, false, false, false},
        {TempLine1, true, false, false, false, false, false},
        {TempLine2, true, false, false, false, false, false},
        {TempLine3, true, false, false, false, false, false},
        {Point, false, false, false, false, false, false},
        {Bezier, false, false, true, false, false, false},
        {TabLine, true, false, false, false, false, false},
        {LeadInLine, true, false, false, true, false, false},
        {LeadOutLine, true, false, false, false, true, false},
        {OvercutLine, true, false, false, false, false, true},
        {LeadInArc, false, true, false, true, false, false},
        {LeadOutArc, false, true, false, false, true, false},
        {OvercutArc, false, true, false, false, false, true},
        {LinkOutLine, true, false, false, false, false, false},
        {LinkBackLine, true, false, false, false, false, false},
        {Arc | vdCornerArcFlag, false, true, false, false, false, false},
        {LeadInArc | vdCornerArcFlag, false, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        vdSpan s;
        s.SetTypeInteger(c.type);
        // The EXPECT checks carry on after a failure, so the trace is what ties a message to its
        // row.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s.IsLineType(), c.line);
        EXPECT_EQ(s.IsArcType(), c.arc);
        EXPECT_EQ(s.IsBezierType(), c.bezier);
        EXPECT_EQ(s.IsLeadInType(), c.leadIn);
        EXPECT_EQ(s.IsLeadOutType(), c.leadOut);
        EXPECT_EQ(s.IsOvercutType(), c.overcut);
        // Type() gives the low byte alone, while TypeInteger() gives back all that was set, flags
        // included. Code that has to keep the flags must read the second.
        EXPECT_EQ(int(s.Type()), c.type & 0xFF);
        EXPECT_EQ(s.TypeInteger(), c.type);
    }
}

TEST(vdSpanTypes, DefaultSpanIsUndefinedAndNoKind)
{
    vdSpan s;
    EXPECT_EQ(int(s.Type()), 255);
    EXPECT_FALSE(s.IsLineType() || s.IsArcType() || s.IsBezierType());
    EXPECT_TRUE(s.StartPoint3D().IsInvalid());
    EXPECT_EQ(s.Clone(), nullptr); // only a point span copies itself
    vdLineSpan l;
    EXPECT_EQ(int(l.Type()), 255);
    vdTabLineSpan t;
    EXPECT_EQ(int(t.Type()), 255);
    EXPECT_EQ(t.Thickness(), 0.0);
    EXPECT_EQ(t.StartZParameter(), 1.0);
    EXPECT_EQ(t.EndZParameter(), 1.0);
}

TEST(vdSpanTypes, LineOfANonLineCodeIsANormalLine)
{
    // No line span may claim to be an arc or a Bezier: code everywhere decides by the code what it is.
    for (int32_t code : {int32_t(Arc), int32_t(Bezier), int32_t(Point), int32_t(LeadInArc), 99}) {
        // The code is replaced as a whole. LeadInArc becomes NormalLine and not LeadInLine, so the
        // lead-in role is not carried over; 99 shows that a number outside the named codes is
        // treated the same way.
        vdLineSpan l(kA, kB, code);
        EXPECT_EQ(l.Type(), NormalLine) << code;
    }
    vdLineSpan lead(kA, kB, LeadInLine);
    EXPECT_EQ(lead.Type(), LeadInLine);
    // The same rule the other way round: an arc span given a line code falls back to Arc.
    vdArcSpan a(kA, kB, 0.5, NormalLine);
    EXPECT_EQ(a.Type(), Arc);
}

TEST(vdPointSpan, AnswersAsAPoint)
{
    vdSpan p(kA);
    EXPECT_EQ(p.Type(), Point);
    EXPECT_EQ(p.GetLength(0.01), 0.0);
    Recorder r;
    // False comes back here although the callback was never called. A caller can't take a false
    // result as proof that its own callback stopped the run.
    EXPECT_FALSE(p.Polygonize(Recorder::Call, &r, false, 0.01));
    EXPECT_TRUE(r.reports.empty());
    // DBL_MAX loses against any real distance, so a search for the smallest value passes over a
    // point span. Both output pointers may be null.
    EXPECT_EQ(p.ClosestDistSq(gePoint2(1, 1), nullptr, nullptr, 0.01), DBL_MAX);
    EXPECT_TRUE(p.PointAtParameter(0.5, 0.01).IsInvalid());
    EXPECT_TRUE(p.StartVector(true).IsInvalid());
    EXPECT_TRUE(p.EndVector(false).IsInvalid());
    EXPECT_EQ(p.NumberOfControlPoints(), 0);
    EXPECT_TRUE(p.GetControlPointPosition(0).IsInvalid());
    EXPECT_FALSE(p.MoveControlPoint(0, gePoint2(1, 1)));
    // Both pointers start out non-null on purpose. Finding them null afterwards proves that a
    // failed split still writes its outputs, so a caller never keeps stale pointers.
    vdSpan* first = &p;
    vdSpan* second = &p;
    EXPECT_FALSE(p.SplitAtParameter(0.5, &first, &second));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    std::unique_ptr<vdSpan> copy(p.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Type(), Point);
    EXPECT_EQ(copy->StartPoint3D().z, kA.z);
    EXPECT_EQ(copy->EndPoint3D().x, kA.x);
    // A point span with a flag bit is not a whole type integer 5: no copy.
    p.SetTypeInteger(Point | 0x200);
    EXPECT_EQ(p.Clone(), nullptr);
}

TEST(vdLineSpanTest, PolygonizeReportsTheEndsAsStraightPieces)
{
    // The type code of the span does not reach the callback: the piece type is NormalLine for all
    // three codes. Kind 0 marks the start and kind 2 the end.
    for (int32_t type : {int32_t(NormalLine), int32_t(LeadInLine), int32_t(TabLine)}) {
        vdLineSpan l(kA, kB, type);
        Recorder r;
        EXPECT_TRUE(l.Polygonize(Recorder::Call, &r, false, 0.0)); // a line needs no tolerance
        ASSERT_EQ(r.reports.size(), 2u);
        EXPECT_EQ(r.reports[0].kind, 0);
        EXPECT_EQ(r.reports[1].kind, 2);
        EXPECT_EQ(r.reports[0].pieceType, NormalLine);
        EXPECT_EQ(r.reports[1].pieceType, NormalLine);
        EXPECT_EQ(r.reports[1].point.z, 2.0);
    }
    vdLineSpan l(kA, kB);
    Recorder stop;
    stop.stopAfter = 0;
    // Refusing the start point ends the run at once: the result is false and the end point is not
    // reported.
    EXPECT_FALSE(l.Polygonize(Recorder::Call, &stop, false, 0.1));
    EXPECT_EQ(stop.reports.size(), 1u);
}

TEST(vdLineSpanTest, LengthVectorsAndParameters)
{
    vdLineSpan l(kA, kB);
    EXPECT_DOUBLE_EQ(l.GetLength(0.0), 5.0); // tolerance 0 means 0.01; a line is its 2D chord
    EXPECT_DOUBLE_EQ(l.ChordLength(), std::sqrt(26.0));
    // True asks for a unit vector: (3, 4) divided by 5 gives (0.6, 0.8). False leaves the full
    // length, so x stays 3.
    const geVector2 v = l.StartVector(true);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    EXPECT_DOUBLE_EQ(l.EndVector(false).x, 3.0);
    // The start plus twice the chord: (0, 0) + 2 * (3, 4) = (6, 8), a point beyond the end.
    const gePoint2 p = l.PointAtParameter(2.0, 0.0); // not clamped
    EXPECT_DOUBLE_EQ(p.x, 6.0);
    EXPECT_DOUBLE_EQ(p.y, 8.0);

    // A line without length has no direction, yet it must give usable numbers: the vector falls
    // back to (1, 0) and the closest parameter to 0. A plain division by the length would give
    // NaN, which fails these checks.
    vdLineSpan zero(kA, kA);
    EXPECT_EQ(zero.StartVector(false).x, 1.0);
    EXPECT_EQ(zero.StartVector(false).y, 0.0);
    EXPECT_EQ(zero.ClosestParameterToPoint(gePoint2(5, 5)), 0.0);
}

TEST(vdLineSpanTest, ClosestPointTable)
{
    vdLineSpan l(gePoint3(0, 0, 0), gePoint3(10, 0, 0));
    struct Case
    {
        gePoint2 p;
        double t, x, y, distSq;
    };
    // The foot of the point lies inside the line, before its start, past its end, and on the point
    // itself. Unlike PointAtParameter, the parameter is held to 0..1: for (13, -4) it would be
    // 1.3, becomes 1, and the squared distance to (10, 0) is 9 + 16 = 25.
    const Case cases[] = {
        {{5, 3}, 0.5, 5, 0, 9},
        {{-2, 1}, 0.0, 0, 0, 5},
        {{13, -4}, 1.0, 10, 0, 25},
        {{2.5, 0}, 0.25, 2.5, 0, 0},
    };
    for (const Case& c : cases) {
        // A value outside 0..1, so an output that was never written can't pass for a result.
        double t = -1;
        gePoint2 q;
        EXPECT_DOUBLE_EQ(l.ClosestDistSq(c.p, &t, &q, 0.01), c.distSq);
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(q.x, c.x);
        EXPECT_DOUBLE_EQ(q.y, c.y);
    }
}

TEST(vdLineSpanTest, SplitKeepsTheTypeCode)
{
    vdLineSpan l(gePoint3(0, 0, 0), gePoint3(4, 0, 8), LeadInLine);
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    ASSERT_TRUE(l.SplitAtParameter(0.5, &a, &b));
    // The pieces are new objects that belong to the caller. Ownership is taken here, before a and
    // b are used again for the next split.
    std::unique_ptr<vdSpan> first(a), second(b);
    EXPECT_EQ(first->Type(), LeadInLine);
    EXPECT_EQ(second->Type(), LeadInLine);
    EXPECT_DOUBLE_EQ(first->EndPoint3D().x, 2.0);
    EXPECT_DOUBLE_EQ(first->EndPoint3D().z, 4.0); // interpolated in z too
    EXPECT_DOUBLE_EQ(second->StartPoint3D().z, 4.0);

    // A split at an end succeeds but makes one piece only: at 0 the first is null, at 1 the second
    // is null. Callers must check each pointer even when the result is true.
    ASSERT_TRUE(l.SplitAtParameter(0.0, &a, &b));
    EXPECT_EQ(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Type(), LeadInLine);
    // Deleted by hand, because the next split overwrites the pointer.
    delete b;
    ASSERT_TRUE(l.SplitAtParameter(1.0, &a, &b));
    EXPECT_EQ(b, nullptr);
    ASSERT_NE(a, nullptr);
    delete a;

    // Clones and pieces take the low byte only.
    l.SetTypeInteger(LeadInLine | 0x100);
    std::unique_ptr<vdSpan> copy(l.Clone());
    EXPECT_EQ(copy->TypeInteger(), LeadInLine);
}

TEST(vdLineSpanTest, TransformKeepsZ)
{
    vdLineSpan l(gePoint3(1, 2, 3), gePoint3(4, 5, 6));
    EXPECT_TRUE(l.Transform(TranslationMatrix2D(geVector2(10, 20))));
    EXPECT_EQ(l.StartPoint3D().x, 11.0);
    EXPECT_EQ(l.StartPoint3D().y, 22.0);
    EXPECT_EQ(l.StartPoint3D().z, 3.0);
    EXPECT_EQ(l.EndPoint3D().z, 6.0);
    // Reverse swaps whole 3D points, so the z of 6 moves to the start with its x and y.
    EXPECT_TRUE(l.Reverse());
    EXPECT_EQ(l.StartPoint3D().z, 6.0);
}

TEST(vdLineSpanTest, SettersKeepOrReplaceZ)
{
    vdLineSpan l(gePoint3(1, 2, 3), gePoint3(4, 5, 6));
    l.SetStartPoint2D(gePoint2(7, 8));
    EXPECT_EQ(l.StartPoint3D().z, 3.0);
    l.SetEndPoint3D(gePoint3(0, 0, -1));
    EXPECT_EQ(l.EndPoint3D().z, -1.0);
    // The z that must survive is the -1 set by the 3D setter just before, not the 6 from the
    // constructor.
    l.SetEndPoint2D(gePoint2(9, 9));
    EXPECT_EQ(l.EndPoint3D().z, -1.0);
}

TEST(vdLineSpanTest, PolygonPointsWithAndWithoutStart)
{
    vdLineSpan l(kA, kB);
    std::vector<gePoint2> pts;
    EXPECT_EQ(l.GetPolygonPoints(pts, 0.01, false), 1);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 3.0);
    // Points are appended, and the result counts those added by this call, not the size of the
    // vector: 1 from the call before plus 2 now makes 3. A caller that wants a fresh list must
    // clear it first.
    EXPECT_EQ(l.GetPolygonPoints(pts, 0.01, true), 2);
    EXPECT_EQ(pts.size(), 3u);
    std::vector<gePoint3> pts3;
    EXPECT_EQ(l.GetPolygonPoints(pts3, 0.01, true), 2);
    EXPECT_EQ(pts3[1].z, 2.0);
}

TEST(vdLineSpanTest, SnapPointIsTheMidPoint)
{
    vdLineSpan l(gePoint3(0, 0, 0), gePoint3(2, 4, 0));
    EXPECT_EQ(l.GetNumberOfSnapPoints(), 1);
    vdSnapPoint sp;
    l.GetSnapPoint(7, 0.01, &sp); // the index is not looked at
    EXPECT_EQ(sp.type, vdSnapPoint::spanMidPoint);
    EXPECT_EQ(sp.position.x, 1.0);
    EXPECT_EQ(sp.position.y, 2.0);
}

TEST(vdTabLineSpanTest, SplitOfARampedTab)
{
    vdTabLineSpan t(gePoint3(0, 0, 0), gePoint3(8, 0, 0), 2.0);
    EXPECT_EQ(t.Type(), TabLine);
    t.Set3dTabParameters(0.0, 1.0);
    EXPECT_TRUE(t.Is3D());
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    // The ramp is cut along with the line: 0 + 0.25 * (1 - 0) = 0.25 is the end parameter of the
    // first piece and the start parameter of the second, so the pieces meet at the same height.
    // Each keeps the full thickness.
    ASSERT_TRUE(t.SplitAtParameter(0.25, &a, &b));
    std::unique_ptr<vdSpan> first(a), second(b);
    auto* ta = fwDynamicCast<vdTabLineSpan>(first.get());
    auto* tb = fwDynamicCast<vdTabLineSpan>(second.get());
    // The pieces must be tab lines themselves. Plain line spans with the TabLine code would have
    // lost the thickness and the Z parameters.
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(ta->StartZParameter(), 0.0);
    EXPECT_DOUBLE_EQ(ta->EndZParameter(), 0.25);
    EXPECT_DOUBLE_EQ(tb->StartZParameter(), 0.25);
    EXPECT_EQ(tb->EndZParameter(), 1.0);
    EXPECT_EQ(ta->Thickness(), 2.0);
    EXPECT_EQ(tb->Type(), TabLine);
    EXPECT_DOUBLE_EQ(ta->EndPoint3D().x, 2.0);
}

// Reversing a ramped tab keeps the ramp on the same ground: the high end stays at the same place.
TEST(vdTabLineSpanTest, ReverseSwapsTheZParameters)
{
    vdTabLineSpan t(gePoint3(0, 0, 0), gePoint3(8, 0, 0), 2.0);
    t.Set3dTabParameters(0.25, 1.0);
    ASSERT_TRUE(t.Reverse());
    EXPECT_EQ(t.StartPoint3D().x, 8.0);
    EXPECT_EQ(t.StartZParameter(), 1.0);
    EXPECT_EQ(t.EndZParameter(), 0.25);
    // True sets z to parameter times thickness: 1.0 * 2 = 2 at the start and 0.25 * 2 = 0.5 at the
    // end.
    t.ApplyZParameters(true);
    EXPECT_EQ(t.StartPoint3D().z, 2.0); // at x = 8, as before the reverse
    EXPECT_EQ(t.EndPoint3D().z, 0.5);   // at x = 0
}

TEST(vdTabLineSpanTest, ParametersClampAndApply)
{
    vdTabLineSpan t(gePoint3(0, 0, 5), gePoint3(8, 0, 7), 2.0);
    // Each parameter is clamped to 0..1 on its own, so -3 becomes 0 and 4 becomes 1.
    t.Set3dTabParameters(-3.0, 4.0);
    EXPECT_EQ(t.StartZParameter(), 0.0);
    EXPECT_EQ(t.EndZParameter(), 1.0);
    t.Set3dTabParameters(0.5, 1.0);
    // Built before t has its parameters applied, since that call overwrites the z values 5 and 7
    // needed here. The constructor takes only the thickness, so the parameters are set again.
    vdTabLineSpan relative(t.StartPoint3D(), t.EndPoint3D(), 2.0);
    relative.Set3dTabParameters(0.5, 1.0);
    t.ApplyZParameters(true);
    EXPECT_EQ(t.StartPoint3D().z, 1.0);
    EXPECT_EQ(t.EndPoint3D().z, 2.0);
    // False adds to the z already there: 5 + 0.5 * 2 = 6 and 7 + 1 * 2 = 9. With true, the old 5
    // and 7 were dropped.
    relative.ApplyZParameters(false);
    EXPECT_EQ(relative.StartPoint3D().z, 6.0);
    EXPECT_EQ(relative.EndPoint3D().z, 9.0);

    std::unique_ptr<vdSpan> copy(t.Clone());
    auto* tc = fwDynamicCast<vdTabLineSpan>(copy.get());
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->StartZParameter(), 0.5);
    EXPECT_EQ(tc->Thickness(), 2.0);
}

// --- archive records -----------------------------------------------------------------------------------

TEST(vdSpanArchive, LineRecordBytes)
{
    vdLineSpan l(gePoint3(1, 2, 3), gePoint3(4, 5, 6), LeadOutLine);
    l.SetTypeInteger(LeadOutLine | 0x100); // the archive keeps the whole integer
    RecordBuilder expected;
    // The record runs from base to derived class: class tag, version 2 of the vdSpan part, type
    // integer, both points, then version 1 of the line part, which has no data of its own. A
    // change in this order breaks the reading of stored files.
    expected.NewClass("vdLineSpan").Int(2).Int(LeadOutLine | 0x100).Point(1, 2, 3).Point(4, 5, 6).Int(1);
    EXPECT_EQ(StoreObject(&l), expected.bytes);
    // Loads the hand-made bytes, not the stored ones, so reading is checked apart from writing.
    // The class comes from the tag in the record, though only a vdSpan is asked for.
    auto back = LoadObject<vdSpan>(expected.bytes);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetRuntimeClass()->m_name, "vdLineSpan");
    EXPECT_EQ(back->TypeInteger(), LeadOutLine | 0x100);
    EXPECT_EQ(back->EndPoint3D().z, 6.0);
}

TEST(vdSpanArchive, RoundTripOfEveryClass)
{
    std::vector<std::unique_ptr<vdSpan>> spans;
    spans.emplace_back(new vdSpan(gePoint3(1, 1, 1)));
    spans.emplace_back(new vdLineSpan(kA, kB, TempLine2));
    auto* tab = new vdTabLineSpan(kA, kB, 1.5);
    tab->Set3dTabParameters(0.25, 0.75);
    spans.emplace_back(tab);
    auto* arc = new vdArcSpan(kA, kB, 0.5, OvercutArc);
    arc->SetBulge(3.0); // stored as given, and read back so
    spans.emplace_back(arc);
    spans.emplace_back(new vdBezierSpan(kA, kB, gePoint2(1, 2), gePoint2(2, 3)));
    for (const auto& s : spans) {
        const Bytes bytes = StoreObject(s.get());
        auto back = LoadObject<vdSpan>(bytes);
        ASSERT_TRUE(back);
        QJsonObject a, b;
        s->Dump(a);
        back->Dump(b);
        EXPECT_EQ(a, b) << s->GetRuntimeClass()->m_name;
        // Storing the copy again must give identical bytes. This also covers a stored value that
        // Dump might leave out.
        EXPECT_EQ(StoreObject(back.get()), bytes);
    }
}

TEST(vdSpanArchive, VersionRefusals)
{
    struct Case
    {
        Bytes bytes;
        const char* text;
    };
    // Each record is sound except for one version number, and the expected text names the class
    // whose part refused it. That shows that the parts check their versions separately.
    std::vector<Case> cases;
    {
        RecordBuilder r;
        // Version 1 of the vdSpan part has a message of its own, "unsupported"; 3 and -1 are
        // reported as "wrong".
        r.NewClass("vdLineSpan").SpanPart(1, NormalLine, 0, 0, 1, 1).Int(1);
        cases.push_back({r.bytes, "vdSpan::Serialize - unsupported version"});
    }
    {
        RecordBuilder r;
        r.NewClass("vdLineSpan").SpanPart(3, NormalLine, 0, 0, 1, 1).Int(1);
        cases.push_back({r.bytes, "vdSpan::Serialize - wrong version"});
    }
    {
        RecordBuilder r;
        r.NewClass("vdLineSpan").SpanPart(-1, NormalLine, 0, 0, 1, 1).Int(1);
        cases.push_back({r.bytes, "vdSpan::Serialize - wrong version"});
    }
    {
        RecordBuilder r;
        r.NewClass("vdLineSpan").SpanPart(2, NormalLine, 0, 0, 1, 1).Int(2);
        cases.push_back({r.bytes, "vdLineSpan::Serialize - wrong version"});
    }
    {
        RecordBuilder r;
        // A tab record carries the line part between the vdSpan part and its own, so the 1 is the
        // line version and the 3 is the tab version under test.
        r.NewClass("vdTabLineSpan").SpanPart(2, TabLine, 0, 0, 1, 1).Int(1).Int(3).Double(1);
        cases.push_back({r.bytes, "vdTabLineSpan::Serialize - wrong version"});
    }
    {
        RecordBuilder r;
        r.NewClass("vdArcSpan").SpanPart(2, Arc, 0, 0, 1, 1).Int(2).Double(0.5);
        cases.push_back({r.bytes, "vdArcSpan::Serialize - wrong version"});
    }
    {
        RecordBuilder r;
        r.NewClass("vdBezierSpan").SpanPart(2, Bezier, 0, 0, 1, 1).Int(2).Double(0).Double(0).Double(1).Double(1);
        cases.push_back({r.bytes, "vdBezierSpan::Serialize - wrong version"});
    }
    for (const Case& c : cases) {
        try {
            LoadObject<vdSpan>(c.bytes);
            // Reached only if loading did not throw. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(vdSpanArchive, OlderVersionsRead)
{
    // vdSpan part version 0 reads in the same layout.
    RecordBuilder line;
    // Version 0 is accepted although version 1 is refused, so the check can't be a simple lower
    // limit.
    line.NewClass("vdLineSpan").SpanPart(0, NormalLine, 0, 0, 1, 1).Int(1);
    auto l = LoadObject<vdSpan>(line.bytes);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->EndPoint3D().x, 1.0);

    // A tab line of version 1 holds the thickness alone; its Z parameters are 1.
    RecordBuilder tab;
    tab.NewClass("vdTabLineSpan").SpanPart(2, TabLine, 0, 0, 1, 1).Int(1).Int(1).Double(2.5);
    auto t = LoadObject<vdTabLineSpan>(tab.bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Thickness(), 2.5);
    EXPECT_EQ(t->StartZParameter(), 1.0);
    EXPECT_EQ(t->EndZParameter(), 1.0);
}

TEST(vdSpanArchive, TypeCodeMustFitTheClass)
{
    struct Case
    {
        const char* cls;
        int32_t type;
        bool accepted;
    };
    // Loading is stricter than constructing: a vdLineSpan built with Arc turns into a normal line,
    // but a record that says so is refused. The fit is not symmetric either, as a vdLineSpan may
    // carry TabLine while a vdTabLineSpan may not carry NormalLine.
    const Case cases[] = {
        {"vdSpan", Point, true},          {"vdSpan", NormalLine, false},        {"vdSpan", -1, false},
        {"vdLineSpan", TempLine3, true},  {"vdLineSpan", LinkBackLine, true},   {"vdLineSpan", TabLine, true},
        {"vdLineSpan", Arc, false},       {"vdLineSpan", Bezier, false},        {"vdLineSpan", Point, false},
        {"vdTabLineSpan", TabLine, true}, {"vdTabLineSpan", NormalLine, false}, {"vdArcSpan", LeadOutArc, true},
        {"vdArcSpan", Arc | 0x100, true}, {"vdArcSpan", NormalLine, false},     {"vdArcSpan", Bezier, false},
        {"vdBezierSpan", Bezier, true},   {"vdBezierSpan", Arc, false},
    };
    for (const Case& c : cases) {
        RecordBuilder r;
        // The rest of the record is completed to suit its class, so the type code alone can cause
        // a refusal. A vdSpan record needs nothing more after this part.
        r.NewClass(c.cls).SpanPart(2, c.type, 0, 0, 1, 1);
        const std::string cls = c.cls;
        if (cls == "vdLineSpan")
            r.Int(1);
        else if (cls == "vdTabLineSpan")
            r.Int(1).Int(2).Double(1).Double(1).Double(1);
        else if (cls == "vdArcSpan")
            r.Int(1).Double(0.5);
        else if (cls == "vdBezierSpan")
            r.Int(1).Double(0.2).Double(0.2).Double(0.8).Double(0.8);
        SCOPED_TRACE(cls + " " + std::to_string(c.type));
        if (c.accepted) {
            auto s = LoadObject<vdSpan>(r.bytes);
            ASSERT_TRUE(s);
            // The whole integer is compared, so the 0x100 on the arc row must survive loading.
            EXPECT_EQ(s->TypeInteger(), c.type);
        } else {
            EXPECT_THROW(LoadObject<vdSpan>(r.bytes), fwArchiveException);
        }
    }
}

TEST(vdSpanArchive, TruncatedRecordsAreArchiveErrors)
{
    vdArcSpan arc(kA, kB, 0.25);
    const Bytes bytes = StoreObject(&arc);
    // Cuts the record at each length from 0 to one byte short of complete. Wherever the data ends,
    // in the class tag, a point or the bulge, loading must throw and not return a half-filled
    // span.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_THROW(LoadObject<vdSpan>(cut), fwException) << n;
    }
}
