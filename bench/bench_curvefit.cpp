// Curve fitting of traced bitmaps: the flattened potrace outlines of the generated bitmaps fitted per contour with
// biarcs at half a pixel, as the curve fit does, also with the Voronoi band, against potrace's own curve
// optimisation of the same bitmap (with it on and off). BM_CurveFitEqualError measures both sides at equal error:
// the traced outline is potrace's curve without its optimisation; potrace's whole trace with the optimisation
// lies within some largest distance of it, and ours fits the outline in a band of that half-width; each side's
// largest distance to the outline (its output sampled every tenth of a pixel) is printed.

#include "bench/benchClock.h"
#include "bench/benchTraceGenerator.h"
#include "engines/powerapx/src/ApxFrontEnd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

const std::vector<benchTraceCurve>& Curves(int size)
{
    static std::map<int, std::vector<benchTraceCurve>> cache;
    auto it = cache.find(size);
    if (it == cache.end())
        it = cache.emplace(size, benchTraceBitmap(size)).first;
    return it->second;
}

// Counts the elements and folds every number of the output into a digest, so that runs can be compared bit for
// bit.
class Counter : public apx::OutputHandler
{
public:
    long long elements = 0;
    uint64_t digest = 1469598103934665603ull;
    void OnCurveBegin(int n, double x, double y) override
    {
        elements += n;
        Fold({x, y});
    }
    void OnLine(double x1, double y1, double x2, double y2) override { Fold({x1, y1, x2, y2}); }
    void OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw) override
    {
        Fold({x1, y1, x2, y2, cx, cy, ccw ? 1.0 : 0.0});
    }

private:
    void Fold(std::initializer_list<double> values)
    {
        for (double v : values) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            digest = (digest ^ bits) * 1099511628211ull;
        }
    }
};

// Per contour, with the tolerance-part band or (second argument 1) the Voronoi band.
void BM_CurveFit(benchmark::State& state)
{
    const int size = int(state.range(0));
    const bool voronoi = state.range(1) != 0;
    const std::vector<benchTraceCurve>& curves = Curves(size);
    long long points = 0, elements = 0, failed = 0;
    uint64_t digest = 0;
    for (auto _ : state) {
        points = elements = failed = 0;
        digest = 0;
        apx::SetParameters(2, 0.5, -0.5, true, true, voronoi);
        for (const benchTraceCurve& c : curves) {
            apx::BeginCurve(true);
            apx::SetCurveFlags(false, false);
            for (const benchTracePoint& p : c.points)
                apx::AddPoint(p.x, p.y);
            points += static_cast<long long>(c.points.size());
            Counter h;
            if (apx::Approximate(h))
                elements += h.elements;
            else
                ++failed;
            digest = digest * 31 + h.digest;
            apx::CleanUp();
        }
    }
    char label[40];
    std::snprintf(label, sizeof label, "digest %016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(label);
    state.counters["contours"] = double(curves.size());
    state.counters["points"] = double(points);
    state.counters["elements"] = double(elements);
    state.counters["failed"] = double(failed);
}

// All contours in one run in the Voronoi band, as the curve fit runs a group with its holes.
void BM_CurveFitWholeVoronoi(benchmark::State& state)
{
    const std::vector<benchTraceCurve>& curves = Curves(int(state.range(0)));
    long long points = 0, elements = 0, failed = 0;
    for (auto _ : state) {
        points = elements = failed = 0;
        apx::SetParameters(2, 0.5, -0.5, true, true, true);
        for (const benchTraceCurve& c : curves) {
            apx::BeginCurve(true);
            for (const benchTracePoint& p : c.points)
                apx::AddPoint(p.x, p.y);
            points += static_cast<long long>(c.points.size());
        }
        Counter h;
        if (apx::Approximate(h))
            elements = h.elements;
        else
            failed = 1;
        apx::CleanUp();
    }
    state.counters["contours"] = double(curves.size());
    state.counters["points"] = double(points);
    state.counters["elements"] = double(elements);
    state.counters["failed"] = double(failed);
}

// The segments of the traced outline in a grid of cells, for the distance of output points to the outline.
class OutlineGrid
{
public:
    explicit OutlineGrid(const std::vector<benchTraceCurve>& curves)
    {
        for (const benchTraceCurve& c : curves)
            for (size_t i = 0; i < c.points.size(); ++i) {
                const benchTracePoint& a = c.points[i];
                const benchTracePoint& b = c.points[(i + 1) % c.points.size()];
                m_segments.push_back({a.x, a.y, b.x, b.y});
                m_width = std::max({m_width, a.x / kCell + 2.0, b.x / kCell + 2.0});
                m_height = std::max({m_height, a.y / kCell + 2.0, b.y / kCell + 2.0});
            }
        m_cells.resize(size_t(m_width) * size_t(m_height));
        for (size_t k = 0; k < m_segments.size(); ++k) {
            const Segment& s = m_segments[k];
            for (int y = Cell(std::min(s.y0, s.y1)); y <= Cell(std::max(s.y0, s.y1)); ++y)
                for (int x = Cell(std::min(s.x0, s.x1)); x <= Cell(std::max(s.x0, s.x1)); ++x)
                    At(x, y).push_back(k);
        }
    }

    // The distance to the nearest outline segment (searched out to the rings of cells that can hold a nearer one).
    double Distance(double px, double py) const
    {
        const int cx = Cell(px), cy = Cell(py);
        double best = HUGE_VAL;
        for (int ring = 0; ring < int(m_width + m_height); ++ring) {
            for (int y = cy - ring; y <= cy + ring; ++y)
                for (int x = cx - ring; x <= cx + ring; ++x) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring || x < 0 || y < 0 || x >= int(m_width) ||
                        y >= int(m_height))
                        continue;
                    for (size_t k : m_cells[size_t(y) * size_t(m_width) + size_t(x)])
                        best = std::min(best, SegmentDistance(px, py, m_segments[k]));
                }
            if (best <= ring * kCell)
                break;
        }
        return best;
    }

