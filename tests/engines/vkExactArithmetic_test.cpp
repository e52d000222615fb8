// The kit's exact arithmetic for the Voronoi builder must give what Boost.Polygon's own types give, bit for bit:
// the big integers word for word (counts with leading zero words and truncated products included), the
// extended-exponent floats and frexp/ldexp value for value, and whole diagrams vertex for vertex and edge for edge.
#include "platform/voronoi/vkExactArithmetic.h"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using boost::polygon::detail::extended_exponent_fpt;
using boost::polygon::detail::extended_int;

uint64_t BitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

template <std::size_t N>::testing::AssertionResult SameWords(const vkBigInt<N>& ours, const extended_int<N>& theirs)
{
    if (ours.count() != theirs.count())
        return ::testing::AssertionFailure() << "count " << ours.count() << " against " << theirs.count();
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (ours.chunks()[i] != theirs.chunks()[i])
            return ::testing::AssertionFailure()
                   << "word " << i << ": " << ours.chunks()[i] << " against " << theirs.chunks()[i];
    const std::pair<double, int> p = ours.p();
    const std::pair<double, int> q = theirs.p();
    if (BitsOf(p.first) != BitsOf(q.first) || p.second != q.second)
        return ::testing::AssertionFailure()
               << "conversion " << p.first << " * 2^" << p.second << " against " << q.first << " * 2^" << q.second;
    if (BitsOf(ours.d()) != BitsOf(theirs.d()))
        return ::testing::AssertionFailure() << "value " << ours.d() << " against " << theirs.d();
    return ::testing::AssertionSuccess();
}

// Both kinds of integer driven through the same random expressions: products, sums and differences of values
// that grow from 64-bit seeds (the kinds of terms the circle events form), with every intermediate compared.
template <std::size_t N> void RunRandomExpressions(uint32_t seed, int rounds)
{
    std::mt19937_64 rng(seed);
    std::vector<vkBigInt<N>> ours;
    std::vector<extended_int<N>> theirs;
    const auto push = [&](int64_t v) {
        ours.emplace_back(v);
        theirs.emplace_back(v);
    };
    const int64_t seeds[] = {
        0,         1,          -1,         INT32_MAX, INT32_MIN, int64_t(1) << 32, -(int64_t(1) << 32),
        INT64_MAX, -INT64_MAX, 0xFFFFFFFF, 12345,     -987654321};
    for (int64_t v : seeds)
        push(v);
    for (int round = 0; round < rounds; ++round) {
        const size_t i = size_t(rng() % ours.size());
        const size_t j = size_t(rng() % ours.size());
        const int op = int(rng() % 7);
        vkBigInt<N> o;
        extended_int<N> t;
        switch (op) {
        case 0:
            o = ours[i] * ours[j];
            t = theirs[i] * theirs[j];
            break;
        case 1:
            o = ours[i] + ours[j];
            t = theirs[i] + theirs[j];
            break;
        case 2:
            o = ours[i] - ours[j];
            t = theirs[i] - theirs[j];
            break;
        case 3: {
            const int32_t k = int32_t(rng());
            o = ours[i] * k;
            t = theirs[i] * k;
            break;
        }
        case 4: {
            const int64_t k = int64_t(rng()) >> (rng() % 40);
            o = ours[i] * k;
            t = theirs[i] * k;
            break;
        }
        case 5:
            o = -ours[i];
            t = -theirs[i];
            break;
        default: {
            const int64_t k = int64_t(rng()) >> (rng() % 62);
            o = k;
            t = k;
            break;
        }
        }
        ASSERT_TRUE(SameWords(o, t)) << "round " << round << " op " << op;
        ASSERT_EQ(is_zero(o), boost::polygon::detail::is_zero(t));
        ASSERT_EQ(is_neg(o), boost::polygon::detail::is_neg(t));
        ASSERT_EQ(is_pos(o), boost::polygon::detail::is_pos(t));
        // Keep the values from running away: long ones are dropped again, but products of the longest kept ones
        // still overflow N words.
        if (o.size() <= N / 2 + 1) {
            ours.push_back(o);
            theirs.push_back(t);
        }
    }
}

