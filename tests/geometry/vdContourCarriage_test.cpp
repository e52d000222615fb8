// The contour carriage: positions on a contour, moves along it, and its archive record.
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "platform/fw/fwException.h"
#include "vdTestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vdtest;

namespace {

// A closed square of side 10 from (0, 0), anticlockwise.
std::unique_ptr<vdContour> Square(double tol = 0.001)
{
    // The sides are spans 0 to 3 in drawing order: bottom, right, top, left. The expected indices
    // and parameters in the tests below rely on this order and on each side being 10 long.
    return Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, tol);
}

} // namespace

// A carriage is valid when its index is not negative and its parameter lies in 0 to 1, both ends
// included. Any other pair, NaN included, is reset to index -1 and parameter 0 rather than
// clamped. With no contour at hand the index has no upper limit here.
TEST(vdContourCarriageTest, Construction)
{
    const vdContourCarriage none;
    EXPECT_TRUE(none.IsInvalid());
    EXPECT_EQ(none.SpanIndex(), -1);
    EXPECT_EQ(none.SpanParameter(), 0.0);
    struct Case
    {
        int index;
        double t;
        bool valid;
    };
    const Case cases[] = {{2, 0.5, true},   {0, 0.0, true},   {3, 1.0, true},          {2, 1.5, false},
                          {-1, 0.5, false}, {1, -0.1, false}, {1, std::nan(""), false}};
    for (const Case& k : cases) {
        const vdContourCarriage c(k.index, k.t);
        EXPECT_EQ(c.IsInvalid(), !k.valid) << k.index << " " << k.t;
        EXPECT_EQ(c.SpanIndex(), k.valid ? k.index : -1);
        EXPECT_EQ(c.SpanParameter(), k.valid ? k.t : 0.0);
    }
    auto sq = Square();
    // The nearest boundary point is (10, 2.5), on the right side, which runs up from (10, 0): 2.5
    // of 10 gives 0.25.
    const vdContourCarriage near(sq.get(), gePoint2(10.5, 2.5));
    EXPECT_EQ(near.SpanIndex(), 1);
    EXPECT_DOUBLE_EQ(near.SpanParameter(), 0.25);
    const vdContourCarriage copy(near);
    EXPECT_EQ(copy.SpanIndex(), 1);
    EXPECT_TRUE(vdContourCarriage(nullptr, gePoint2(0, 0)).IsInvalid());
    vdContour empty(0.001);
    EXPECT_TRUE(vdContourCarriage(&empty, gePoint2(0, 0)).IsInvalid());
    // A default gePoint2 is an invalid point, so there is nothing to project and the carriage
    // stays invalid.
    EXPECT_TRUE(vdContourCarriage(sq.get(), gePoint2()).IsInvalid());
}

TEST(vdContourCarriageTest, Moves)
{
    struct Case
    {
        const char* name;
        // Closed cases run on the square, open ones on its first two sides, 20 long in all.
        bool closed;
        // Besides building the contour, the tolerance decides how far a move may overshoot an open
        // end and still succeed: up to ten times its value.
        double tol;
        int index;
        double t;
        double distance;
        bool result;
        int endIndex;
        double endT;
    };
    // From (0, 0.5), a move of 12 uses the 5 left on span 0 and puts 7 on span 1, hence 0.7. A
    // move of 16 overshoots by 1: refused at tolerance 0.001 (limit 0.01), accepted at 0.2 (limit
    // 2), yet the carriage stops at the open end both times. On the closed square, 80 is exactly
    // eight sides and ends at (3, 1.0), not at the equal point (0, 0.0). A refused closed move of
    // 100 leaves the carriage where it was. A zero move succeeds even for index 7, which has no
    // span.
    const Case cases[] = {
        {"open: into the second line", false, 0.001, 0, 0.5, 12, true, 1, 0.7},
        {"open: past the end, overshoot 1 > 10 tol", false, 0.001, 0, 0.5, 16, false, 1, 1.0},
        {"open: past the end, overshoot 1 < 10 tol", false, 0.2, 0, 0.5, 16, true, 1, 1.0},
        {"open: back into the first line", false, 0.001, 1, 0.2, -5, true, 0, 0.7},
        {"open: past the start", false, 0.001, 1, 0.2, -13, false, 0, 0.0},
        {"open: within the span", false, 0.001, 0, 0.1, 3, true, 0, 0.4},
        {"closed: around the end", true, 0.001, 3, 0.5, 10, true, 0, 0.5},
        {"closed: backwards around the start", true, 0.001, 0, 0.5, -10, true, 3, 0.5},
        {"closed: eight steps", true, 0.001, 0, 0.0, 80, true, 3, 1.0},
        {"closed: more than eight steps", true, 0.001, 0, 0.0, 100, false, 0, 0.0},
        {"closed: backwards, more than eight steps", true, 0.001, 0, 1.0, -100, false, 0, 1.0},
        {"zero", true, 0.001, 2, 0.3, 0, true, 2, 0.3},
        {"zero past the end", true, 0.001, 7, 0.3, 0, true, 7, 0.3},
        {"an index with no span", true, 0.001, 7, 0.3, 1, false, 7, 0.3},
    };
    for (const Case& k : cases) {
        auto c = k.closed ? Square(k.tol) : Polyline({{0, 0}, {10, 0}, {10, 10}}, k.tol);
        vdContourCarriage carriage(k.index, k.t);
        EXPECT_EQ(carriage.Move(c.get(), k.distance), k.result) << k.name;
        EXPECT_EQ(carriage.SpanIndex(), k.endIndex) << k.name;
        EXPECT_NEAR(carriage.SpanParameter(), k.endT, 1e-12) << k.name;
    }
}

