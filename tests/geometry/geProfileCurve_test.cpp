// The profile curve: its block byte for byte, the builders from points and contours, scaling, comparison,
// control point numbering, polygonizing and flattening, the checks on blocks read from files, and sampling a
// profile through the curve interpolator.
#include "geometry/geProfileCurve.h"
#include "geometry/geProfileCurvePolygonSource.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utCurveInterpolator.h"
#include "util/utUuid.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using vdtest::Bytes;

namespace {

using CurvePtr = std::unique_ptr<geProfileCurve>;

// The expected blocks, computed independently from the layout with Python's struct module (little-endian
// int32, uint32 and IEEE doubles; DBL_MAX is FF FF FF FF FF FF EF 7F). The UUID is random: the test copies the
// curve's own into bytes 8 to 23.
const char* const kPolylineHex[] = {
    "4801000001000000",                                                 // byteSize 328, flags 1
    "00000000000000000000000000000000",                                 // UUID
    "0200000000000000",                                                 // segmentCount 2, reserved
    "0000000000000000",                                                 // z 0
    "FFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7F",                                 // reserved pair
    "FFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7F", // reserved box
    "FFFFFFFFFFFFEF7F0000000000000000",                                 // reserved double, two reserved words
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    // vertex 0: line at (0, 0)
    "000000000000F03F000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    // vertex 1: line at (1, 0)
    "000000000000F03F000000000000F03F00000000000000000000000000000000000000000000000000000000000000000300000000000000",
    // vertex 2: open end at (1, 1)
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    // spare slot
};

// The same 56-byte vertex fields serve different kinds: offset 16 holds the arc's bulge in vertex
// 0, while offsets 16 to 47 hold both control points in vertex 1. Offset 48 holds the kind. The
// total is 104 bytes of header plus five slots of 56, that is 384. The numbers mirror
// ArcBezierLine() below, so the two must change together.
const char* const kArcBezierLineHex[] = {
    "8001000001000000",                                                 // byteSize 384, flags 1
    "00000000000000000000000000000000",                                 // UUID
    "0300000000000000",                                                 // segmentCount 3, reserved
    "00000000000004C0",                                                 // z -2.5
    "FFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7F",                                 // reserved pair
    "FFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7FFFFFFFFFFFFFEF7F", // reserved box
    "FFFFFFFFFFFFEF7F0000000000000000",                                 // reserved double, two reserved words
    "00000000000000000000000000000000000000000000E0BF0000000000000000000000000000000000000000000000000100000000000000",
    // vertex 0: arc at (0, 0), bulge -0.5
    "00000000000000400000000000000000000000000000044000000000000000000000000000001040000000000000F83F0200000000000000",
    // vertex 1: Bezier at (2, 0), control points (2.5, 0) and (4, 1.5)
    "0000000000001040000000000000004000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    // vertex 2: line at (4, 2)
    "0000000000001040000000000000144000000000000000000000000000000000000000000000000000000000000000000300000000000000",
    // vertex 3: open end at (4, 5)
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    // spare slot
};

// Joins the rows and turns each pair of digits into one byte. The split into rows has no meaning
// for the result; the size checks in the tests catch a row with missing pairs.
Bytes FromHex(const char* const* parts, size_t count)
{
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        const std::string s = parts[i];
        // The bound is written as k + 1 < size, not k < size - 1, because size - 1 would wrap to a
        // huge number for an empty row.
        for (size_t k = 0; k + 1 < s.size(); k += 2)
            out.push_back(uint8_t(std::stoul(s.substr(k, 2), nullptr, 16)));
    }
    return out;
}

// Blocks are compared as text so that a mismatch prints as two readable strings. Expected and
// actual bytes both pass through here, so the case of the digits cannot cause a difference.
std::string ToHex(const Bytes& b)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Takes a copy, so a block saved before an operation can be compared with the curve afterwards and
// outlives the curve it came from.
Bytes BlockOf(const geProfileCurve& c)
{
    return Bytes(c.Data(), c.Data() + c.ByteSize());
}

// Copies with memcpy because the offset need not be aligned for T. The width written is that of T,
// so callers name the type of the field, as in PutAt<uint32_t>. There is no bounds check: offset +
// sizeof v must lie within the block. Bytes go in the order of the machine, which matches the
// little-endian layout on little-endian hosts.
template <class T> void PutAt(Bytes& b, size_t offset, T v)
{
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// Byte position of a field in vertex i, counted from the start of the block. The kind of vertex 1,
// for example, is at 104 + 1 * 56 + 48 = 208. The index is not checked, so it must name a slot
// that the block has.
size_t VertexOffset(int i, size_t field = 0)
{
    return size_t(geProfileCurve::kHeaderSize) + size_t(i) * geProfileVertex::kSize + field;
}

// One call of the polygonizing callback. The tests below pin kind as 0 for the first point of a
// segment, 1 for a point inside it and 2 for its last. The vertex points into the curve's own
// block and is not owned, so the curve must outlive these records.
struct Reported
{
    gePoint3 point;
    int kind;
    int pieceType;
    const geProfileVertex* vertex;
};

// Collects what Polygonize reports. The callback is a static member that gets its state through
// the void pointer, so W can be local to the function. The points gathered so far are returned
// even when the walk fails; callers that care pass result to learn which it was.
std::vector<Reported> Walk(const geProfileCurve& c, double tol, bool endsOnly, bool* result = nullptr)
{
    struct W
    {
        std::vector<Reported> points;
        static bool Add(const gePoint3& p, int kind, const geProfileVertex* v, int pieceType, void* user)
        {
            static_cast<W*>(user)->points.push_back({p, kind, pieceType, v});
            // Returning true keeps the walk going; false would end it and make Polygonize fail.
            return true;
        }
    } w;
    const bool ok = c.Polygonize(W::Add, &w, tol, endsOnly);
    if (result)
        *result = ok;
    return w.points;
}

// The arc's piece count by its rule: step angle 2 acos(1 - tol / 2r), pieces ceil(sweep / step).
int ArcPieces(double radius, double sweep, double tol)
{
    // A chord over the step angle bulges r * (1 - cos(step / 2)) = tol / 2 from the circle, which
    // is why the tests may ask for half the tolerance. For radius 1, a sweep of pi and tol 0.01,
    // the step is 2 * acos(0.995) = 0.2001, and 3.1416 / 0.2001 = 15.7 gives 16 pieces. The
    // tolerance must be large enough that 1 - tol / 2r does not round to 1, or the division is by
    // 0.
    return int(std::ceil(sweep / (2.0 * std::acos(1.0 - tol / (2.0 * radius)))));
}

// Builds one span of each kind, joined end to end at a constant z of -2.5. Several tests rely on
// these numbers: the expected block above, the scaling checks, and the flattening test that looks
// for the vertices (2, 0) and (4, 2).
std::unique_ptr<vdContour> ArcBezierLine()
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendPoint(gePoint3(0, 0, -2.5));
    c->ArcTo(gePoint3(2, 0, -2.5), -0.5);
    c->BezierTo(gePoint3(4, 2, -2.5), gePoint2(2.5, 0), gePoint2(4, 1.5));
    c->LineTo(gePoint3(4, 5, -2.5));
    return c;
}

// Gives the raw pointer from FromPoints an owner. A closed polyline is asked for by repeating the
// first point at the end. If the points are refused the result is null, so a test should check it
// before use.
CurvePtr Polyline(std::vector<gePoint2> pts)
{
    return CurvePtr(geProfileCurve::FromPoints(pts));
}

} // namespace

// --- the block -----------------------------------------------------------------------------------------------

