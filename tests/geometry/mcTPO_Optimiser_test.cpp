// The segment-order optimiser: grid sizes, the greedy orders against a brute-force optimum, strategy 3 keeping
// the shortest, the travel limit, bad input and a large set.
#include "geometry/mcTPO_Optimiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

struct Seg
{
    double x0, y0, x1, y1;
};

// Owns a set of test segments and offers the raw pointer array that the optimiser takes. A segment
// is identified by its position in that array, so results come back as index lists that can be
// measured and compared. The object must outlive the use of an optimiser's ordered pointers.
class Segments
{
public:
    explicit Segments(const std::vector<Seg>& segs)
    {
        for (const Seg& s : segs) {
            auto m = std::make_unique<mcTPO_Segment>();
            m->start = mcTPO_Point(float(s.x0), float(s.y0), 0.0f, 0.0f);
            m->end = mcTPO_Point(float(s.x1), float(s.y1), 0.0f, 0.0f);
            m->box = geBox2(gePoint2(s.x0, s.y0), gePoint2(s.x1, s.y1));
            // The raw pointer has to be taken before the move below, which leaves m empty.
            array.push_back(m.get());
            owned.push_back(std::move(m));
        }
    }
    // Compares addresses, not coordinates, so two segments at the same place stay distinct. A
    // pointer that is not in the array gives array.size().
    int IndexOf(const mcTPO_Segment* s) const { return int(std::find(array.begin(), array.end(), s) - array.begin()); }
    // Returns an empty list when the optimiser holds no result, so callers check the size before
    // relying on the order.
    std::vector<int> Order(const mcTPO_Optimiser& o) const
    {
        std::vector<int> out;
        const auto ordered = o.GetOrderedSegments();
        if (ordered)
            for (const mcTPO_Segment* s : *ordered)
                out.push_back(IndexOf(s));
        return out;
    }
    // The optimiser's travel measure for an order of indices.
    double Tour(const std::vector<int>& order, const mcTPO_Point& start) const
    {
        // The path runs from start to start and ignores the segments' ends. With starts (3, 0) and
        // (3, 4) visited from the origin it is 3 + 4 + 5 = 12, the 5 being the way back.
        double length = 0.0;
        mcTPO_Point prev = start;
        for (int i : order) {
            const mcTPO_Point& p = array[size_t(i)]->start;
            length += std::hypot(double(p.x) - prev.x, double(p.y) - prev.y);
            prev = p;
        }
        // Closes the loop back to the starting point. For an empty order prev is still start, so
        // the result is 0.
        return length + std::hypot(double(start.x) - prev.x, double(start.y) - prev.y);
    }
    // Tries n! orders, which is 5040 for seven segments; keep the sets small.
    double BruteForceBest(const mcTPO_Point& start) const
    {
        std::vector<int> order(array.size());
        // The indices must begin in ascending order: next_permutation returns false after the last
        // lexicographic order, so another beginning would skip orders.
        std::iota(order.begin(), order.end(), 0);
        double best = 1e300;
        do
            best = std::min(best, Tour(order, start));
        while (std::next_permutation(order.begin(), order.end()));
        return best;
    }

    // Both vectors are filled in step. Code that adds a segment must push it to both, because
    // array alone does not keep it alive.
    mcTPO_SegmentArray array;
    std::vector<std::unique_ptr<mcTPO_Segment>> owned;
};

const mcTPO_Point kOrigin(0.0f, 0.0f, 0.0f, 0.0f);

// The generator is passed by reference, so successive calls continue one seeded sequence and give
// different sets. Starts lie within the area; ends may lie up to size away on either axis, in
// either direction, and so outside it.
std::vector<Seg> RandomSegments(std::mt19937& rng, int n, double area, double size)
{
    std::uniform_real_distribution<double> pos(0.0, area);
    std::uniform_real_distribution<double> len(-size, size);
    std::vector<Seg> out;
    for (int i = 0; i < n; ++i) {
        const double x = pos(rng), y = pos(rng);
        // A braced list is evaluated left to right, which fixes which draw goes to x and which to
        // y.
        out.push_back({x, y, x + len(rng), y + len(rng)});
    }
    return out;
}