TEST(vkExactArithmetic, BigIntegersMatchWordForWord)
{
    for (uint32_t seed : {1u, 2u, 3u, 77u})
        RunRandomExpressions<64>(seed, 20000);
}

TEST(vkExactArithmetic, ShortBigIntegersTruncateAsBoostDoes)
{
    // With four words the products overflow and are cut off; the counts and words must still agree.
    for (uint32_t seed : {5u, 6u})
        RunRandomExpressions<4>(seed, 5000);
    for (uint32_t seed : {8u, 9u})
        RunRandomExpressions<8>(seed, 5000);
}

TEST(vkExactArithmetic, DifferencesKeepTheirLeadingZeroWords)
{
    // 2^64 - (2^64 - 1) = 1 is left with a count of two words, the top one zero; products of it and its
    // conversion to floating point follow from that count.
    const int64_t two32 = int64_t(1) << 32;
    const vkBigInt<64> a = vkBigInt<64>(two32) * vkBigInt<64>(two32);
    const vkBigInt<64> b = vkBigInt<64>(two32 - 1) * vkBigInt<64>(two32 + 1);
    const extended_int<64> ea = extended_int<64>(two32) * extended_int<64>(two32);
    const extended_int<64> eb = extended_int<64>(two32 - 1) * extended_int<64>(two32 + 1);
    const vkBigInt<64> d = a - b;
    const extended_int<64> ed = ea - eb;
    EXPECT_EQ(ed.count(), 2);
    EXPECT_TRUE(SameWords(d, ed));
    EXPECT_TRUE(SameWords(d * d, ed * ed));
    EXPECT_TRUE(SameWords(d * a, ed * ea));
    EXPECT_TRUE(SameWords(b - a, eb - ea));
    const vkBigInt<64> c = (a * a) - (b * a + a);
    const extended_int<64> ec = (ea * ea) - (eb * ea + ea);
    EXPECT_TRUE(SameWords(c, ec));
}