TEST(geProfileCurveTest, PolylineBlockMatchesTheLayoutByteForByte)
{
    CurvePtr c = Polyline({{0, 0}, {1, 0}, {1, 1}});
    ASSERT_TRUE(c);
    // Two segments need four slots, because the terminator and a spare slot follow them: 104 + 4 *
    // 56 = 328.
    EXPECT_EQ(c->ByteSize(), 328);
    EXPECT_EQ(c->SegmentCount(), 2);
    EXPECT_EQ(c->Flags(), 1u);
    EXPECT_FALSE(c->IsClosed());
    const UUID id = c->GetUUID();
    // This has to be checked by itself: the identifier is copied into the expected block below, so
    // a nil one would compare equal there.
    EXPECT_FALSE(utUuidIsNil(&id));

    Bytes expected = FromHex(kPolylineHex, std::size(kPolylineHex));
    // A fatal check, since the next line writes 16 bytes into the buffer from offset 8 and a short
    // buffer would be overrun.
    ASSERT_EQ(expected.size(), 328u);
    fwGuidToBytes(id, expected.data() + 8);
    EXPECT_EQ(ToHex(BlockOf(*c)), ToHex(expected));

    // Closing the polyline adds a segment and makes the terminator a closed one.
    CurvePtr closed = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ASSERT_TRUE(closed);
    // Four points give three segments, so the block is 104 + 5 * 56 = 384 bytes.
    EXPECT_EQ(closed->ByteSize(), 384);
    EXPECT_TRUE(closed->IsClosed());
    int32_t kind = 0;
    // Reads the stored number from the block instead of asking an accessor, which pins the value
    // that files contain. With three segments the terminator is vertex 3.
    std::memcpy(&kind, closed->Data() + VertexOffset(3, geProfileVertex::kOffsetKind), 4);
    EXPECT_EQ(kind, 4);
    // A last point off the first by more than 1e-8 leaves it open.
    CurvePtr nearly = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 2e-8}});
    ASSERT_TRUE(nearly);
    EXPECT_FALSE(nearly->IsClosed());

    // Each curve has its own identifier.
    const UUID other = closed->GetUUID();
    EXPECT_FALSE(utUuidEqual(&id, &other));
}

TEST(geProfileCurveTest, ContourBlockMatchesTheLayoutByteForByte)
{
    auto contour = ArcBezierLine();
    // Counts spans, not points: the contour has four points but three spans, and each span becomes
    // one segment.
    ASSERT_EQ(contour->Count(), 3);
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    ASSERT_TRUE(c);
    Bytes expected = FromHex(kArcBezierLineHex, std::size(kArcBezierLineHex));
    ASSERT_EQ(expected.size(), 384u);
    fwGuidToBytes(c->GetUUID(), expected.data() + 8);
    EXPECT_EQ(ToHex(BlockOf(*c)), ToHex(expected));
    EXPECT_EQ(c->Z(), -2.5);
    EXPECT_TRUE(c->HasBeziers());
    EXPECT_TRUE(c->IsValid(nullptr));
}

TEST(geProfileCurveTest, CreateInitialisesTheHeaderAndTheStart)
{
    CurvePtr c(geProfileCurve::Create(0, DBL_MAX, DBL_MAX, 0.0));
    ASSERT_TRUE(c);
    // Even without segments the block has a terminator and a spare slot: 104 + 2 * 56 = 216. This
    // is the smallest block there is.
    EXPECT_EQ(c->ByteSize(), 216);
    EXPECT_TRUE(c->IsEmpty());
    // With no segments the terminator is vertex 0, so it doubles as the place where the start
    // point is kept. DBL_MAX there stands for a start that has not been set.
    const geProfileVertex* end = c->Terminator();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->Kind(), geProfileVertex::kOpenEnd);
    EXPECT_EQ(end->X(), DBL_MAX);
    EXPECT_TRUE(c->IsValid(nullptr));

    // The start point of an empty curve can be set once, and never on a curve with segments.
    EXPECT_TRUE(c->SetStartPoint(3, 4));
    EXPECT_EQ(c->Terminator()->Position().x, 3);
    EXPECT_EQ(c->Terminator()->Position().y, 4);
    EXPECT_FALSE(c->SetStartPoint(5, 6));
    CurvePtr line = Polyline({{0, 0}, {1, 0}});
    EXPECT_FALSE(line->SetStartPoint(5, 6));

    CurvePtr five(geProfileCurve::Create(5, 1, 2, 7.5));
    ASSERT_TRUE(five);
    // The 216 bytes already include the terminator and the spare slot, so five segments add five
    // slots to it.
    EXPECT_EQ(five->ByteSize(), 216 + 5 * 56);
    EXPECT_EQ(five->GetVertex(0)->X(), 1);
    EXPECT_EQ(five->GetVertex(0)->Y(), 2);
    EXPECT_EQ(five->Z(), 7.5);
    // Five segments occupy vertices 0 to 4, the terminator is 5 and the spare slot 6. Indices
    // outside 0 to 6 give null.
    EXPECT_TRUE(five->GetVertex(6)); // the spare slot
    EXPECT_FALSE(five->GetVertex(7));
    EXPECT_FALSE(five->GetVertex(-1));

    // A count out of range gives null. The byte size is stored as an int32, and a block of
    // kMaxSegments segments comes close to the 2 GB that such a field can express.
    EXPECT_FALSE(geProfileCurve::Create(-1, 0, 0, 0));
    EXPECT_FALSE(geProfileCurve::Create(geProfileCurve::kMaxSegments + 1, 0, 0, 0));
}

TEST(geProfileCurveTest, CloneKeepsEveryByteAndFlattenMakesANewIdentifier)
{
    auto contour = ArcBezierLine();
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    CurvePtr copy(c->Clone());
    ASSERT_TRUE(copy);
    // The comparison includes the UUID, so a clone shares the identity of its original, unlike the
    // flattened curve below.
    EXPECT_EQ(BlockOf(*copy), BlockOf(*c));
    // The clone has its own buffer; changing one curve leaves the other alone.
    EXPECT_NE(copy->Data(), c->Data());
    CurvePtr flat(c->Flatten(true, 0.01));
    ASSERT_TRUE(flat);
    const UUID a = c->GetUUID();
    const UUID b = flat->GetUUID();
    EXPECT_FALSE(utUuidEqual(&a, &b));
}

// --- building ------------------------------------------------------------------------------------------------

TEST(geProfileCurveTest, BuildersRefuseInputWithoutASegment)
{
    // Refusal is a null pointer, not an exception, so there is nothing to free in the cases below.
    EXPECT_FALSE(geProfileCurve::FromPoints({}));
    EXPECT_FALSE(geProfileCurve::FromPoints({{1, 1}}));
    EXPECT_FALSE(geProfileCurve::FromPoints({{0, 0}, {std::nan(""), 1}}));
    EXPECT_FALSE(geProfileCurve::FromPoints({{0, 0}, {INFINITY, 1}}));

    EXPECT_FALSE(geProfileCurve::FromContour(nullptr));
    vdContour empty(-1, 0.001);
    EXPECT_FALSE(geProfileCurve::FromContour(&empty));
    vdContour point(-1, 0.001);
    // A start point alone adds no span, so there is still nothing to turn into a segment.
    point.AppendPoint(1, 2);
    EXPECT_FALSE(geProfileCurve::FromContour(&point));
}

TEST(geProfileCurveTest, VBitProfileFromAContour)
{
    // A 60-degree V-bit: radius along x, height along y, from the tip to the top of the cone and up the shank.
    const double h = 5.0 / std::tan(gePi / 6.0);
    // Half of the 60 degrees is gePi / 6, so h = 5 / tan(30 degrees), about 8.66, is the height at
    // which the cone reaches its radius of 5.
    auto contour = vdtest::Polyline({{0, 0}, {5, h}, {5, h + 10}});
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->SegmentCount(), 2);
    EXPECT_FALSE(c->IsClosed());
    EXPECT_FALSE(c->HasBeziers());
    EXPECT_EQ(c->GetVertex(0)->Kind(), geProfileVertex::kLine);
    EXPECT_EQ(c->GetVertex(1)->Kind(), geProfileVertex::kLine);
    // Exact comparison works because the coordinates are carried over unchanged, not computed.
    EXPECT_EQ(c->GetVertex(1)->Y(), h);
    EXPECT_EQ(c->Terminator()->Kind(), geProfileVertex::kOpenEnd);
    EXPECT_EQ(c->Terminator()->Y(), h + 10);

    std::vector<gePoint2> pts;
    ASSERT_TRUE(c->GetPolygonPoints(pts, 0.001));
    // Straight segments add just their end points, whatever the tolerance, and an open curve puts
    // its start in front: 2 + 1 = 3 points.
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[1].x, 5);
    EXPECT_EQ(pts[2].y, h + 10);

    // The closed outline of the same cutter has a closed terminator.
    auto outline = vdtest::Polygon({{0, 0}, {5, h}, {-5, h}});
    CurvePtr closed(geProfileCurve::FromContour(outline.get()));
    ASSERT_TRUE(closed);
    // The side from the third corner back to the first counts as a segment, so three corners give
    // three segments.
    EXPECT_EQ(closed->SegmentCount(), 3);
    EXPECT_TRUE(closed->IsClosed());
}

