// The profile toolpath around the 2,000-contour sign: arc lead-ins and lead-outs checked against every other
// contour, a tab on each contour, two passes, arcs written as arc records; against polygonising the same contours
// at the same tolerance. The reduction of a projected run of 10^6 level samples, against a plain copy.

#include "bench/benchSign.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double kTolerance = 0.001;

const std::vector<std::unique_ptr<vdContour>>& Sign()
{
    static const std::vector<std::unique_ptr<vdContour>> sign = benchMakeSign();
    return sign;
}

// The sign's contours with a tab at the start of each.
std::unique_ptr<vdContourGroup> SignWithTabs()
{
    // Works on clones, because tabs added to the shared contours would pile up from one iteration
    // to the next and also reach BM_PolygoniseSign. A contour on which CreateTab fails still joins
    // the group, without a tab.
    auto group = std::make_unique<vdContourGroup>(true);
    for (const auto& c : Sign()) {
        vdContour* copy = c->Clone();
        const gePoint3 s = copy->StartPoint3D();
        if (copy->CreateTab(gePoint2(s.x, s.y), 2.0, 1.0, false, 1.0))
            copy->AddZMovesToTabs(false);
        group->AddTail(copy);
    }
    return group;
}

// Times the construction of the whole toolpath, since the constructor's result is ready to be
// measured by GetMovesLength. Both t and group are destroyed inside the timed part of the
// iteration, t first because it is declared later.
void BM_ProfileSignWithArcLeadsAndTabs(benchmark::State& state)
{
    // Units and material block are process-wide state, set here so that the result does not depend
    // on what ran earlier.
    utSetInMM(true);
    mcGetMaterialBlock() = mcMaterialBlock();
    mcGetMaterialBlock().SetUnits(true, false);
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 3.0;
    mcProfileToolpathData profile;
    profile.ProfileSide = PROFILE_OUTSIDE;
    profile.CutDirection = CLIMB_DIRECTION;
    profile.PassDepths = {1.5, 3.0};
    mcLeadInOutData leads;
    leads.DoLeadIn = leads.DoLeadOut = true;
    leads.LeadType = CIRCULAR_LEAD;
    leads.LeadLength = 2.0;
    leads.CircularLeadRadius = 2.0;
    const mcRampingData ramping;
    const mcToolpathPosData setup;
    int64_t bytes = 0;
    for (auto _ : state) {
        // The toolpath receives a non-const group, so each iteration gets a new one, built while
        // the clock is stopped.
        state.PauseTiming();
        auto group = SignWithTabs();
        state.ResumeTiming();
        bool changed = false;
        mcProfileToolpath t(QStringLiteral("Sign"), new mcEndMillTool(data, 0.0, false), profile, ramping, leads, setup,
                            group.get(), nullptr, false, kTolerance, changed, false, nullptr);
        bytes = t.GetMovesLength();
        benchmark::DoNotOptimize(bytes);
    }
    // kIsRate divides the value by the measured time: 10 iterations over 2,000 contours in 5
    // seconds show as 4,000 contours/s.
    state.counters["contours/s"] =
        benchmark::Counter(double(Sign().size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["streamBytes"] = double(bytes);
}
BENCHMARK(BM_ProfileSignWithArcLeadsAndTabs)->Unit(benchmark::kMillisecond);

void BM_PolygoniseSign(benchmark::State& state)
{
    std::vector<gePoint2> points;
    size_t total = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the points counter reports one pass over the sign however
        // many iterations run.
        total = 0;
        for (const auto& c : Sign()) {
            // Clearing keeps the vector's capacity, so the loop soon stops allocating and measures
            // the polygonising itself.
            points.clear();
            total += size_t(c->GetPolygonPoints(points, kTolerance));
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["contours/s"] =
        benchmark::Counter(double(Sign().size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points"] = double(total);
}
BENCHMARK(BM_PolygoniseSign)->Unit(benchmark::kMillisecond);

// A level run of 10^6 samples a cell apart, as the projection makes over a flat part of a model.
std::vector<gePoint3> FlatRun()
{
    // Only x changes, from 0 to 249,999.75, so the points are collinear and the two ends alone
    // would describe the run. That makes the kept counter below easy to judge.
    std::vector<gePoint3> run;
    run.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        run.emplace_back(i * 0.25, 100.0, 2.0);
    return run;
}

void BM_ReducePolylineFlatRun(benchmark::State& state)
{
    const std::vector<gePoint3> run = FlatRun();
    std::vector<gePoint3> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReducePolyline(run.data(), int(run.size()), 0.01, out));
    state.counters["points/s"] =
        benchmark::Counter(double(run.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The size of out after the last iteration; the input is the same each time.
    state.counters["kept"] = double(out.size());
}
BENCHMARK(BM_ReducePolylineFlatRun)->Unit(benchmark::kMillisecond);

void BM_CopyFlatRun(benchmark::State& state)
{
    const std::vector<gePoint3> run = FlatRun();
    std::vector<gePoint3> out;
    // assign reuses the capacity of out after the first iteration, which leaves the bare cost of
    // reading and writing 10^6 points. The rate has the same name and unit as in the reduction, so
    // the two compare directly.
    for (auto _ : state) {
        out.assign(run.begin(), run.end());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points/s"] =
        benchmark::Counter(double(run.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyFlatRun)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
