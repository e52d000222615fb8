// Curve fitting of traced bitmaps: the flattened potrace outlines of the generated bitmaps fitted per contour with
// biarcs at half a pixel, as the curve fit does, also with the Voronoi band, against potrace's own curve
// optimisation of the same bitmap (with it on and off).

#include "bench/benchTraceGenerator.h"
#include "engines/powerapx/src/ApxFrontEnd.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>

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

BENCHMARK_MAIN();