TEST(geProfileCurveTest, BallNoseProfileFromAContour)
{
    // A ball nose of radius 3: a quarter circle from the tip (0, 0) about (0, 3) to (3, 3), then the shank.
    const double r = 3.0;
    // A bulge is the tangent of a quarter of the sweep. The sweep here is 90 degrees, which gives
    // tan(22.5 degrees), about 0.414; the positive sign makes the arc anticlockwise.
    const double bulge = std::tan(gePi / 8.0);
    auto contour = std::make_unique<vdContour>(-1, 0.001);
    contour->AppendPoint(gePoint3(0, 0, 1.25));
    contour->ArcTo(gePoint3(r, r, 1.25), bulge);
    contour->LineTo(gePoint3(r, 3 * r, 1.25));
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->SegmentCount(), 2);
    EXPECT_EQ(c->Z(), 1.25);
    const geProfileVertex* arc = c->GetVertex(0);
    EXPECT_EQ(arc->Kind(), geProfileVertex::kArc);
    EXPECT_DOUBLE_EQ(arc->Bulge(), bulge);
    gePoint2 centre;
    // The radius is the return value and the centre comes back through the pointer.
    EXPECT_NEAR(arc->ArcRadiusAndCentre(&centre), r, 1e-12);
    EXPECT_NEAR(centre.x, 0.0, 1e-12);
    EXPECT_NEAR(centre.y, r, 1e-12);
    EXPECT_EQ(c->GetVertex(1)->Kind(), geProfileVertex::kLine);
    // Points along the arc: its mid point half way, every point on the circle, the ends at 0 and 1.
    const gePoint2 mid = arc->ArcPointAtParameter(0.5);
    // Half way along the quarter circle is 45 degrees from the tip as seen from the centre (0, 3),
    // so the point is about (2.121, 0.879).
    EXPECT_NEAR(mid.x, r * std::sin(gePi / 4.0), 1e-12);
    EXPECT_NEAR(mid.y, r - r * std::cos(gePi / 4.0), 1e-12);
    // Lying on the circle is not enough, because the remaining three quarters of it lie there too.
    // The checks x > 0 and y < r hold the points to the quadrant between the two ends.
    for (double t : {0.1, 0.3, 0.7, 0.9}) {
        const gePoint2 p = arc->ArcPointAtParameter(t);
        EXPECT_NEAR(std::hypot(p.x, p.y - r), r, 1e-12) << t;
        EXPECT_GT(p.x, 0.0);
        EXPECT_LT(p.y, r);
    }
    // The ends must match exactly, not within rounding, so that an arc meets its neighbouring
    // segments without a gap.
    EXPECT_EQ(arc->ArcPointAtParameter(0.0).x, 0.0);
    EXPECT_EQ(arc->ArcPointAtParameter(1.0).x, r);

    // The arc's polygon: the piece count of its rule, every point on the circle and every chord within half the
    // tolerance; the shank adds its end.
    const double tol = 0.001;
    std::vector<gePoint2> pts;
    ASSERT_TRUE(c->GetPolygonPoints(pts, tol));
    // For radius 3, a quarter turn and tol 0.001 the step is about 0.03652, and 1.5708 / 0.03652
    // is just over 43, so the arc gets 44 pieces.
    const int n = ArcPieces(r, gePi / 2.0, tol);
    // The arc gives n + 1 points and the shank adds its far end. The point where they meet appears
    // once.
    ASSERT_EQ(int(pts.size()), n + 2);
    for (int i = 0; i <= n; ++i)
        EXPECT_NEAR(std::hypot(pts[size_t(i)].x - 0.0, pts[size_t(i)].y - r), r, 1e-12);
    double worst = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double chord =
            std::hypot(pts[size_t(i)].x - pts[size_t(i - 1)].x, pts[size_t(i)].y - pts[size_t(i - 1)].y);
        // The greatest distance between a chord and its arc, from the chord's length alone. With
        // 44 pieces it is about 0.00048, under the 0.0005 allowed.
        worst = std::max(worst, r - std::sqrt(r * r - chord * chord / 4.0));
    }
    EXPECT_LE(worst, tol / 2.0 + 1e-12);
    EXPECT_EQ(pts.back().y, 3 * r);
}

// Lead-in, lead-out and overcut arcs are reduced to straight lines between their ends, losing
// their bulge. A corner flag on an ordinary arc does not change its treatment, so the type has to
// be judged without that flag.
TEST(geProfileCurveTest, OnlyOrdinaryArcsBecomeArcVertices)
{
    struct Case
    {
        int type;
        int32_t expectedKind;
    };
    const Case cases[] = {
        {Arc, geProfileVertex::kArc},         {Arc | vdCornerArcFlag, geProfileVertex::kArc},
        {LeadInArc, geProfileVertex::kLine},  {LeadOutArc, geProfileVertex::kLine},
        {OvercutArc, geProfileVertex::kLine},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        vdContour contour(-1, 0.001);
        // The constructor gets the low eight bits of the type; SetTypeInteger then supplies the
        // complete value, so that a flag above those bits is also present on the span.
        auto* span = new vdArcSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), 0.5, k.type & 0xFF);
        span->SetTypeInteger(k.type);
        ASSERT_TRUE(contour.AppendSpan(span));
        CurvePtr c(geProfileCurve::FromContour(&contour));
        ASSERT_TRUE(c);
        ASSERT_EQ(c->SegmentCount(), 1);
        EXPECT_EQ(c->GetVertex(0)->Kind(), k.expectedKind);
        EXPECT_EQ(c->Terminator()->Kind(), geProfileVertex::kOpenEnd);
        EXPECT_EQ(c->Terminator()->X(), 2.0);
    }
}

// --- scaling and comparison ----------------------------------------------------------------------------------

TEST(geProfileCurveTest, ScaleDoublesPositionsAndKeepsBulges)
{
    auto contour = ArcBezierLine();
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    // Store the arc's mid point so that its scaling shows.
    const gePoint2 mid = c->GetVertex(0)->ControlPoint(1);
    ASSERT_TRUE(c->Scale(2.0));
    // The bulge is a ratio that depends on the sweep alone, so enlarging the curve must leave it
    // as it is.
    EXPECT_EQ(c->GetVertex(0)->Bulge(), -0.5);
    EXPECT_EQ(c->GetVertex(0)->StoredArcMidPoint().x, 2 * mid.x);
    EXPECT_EQ(c->GetVertex(0)->StoredArcMidPoint().y, 2 * mid.y);
    EXPECT_EQ(c->GetVertex(1)->X(), 4.0);
    EXPECT_EQ(c->GetVertex(1)->BezierControlPoint1().x, 5.0);
    EXPECT_EQ(c->GetVertex(1)->BezierControlPoint2().y, 3.0);
    EXPECT_EQ(c->GetVertex(2)->Y(), 4.0);
    EXPECT_EQ(c->Terminator()->X(), 8.0);
    EXPECT_EQ(c->Terminator()->Y(), 10.0);
    // Scaling acts in the plane of the profile; z keeps its value.
    EXPECT_EQ(c->Z(), -2.5);
    // The scaled arc's own mid point is the stored one.
    EXPECT_NEAR(c->GetVertex(0)->ArcMidPoint().x, 2 * mid.x, 1e-12);

    // Millimetres to inches and back.
    CurvePtr original(geProfileCurve::FromContour(contour.get()));
    CurvePtr inch(original->Clone());
    ASSERT_TRUE(inch->Scale(25.4));
    EXPECT_FALSE(inch->IsEqual(original.get(), 1e-9));
    ASSERT_TRUE(inch->Scale(1.0 / 25.4));
    // Multiplying by 25.4 and then by its rounded reciprocal may change the last bits, so the
    // comparison allows 1e-12 instead of asking for equal bytes.
    EXPECT_TRUE(inch->IsEqual(original.get(), 1e-12));

    // A factor that is not a number changes nothing.
    const Bytes before = BlockOf(*original);
    EXPECT_FALSE(original->Scale(std::nan("")));
    EXPECT_FALSE(original->Scale(INFINITY));
    EXPECT_EQ(BlockOf(*original), before);

    // An unset start stays unset.
    CurvePtr empty(geProfileCurve::Create(0, DBL_MAX, DBL_MAX, 0.0));
    // Doubling DBL_MAX would give infinity, which the block checks refuse as a coordinate. The
    // marker is therefore left out of the scaling, and the curve stays valid.
    ASSERT_TRUE(empty->Scale(2.0));
    EXPECT_EQ(empty->Terminator()->X(), DBL_MAX);
    EXPECT_TRUE(empty->IsValid(nullptr));
}