TEST(vkExactArithmetic, SumsAndDifferencesOfNearlyEqualValuesMatchWordForWord)
{
    // Values of one to five words (products of 64-bit seeds, some with their leading zero words kept by a
    // difference) and their near neighbours: equal lengths that differ in any word, carries out of the top word,
    // borrows that empty it, and differences where the shorter operand is the larger one.
    std::mt19937_64 rng(21);
    const auto seed = [&]() -> int64_t {
        switch (rng() % 4) {
        case 0:
            return int64_t(rng() | (uint64_t(1) << 63)) >> 1; // a full word pair
        case 1:
            return INT64_MAX - int64_t(rng() % 4);
        case 2:
            return int64_t(rng() % 5) - 2;
        default:
            return int64_t(rng()) >> (rng() % 63);
        }
    };
    for (int round = 0; round < 20000; ++round) {
        // Each value built on both sides from the same seeds and operations.
        const int64_t s1 = seed(), s2 = seed(), s3 = seed(), s4 = seed(), small = seed() % 3;
        const int shape = int(rng() % 5);
        vkBigInt<64> x, y;
        extended_int<64> ex, ey;
        switch (shape) {
        case 0: // four-word products and their neighbours
            x = vkBigInt<64>(s1) * vkBigInt<64>(s2);
            ex = extended_int<64>(s1) * extended_int<64>(s2);
            y = x + vkBigInt<64>(small);
            ey = ex + extended_int<64>(small);
            break;
        case 1: // three-word values against four-word ones
            x = vkBigInt<64>(s1) * vkBigInt<64>(int64_t(int32_t(s2)));
            ex = extended_int<64>(s1) * extended_int<64>(int64_t(int32_t(s2)));
            y = vkBigInt<64>(s3) * vkBigInt<64>(s4);
            ey = extended_int<64>(s3) * extended_int<64>(s4);
            break;
        case 2: { // a difference that keeps leading zero words, against values of its length
            const vkBigInt<64> p = vkBigInt<64>(s1) * vkBigInt<64>(s2);
            const extended_int<64> ep = extended_int<64>(s1) * extended_int<64>(s2);
            x = p - (p - vkBigInt<64>(small + 2));
            ex = ep - (ep - extended_int<64>(small + 2));
            y = vkBigInt<64>(s3) * vkBigInt<64>(int64_t(int32_t(s4)));
            ey = extended_int<64>(s3) * extended_int<64>(int64_t(int32_t(s4)));
            break;
        }
        case 3: { // long values (up to eight words) and neighbours that differ from them in the low words
            const vkBigInt<64> p = vkBigInt<64>(s1) * vkBigInt<64>(s2) * vkBigInt<64>(s3);
            const extended_int<64> ep = extended_int<64>(s1) * extended_int<64>(s2) * extended_int<64>(s3);
            const bool longer = rng() % 2;
            x = longer ? p * vkBigInt<64>(s4) : p;
            ex = longer ? ep * extended_int<64>(s4) : ep;
            y = x + vkBigInt<64>(s4) * vkBigInt<64>(small);
            ey = ex + extended_int<64>(s4) * extended_int<64>(small);
            break;
        }
        default: // five words against four
            x = vkBigInt<64>(s1) * vkBigInt<64>(s2) * vkBigInt<64>(int64_t(int32_t(s3)));
            ex = extended_int<64>(s1) * extended_int<64>(s2) * extended_int<64>(int64_t(int32_t(s3)));
            y = vkBigInt<64>(s4) * vkBigInt<64>(s2);
            ey = extended_int<64>(s4) * extended_int<64>(s2);
            break;
        }
        ASSERT_TRUE(SameWords(x, ex)) << "round " << round;
        ASSERT_TRUE(SameWords(y, ey)) << "round " << round;
        ASSERT_TRUE(SameWords(x + y, ex + ey)) << "round " << round << " shape " << shape;
        ASSERT_TRUE(SameWords(y + x, ey + ex)) << "round " << round << " shape " << shape;
        ASSERT_TRUE(SameWords(x - y, ex - ey)) << "round " << round << " shape " << shape;
        ASSERT_TRUE(SameWords(y - x, ey - ex)) << "round " << round << " shape " << shape;
        ASSERT_TRUE(SameWords(x * y, ex * ey)) << "round " << round << " shape " << shape;
        ASSERT_TRUE(SameWords(-x + y, -ex + ey)) << "round " << round << " shape " << shape;
    }
}

TEST(vkExactArithmetic, FrexpAndLdexpMatchTheLibrary)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             3.0,
                             1e300,
                             -1e-300,
                             DBL_MAX,
                             DBL_MIN,
                             DBL_MIN / 8.0,
                             -DBL_TRUE_MIN,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             123456789.123,
                             std::nextafter(1.0, 2.0)};
    const int exponents[] = {0, 1, -1, 52, -52, 1000, -1000, 1023, -1074, 2000, -2000, 1 << 20, -(1 << 20)};
    for (double v : values) {
        int e1 = 0, e2 = 0;
        const double m1 = vkExactDetail::Frexp(v, &e1);
        const double m2 = std::frexp(v, &e2);
        EXPECT_EQ(BitsOf(m1), BitsOf(m2)) << v;
        EXPECT_EQ(e1, e2) << v;
        for (int e : exponents)
            EXPECT_EQ(BitsOf(vkExactDetail::Ldexp(v, e)), BitsOf(std::ldexp(v, e))) << v << " * 2^" << e;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int e = 0;
    EXPECT_TRUE(std::isnan(vkExactDetail::Frexp(nan, &e)));
    EXPECT_TRUE(std::isnan(vkExactDetail::Ldexp(nan, 3)));
}