TEST(vdContourCarriageTest, MovesThatCannotBeMade)
{
    auto sq = Square();
    vdContourCarriage invalid;
    EXPECT_FALSE(invalid.Move(sq.get(), 1));
    // An invalid carriage refuses even a zero move, unlike a valid index that merely has no span
    // on the contour.
    EXPECT_FALSE(invalid.Move(sq.get(), 0));
    vdContourCarriage c(1, 0.5);
    EXPECT_FALSE(c.Move(nullptr, 1));
    vdContour empty(0.001);
    EXPECT_FALSE(c.Move(&empty, 1));
    EXPECT_FALSE(c.Move(sq.get(), std::nan("")));
    // None of the refused moves above may have changed the position.
    EXPECT_EQ(c.SpanIndex(), 1);
    EXPECT_EQ(c.SpanParameter(), 0.5);
    // A contour of one point has no length to move along.
    vdContour point(0.001);
    point.AppendPoint(gePoint3(1, 1, 0));
    vdContourCarriage onPoint(0, 0.0);
    EXPECT_FALSE(onPoint.Move(&point, 1));
    EXPECT_EQ(onPoint.SpanIndex(), 0);
}

TEST(vdContourCarriageTest, PositionAndUpdate)
{
    auto sq = Square();
    // Span 2 runs from (10, 10) to (0, 10), so a quarter of the way along is x = 7.5.
    vdContourCarriage c(2, 0.25);
    gePoint2 p = c.Position(sq.get());
    EXPECT_EQ(p.x, 7.5);
    EXPECT_EQ(p.y, 10.0);
    EXPECT_TRUE(vdContourCarriage(9, 0.5).Position(sq.get()).IsInvalid());
    EXPECT_TRUE(c.Position(nullptr).IsInvalid());
    EXPECT_TRUE(vdContourCarriage().Position(sq.get()).IsInvalid());
    // The nearest point lies on the left side, which runs down from (0, 10): reaching y = 6 takes
    // 4 of 10, hence 0.4.
    p = c.UpdatePosition(sq.get(), gePoint2(-3, 6));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 6.0);
    EXPECT_EQ(c.SpanIndex(), 3);
    EXPECT_DOUBLE_EQ(c.SpanParameter(), 0.4);
    // A failed update returns an invalid point and keeps the previous span index.
    EXPECT_TRUE(c.UpdatePosition(sq.get(), gePoint2()).IsInvalid());
    EXPECT_EQ(c.SpanIndex(), 3);
    vdContour empty(0.001);
    EXPECT_TRUE(c.UpdatePosition(&empty, gePoint2(1, 1)).IsInvalid());
    EXPECT_EQ(c.SpanIndex(), 3);
}