TEST(geProfileCurveTest, ScaleSetsTheReservedHeaderFieldsBack)
{
    CurvePtr c = Polyline({{0, 0}, {1, 0}, {1, 1}});
    Bytes dirty = BlockOf(*c);
    // Offsets 28, 96 and 100 are the reserved 32-bit words. The loop after this one covers the
    // seven reserved doubles from 40 to 95: the pair, the box and the single one.
    for (size_t off : {size_t(28), size_t(96), size_t(100)})
        PutAt<uint32_t>(dirty, off, 0xDEADBEEF);
    for (size_t off = 40; off < 96; off += 8)
        PutAt<double>(dirty, off, 12.5);
    std::string error;
    CurvePtr read(geProfileCurve::FromBytes(dirty.data(), dirty.size(), &error));
    ASSERT_TRUE(read) << error;
    // A factor of 1 leaves the geometry as it was, so a difference in the block could come from
    // nothing but the reserved fields. The final comparison also shows that the UUID survives
    // scaling.
    ASSERT_TRUE(read->Scale(1.0));
    EXPECT_EQ(BlockOf(*read), BlockOf(*c));
}

TEST(geProfileCurveTest, IsEqualComparesSegmentBySegment)
{
    auto make = [](double bulge, gePoint2 cp1, gePoint2 end) {
        // Create sizes the block but leaves vertex 0 as an open terminator, so the kinds of the
        // vertices have to be set by hand, including the end at vertex 2.
        CurvePtr c(geProfileCurve::Create(2, 0, 0, 0));
        c->GetVertex(0)->SetArc(bulge);
        c->GetVertex(1)->SetPosition(2, 0);
        c->GetVertex(1)->SetBezier(cp1, gePoint2(3.5, 1));
        c->GetVertex(2)->SetEnd(false);
        c->GetVertex(2)->SetPosition(end);
        return c;
    };
    CurvePtr base = make(0.5, {2.5, 0}, {4, 2});
    CurvePtr bulgeOff = make(0.51, {2.5, 0}, {4, 2});
    CurvePtr controlOff = make(0.5, {2.5, 0.05}, {4, 2});
    CurvePtr endOff = make(0.5, {2.5, 0}, {4, 2.05});
    CurvePtr polyline = Polyline({{0, 0}, {2, 0}, {4, 2}});
    CurvePtr shorter = Polyline({{0, 0}, {4, 2}});
    CurvePtr kindOff = make(0.5, {2.5, 0}, {4, 2});
    // The points stay the same and just the kind of the first segment changes, so a difference
    // found here cannot come from a coordinate.
    kindOff->GetVertex(0)->SetLine();

    struct Case
    {
        const char* name;
        const geProfileCurve* other;
        double tol;
        bool equal;
    };
    CurvePtr copy(base->Clone());
    // Pairs of cases bracket one offset with a larger and a smaller tolerance. The bulge is
    // compared like a coordinate: 0.51 against 0.5 passes at 0.1 and fails at 0.001. Differences
    // in kind or segment count are not subject to the tolerance, so the shorter curve is unequal
    // even at 100.
    const Case cases[] = {
        {"null", nullptr, 1.0, false},
        {"itself", base.get(), 0.0, true},
        {"copy", copy.get(), 1e-12, true},
        {"bulge 0.01 off at 0.1", bulgeOff.get(), 0.1, true},
        {"bulge 0.01 off at 0.001", bulgeOff.get(), 0.001, false},
        {"control point 0.05 off at 0.1", controlOff.get(), 0.1, true},
        {"control point 0.05 off at 0.01", controlOff.get(), 0.01, false},
        {"next vertex 0.05 off at 0.1", endOff.get(), 0.1, true},
        {"next vertex 0.05 off at 0.01", endOff.get(), 0.01, false},
        {"other kinds", kindOff.get(), 1.0, false},
        {"lines at the same points", polyline.get(), 1.0, false},
        {"fewer segments", shorter.get(), 100.0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(base->IsEqual(k.other, k.tol), k.equal);
    }
}

// --- control points ------------------------------------------------------------------------------------------

TEST(geProfileCurveTest, ControlPointsAreNumberedAlongTheVertices)
{
    CurvePtr c(geProfileCurve::Create(2, 0, 0, 0));
    c->GetVertex(0)->SetArc(1.0); // an anticlockwise half circle from (0, 0) to (2, 0)
    c->GetVertex(1)->SetPosition(2, 0);
    c->GetVertex(1)->SetBezier(gePoint2(3, 1), gePoint2(4, 1));
    c->GetVertex(2)->SetEnd(false);
    c->GetVertex(2)->SetPosition(5, 0);
    // The arc contributes 2 points (start and mid point), the Bezier 3 (start and two control
    // points) and the open end 1, which makes 6.
    ASSERT_EQ(c->NumberOfControlPoints(), 6);

    struct Case
    {
        int index;
        int vertex;
        int local;
        double x, y;
    };
    // The half circle anticlockwise from (0, 0) to (2, 0) passes below its chord, through (1, -1).
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 1, 1, -1}, {2, 1, 0, 2, 0}, {3, 1, 1, 3, 1}, {4, 1, 2, 4, 1}, {5, 2, 0, 5, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        int local = -1, vertex = -1;
        geProfileVertex* v = c->GetControlPoint(k.index, &local, &vertex);
        ASSERT_TRUE(v);
        // The returned pointer is the vertex that owns the point, so the caller still needs the
        // local number to pick the point inside it. Index 4, for example, is local point 2 of
        // vertex 1.
        EXPECT_EQ(v, c->GetVertex(k.vertex));
        EXPECT_EQ(vertex, k.vertex);
        EXPECT_EQ(local, k.local);
        const gePoint2 p = v->ControlPoint(local);
        EXPECT_NEAR(p.x, k.x, 1e-12);
        EXPECT_NEAR(p.y, k.y, 1e-12);
    }
    // Reading the arc's mid point stored it in bytes 24 to 39 of its vertex.
    double stored[2];
    // Read from the raw block to show that the earlier ControlPoint call, although it looks like a
    // query, changed the curve's bytes.
    std::memcpy(stored, c->Data() + VertexOffset(0, 24), 16);
    EXPECT_NEAR(stored[0], 1.0, 1e-12);
    EXPECT_NEAR(stored[1], -1.0, 1e-12);
    // The const form computes without storing.
    CurvePtr fresh(geProfileCurve::Create(1, 0, 0, 0));
    fresh->GetVertex(0)->SetArc(1.0);
    fresh->GetVertex(1)->SetEnd(false);
    fresh->GetVertex(1)->SetPosition(2, 0);
    // The curve itself is not const, so the reference is what selects the const GetVertex and,
    // through it, the const ControlPoint.
    const geProfileCurve& cfresh = *fresh;
    EXPECT_NEAR(cfresh.GetVertex(0)->ControlPoint(1).y, -1.0, 1e-12);
    EXPECT_EQ(cfresh.GetVertex(0)->StoredArcMidPoint().y, 0.0);

    for (int outside : {6, 100, -1}) {
        // Starting from 7 shows that a failed lookup sets both outputs to 0 instead of leaving
        // them untouched.
        int local = 7, vertex = 7;
        EXPECT_FALSE(c->GetControlPoint(outside, &local, &vertex));
        EXPECT_EQ(local, 0);
        EXPECT_EQ(vertex, 0);
    }

    // A closed terminator holds no control point: the closed square has four, one per corner.
    CurvePtr square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_EQ(square->NumberOfControlPoints(), 4);
    // Both output pointers may be null when the caller needs just the vertex.
    EXPECT_FALSE(square->GetControlPoint(4, nullptr, nullptr));
}

// --- polygonizing --------------------------------------------------------------------------------------------