TEST(vkExactArithmetic, ExtendedFloatsMatchStepForStep)
{
    using Efpt = extended_exponent_fpt<double>;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::vector<vkExtendedFloat> ours;
    std::vector<Efpt> theirs;
    for (int i = 0; i < 16; ++i) {
        const double v = mantissa(rng) * std::ldexp(1.0, int(rng() % 200) - 100);
        const int exp = int(rng() % 4000) - 2000;
        ours.emplace_back(v, exp);
        theirs.emplace_back(v, exp);
    }
    ours.emplace_back(0.0);
    theirs.emplace_back(0.0);
    for (int round = 0; round < 20000; ++round) {
        const size_t i = size_t(rng() % ours.size());
        const size_t j = size_t(rng() % ours.size());
        const int op = int(rng() % 6);
        vkExtendedFloat o(0.0);
        Efpt t(0.0);
        switch (op) {
        case 0:
            o = ours[i] + ours[j];
            t = theirs[i] + theirs[j];
            break;
        case 1:
            o = ours[i] - ours[j];
            t = theirs[i] - theirs[j];
            break;
        case 2:
            o = ours[i] * ours[j];
            t = theirs[i] * theirs[j];
            break;
        case 3:
            if (ours[j].is_zero())
                continue;
            o = ours[i] / ours[j];
            t = theirs[i] / theirs[j];
            break;
        case 4:
            if (ours[i].is_neg())
                continue;
            o = get_sqrt(ours[i]);
            t = boost::polygon::detail::get_sqrt(theirs[i]);
            break;
        default:
            o = -ours[i];
            t = -theirs[i];
            break;
        }
        // Boost's type shows its mantissa and exponent only through d(); scaling both by the same power of two
        // into range compares them completely.
        const Efpt scaleT(1.0, -o.Exponent());
        const vkExtendedFloat scaleO(1.0, -o.Exponent());
        ASSERT_EQ(BitsOf(o.d()), BitsOf(t.d())) << "round " << round << " op " << op;
        ASSERT_EQ(BitsOf((o * scaleO).d()), BitsOf((t * scaleT).d())) << "round " << round << " op " << op;
        ASSERT_EQ(o.is_neg(), t.is_neg());
        ASSERT_EQ(o.is_zero(), t.is_zero());
        if (std::abs(o.Exponent()) < 3000 && std::isfinite(o.Mantissa())) {
            ours.push_back(o);
            theirs.push_back(t);
        }
        if (ours.size() > 64) {
            ours.erase(ours.begin() + 20);
            theirs.erase(theirs.begin() + 20);
        }
    }
}

// ---- whole diagrams --------------------------------------------------------------------------------------------

using BPoint = boost::polygon::point_data<int>;
using BSegment = boost::polygon::segment_data<int>;
using VD = boost::polygon::voronoi_diagram<double>;

struct Input
{
    std::string name;
    std::vector<BPoint> points;
    std::vector<BSegment> segments;
};

// A closed wavy outline of n chords about (cx, cy), on the integer grid.
void AddOutline(Input& in, double cx, double cy, double r, int lobes, int n)
{
    std::vector<BPoint> p;
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n;
        const double rr = r * (1.0 + 0.2 * std::sin(lobes * a + 0.3));
        const BPoint q(int(std::lround(cx + rr * std::cos(a))), int(std::lround(cy + rr * std::sin(a))));
        if (p.empty() || q.x() != p.back().x() || q.y() != p.back().y())
            p.push_back(q);
    }
    if (p.size() > 1 && p.front().x() == p.back().x() && p.front().y() == p.back().y())
        p.pop_back();
    for (size_t k = 0; k < p.size(); ++k)
        in.segments.emplace_back(p[k], p[(k + 1) % p.size()]);
}