TEST(vdContourCarriageTest, ArchiveRecord)
{
    const vdContourCarriage c(5, 0.125);
    const Bytes bytes = StoreObject(&c);
    // The record is the class header, version 1, the span index, then the parameter; changing this
    // order breaks stored archives.
    const Bytes expected = RecordBuilder().NewClass("vdContourCarriage").Int(1).Int(5).Double(0.125).bytes;
    EXPECT_EQ(bytes, expected);
    auto back = LoadObject<vdContourCarriage>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SpanIndex(), 5);
    EXPECT_EQ(back->SpanParameter(), 0.125);
    // An invalid carriage can be stored and loads back as invalid, without an exception.
    auto invalid = LoadObject<vdContourCarriage>(StoreObject(std::make_unique<vdContourCarriage>().get()));
    EXPECT_TRUE(invalid->IsInvalid());

    const Bytes v2 = RecordBuilder().NewClass("vdContourCarriage").Int(2).Int(5).Double(0.125).bytes;
    try {
        LoadObject<vdContourCarriage>(v2);
        FAIL() << "version 2 read";
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "vdContourCarriage::Serialize - wrong version");
    }
    // Versions below 1 are refused as well, here with nothing following the version.
    EXPECT_THROW(LoadObject<vdContourCarriage>(RecordBuilder().NewClass("vdContourCarriage").Int(-1).bytes),
                 fwTextException);
    // Loading is stricter than the constructor: a NaN parameter throws instead of giving an
    // invalid carriage.
    EXPECT_THROW(
        LoadObject<vdContourCarriage>(RecordBuilder().NewClass("vdContourCarriage").Int(1).Int(2).Double(NAN).bytes),
        fwTextException);
    Bytes truncated = expected;
    // The parameter is the last field, so dropping three bytes cuts into its eight; running out of
    // data raises the archive exception, not the text one.
    truncated.resize(truncated.size() - 3);
    EXPECT_THROW(LoadObject<vdContourCarriage>(truncated), fwArchiveException);

    QJsonObject dump;
    c.Dump(dump);
    EXPECT_EQ(dump.value(QStringLiteral("class")).toString(), QStringLiteral("vdContourCarriage"));
    EXPECT_EQ(dump.value(QStringLiteral("spanIndex")).toInt(), 5);
    EXPECT_EQ(dump.value(QStringLiteral("parameter")).toDouble(), 0.125);
}

// Distances along curves are lengths along the curve, not shares of its parameter: a quarter arc of radius 10
// walked by 6 ends 6 along the circle (the parameter's share alone would stop at 5.68), and a walk there and back returns to the start of the move.
TEST(vdContourCarriageTest, MovesAlongCurvesByLength)
{
    const double r = 10.0;
    // A bulge is the tangent of a quarter of the swept angle: 90 degrees gives tan(22.5 degrees),
    // about 0.414.
    const double quarterBulge = std::tan(M_PI / 8.0);
    vdContour arc(0.001);
    arc.AppendArc(gePoint3(r, 0, 0), gePoint3(0, r, 0), quarterBulge);
    auto* span = vdContour::GetAt(arc.GetHeadPosition());
    // The quarter arc is about 15.71 long, so even 15 stays on the single span.
    for (double d : {0.5, 3.0, 6.0, 10.0, 15.0}) {
        vdContourCarriage c(0, 0.0);
        ASSERT_TRUE(c.Move(&arc, d)) << d;
        // The circle is centred on the origin and the arc starts on the x axis, so polar angle
        // times radius is the length walked.
        const gePoint2 p = c.Position(&arc);
        // The span's length is that of its polygon at the contour tolerance, a little short of the circle's.
        EXPECT_NEAR(std::atan2(p.y, p.x) * r, d, 5e-5 * d) << d;
        EXPECT_NEAR(span->LengthFractionAtParameter(c.SpanParameter(), 0.001), d / span->GetLength(0.001), 1e-12);
        ASSERT_TRUE(c.Move(&arc, -d)) << d;
        EXPECT_NEAR(c.SpanParameter(), 0.0, 1e-12) << d;
    }

    // A Bezier: the share comes from the measured curve and inverts back to the same parameter.
    vdContour curve(0.001);
    curve.AppendBezier(gePoint3(0, 0, 0), gePoint3(30, 0, 0), gePoint2(0, 10), gePoint2(30, 10));
    const vdSpan* bez = vdContour::GetAt(curve.GetHeadPosition());
    double previous = 0.0;
    for (double t = 0.05; t < 1.0; t += 0.05) {
        const double s = bez->LengthFractionAtParameter(t, 0.001);
        // The share must grow strictly with the parameter, otherwise the inversion checked next
        // would have no single answer.
        EXPECT_GT(s, previous);
        EXPECT_NEAR(bez->ParameterAtLengthFraction(s, 0.001), t, 1e-9);
        previous = s;
    }
}