TEST(geProfileCurveTest, PolygonizeReportsKindsAndPieceTypes)
{
    CurvePtr c(geProfileCurve::Create(3, 0, 0, 4.0));
    c->GetVertex(0)->SetLine();
    c->GetVertex(1)->SetPosition(2, 0);
    c->GetVertex(1)->SetArc(1.0);
    c->GetVertex(2)->SetPosition(4, 0);
    c->GetVertex(2)->SetArc(0.0); // no bulge: radius 0
    c->GetVertex(3)->SetEnd(false);
    c->GetVertex(3)->SetPosition(6, 0);

    // Ends only: the arc reports its ends with piece type 1, the straight pieces 0.
    bool ok = false;
    std::vector<Reported> ends = Walk(*c, 0.01, true, &ok);
    ASSERT_TRUE(ok);
    // Three segments report two ends each. A point shared by neighbouring segments is therefore
    // reported twice, once as an end and once as a start.
    ASSERT_EQ(ends.size(), 6u);
    const int kinds[] = {0, 2, 0, 2, 0, 2};
    // The piece type follows the kind of the vertex, not its shape: the third segment has no bulge
    // but still reports 1 when ends alone are asked for.
    const int pieceTypes[] = {0, 0, 1, 1, 1, 1};
    for (size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ends[i].kind, kinds[i]);
        EXPECT_EQ(ends[i].pieceType, pieceTypes[i]);
        EXPECT_EQ(ends[i].point.z, 4.0);
        // Both reports of a segment carry the vertex that starts it, so reports 2 and 3 belong to
        // vertex 1.
        EXPECT_EQ(ends[i].vertex, c->GetVertex(int(i / 2)));
    }

    // Approximated: the half circle of radius 1 in its pieces, every piece straight (type 0); the arc without a
    // bulge gives its ends.
    std::vector<Reported> all = Walk(*c, 0.01, false, &ok);
    ASSERT_TRUE(ok);
    const int n = ArcPieces(1.0, gePi, 0.01);
    // With n = 16 this is 2 for the line, 17 for the half circle and 2 for the arc without a
    // bulge: 21 reports.
    ASSERT_EQ(int(all.size()), 2 + (n + 1) + 2);
    for (const Reported& r : all)
        EXPECT_EQ(r.pieceType, 0);
    EXPECT_EQ(all[2].kind, 0);
    // The line's two reports come first, so the arc starts at index 2 and its inner points are 3
    // to n + 1.
    for (int k = 1; k < n; ++k)
        EXPECT_EQ(all[size_t(2 + k)].kind, 1);
    EXPECT_EQ(all[size_t(2 + n)].kind, 2);
    EXPECT_EQ(all[size_t(2 + n)].point.x, 4.0);

    // A tolerance beyond the diameter leaves the arc its ends.
    EXPECT_EQ(Walk(*c, 5.0, false).size(), 6u);

    // A null callback, a tolerance of zero or less and a curve without segments all make the walk
    // fail; the latter two report no point at all or are checked by their result alone.
    EXPECT_FALSE(c->Polygonize(nullptr, nullptr, 0.01, false));
    Walk(*c, 0.0, false, &ok);
    EXPECT_FALSE(ok);
    Walk(*c, -1.0, false, &ok);
    EXPECT_FALSE(ok);
    CurvePtr empty(geProfileCurve::Create(0, 0, 0, 0));
    EXPECT_TRUE(Walk(*empty, 0.01, false, &ok).empty());
    EXPECT_FALSE(ok);

    // A callback that stops the walk stops it at once.
    int calls = 0;
    auto stopAtThird = [](const gePoint3&, int, const geProfileVertex*, int, void* user) {
        // Counts before comparing, so the third call is the one that returns false. A total of
        // exactly 3 shows that nothing is reported after that.
        return ++*static_cast<int*>(user) < 3;
    };
    EXPECT_FALSE(c->Polygonize(stopAtThird, &calls, 0.01, false));
    EXPECT_EQ(calls, 3);
}

TEST(geProfileCurveTest, ATerminatorCannotStartASegment)
{
    // Created with one segment but vertex 0 left as the open terminator the header made.
    CurvePtr c(geProfileCurve::Create(1, 0, 0, 0));
    c->GetVertex(1)->SetEnd(false);
    c->GetVertex(1)->SetPosition(1, 0);
    bool ok = true;
    EXPECT_TRUE(Walk(*c, 0.01, false, &ok).empty());
    EXPECT_FALSE(ok);
    // The vector starts with a point in it to show that a failed call empties it and leaves no
    // stale data for the caller.
    std::vector<gePoint2> pts{{9, 9}};
    EXPECT_FALSE(c->GetPolygonPoints(pts, 0.01));
    EXPECT_TRUE(pts.empty());
    EXPECT_FALSE(c->Flatten(true, 0.01));
    EXPECT_FALSE(c->IsValid(nullptr));
}

TEST(geProfileCurveTest, BezierSegmentsStayWithinTheTolerance)
{
    CurvePtr c(geProfileCurve::Create(1, 0, 0, 0));
    c->GetVertex(0)->SetBezier(gePoint2(0, 4), gePoint2(6, 4));
    c->GetVertex(1)->SetEnd(false);
    c->GetVertex(1)->SetPosition(6, 0);
    // These repeat the curve's start, control points and end for the distance function; they must
    // be kept equal to the vertices set above.
    const gePoint2 v[4] = {{0, 0}, {0, 4}, {6, 4}, {6, 0}};
    for (double tol : {0.1, 0.01, 0.001}) {
        SCOPED_TRACE(tol);
        std::vector<Reported> pts = Walk(*c, tol, false);
        // Three points mean at least one inner point, so the curve really was divided and the
        // loops below have something to check.
        ASSERT_GE(pts.size(), 3u);
        EXPECT_EQ(pts.front().kind, 0);
        EXPECT_EQ(pts.back().kind, 2);
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            EXPECT_EQ(pts[i].kind, 1);
        for (size_t i = 1; i < pts.size(); ++i) {
            // Every reported point lies on the curve; the chords stay within the tolerance of it.
            double t = 0;
            const gePoint2 p = pts[i].point.XY();
            EXPECT_LT(std::sqrt(DistBetweenPointsSq(p, NearestPointOnBezier(p, v, &t))), 1e-9);
            // The ends of a chord lie on the curve, so the deviation has to be looked for between
            // them. Three positions along the chord serve as samples.
            for (double f : {0.25, 0.5, 0.75}) {
                const gePoint2 q = ParameterPoint(pts[i - 1].point.XY(), p, f);
                EXPECT_LE(std::sqrt(DistBetweenPointsSq(q, NearestPointOnBezier(q, v, &t))), tol);
            }
        }
    }
    // A curve gathered within the tolerance of its start reports its ends only.
    CurvePtr dot(geProfileCurve::Create(1, 1, 1, 0));
    dot->GetVertex(0)->SetBezier(gePoint2(1.001, 1), gePoint2(1, 1.001));
    dot->GetVertex(1)->SetEnd(false);
    dot->GetVertex(1)->SetPosition(1.001, 1.001);
    // The other three points lie at most about 0.0014 from the start at (1, 1), well inside the
    // tolerance of 0.01, so no division is needed.
    EXPECT_EQ(Walk(*dot, 0.01, false).size(), 2u);
}

TEST(geProfileCurveTest, TinyTolerancesEndWithinTheirPieceLimit)
{
    // A tolerance whose square is 0 never passes the flatness test, and an arc's step angle almost vanishes:
    // each segment still ends after at most its piece limit (plus the pending halves of the recursion).
    CurvePtr c(geProfileCurve::Create(2, 0, 0, 0));
    c->GetVertex(0)->SetBezier(gePoint2(0, 4), gePoint2(6, 4));
    c->GetVertex(1)->SetPosition(6, 0);
    c->GetVertex(1)->SetArc(1.0);
    c->GetVertex(2)->SetEnd(false);
    c->GetVertex(2)->SetPosition(8, 0);
    // Separates the reports by the kind of the segment they belong to, because the two kinds have
    // different limits.
    struct Count
    {
        long bezier = 0, arc = 0;
        static bool Add(const gePoint3&, int, const geProfileVertex* v, int, void* user)
        {
            auto* self = static_cast<Count*>(user);
            (v->IsBezier() ? self->bezier : self->arc)++;
            return true;
        }
    } count;
    ASSERT_TRUE(c->Polygonize(Count::Add, &count, 1e-200, false));
    EXPECT_LE(count.bezier, 1 + geProfileCurve::kMaxPolygonPieces + geProfileCurve::kMaxBezierDepth);
    // The arc reaches its limit exactly, with one more report for its first point. The Bezier
    // above gets an upper bound, since its recursion may finish halves that were already waiting.
    EXPECT_EQ(count.arc, 1 + geProfileCurve::kMaxPolygonPieces);
}

TEST(geProfileCurveTest, PolygonPointsOfOpenAndClosedCurves)
{
    // Ten unrelated points show that the call replaces the contents of the vector and does not
    // append to them.
    std::vector<gePoint2> pts(10, gePoint2(-1, -1));
    CurvePtr square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    ASSERT_TRUE(square->GetPolygonPoints(pts, 0.01));
    // A closed curve gives the end of each segment and leaves out the start, which comes last as
    // the end of the closing side. The square therefore has four points, not five.
    const std::vector<std::pair<double, double>> corners = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    ASSERT_EQ(pts.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(pts[i].x, corners[i].first);
        EXPECT_EQ(pts[i].y, corners[i].second);
    }

    CurvePtr open = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(open->GetPolygonPoints(pts, 0.01));
    // An open curve has no closing side to supply its start, so the start is put in front: three
    // segments give four points.
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 0);
    EXPECT_EQ(pts[3].x, 0);
    EXPECT_EQ(pts[3].y, 1);

    EXPECT_FALSE(open->GetPolygonPoints(pts, 0.0));
    EXPECT_TRUE(pts.empty());
    CurvePtr empty(geProfileCurve::Create(0, 0, 0, 0));
    EXPECT_FALSE(empty->GetPolygonPoints(pts, 0.01));
}