std::vector<Input> Inputs()
{
    std::vector<Input> all;
    {
        // Letters of the sign, polygonised finely, far from the origin on the kit's grid, with the kit's four
        // auxiliary points.
        Input in{"letters on the kit's grid", {}, {}};
        const double s = 107374.0; // grid units per millimetre
        for (int i = 0; i < 3; ++i) {
            const double cx = (i - 1) * 50.0 * s + 1.2e8, cy = -0.9e8;
            AddOutline(in, cx, cy, 20.0 * s, 2 + i, 700);
            AddOutline(in, cx, cy, 6.0 * s, 3, 300);
        }
        for (int x : {-1, 1})
            for (int y : {-1, 1})
                in.points.emplace_back(x * 1073741824, y * 1073741824);
        all.push_back(in);
    }
    {
        Input in{"coarse polygons near the origin", {}, {}};
        AddOutline(in, 0, 0, 1000, 3, 60);
        AddOutline(in, 0, 0, 300, 2, 17);
        AddOutline(in, 5000, 0, 800, 5, 41);
        all.push_back(in);
    }
    {
        // Cocircular and collinear points: the degenerate events of point sites.
        Input in{"point grid", {}, {}};
        for (int x = -6; x <= 6; ++x)
            for (int y = -6; y <= 6; ++y)
                in.points.emplace_back(x * 1000, y * 1000);
        all.push_back(in);
    }
    {
        // Long straight runs split into many collinear pieces, open chains and lone points among them.
        Input in{"collinear chains and lone points", {}, {}};
        for (int k = 0; k < 50; ++k)
            in.segments.emplace_back(BPoint(k * 2000, 0), BPoint((k + 1) * 2000, 0));
        for (int k = 0; k < 30; ++k)
            in.segments.emplace_back(BPoint(k * 3000, 50000 + k * 7), BPoint((k + 1) * 3000, 50000 + (k + 1) * 7));
        for (int k = 0; k < 20; ++k)
            in.points.emplace_back(k * 5000 + 1234, 25000 + (k % 3) * 977);
        all.push_back(in);
    }
    {
        std::mt19937 rng(3);
        Input in{"random short segments", {}, {}};
        // Disjoint: one short segment in each cell of a grid.
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                const int x = i * 100000 + int(rng() % 30000), y = j * 100000 + int(rng() % 30000);
                in.segments.emplace_back(BPoint(x, y), BPoint(x + int(rng() % 60000), y + int(rng() % 60000)));
            }
        all.push_back(in);
    }
    return all;
}

// The diagram of the kit's arithmetic against construct_voronoi's: the same cells, edges and vertices in the same
// order with the same links, and the vertices bit for bit.
void ExpectSameAsBoost(const Input& in)
{
    SCOPED_TRACE(in.name);
    VD plain;
    boost::polygon::construct_voronoi(in.points.begin(), in.points.end(), in.segments.begin(), in.segments.end(),
                                      &plain);
    VD ours;
    boost::polygon::voronoi_builder<int, vkCtypeTraits> builder;
    boost::polygon::insert(in.points.begin(), in.points.end(), &builder);
    boost::polygon::insert(in.segments.begin(), in.segments.end(), &builder);
    builder.construct(&ours);

    ASSERT_GT(plain.num_vertices(), 0u);
    ASSERT_EQ(ours.num_cells(), plain.num_cells());
    ASSERT_EQ(ours.num_edges(), plain.num_edges());
    ASSERT_EQ(ours.num_vertices(), plain.num_vertices());
    for (size_t i = 0; i < plain.num_vertices(); ++i) {
        ASSERT_EQ(BitsOf(ours.vertices()[i].x()), BitsOf(plain.vertices()[i].x())) << "vertex " << i;
        ASSERT_EQ(BitsOf(ours.vertices()[i].y()), BitsOf(plain.vertices()[i].y())) << "vertex " << i;
    }
    const auto* pe = plain.edges().data();
    const auto* oe = ours.edges().data();
    const auto* pc = plain.cells().data();
    const auto* oc = ours.cells().data();
    const auto* pv = plain.vertices().data();
    const auto* ov = ours.vertices().data();
    for (size_t i = 0; i < plain.num_edges(); ++i) {
        const auto& p = plain.edges()[i];
        const auto& o = ours.edges()[i];
        ASSERT_EQ(o.cell() - oc, p.cell() - pc) << "edge " << i;
        ASSERT_EQ(o.twin() - oe, p.twin() - pe) << "edge " << i;
        ASSERT_EQ(o.next() - oe, p.next() - pe) << "edge " << i;
        ASSERT_EQ(o.vertex0() ? o.vertex0() - ov : -1, p.vertex0() ? p.vertex0() - pv : -1) << "edge " << i;
        ASSERT_EQ(o.is_primary(), p.is_primary()) << "edge " << i;
    }
    for (size_t i = 0; i < plain.num_cells(); ++i) {
        ASSERT_EQ(ours.cells()[i].source_index(), plain.cells()[i].source_index());
        ASSERT_EQ(ours.cells()[i].source_category(), plain.cells()[i].source_category());
    }
}

