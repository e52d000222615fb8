// Benchmarks of the curve approximation band: traced bitmaps of 2,000 and 4,000 pixels square, the band's parts,
// overlap resolution, boundaries and cuts against Boost.Geometry's buffer of the same polylines at the same
// distance.

#include "bench/benchTraceGenerator.h"
#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <map>
#include <memory>

namespace {

// Half a pixel on either side of the traced outline.
constexpr double kDistance = 0.5;

// Traces a bitmap of a given size on its first request and keeps the curves for the rest of the
// process, so both benchmarks work on identical input. Map nodes do not move on insertion, so a
// reference returned for 2000 stays valid when 4000 is added.
const std::vector<benchTraceCurve>& Traced(int size)
{
    static std::map<int, std::vector<benchTraceCurve>> cache;
    auto it = cache.find(size);
    if (it == cache.end())
        it = cache.emplace(size, benchTraceBitmap(size)).first;
    return it->second;
}

size_t PointCount(const std::vector<benchTraceCurve>& curves)
{
    size_t n = 0;
    for (const auto& c : curves)
        n += c.points.size();
    return n;
}

std::unique_ptr<apx::CurveList> PreparedList(const std::vector<benchTraceCurve>& curves)
{
    auto list = std::make_unique<apx::CurveList>();
    for (const auto& c : curves) {
        apx::Curve* curve = list->AddCurve(true);
        for (const benchTracePoint& p : c.points)
            curve->AppendVertex({p.x, p.y});
    }
    double scale = 0;
    apx::Point offset;
    apx::PrepareCurves(*list, kDistance, -kDistance, scale, offset);
    list->m_elementType = 2;
    return list;
}

// Tracing and preparation run before the loop, so the measured time is that of BuildToleranceBand
// alone, called on the same list in each iteration.
void BM_ApxBand(benchmark::State& state)
{
    const auto& curves = Traced(static_cast<int>(state.range(0)));
    auto list = PreparedList(curves);
    bool ok = true;
    // The call stands left of the && so it runs even after an earlier failure; with the operands
    // swapped, a failed build would make the later iterations measure nothing.
    for (auto _ : state)
        ok = list->BuildToleranceBand(true) && ok;
    state.counters["points"] = static_cast<double>(PointCount(curves));
    state.counters["curves"] = static_cast<double>(curves.size());
    state.counters["ok"] = ok ? 1.0 : 0.0;
}

void BM_BoostBuffer(benchmark::State& state)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BLine = bg::model::linestring<BPoint>;
    using BMulti = bg::model::multi_polygon<bg::model::polygon<BPoint>>;
    const auto& curves = Traced(static_cast<int>(state.range(0)));
    std::vector<BLine> lines;
    for (const auto& c : curves) {
        BLine l;
        for (const benchTracePoint& p : c.points)
            l.emplace_back(p.x, p.y);
        // A linestring has no implied closing edge, so the first point is repeated: the 4 corners
        // of a square become 5 points and 4 segments. front() needs a curve with at least one
        // point.
        l.push_back(l.front());
        lines.push_back(std::move(l));
    }
    const bg::strategy::buffer::distance_symmetric<double> distance(kDistance);
    const bg::strategy::buffer::side_straight side;
    // 36 points to a full circle puts a vertex every 10 degrees on round joins and ends.
    const bg::strategy::buffer::join_round join(36);
    const bg::strategy::buffer::end_round end(36);
    const bg::strategy::buffer::point_circle circle(36);
    for (auto _ : state) {
        // Each line is buffered by itself, so overlaps between different curves are not merged and
        // count twice in the sum. The sum gives DoNotOptimize a value that depends on each buffer.
        double area = 0;
        for (const BLine& l : lines) {
            BMulti out;
            bg::buffer(l, out, distance, side, join, end, circle);
            area += bg::area(out);
        }
        benchmark::DoNotOptimize(area);
    }
    state.counters["points"] = static_cast<double>(PointCount(curves));
}

} // namespace

BENCHMARK(BM_ApxBand)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoostBuffer)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