TEST(TPOptimiser, GridSizes)
{
    struct Case
    {
        const char* name;
        std::vector<Seg> segs;
        int nx, ny;
    };
    std::vector<Seg> unitSquares;
    for (int i = 0; i < 10; ++i)
        unitSquares.push_back({i * 9.0, i * 3.0, i * 9.0 + 1.0, i * 3.0 + 1.0});
    // These boxes have no width or height, so there is no average box size to divide the extents
    // by.
    std::vector<Seg> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({i * 1.0, i * 2.0, i * 1.0, i * 2.0});
    // The extents are 9001 on each side and the boxes 1, so cells of 1.5 would need 6001 columns,
    // far over the cap.
    std::vector<Seg> tinyFar;
    for (int i = 0; i < 10; ++i)
        tinyFar.push_back({i * 1000.0, i * 1000.0, i * 1000.0 + 1.0, i * 1000.0 + 1.0});
    const Case cases[] = {
        {"three or fewer", {{0, 0, 5, 5}, {50, 50, 55, 55}, {90, 0, 95, 5}}, 1, 1},
        // 82 by 28 extents over 1.5 x 1: 54.67 -> 55 columns, 18.67 -> 19 rows
        {"unit squares", unitSquares, 55, 19},
        {"zero-size boxes", points, 20, 20},
        {"clamped to 200", tinyFar, 200, 200},
    };
    for (const Case& k : cases) {
        Segments s(k.segs);
        geBox2 extents;
        for (const mcTPO_Segment* seg : s.array)
            extents.Merge(seg->box);
        int nx = 0, ny = 0;
        // Checked directly first, because the cell count below is a product and could not tell 55
        // by 19 from 19 by 55.
        mcTPO_Optimiser::GridSize(s.array, extents, nx, ny);
        EXPECT_EQ(nx, k.nx) << k.name;
        EXPECT_EQ(ny, k.ny) << k.name;
        mcTPO_Optimiser o;
        ASSERT_TRUE(o.Optimise(&s.array, 0, kOrigin, 0.0)) << k.name;
        ASSERT_NE(o.GetGrid(), nullptr);
        EXPECT_EQ(o.GetGrid()->CellCount(), k.nx * k.ny) << k.name;
    }
}

TEST(TPOptimiser, FewSegmentsGoInPlainGreedyOrder)
{
    // From the origin the nearest start is segment 2; from its end (10, 0) segment 0; from its end segment 1.
    Segments s({{10, 1, 20, 20}, {21, 21, 30, 30}, {1, 0, 10, 0}});
    // Three segments give a single cell, so there is no cell order in which the strategies could
    // differ.
    for (int strategy : {0, 1, 2, 3}) {
        mcTPO_Optimiser o;
        ASSERT_TRUE(o.Optimise(&s.array, strategy, kOrigin, 0.0));
        EXPECT_EQ(s.Order(o), (std::vector<int>{2, 0, 1})) << strategy;
    }
}

TEST(TPOptimiser, SerpentineCellOrders)
{
    const geBox2 box(gePoint2(0, 0), gePoint2(2, 3));
    mcTPO_Grid columns(box, 2, 3, 0);
    mcTPO_Grid rows(box, 2, 3, 1);
    // Column 0 bottom up, column 1 top down.
    const int byColumns[] = {0, 1, 2, 5, 4, 3};
    // Row 0 left to right, row 1 right to left, row 2 left to right (cells stored column-major: i * 3 + j).
    const int byRows[] = {0, 3, 4, 1, 2, 5};
    for (int k = 0; k < 6; ++k) {
        // The order holds pointers into storage, so subtracting the start of storage gives a
        // cell's index. For k = 3 the column order expects 1 * 3 + 2 = 5, the top cell of column
        // 1.
        EXPECT_EQ(columns.order[size_t(k)] - columns.storage.data(), byColumns[k]);
        EXPECT_EQ(rows.order[size_t(k)] - rows.storage.data(), byRows[k]);
    }
    // A point on the border between two cells goes to the first of them in the order.
    EXPECT_EQ(columns.CellFor(0.5, 0.5) - columns.storage.data(), 0);
    // Cells 0 and 3 are neighbours in row 0. The next check proves that cell 3 contains the point
    // as well, so the answer really depends on the order.
    mcTPO_GridCell* onBorder = rows.CellFor(rows.storage[0].box.MaxX(), 0.5);
    EXPECT_TRUE(rows.storage[3].box.IsInsideOrOn(gePoint2(rows.storage[0].box.MaxX(), 0.5), 0.0));
    EXPECT_EQ(onBorder, rows.order[0]);
    EXPECT_EQ(columns.CellFor(500.0, 500.0), columns.order[0]); // outside: the first cell
}