private:
    struct Segment
    {
        double x0, y0, x1, y1;
    };
    static constexpr double kCell = 4.0;
    static int Cell(double v) { return std::max(0, int(std::floor(v / kCell))); }
    std::vector<size_t>& At(int x, int y) { return m_cells[size_t(y) * size_t(m_width) + size_t(x)]; }
    static double SegmentDistance(double px, double py, const Segment& s)
    {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0.0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / l2, 0.0, 1.0) : 0.0;
        return std::hypot(s.x0 + t * dx - px, s.y0 + t * dy - py);
    }

    std::vector<Segment> m_segments;
    std::vector<std::vector<size_t>> m_cells;
    double m_width = 1.0, m_height = 1.0;
};

constexpr double kSampleStep = 0.1; // pixels

// The largest distance of our output, sampled along its lines and arcs, to the outline.
class DistanceToOutline : public apx::OutputHandler
{
public:
    explicit DistanceToOutline(const OutlineGrid& grid) : m_grid(grid) {}
    double largest = 0.0;
    long long elements = 0;

    void OnCurveBegin(int n, double, double) override { elements += n; }
    void OnLine(double x1, double y1, double x2, double y2) override
    {
        const int n = std::max(1, int(std::ceil(std::hypot(x2 - x1, y2 - y1) / kSampleStep)));
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            Sample(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
        }
    }
    void OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw) override
    {
        const double r = std::hypot(x1 - cx, y1 - cy);
        const double a0 = std::atan2(y1 - cy, x1 - cx);
        double sweep = std::atan2(y2 - cy, x2 - cx) - a0;
        if (ccw && sweep < 0.0)
            sweep += 2.0 * M_PI;
        if (!ccw && sweep > 0.0)
            sweep -= 2.0 * M_PI;
        const int n = std::max(1, int(std::ceil(std::fabs(sweep) * r / kSampleStep)));
        for (int i = 0; i <= n; ++i) {
            const double a = a0 + sweep * double(i) / n;
            Sample(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    void Sample(double x, double y) { largest = std::max(largest, m_grid.Distance(x, y)); }

private:
    const OutlineGrid& m_grid;
};

// Each curve fitted with biarcs in the band of the half-width, its output given to the handler; the failures.
long long FitEach(const std::vector<benchTraceCurve>& curves, double band, apx::OutputHandler& handler)
{
    long long failed = 0;
    apx::SetParameters(2, band, -band, true, true, false);
    for (const benchTraceCurve& c : curves) {
        apx::BeginCurve(true);
        apx::SetCurveFlags(false, false);
        for (const benchTracePoint& p : c.points)
            apx::AddPoint(p.x, p.y);
        if (!apx::Approximate(handler))
            ++failed;
        apx::CleanUp();
    }
    return failed;
}

void BM_CurveFitEqualError(benchmark::State& state)
{
    const int size = int(state.range(0));
    const std::vector<benchTraceCurve> outline = benchTraceBitmap(size, false);
    const OutlineGrid grid(outline);
    // potrace's error: its optimised curves, flattened finely enough, against the outline.
    double theirError = 0.0;
    for (const benchTraceCurve& c : benchTraceBitmap(size, true))
        for (size_t i = 0; i < c.points.size(); ++i) {
            const benchTracePoint& a = c.points[i];
            const benchTracePoint& b = c.points[(i + 1) % c.points.size()];
            const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / kSampleStep)));
            for (int k = 0; k < n; ++k) {
                const double t = double(k) / n;
                theirError = std::max(theirError, grid.Distance(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
            }
        }
    double ours = 0.0, theirs = 0.0, ourError = 0.0;
    long long elements = 0, segments = 0, failed = 0;
    double oursCpu = 0.0, theirsCpu = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = benchThreadSeconds();
        segments = benchPotraceSegments(size, true);
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = benchThreadSeconds();
        Counter counter;
        failed = FitEach(outline, theirError, counter);
        elements = counter.elements;
        const auto t2 = std::chrono::steady_clock::now();
        oursCpu += benchThreadSeconds() - c1;
        theirsCpu += c1 - c0;
        theirs += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    // Our error, from a run of the same fit outside the timing.
    DistanceToOutline measure(grid);
    FitEach(outline, theirError, measure);
    ourError = measure.largest;
    const double n = double(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["potrace_s"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
    // The same in processor time, which a loaded machine does not stretch.
    state.counters["cpu_ratio"] = oursCpu / theirsCpu;
    state.counters["potrace_error"] = theirError;
    state.counters["ours_error"] = ourError;
    state.counters["elements"] = double(elements);
    state.counters["potrace_segments"] = double(segments);
    state.counters["failed"] = double(failed);
}

void BM_Potrace(benchmark::State& state)
{
    const int size = int(state.range(0));
    const bool opticurve = state.range(1) != 0;
    long long segments = 0;
    for (auto _ : state)
        segments = benchPotraceSegments(size, opticurve);
    state.counters["segments"] = double(segments);
}

} // namespace

BENCHMARK(BM_CurveFit)->Args({2000, 0})->Args({4000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CurveFitWholeVoronoi)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Potrace)->Args({4000, 1})->Args({4000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CurveFitEqualError)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