TEST(vkExactArithmetic, DiagramsMatchTheBuildersOwnArithmetic)
{
    for (const Input& in : Inputs()) {
        ExpectSameAsBoost(in);
        if (HasFatalFailure())
            return;
    }
}

// Many small inputs far out on the grid, where the circle events of polygonised curves need the longest integers:
// wavy outlines repeated side by side and above each other (events that tie but for their position), copies
// mirrored about a vertical or horizontal line, corners on one circle with its centre, and collinear chains.
TEST(vkExactArithmetic, DiagramsMatchOnManySmallRandomInputs)
{
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> base(-(1 << 29), 1 << 29);
    const uint64_t conversions = vkExactDetail::ExactConversions();
    for (int run = 0; run < 120; ++run) {
        Input in{"random input " + std::to_string(run), {}, {}};
        const int x0 = base(rng), y0 = base(rng);
        const double r = 200.0 + double(rng() % 200000);
        const int lobes = 1 + int(rng() % 5), n = 8 + int(rng() % 60);
        switch (run % 4) {
        case 0: // repeated side by side and above each other
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    AddOutline(in, x0 + i * 3.0 * r, y0 + j * 3.0 * r, r, lobes, n);
            break;
        case 1: { // mirrored about the vertical through x0
            const size_t first = in.segments.size();
            AddOutline(in, x0 + 1.5 * r, y0, r, lobes, n);
            const size_t last = in.segments.size();
            for (size_t k = first; k < last; ++k) {
                const BSegment& s = in.segments[k];
                in.segments.emplace_back(BPoint(2 * x0 - s.high().x(), s.high().y()),
                                         BPoint(2 * x0 - s.low().x(), s.low().y()));
            }
            break;
        }
        case 2: { // corners on a circle, its centre a point site
            std::vector<BPoint> corners;
            for (int k = 0; k < n; ++k) {
                const double a = 6.283185307179586 * k / n;
                corners.emplace_back(x0 + int(std::lround(r * std::cos(a))), y0 + int(std::lround(r * std::sin(a))));
            }
            for (size_t k = 0; k < corners.size(); ++k)
                if (corners[k] != corners[(k + 1) % corners.size()])
                    in.segments.emplace_back(corners[k], corners[(k + 1) % corners.size()]);
            in.points.emplace_back(x0, y0);
            break;
        }
        default: // a wavy outline inside a square of collinear pieces
            AddOutline(in, x0, y0, r, lobes, n);
            for (int k = 0; k < 8; ++k) {
                const int a = int(-2.0 * r + k * 0.5 * r), b = int(-2.0 * r + (k + 1) * 0.5 * r), e = int(2.0 * r);
                in.segments.emplace_back(BPoint(x0 + a, y0 - e), BPoint(x0 + b, y0 - e));
                in.segments.emplace_back(BPoint(x0 + a, y0 + e), BPoint(x0 + b, y0 + e));
            }
            break;
        }
        ExpectSameAsBoost(in);
        if (HasFatalFailure())
            return;
    }
    // The inputs reach the exact evaluation (each of its events converts several integers).
    EXPECT_GT(vkExactDetail::ExactConversions() - conversions, 10000u);
}

} // namespace
