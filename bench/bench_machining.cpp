// Benchmarks of the packed move stream: building a stream of 10^6 moves with the writers (two runs, measuring
// then filling), checking it as a stream read from a file is checked, and walking it into an output that only
// counts the moves (a toolpath's stream, checked once when it was set). A plain copy of the same bytes is the floor
// every pass over the stream is measured against; the rebuild and the walk pair each iteration with such a copy.
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"

#include "benchClock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kMoves = 1000000;
constexpr int kSquares = (kMoves + 6) / 7; // each square: rapid, plunge, four feeds, retract

const mcLinkMoveSettings kLink(5.0, 0.0f, true);

// kSquares squares of side 10 in a grid, each cut at one pass: 7 moves and two markers per square.
int WriteSquares(uint8_t* buffer, int offset)
{
    mcMovePoint cur(0.0f, 0.0f, 20.0f);
    offset += WritePointRecord(MT_START, cur, buffer, offset);
    for (int i = 0; i < kSquares; ++i) {
        const float x = float(i % 500) * 12.0f;
        const float y = float(i / 500) * 12.0f;
        offset = mcWriteMoveTo(cur, mcMovePoint(x, y, 5.0f), buffer, offset, kLink);
        offset += WritePointRecord(MT_SEGMENT_START, cur, buffer, offset);
        offset = mcWriteMoveTo(cur, mcMovePoint(x, y, -3.0f), buffer, offset, kLink);
        const mcMovePoint corners[] = {{x + 10, y, -3}, {x + 10, y + 10, -3}, {x, y + 10, -3}, {x, y, -3}};
        for (const mcMovePoint& c : corners) {
            offset += WriteMoveRecord(MT_FEED, cur, c, buffer, offset);
            cur = c;
        }
        offset = mcWriteRetract(cur, buffer, offset, kLink);
        offset += WritePointRecord(MT_SEGMENT_END, cur, buffer, offset);
    }
    offset += WritePointRecord(MT_END, mcMovePoint(0.0f, 0.0f, 20.0f), buffer, offset);
    return offset;
}

const mcBuiltMoveStream& TheStream()
{
    static const mcBuiltMoveStream stream = mcMoveStreamBuild(WriteSquares);
    return stream;
}

int64_t MoveCount()
{
    static const int64_t count = [] {
        int64_t n = 0;
        for (const mcMoveRecord* r = mcFirstMoveRecord(TheStream().data.get()); r; r = r->Next(false, false))
            n += (r->m_type != MT_START && r->m_type != MT_SEGMENT_START && r->m_type != MT_SEGMENT_END) ? 1 : 0;
        return n;
    }();
    return count;
}

class CountingOutput : public mcToolpathOutput
{
public:
    bool BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*) override { return true; }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return false; }
    bool EndOutput() override { return true; }
    bool OutputMove(const mcOutputMove& move, bool) override
    {
        ++moves;
        z += move.m_z;
        return true;
    }
    int64_t moves = 0;
    double z = 0.0;
};

void BM_StreamWrite(benchmark::State& state)
{
    int size = 0;
    for (auto _ : state) {
        const mcBuiltMoveStream s = mcMoveStreamBuild(WriteSquares);
        size = s.size;
        benchmark::DoNotOptimize(s.data.get());
    }
    state.SetItemsProcessed(state.iterations() * MoveCount());
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

// The pass each iteration is paired with: a copy of the stream's bytes into a buffer kept from one copy to the
// next. Both on the thread's processor clock; the counters give our moves per second and our time over the copy's.
struct CopyPairing
{
    std::unique_ptr<uint8_t[]> copy{new uint8_t[size_t(TheStream().size)]};
    double ours = 0.0, floor = 0.0;

    void Copy()
    {
        const double t0 = benchThreadSeconds();
        std::memcpy(copy.get(), TheStream().data.get(), size_t(TheStream().size));
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
        floor += benchThreadSeconds() - t0;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["moves_per_s_cpu"] = double(MoveCount()) * double(state.iterations()) / ours;
        state.counters["ratio_to_memcpy"] = ours / floor;
    }
};

// A stream built again into the buffer of the one before, as a rebuilt toolpath does.
void BM_StreamRebuild(benchmark::State& state)
{
    mcBuiltMoveStream s = mcMoveStreamBuild(WriteSquares);
    CopyPairing pairing;
    for (auto _ : state) {
        pairing.Copy();
        const double t0 = benchThreadSeconds();
        s = mcMoveStreamBuild(WriteSquares, std::move(s));
        benchmark::DoNotOptimize(s.data.get());
        pairing.ours += benchThreadSeconds() - t0;
    }
    state.SetItemsProcessed(state.iterations() * MoveCount());
    state.SetBytesProcessed(state.iterations() * int64_t(s.size));
    pairing.Report(state);
}
BENCHMARK(BM_StreamRebuild)->Unit(benchmark::kMillisecond);

void BM_StreamValidate(benchmark::State& state)
{
    const mcBuiltMoveStream& s = TheStream();
    for (auto _ : state) {
        const bool ok = mcValidateMoveStream(s.data.get(), s.size);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * MoveCount());
    state.SetBytesProcessed(state.iterations() * int64_t(s.size));
}
BENCHMARK(BM_StreamValidate)->Unit(benchmark::kMillisecond);

void BM_StreamWalk(benchmark::State& state)
{
    const mcBuiltMoveStream& s = TheStream();
    const mcToolpathOutputHeader header;
    int64_t moves = 0;
    CopyPairing pairing;
    for (auto _ : state) {
        pairing.Copy();
        const double t0 = benchThreadSeconds();
        CountingOutput out;
        // A toolpath's stream has been checked when it was set or read.
        const bool ok = mcOutputMoveStream(&out, s.data.get(), s.size, &header, false, nullptr, nullptr,
                                           mcStreamCheck::kAlreadyChecked);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.z);
        moves = out.moves;
        pairing.ours += benchThreadSeconds() - t0;
    }
    pairing.Report(state);
    if (moves != MoveCount())
        state.SkipWithError("the walk handed out another number of moves");
    state.SetItemsProcessed(state.iterations() * MoveCount());
    state.SetBytesProcessed(state.iterations() * int64_t(s.size));
}
BENCHMARK(BM_StreamWalk)->Unit(benchmark::kMillisecond);

void BM_StreamCopyFloor(benchmark::State& state)
{
    const mcBuiltMoveStream& s = TheStream();
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(s.size)]);
    for (auto _ : state) {
        std::memcpy(copy.get(), s.data.get(), size_t(s.size));
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MoveCount());
    state.SetBytesProcessed(state.iterations() * int64_t(s.size));
}
BENCHMARK(BM_StreamCopyFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