TEST(TPOptimiser, ResultIsAPermutationAndNearTheBruteForceOptimum)
{
    std::mt19937 rng(12345);
    double sumRatio = 0.0;
    const int sets = 40;
    for (int set = 0; set < sets; ++set) {
        const int n = 3 + set % 5; // 3 .. 7 segments
        Segments s(RandomSegments(rng, n, 100.0, 8.0));
        mcTPO_Optimiser o;
        ASSERT_TRUE(o.Optimise(&s.array, 3, kOrigin, 0.0));
        const std::vector<int> order = s.Order(o);
        ASSERT_EQ(order.size(), size_t(n));
        // A set drops repeats, so a size of n means that no segment appears twice.
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), size_t(n));
        const double got = s.Tour(order, kOrigin);
        EXPECT_NEAR(got, o.TourLength(kOrigin), 1e-3);
        const double best = s.BruteForceBest(kOrigin);
        // Greedy orders are not optimal, so a single set may be up to twice the optimum, while the
        // average over the 40 sets is held to 1.3 below.
        EXPECT_LE(got, 2.0 * best + 1e-9) << "set " << set;
        sumRatio += got / best;
    }
    EXPECT_LE(sumRatio / sets, 1.3);
}

TEST(TPOptimiser, ShuffledRowIsOrderedOptimally)
{
    std::vector<Seg> row;
    // Starts lie at x = 1, 11, ... 61 on one line. A loop from the origin must reach 61 and
    // return, so the optimum is 122, and a sweep along the row achieves it.
    for (int i = 0; i < 7; ++i)
        row.push_back({i * 10.0 + 1.0, 0.0, i * 10.0 + 5.0, 0.0});
    std::mt19937 rng(7);
    // Shuffled so that the input order is not already the answer.
    std::shuffle(row.begin(), row.end(), rng);
    Segments s(row);
    mcTPO_Optimiser o;
    ASSERT_TRUE(o.Optimise(&s.array, 3, kOrigin, 0.0));
    EXPECT_NEAR(s.Tour(s.Order(o), kOrigin), s.BruteForceBest(kOrigin), 1e-3);
}

TEST(TPOptimiser, StrategyThreeKeepsTheShortest)
{
    std::mt19937 rng(99);
    for (int set = 0; set < 20; ++set) {
        Segments s(RandomSegments(rng, 60, 200.0, 6.0));
        // Lengths of the three strategies run separately, indexed by strategy number; strategy 3
        // must reproduce the smallest.
        double single[3];
        for (int strategy = 0; strategy < 3; ++strategy) {
            mcTPO_Optimiser o;
            ASSERT_TRUE(o.Optimise(&s.array, strategy, kOrigin, 0.0));
            single[strategy] = o.TourLength(kOrigin);
            EXPECT_EQ(o.GetGrid()->Strategy(), strategy);
        }
        mcTPO_Optimiser o;
        ASSERT_TRUE(o.Optimise(&s.array, 3, kOrigin, 0.0));
        const double best = *std::min_element(single, single + 3);
        EXPECT_NEAR(o.TourLength(kOrigin), best, 1e-6);
        // Ties favour strategy 0, then 1, then 2.
        int expected = 0;
        // Strategy 2 has to beat both others strictly. Lengths 5, 4, 4 fail this test and then
        // give 1; lengths 5, 5, 5 give 0.
        if (single[2] < std::min(single[0], single[1]))
            expected = 2;
        else if (single[1] < single[0])
            expected = 1;
        EXPECT_EQ(o.GetGrid()->Strategy(), expected);
    }
    // Equal lengths everywhere (one cell): strategy 0.
    Segments few({{1, 1, 2, 2}, {5, 5, 6, 6}});
    mcTPO_Optimiser o;
    ASSERT_TRUE(o.Optimise(&few.array, 3, kOrigin, 0.0));
    EXPECT_EQ(o.GetGrid()->Strategy(), 0);
}

