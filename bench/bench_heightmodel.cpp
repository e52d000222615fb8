// Benchmarks of the tiled height model on a 4,000 x 4,000 grid, mostly flat (a surround of constant tiles with
// a few raised discs) and fully noisy: bilinear sampling at 10^7 points, lowering by min-writes along 1,000 cutter
// sweeps, and the block write and read. A plain row-major float grid with the same bilinear rule (unset cells
// included) and the same min-writes runs in the same program as the floor.
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmMeshModel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 4000;
constexpr double kSize = 400.0; // 0.1 a cell
constexpr int kSamples = 10000000;
constexpr int kSweeps = 1000;
constexpr int kSweepSteps = 400; // cells along each sweep
constexpr int kCutterRadius = 5; // cells

// A small fast generator, the same sequence for both grids.
struct Xorshift
{
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint64_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

// The plain grid: heights row by row, and the same sampling rule as the tiled model.
struct PlainGrid
{
    std::vector<float> h;
    float cell = float(kSize / kCells);

    float At(int ix, int iy) const { return h[size_t(iy) * kCells + size_t(ix)]; }

    static float Lerp(float a, float b, float t)
    {
        if (IsUnsetFloat(a)) {
            if (IsUnsetFloat(b) || b < 0.0f)
                return kUnsetHeight;
            a = 0.0f;
        } else if (IsUnsetFloat(b)) {
            if (a < 0.0f)
                return a;
            b = 0.0f;
        }
        return a + (b - a) * t;
    }
    float HeightAt(double x, double y) const
    {
        const double u = x / cell;
        const double v = y / cell;
        const int ix = cmFastFloor(u);
        const int iy = cmFastFloor(v);
        if (ix < 0 || iy < 0 || ix >= kCells || iy >= kCells)
            return kUnsetHeight;
        const float fx = float(u - ix);
        const float fy = float(v - iy);
        const int ix1 = ix + 1 < kCells ? ix + 1 : ix;
        const int iy1 = iy + 1 < kCells ? iy + 1 : iy;
        const float a = At(ix, iy), b = At(ix1, iy), c = At(ix, iy1), d = At(ix1, iy1);
        const float first = Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
        const float second = Lerp(Lerp(a, c, fy), Lerp(b, d, fy), fx);
        if (IsUnsetFloat(first))
            return second;
        if (IsUnsetFloat(second))
            return first;
        return (first + second) * 0.5f;
    }
};

enum Kind
{
    mostlyFlat = 0,
    noisy = 1
};

struct Pair
{
    std::unique_ptr<cmMeshModel> model;
    PlainGrid plain;
};

// Both grids of a kind, with equal heights.
Pair Make(Kind kind)
{
    Pair p;
    p.model = std::make_unique<cmMeshModel>(kCells, kCells, kSize, kSize);
    p.plain.h.assign(size_t(kCells) * kCells, 0.0f);
    p.model->Fill(0.0f, true);
    Xorshift rng;
    if (kind == noisy) {
        for (int iy = 0; iy < kCells; ++iy) {
            for (int ix = 0; ix < kCells; ++ix) {
                const float z = float(rng.Unit() * 10.0);
                p.model->SetHeight(ix, iy, z);
                p.plain.h[size_t(iy) * kCells + size_t(ix)] = z;
            }
        }
        return p;
    }
    // Twenty raised discs of radius 60 cells on a flat surround.
    for (int d = 0; d < 20; ++d) {
        const int cx = 100 + int(rng.Unit() * (kCells - 200));
        const int cy = 100 + int(rng.Unit() * (kCells - 200));
        for (int dy = -60; dy <= 60; ++dy) {
            for (int dx = -60; dx <= 60; ++dx) {
                if (dx * dx + dy * dy > 3600)
                    continue;
                const float z = 5.0f - float(dx * dx + dy * dy) / 720.0f;
                p.model->SetHeight(cx + dx, cy + dy, z);
                p.plain.h[size_t(cy + dy) * kCells + size_t(cx + dx)] = z;
            }
        }
    }
    return p;
}

Pair& Shared(Kind kind)
{
    static Pair pairs[2] = {Make(mostlyFlat), Make(noisy)};
    return pairs[kind];
}

void BM_SampleTiled(benchmark::State& state)
{
    const cmMeshModel& m = *Shared(Kind(state.range(0))).model;
    for (auto _ : state) {
        Xorshift rng;
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += m.GetHeightAt(rng.Unit() * kSize, rng.Unit() * kSize);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_SamplePlain(benchmark::State& state)
{
    const PlainGrid& g = Shared(Kind(state.range(0))).plain;
    for (auto _ : state) {
        Xorshift rng;
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += g.HeightAt(rng.Unit() * kSize, rng.Unit() * kSize);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// Every sweep runs a flat cutter of kCutterRadius cells along a straight line of kSweepSteps cells, lowering the
// cells under it to the sweep's depth; `lower(ix, iy, z)` is the min-write. Returns the number of cell visits.
template <class Lower> int64_t Sweep(float depth, Lower lower)
{
    Xorshift rng;
    int64_t visits = 0;
    for (int s = 0; s < kSweeps; ++s) {
        const int x0 = kCutterRadius + int(rng.Unit() * (kCells - 2 * kCutterRadius - kSweepSteps));
        const int y0 = kCutterRadius + int(rng.Unit() * (kCells - 2 * kCutterRadius - kSweepSteps));
        const bool alongX = (rng.Next() & 1) != 0;
        for (int step = 0; step < kSweepSteps; ++step) {
            const int cx = alongX ? x0 + step : x0;
            const int cy = alongX ? y0 : y0 + step;
            for (int dy = -kCutterRadius; dy <= kCutterRadius; ++dy) {
                for (int dx = -kCutterRadius; dx <= kCutterRadius; ++dx) {
                    if (dx * dx + dy * dy > kCutterRadius * kCutterRadius)
                        continue;
                    lower(cx + dx, cy + dy, depth);
                    ++visits;
                }
            }
        }
    }
    return visits;
}

void BM_LowerTiled(benchmark::State& state)
{
    Pair p = Make(Kind(state.range(0)));
    cmMeshModel& m = *p.model;
    float depth = -0.01f;
    int64_t visits = 0;
    for (auto _ : state) {
        visits += Sweep(depth, [&m](int ix, int iy, float z) {
            if (z < m.GetHeight(ix, iy))
                m.SetHeight(ix, iy, z);
        });
        depth -= 0.01f; // every pass cuts deeper, so every visit writes
    }
    state.SetItemsProcessed(visits);
}

void BM_LowerPlain(benchmark::State& state)
{
    Pair p = Make(Kind(state.range(0)));
    std::vector<float>& h = p.plain.h;
    float depth = -0.01f;
    int64_t visits = 0;
    for (auto _ : state) {
        visits += Sweep(depth, [&h](int ix, int iy, float z) {
            float& cell = h[size_t(iy) * kCells + size_t(ix)];
            if (z < cell)
                cell = z;
        });
        depth -= 0.01f;
    }
    state.SetItemsProcessed(visits);
}

void BM_BlockWrite(benchmark::State& state)
{
    cmMeshModel& m = *Shared(Kind(state.range(0))).model;
    size_t bytes = 0;
    for (auto _ : state) {
        fwMemFile mem;
        fwArchive ar(&mem, fwArchive::store);
        m.WriteToArchive(ar);
        ar.Close();
        bytes = mem.Data().size();
        benchmark::DoNotOptimize(mem.Data().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["blockMB"] = double(bytes) / 1e6;
}

void BM_BlockRead(benchmark::State& state)
{
    cmMeshModel& m = *Shared(Kind(state.range(0))).model;
    fwMemFile mem;
    {
        fwArchive ar(&mem, fwArchive::store);
        m.WriteToArchive(ar);
        ar.Close();
    }
    const std::vector<uint8_t> bytes = mem.TakeData();
    for (auto _ : state) {
        fwMemFile in(bytes);
        fwArchive ar(&in, fwArchive::load);
        cmMeshModel back;
        back.ReadFromArchive(ar);
        benchmark::DoNotOptimize(back.GetHeight(1, 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The floor of both: the plain grid's floats copied into a new byte block, and a new grid filled from a block, as
// a write and a read that allocate what they fill.
void BM_BlockPlainWrite(benchmark::State& state)
{
    const std::vector<float>& h = Shared(Kind(state.range(0))).plain.h;
    for (auto _ : state) {
        std::vector<uint8_t> block(h.size() * sizeof(float));
        std::memcpy(block.data(), h.data(), block.size());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(h.size() * sizeof(float)));
}

void BM_BlockPlainRead(benchmark::State& state)
{
    const std::vector<float>& h = Shared(Kind(state.range(0))).plain.h;
    std::vector<uint8_t> block(h.size() * sizeof(float));
    std::memcpy(block.data(), h.data(), block.size());
    for (auto _ : state) {
        std::vector<float> back(h.size());
        std::memcpy(back.data(), block.data(), block.size());
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}

BENCHMARK(BM_SampleTiled)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplePlain)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerTiled)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerPlain)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockWrite)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRead)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockPlainWrite)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockPlainRead)->Arg(mostlyFlat)->Arg(noisy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