// --- flattening ----------------------------------------------------------------------------------------------

TEST(geProfileCurveTest, FlattenKeepsArcsUnlessLinesOnly)
{
    // A half circle of radius 1 from (0, 0) to (2, 0), closed by its terminator's kind only.
    CurvePtr c(geProfileCurve::Create(1, 0, 0, -1.5));
    c->GetVertex(0)->SetArc(-1.0);
    // The kind alone decides whether a curve counts as closed; the end at (2, 0) does not coincide
    // with the start at (0, 0).
    c->GetVertex(1)->SetEnd(true);
    c->GetVertex(1)->SetPosition(2, 0);

    CurvePtr arcs(c->Flatten(false, 0.001));
    ASSERT_TRUE(arcs);
    ASSERT_EQ(arcs->SegmentCount(), 1);
    EXPECT_EQ(arcs->GetVertex(0)->Kind(), geProfileVertex::kArc);
    EXPECT_EQ(arcs->GetVertex(0)->Bulge(), -1.0);
    EXPECT_EQ(arcs->Z(), -1.5);
    // The terminator is carried over byte for byte, so its closed kind and its position survive
    // flattening without rounding.
    EXPECT_EQ(std::memcmp(arcs->Terminator(), c->Terminator(), geProfileVertex::kSize), 0);
    EXPECT_TRUE(arcs->IsEqual(c.get(), 1e-15));

    const double tol = 0.001;
    CurvePtr lines(c->Flatten(true, tol));
    ASSERT_TRUE(lines);
    const int n = ArcPieces(1.0, gePi, tol);
    // For tol 0.001 the step is about 0.06325 and the half turn needs 50 lines. The arc's last
    // point adds no segment because the terminator already holds it.
    ASSERT_EQ(lines->SegmentCount(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(lines->GetVertex(i)->Kind(), geProfileVertex::kLine);
        EXPECT_NEAR(std::hypot(lines->GetVertex(i)->X() - 1.0, lines->GetVertex(i)->Y()), 1.0, 1e-12);
        EXPECT_GE(lines->GetVertex(i)->Y(), -1e-12); // the clockwise half circle passes above its chord
    }
    EXPECT_TRUE(lines->IsClosed());
    EXPECT_EQ(std::memcmp(lines->Terminator(), c->Terminator(), geProfileVertex::kSize), 0);
    EXPECT_TRUE(lines->IsValid(nullptr));

    EXPECT_FALSE(c->Flatten(true, 0.0));
    CurvePtr empty(geProfileCurve::Create(0, 0, 0, 0));
    EXPECT_FALSE(empty->Flatten(true, 0.01));
}

TEST(geProfileCurveTest, FlattenTurnsBeziersIntoLinesWithinTheTolerance)
{
    auto contour = ArcBezierLine();
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    // The Bezier's start, control points and end as built by ArcBezierLine(), used to measure how
    // far the lines stray.
    const gePoint2 v[4] = {{2, 0}, {2.5, 0}, {4, 1.5}, {4, 2}};
    for (bool linesOnly : {false, true}) {
        SCOPED_TRACE(linesOnly);
        const double tol = 0.001;
        CurvePtr flat(c->Flatten(linesOnly, tol));
        ASSERT_TRUE(flat);
        EXPECT_FALSE(flat->HasBeziers());
        EXPECT_EQ(flat->GetVertex(0)->Kind(), linesOnly ? geProfileVertex::kLine : geProfileVertex::kArc);
        // The vertices of the Bezier's lines: from its start at (2, 0) to the line vertex at (4, 2).
        int first = -1, last = -1;
        // Finding the vertices by exact coordinates relies on segment ends being carried over
        // unchanged. The arc's pieces end where the Bezier begins, and that shared point is a
        // single vertex.
        for (int i = 0; i < flat->SegmentCount(); ++i) {
            const geProfileVertex* p = flat->GetVertex(i);
            if (p->X() == 2.0 && p->Y() == 0.0)
                first = i;
            if (p->X() == 4.0 && p->Y() == 2.0)
                last = i;
        }
        ASSERT_GE(first, 0);
        // Requires at least two lines in place of the Bezier; a single one would be a plain chord.
        ASSERT_GT(last, first + 1);
        for (int i = first; i < last; ++i) {
            const geProfileVertex* p = flat->GetVertex(i);
            EXPECT_EQ(p->Kind(), geProfileVertex::kLine);
            double t = 0;
            // A fraction of 0 tests the vertex itself and 0.5 the middle of the line to the next
            // vertex.
            for (double f : {0.0, 0.5}) {
                const gePoint2 q = ParameterPoint(p->Position(), p->Next()->Position(), f);
                EXPECT_LE(std::sqrt(DistBetweenPointsSq(q, NearestPointOnBezier(q, v, &t))), tol);
            }
        }
        EXPECT_EQ(flat->GetVertex(last)->Kind(), geProfileVertex::kLine);
        EXPECT_EQ(flat->Terminator()->X(), 4.0);
        EXPECT_EQ(flat->Terminator()->Y(), 5.0);
        EXPECT_EQ(flat->Z(), -2.5);
        EXPECT_TRUE(flat->IsValid(nullptr));
    }
}

TEST(geProfileCurveTest, FlattenStopsAtItsBudgetForTheWholeCurve)
{
    // A half circle of radius 1 at a fine tolerance gives a little over half the budget in lines: it flattens;
    // a whole circle of two such halves is beyond the budget, and so is a half circle at a tolerance below the
    // coordinates' rounding (as many lines as one segment may give).
    const double tol = 2e-9;
    // The step is about 0.0000894, so a half circle takes roughly 35,000 lines.
    const int half = ArcPieces(1.0, gePi, tol);
    // These two checks guard the premise of the test. If kMaxFlattenedSegments changes, the
    // tolerance has to be chosen again so that one half fits and two do not.
    ASSERT_LE(half, geProfileCurve::kMaxFlattenedSegments);
    ASSERT_GT(2 * half, geProfileCurve::kMaxFlattenedSegments);
    CurvePtr arc(geProfileCurve::Create(1, 0, 0, 0));
    arc->GetVertex(0)->SetArc(1.0);
    arc->GetVertex(1)->SetEnd(false);
    arc->GetVertex(1)->SetPosition(2, 0);
    CurvePtr flat(arc->Flatten(true, tol));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->SegmentCount(), half);
    EXPECT_EQ(flat->Terminator()->X(), 2.0);
    EXPECT_TRUE(flat->IsValid(nullptr));
    // The temporary CurvePtr frees the curve if Flatten returns one after all.
    EXPECT_FALSE(CurvePtr(arc->Flatten(true, 1e-200)));
    // Arcs kept as arcs stay within the budget whatever the tolerance.
    CurvePtr kept(arc->Flatten(false, 1e-200));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->SegmentCount(), 1);

    // Two anticlockwise half circles, out below the x axis and back above it. Either one alone
    // fits the budget, so the refusal shows that the lines are counted over the whole curve and
    // not per segment.
    CurvePtr circle(geProfileCurve::Create(2, 0, 0, 0));
    circle->GetVertex(0)->SetArc(1.0);
    circle->GetVertex(1)->SetPosition(2, 0);
    circle->GetVertex(1)->SetArc(1.0);
    circle->GetVertex(2)->SetEnd(true);
    circle->GetVertex(2)->SetPosition(0, 0);
    EXPECT_FALSE(CurvePtr(circle->Flatten(true, tol)));
    // At 0.001 the same circle needs 2 * 50 = 100 lines, so it is the tolerance that exceeds the
    // budget and not the shape.
    EXPECT_TRUE(CurvePtr(circle->Flatten(true, 0.001)));
}

// --- blocks read from files ----------------------------------------------------------------------------------