// The plain form of the greedy bucket order: every remaining bucket is looked at for every choice.
std::vector<const mcTPO_Segment*> PlainGreedyBuckets(const Segments& s, const mcTPO_Point& start)
{
    // The grid is rebuilt from the optimiser's own GridSize and mcTPO_Grid, so the comparison
    // concerns the search and not the division into buckets.
    geBox2 extents;
    for (const mcTPO_Segment* seg : s.array)
        extents.Merge(seg->box);
    int nx = 0, ny = 0;
    mcTPO_Optimiser::GridSize(s.array, extents, nx, ny);
    mcTPO_Grid grid(extents, nx, ny, 2);
    // A segment belongs to the bucket that holds its start; where its end lies does not matter.
    for (const mcTPO_Segment* seg : s.array)
        grid.CellFor(seg->start.x, seg->start.y)->segments.push_back(seg);
    // Used to choose the next bucket and includes z, while d2 orders segments within a bucket by x
    // and y alone. Both work in float, and since the final comparison is exact, a change of
    // precision could alter which of two near-equal candidates wins.
    auto d3 = [](const mcTPO_Point& a, const mcTPO_Point& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz;
    };
    auto d2 = [](const mcTPO_Point& a, const mcTPO_Point& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    // A copy of the pointer list, so erasing entries below leaves the grid itself intact.
    std::vector<mcTPO_GridCell*> cells = grid.order;
    std::vector<const mcTPO_Segment*> out;
    mcTPO_Point at = start;
    while (true) {
        int best = -1;
        float bestD = 0.0f;
        for (size_t k = 0; k < cells.size(); ++k) {
            if (cells[k]->segments.empty())
                continue;
            float nearest = 3.4e38f;
            for (const mcTPO_Segment* seg : cells[k]->segments)
                nearest = std::min(nearest, d3(seg->start, at));
            // The strict comparison keeps the earlier bucket in grid order when two are equally
            // near.
            if (best < 0 || nearest < bestD) {
                best = int(k);
                bestD = nearest;
            }
        }
        if (best < 0)
            break;
        // Copies the bucket, so the swaps below reorder the copy and not the grid's contents.
        auto segs = cells[size_t(best)]->segments;
        cells.erase(cells.begin() + best);
        // A selection sort whose reference point moves. From (0, 0), with one segment from (5, 0)
        // to (9, 0) and another from (1, 0) to (4, 0), the second is swapped to the front, the
        // position becomes (4, 0), and the first follows.
        for (size_t i = 0; i < segs.size(); ++i) {
            size_t pick = i;
            for (size_t j = i + 1; j < segs.size(); ++j)
                if (d2(segs[j]->start, at) < d2(segs[pick]->start, at))
                    pick = j;
            std::swap(segs[i], segs[pick]);
            // Distances are taken from the end of the segment just placed. After the bucket's last
            // segment this is also the point from which the next bucket is chosen.
            at = segs[i]->end;
            out.push_back(segs[i]);
        }
    }
    return out;
}

TEST(TPOptimiser, GreedyBucketSearchMatchesThePlainSearch)
{
    std::mt19937 rng(4242);
    struct Case
    {
        int n;
        double area, size;
    } cases[] = {{50, 100.0, 5.0}, {250, 1000.0, 4.0}, {300, 300.0, 30.0}, {200, 5000.0, 1.0}};
    for (const Case& k : cases) {
        for (int rep = 0; rep < 3; ++rep) {
            Segments s(RandomSegments(rng, k.n, k.area, k.size));
            // A cluster far away from the rest makes the search cross many empty buckets.
            for (int i = 0; i < 5; ++i) {
                auto m = std::make_unique<mcTPO_Segment>();
                // For an area of 100 these five starts lie at x = 300 to 304 and y = -100, while
                // the random starts stay between 0 and 100.
                const float x = float(k.area * 3 + i), y = float(-k.area);
                m->start = mcTPO_Point(x, y, 0.0f, 0.0f);
                m->end = mcTPO_Point(x + 1.0f, y, 0.0f, 0.0f);
                m->box = geBox2(gePoint2(x, y), gePoint2(x + 1.0, y));
                s.array.push_back(m.get());
                s.owned.push_back(std::move(m));
            }
            const mcTPO_Point start(float(k.area / 2), float(k.area / 3), 0.0f, 0.0f);
            mcTPO_Optimiser o;
            ASSERT_TRUE(o.Optimise(&s.array, 2, start, 0.0));
            const auto ordered = o.GetOrderedSegments();
            ASSERT_TRUE(ordered);
            // Compares pointers position by position, so ties must also be resolved in the same
            // way as in the plain search.
            EXPECT_EQ(*ordered, PlainGreedyBuckets(s, start)) << k.n << " segments, repeat " << rep;
        }
    }
}

TEST(TPOptimiser, LimitRefusesWhenEveryStrategyIsLonger)
{
    Segments s({{10, 0, 10, 1}, {20, 0, 20, 1}, {30, 0, 30, 1}, {40, 0, 40, 1}, {50, 0, 50, 1}});
    mcTPO_Optimiser probe;
    ASSERT_TRUE(probe.Optimise(&s.array, 3, kOrigin, 0.0));
    // The limits below are set relative to this measured length, so the test does not depend on a
    // fixed number.
    const double length = probe.TourLength(kOrigin);
    struct Case
    {
        double limit;
        bool ok;
    } cases[] = {{0.0, true}, {length + 1.0, true}, {length - 1.0, false}, {-5.0, true}};
    // Zero and negative limits mean no limit. With a limit one unit below the shortest tour the
    // call must fail and leave no ordered segments.
    for (const Case& k : cases) {
        mcTPO_Optimiser o;
        EXPECT_EQ(o.Optimise(&s.array, 3, kOrigin, k.limit), k.ok) << k.limit;
        EXPECT_EQ(o.GetOrderedSegments() != nullptr, k.ok) << k.limit;
    }
}

TEST(TPOptimiser, BadInput)
{
    mcTPO_Optimiser o;
    EXPECT_FALSE(o.Optimise(nullptr, 0, kOrigin, 0.0));
    EXPECT_FALSE(o.Optimise(nullptr, 3, kOrigin, 0.0));
    // An empty array is accepted, unlike a null one, but produces no order, and its tour length is
    // the kNoTravel marker.
    mcTPO_SegmentArray none;
    EXPECT_TRUE(o.Optimise(&none, 0, kOrigin, 0.0));
    EXPECT_EQ(o.GetOrderedSegments(), nullptr);
    EXPECT_TRUE(o.Optimise(&none, 3, kOrigin, 0.0));
    EXPECT_EQ(o.TourLength(kOrigin), mcTPO_Optimiser::kNoTravel);

    Segments s({{0, 0, 1, 1}, {2, 2, 3, 3}});
    // Valid strategies run from 0 to 3, so these are the values just outside either end.
    EXPECT_FALSE(o.Optimise(&s.array, 4, kOrigin, 0.0));
    EXPECT_FALSE(o.Optimise(&s.array, -1, kOrigin, 0.0));
    EXPECT_EQ(o.GetOrderedSegments(), nullptr);

    // Works on a copy, because s.array is needed without the null entry further down.
    mcTPO_SegmentArray withNull = s.array;
    withNull.push_back(nullptr);
    EXPECT_FALSE(o.Optimise(&withNull, 0, kOrigin, 0.0));

    mcTPO_Segment unset; // invalid box, unset ends
    mcTPO_SegmentArray invalid{&unset};
    EXPECT_FALSE(o.Optimise(&invalid, 2, kOrigin, 0.0));

    // The same optimiser must work again after the refused calls above, and Clear must then drop
    // both the order and the extents.
    ASSERT_TRUE(o.Optimise(&s.array, 1, kOrigin, 0.0));
    EXPECT_NE(o.GetOrderedSegments(), nullptr);
    o.Clear();
    EXPECT_EQ(o.GetOrderedSegments(), nullptr);
    EXPECT_TRUE(o.GetExtents().IsInvalid());
}

TEST(TPOptimiser, FiveThousandSegmentsOrderQuickly)
{
    std::mt19937 rng(2024);
    Segments s(RandomSegments(rng, 5000, 1000.0, 5.0));
    std::vector<int> identity(s.array.size());
    std::iota(identity.begin(), identity.end(), 0);
    // The tour in input order serves as the baseline. Random points in a 1000 by 1000 square are
    // about 520 apart on average, so it comes to roughly 2.6 million.
    const double before = s.Tour(identity, kOrigin);

    // A steady clock cannot jump when the system time is adjusted. The reading is taken before the
    // index lookups below, which search linearly and would add to the measured time.
    const auto t0 = std::chrono::steady_clock::now();
    mcTPO_Optimiser o;
    ASSERT_TRUE(o.Optimise(&s.array, 3, kOrigin, 0.0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::vector<int> order = s.Order(o);
    ASSERT_EQ(order.size(), s.array.size());
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), s.array.size());
    EXPECT_LT(s.Tour(order, kOrigin), before / 10.0);
    EXPECT_LT(seconds, 5.0); // a few tens of milliseconds in a release build
}

} // namespace