namespace {

// A valid block of 328 bytes to be damaged by the cases below: vertices 0 and 1 are lines, 2 is
// the terminator and 3 the spare slot. The UUID is new at each call, so a test that compares bytes
// must keep one block.
Bytes PolylineBlock()
{
    CurvePtr c = Polyline({{0, 0}, {1, 0}, {1, 1}});
    return BlockOf(*c);
}

// Supplies vertices whose bulge and control points are in use, for the cases that put bad numbers
// into those fields.
Bytes ArcBezierBlock()
{
    auto contour = ArcBezierLine();
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    return BlockOf(*c);
}

// Puts an int32 length in front of the block, the form in which ReadFromArchive expects it. The
// length is a separate argument so that a test can state one that does not match the block.
Bytes Record(const Bytes& block, int32_t length)
{
    Bytes b(4);
    std::memcpy(b.data(), &length, 4);
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

// A stream that cannot tell its length.
class UnsizedFile : public fwFile
{
public:
    explicit UnsizedFile(Bytes data) : m_data(std::move(data)) {}
    size_t Read(void* buf, size_t n) override
    {
        // Near the end the request is cut to what remains, and at the end the result is 0. Since
        // m_pos grows by no more than that, the subtraction cannot wrap.
        const size_t k = std::min(n, m_data.size() - m_pos);
        std::memcpy(buf, m_data.data() + m_pos, k);
        m_pos += k;
        return k;
    }
    void Write(const void*, size_t) override {}
    // The largest value takes the place of a length that is not known, so a stated length cannot
    // be refused by comparing it with the size of the stream.
    uint64_t GetLength() const override { return UINT64_MAX; }
    uint64_t GetPosition() const override { return m_pos; }

private:
    Bytes m_data;
    size_t m_pos = 0;
};

} // namespace

TEST(geProfileCurveTest, BlocksReadFromFilesAreChecked)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error; // a part of the error text; null for a block that is accepted
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, Bytes b, const char* error) { cases.push_back({name, std::move(b), error}); };
    // The block is passed by value, so a change stays inside its own case and the good blocks
    // remain intact for the next one.
    auto mutated = [](Bytes b, auto change) {
        change(b);
        return b;
    };
    const Bytes good = PolylineBlock();
    const Bytes curves = ArcBezierBlock();

    add("polyline", good, nullptr);
    add("arc, Bezier and line", curves, nullptr);
    add(
        "empty curve with an unset start",
        [] {
            CurvePtr c(geProfileCurve::Create(0, DBL_MAX, DBL_MAX, 0));
            return BlockOf(*c);
        }(),
        nullptr);
    add("reserved fields, spare slot and upper kind bits as they come",
        mutated(good,
                [](Bytes& b) {
                    PutAt<uint32_t>(b, 4, 7);
                    PutAt<uint32_t>(b, 28, 9);
                    PutAt<double>(b, 40, 1.0);
                    // The kind is in the low four bits. In 0x10 these are 0, so the segment still
                    // counts as a line, and the upper bits are kept when the block is stored.
                    PutAt<int32_t>(b, VertexOffset(1, 48), 0x10);
                    PutAt<double>(b, VertexOffset(3), nan);
                }),
        nullptr);

    add("no bytes", Bytes{}, "shorter than 216");
    add("truncated to 215 bytes", Bytes(good.begin(), good.begin() + 215), "shorter than 216");
    add("truncated by one byte", Bytes(good.begin(), good.end() - 1), "gives its size as 328");
    add("one byte too many", mutated(good, [](Bytes& b) { b.push_back(0); }), "gives its size as 328");
    add("byteSize 329", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, 0, 329); }), "gives its size as 329");
    add("byteSize -1", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, 0, -1); }), "gives its size as -1");
    // Here byteSize agrees with the data and the count does not: three segments need 104 + 5 * 56
    // = 384 bytes, while the block has 328.
    add("three segments in a block of two", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, 24, 3); }),
        "3 segments needs 384 bytes");
    add("negative segment count", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, 24, -2); }), "negative");
    // The size for this count is beyond 32 bits, so it has to be computed in a wider type; a
    // wrapped result could pass for a small block.
    add("huge segment count", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, 24, INT32_MAX); }),
        "2147483647 segments needs");
    // Both fields are wrong, and the text expected is the one about the size. The size is
    // therefore compared with the real length before the segment count is used.
    add("huge segment count and size",
        mutated(good,
                [](Bytes& b) {
                    PutAt<int32_t>(b, 0, INT32_MAX);
                    PutAt<int32_t>(b, 24, INT32_MAX);
                }),
        "gives its size as 2147483647");
    add("segment kind 5", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, VertexOffset(1, 48), 5); }),
        "segment 1 has kind 5");
    add("segment kind 15", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, VertexOffset(0, 48), 0xF); }),
        "segment 0 has kind 15");
    add("terminator as a segment", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, VertexOffset(0, 48), 3); }),
        "segment 0 has kind 3");
    // The vertex after the last segment must be an open or a closed end, kind 3 or 4. A drawable
    // kind there is refused just as an end is refused among the segments.
    add("line as the terminator", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, VertexOffset(2, 48), 0); }),
        "end (vertex 2) has kind 0");
    add("kind 6 as the terminator", mutated(good, [](Bytes& b) { PutAt<int32_t>(b, VertexOffset(2, 48), 6); }),
        "end (vertex 2) has kind 6");
    add("NaN x", mutated(good, [&](Bytes& b) { PutAt<double>(b, VertexOffset(1), nan); }), "vertex 1 has a coord");
    add("infinite end", mutated(good, [](Bytes& b) { PutAt<double>(b, VertexOffset(2, 8), -INFINITY); }),
        "vertex 2 has a coord");
    add("NaN z", mutated(good, [&](Bytes& b) { PutAt<double>(b, 32, nan); }), "z that is not");
    add("NaN bulge", mutated(curves, [&](Bytes& b) { PutAt<double>(b, VertexOffset(0, 16), nan); }),
        "vertex 0 has a coord");
    // Field 40 is the y of the second control point, the last double of a vertex.
    add("infinite control point", mutated(curves, [](Bytes& b) { PutAt<double>(b, VertexOffset(1, 40), INFINITY); }),
        "vertex 1 has a coord");

    // Sends each block through Validate, FromBytes and, behind a length, ReadFromArchive on two
    // kinds of stream. The ways in must agree on whether the block is accepted.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string error;
        const bool valid = geProfileCurve::Validate(k.bytes.data(), k.bytes.size(), &error);
        EXPECT_EQ(valid, k.error == nullptr) << error;
        if (k.error) {
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
        }

        std::string fromBytesError;
        CurvePtr c(geProfileCurve::FromBytes(k.bytes.data(), k.bytes.size(), &fromBytesError));
        EXPECT_EQ(c != nullptr, k.error == nullptr);
        EXPECT_EQ(fromBytesError, error);
        if (c) {
            // Acceptance does not tidy the block: reserved fields and upper kind bits come back as
            // they were read.
            EXPECT_EQ(BlockOf(*c), k.bytes);
        }

        // The same block inside a tool record.
        for (bool sized : {true, false}) {
            SCOPED_TRACE(sized ? "sized stream" : "unsized stream");
            // The stated length is the true one, so a refusal here is due to the block itself and
            // not to its length.
            const Bytes record = Record(k.bytes, int32_t(k.bytes.size()));
            std::unique_ptr<fwFile> file;
            if (sized)
                file = std::make_unique<fwMemFile>(record);
            else
                file = std::make_unique<UnsizedFile>(record);
            // The archive works on a raw pointer; the file is declared before it and is therefore
            // destroyed after it.
            fwArchive ar(file.get(), fwArchive::load);
            CurvePtr read;
            std::string readError;
            if (k.bytes.empty()) {
                // Length 0 is a tool without a profile.
                EXPECT_TRUE(geProfileCurve::ReadFromArchive(ar, read, &readError));
                // Validate refuses zero bytes, but a length of 0 in a record succeeds and yields a
                // null curve. That is why this case skips the checks that follow.
                EXPECT_FALSE(read);
                continue;
            }
            EXPECT_EQ(geProfileCurve::ReadFromArchive(ar, read, &readError), k.error == nullptr) << readError;
            EXPECT_EQ(read != nullptr, k.error == nullptr);
            if (k.error) {
                EXPECT_NE(readError.find(k.error), std::string::npos) << readError;
            }
        }
    }
}

TEST(geProfileCurveTest, ToolRecordsRoundTripAndLengthsAreCheckedBeforeAllocating)
{
    auto contour = ArcBezierLine();
    CurvePtr c(geProfileCurve::FromContour(contour.get()));
    fwMemFile out;
    {
        fwArchive ar(&out, fwArchive::store);
        geProfileCurve::WriteToArchive(ar, c.get());
        // A null curve is written as a length of 0 and nothing more, which accounts for the last
        // four bytes of the total below.
        geProfileCurve::WriteToArchive(ar, nullptr);
        ar.Close();
    }
    // The bytes are taken after the archive has been closed and has left its scope, so nothing can
    // still be pending in it.
    const Bytes bytes = out.Data();
    ASSERT_EQ(bytes.size(), 4u + 384u + 4u);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 388), BlockOf(*c));
    {
        fwMemFile in(bytes);
        fwArchive ar(&in, fwArchive::load);
        CurvePtr first, second;
        std::string error;
        ASSERT_TRUE(geProfileCurve::ReadFromArchive(ar, first, &error)) << error;
        ASSERT_TRUE(first);
        EXPECT_EQ(BlockOf(*first), BlockOf(*c));
        ASSERT_TRUE(geProfileCurve::ReadFromArchive(ar, second, &error));
        EXPECT_FALSE(second);
        // Two reads use up the data exactly, so the second record started at the right position
        // after the first.
        EXPECT_TRUE(ar.AtEnd());
    }

    struct Case
    {
        const char* name;
        Bytes record;
        bool sized;
        const char* error;
    };
    const Bytes good = PolylineBlock();
    // A header that claims a block of 2 GB, consistent in itself, followed by nothing.
    Bytes huge(good.begin(), good.begin() + 104);
    const int32_t hugeCount = geProfileCurve::kMaxSegments;
    const int32_t hugeSize = int32_t(geProfileCurve::BlockSizeFor(hugeCount));
    // The size and the count are made to agree with each other, so checking the header against
    // itself finds nothing. The claim fails because the data is too short.
    PutAt<int32_t>(huge, 0, hugeSize);
    PutAt<int32_t>(huge, 24, hugeCount);
    // A length that is negative, under 216 or beyond the data is refused from the length alone.
    // The last case has to get as far as the header: 328 bytes plus the 56 added below satisfy the
    // stated 384, and then the header's own 328 disagrees.
    const Case cases[] = {
        {"negative length", Record(good, -328), true, "negative length (-328)"},
        {"length below the minimum", Record(good, 100), true, "shorter than 216"},
        {"length beyond the data", Record(good, 1000), true, "runs past the end"},
        {"huge length beyond the data", Record(huge, hugeSize), true, "runs past the end"},
        {"length disagreeing with the header", Record(good, 384), false, "gives its size as 328"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes record = k.record;
        if (!k.sized)
            record.resize(record.size() + 56, 0); // enough bytes for the length to be read
        std::unique_ptr<fwFile> file;
        if (k.sized)
            file = std::make_unique<fwMemFile>(record);
        else
            file = std::make_unique<UnsizedFile>(record);
        fwArchive ar(file.get(), fwArchive::load);
        CurvePtr read;
        std::string error;
        EXPECT_FALSE(geProfileCurve::ReadFromArchive(ar, read, &error));
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(k.error), std::string::npos) << error;
    }

    // A stream that cannot tell its size and ends inside a huge block: the archive's own end-of-data error,
    // after reading what there is piece by piece.
    UnsizedFile file(Record(huge, hugeSize));
    fwArchive ar(&file, fwArchive::load);
    CurvePtr read;
    std::string error;
    // This failure arrives as an exception, unlike the refusals above that return false, so
    // callers have to be ready for both. The output pointer stays null in either case.
    EXPECT_THROW(geProfileCurve::ReadFromArchive(ar, read, &error), fwArchiveException);
    EXPECT_FALSE(read);
}

// --- sampling through the curve interpolator -----------------------------------------------------------------

TEST(geProfileCurveTest, InterpolatorSamplesAVProfile)
{
    // A 90-degree V-bit: the depth equals the radius.
    CurvePtr v = Polyline({{0, 0}, {5, 5}});
    // The source works on the curve's raw pointer and the CurvePtr remains its owner, so the curve
    // has to outlive the source.
    geProfileCurvePolygonSource source(v.get());
    EXPECT_FALSE(source.IsEmpty());
    utCurveInterpolator depthAtRadius(&source, false, 0.1, false);
    // The range of 5 is covered in 200 steps of 0.025.
    ASSERT_EQ(depthAtRadius.GetCount(), 200);
    EXPECT_FLOAT_EQ(depthAtRadius.GetStep(), 0.025f);
    EXPECT_FLOAT_EQ(depthAtRadius.GetRangeLength(), 5.0f);
    for (float r : {0.0f, 1.0f, 2.5f, 4.2f, 4.9f})
        EXPECT_NEAR(depthAtRadius.GetValue(r), r, 1e-5) << r;
    // Passing true as the second argument exchanges the axes, so the lookup is by y and gives x.
    utCurveInterpolator radiusAtDepth(&source, true, 0.1, true);
    ASSERT_EQ(radiusAtDepth.GetCount(), 200);
    EXPECT_NEAR(radiusAtDepth.GetValue(3.3f), 3.3f, 1e-5);

    // The straight profile of the interpolator's own example.
    CurvePtr slope = Polyline({{0, 0}, {10, 5}});
    geProfileCurvePolygonSource slopeSource(slope.get());
    utCurveInterpolator s(&slopeSource, false, 0.1, false);
    // The same step of 0.025 over a range of 10 gives 400. The height is half the radius, so a
    // radius of 4 gives 2.
    EXPECT_EQ(s.GetCount(), 400);
    EXPECT_FLOAT_EQ(s.GetStep(), 0.025f);
    EXPECT_FLOAT_EQ(s.GetValue(4.0f), 2.0f);

    // A ball nose sampled through its arc's polygon.
    auto contour = std::make_unique<vdContour>(-1, 0.001);
    contour->AppendPoint(gePoint3(0, 0, 0));
    contour->ArcTo(gePoint3(3, 3, 0), std::tan(gePi / 8.0));
    CurvePtr ball(geProfileCurve::FromContour(contour.get()));
    geProfileCurvePolygonSource ballSource(ball.get());
    utCurveInterpolator b(&ballSource, false, 0.01, false);
    ASSERT_FALSE(b.IsEmpty());
    // The expected height is that of the circle about (0, 3): at radius 1.5 it is 3 - sqrt(9 -
    // 2.25), about 0.402. The margin of 0.01 is the tolerance given to the interpolator.
    for (float r : {0.5f, 1.5f, 2.5f})
        EXPECT_NEAR(b.GetValue(r), 3.0 - std::sqrt(9.0 - double(r) * r), 0.01) << r;

    // No curve, or a curve without segments, leaves the interpolator empty.
    geProfileCurvePolygonSource none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    // With no curve the walk returns false, so the interpolator can be built on such a source and
    // simply stays empty.
    EXPECT_FALSE(none.WalkPolygon(0.1, [](double, double) {}));
    utCurveInterpolator fromNone(&none, false, 0.1, false);
    EXPECT_TRUE(fromNone.IsEmpty());
    CurvePtr empty(geProfileCurve::Create(0, 0, 0, 0));
    geProfileCurvePolygonSource emptySource(empty.get());
    EXPECT_TRUE(emptySource.IsEmpty());
    utCurveInterpolator fromEmpty(&emptySource, false, 0.1, false);
    EXPECT_TRUE(fromEmpty.IsEmpty());
}

TEST(geProfileCurvePolygonSource, TheIdentityIsTheBlockWithoutItsUuid)
{
    const std::vector<gePoint2> points = {{0, 0}, {1, 0}, {1.5, 2}, {0, 2.5}};
    std::unique_ptr<geProfileCurve> a(geProfileCurve::FromPoints(points)), b(geProfileCurve::FromPoints(points));
    ASSERT_TRUE(a && b);
    // The identifiers must differ for the next comparison to mean something: equal identities then
    // show that the UUID was left out.
    EXPECT_NE(std::memcmp(a->Data() + geProfileCurve::kOffsetUUID, b->Data() + geProfileCurve::kOffsetUUID, 16), 0);
    std::string ia, ib, moved;
    ASSERT_TRUE(geProfileCurvePolygonSource(a.get()).Identity(ia));
    ASSERT_TRUE(geProfileCurvePolygonSource(b.get()).Identity(ib));
    EXPECT_EQ(ia, ib) << "the same segments";
    // Three segments make a block of 384 bytes; without the 16 of the UUID the identity has 368.
    EXPECT_EQ(ia.size(), a->BlockLength() - 16);
    std::vector<gePoint2> other = points;
    // The identity compares bytes and knows no tolerance, so a shift of 1e-9 already makes a
    // different one, although a gap of that size would still count as closed when building from
    // points.
    other[2].x += 1e-9;
    std::unique_ptr<geProfileCurve> c(geProfileCurve::FromPoints(other));
    ASSERT_TRUE(geProfileCurvePolygonSource(c.get()).Identity(moved));
    EXPECT_NE(ia, moved);
    std::string none;
    EXPECT_FALSE(geProfileCurvePolygonSource(nullptr).Identity(none));
}
