// Benchmark of machine-file output: a toolpath of 1,000,000 moves (a 3D-finishing-like raster of feeds with a
// rapid and a plunge at the start of every row) written through the generic millimetre definition, against the
// floor of writing the same number of preformatted lines with plain stdio. Both report lines per second; the post's
// row pairs each iteration with the floor and prints "ratio_to_floor" (processor time).
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"
#include "util/utMessageBox.h"

#include "benchClock.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kMoves = 1000000;
constexpr int kRow = 1000; // feeds per row

const mcBuiltMoveStream& TheStream()
{
    static const mcBuiltMoveStream stream = mcMoveStreamBuild([](uint8_t* buffer, int offset) {
        const mcMovePoint home(0, 0, 20);
        offset += WritePointRecord(MT_START, home, buffer, offset);
        mcMovePoint p = home;
        int moves = 0;
        for (int row = 0; moves < kMoves; ++row) {
            const float y = float(row) * 0.1f;
            mcMovePoint up(0, y, 5);
            offset += WriteMoveRecord(MT_RAPID, p, up, buffer, offset);
            mcMovePoint down(0, y, -1);
            offset += WriteMoveRecord(MT_PLUNGE, up, down, buffer, offset);
            p = down;
            moves += 2;
            for (int i = 1; i <= kRow - 3 && moves < kMoves; ++i, ++moves) {
                const mcMovePoint q(float(i) * 0.1f, y, float(-1.0 - 0.5 * std::sin(i * 0.01 + row * 0.1)));
                offset += WriteMoveRecord(MT_FEED, p, q, buffer, offset);
                p = q;
            }
            const mcMovePoint top(p.x, p.y, 5);
            offset += WriteMoveRecord(MT_RETRACT, p, top, buffer, offset);
            p = top;
            ++moves;
        }
        offset += WritePointRecord(MT_END, home, buffer, offset);
        return offset;
    });
    return stream;
}

// The floor: the same number of lines, already formatted, written with fputs.
const std::vector<std::string>& FloorLines()
{
    static const std::vector<std::string> text = [] {
        std::vector<std::string> lines;
        lines.reserve(kMoves);
        char buf[64];
        for (int i = 0; i < kMoves; ++i) {
            std::snprintf(buf, sizeof buf, "N%d G1 X%.3f Z%.3f\r\n", (i % 9999 + 1) * 10, (i % kRow) * 0.1,
                          -1.0 - 0.5 * std::sin(i * 0.01));
            lines.emplace_back(buf);
        }
        return lines;
    }();
    return text;
}

// Writes the floor's lines; the processor seconds it took.
double WriteFloor(const std::string& path, const std::vector<std::string>& text)
{
    const double t0 = benchThreadSeconds();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const std::string& s : text)
        std::fputs(s.c_str(), f);
    std::fclose(f);
    return benchThreadSeconds() - t0;
}

void BM_PostProcess(benchmark::State& state)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("bench.nc")).toStdString();
    mcToolpathOutputHeader h;
    h.m_materialBlock.SetBlock(true, 100, 100, 10, BLC, gePoint2(0, 0), Z_TOP);
    h.m_posData.SetSafeZGap(5);
    h.m_posData.SetStartZGap(2);
    h.m_posData.m_homeZ = 20;
    h.m_toolData.m_feedRate = 2000;
    h.m_toolData.m_plungeRate = 500;
    h.m_toolData.m_rateUnits = MM_MIN;
    h.m_toolData.m_spindleSpeed = 18000;
    h.m_toolData.m_toolNumber = 1;
    h.SetOutputFileName(out.c_str());
    mcGetMaterialBlock() = h.m_materialBlock;
    const mcBuiltMoveStream& stream = TheStream();
    const std::vector<std::string>& text = FloorLines();
    const std::string floorOut = dir.filePath(QStringLiteral("floor.nc")).toStdString();
    int64_t lines = 0;
    double ours = 0.0, floor = 0.0;
    for (auto _ : state) {
        // Paired with the floor in every iteration, both on the thread's processor clock.
        floor += WriteFloor(floorOut, text);
        const double t0 = benchThreadSeconds();
        mcConfigPostProcessor pp(QStringLiteral(KFX_SOURCE_DIR "/data/PostP/Generic_GCode_mm.pp"), nullptr);
        if (pp.LoadFailed() || !pp.BeginOutput(&h, nullptr, nullptr)) {
            state.SkipWithError("the definition did not load");
            return;
        }
        mcOutputMoveStream(&pp, stream.data.get(), stream.size, &h, false);
        lines += pp.GetLinesWritten();
        pp.EndOutput();
        ours += benchThreadSeconds() - t0;
    }
    state.counters["lines_per_second"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    state.counters["lines_per_s_cpu"] = double(lines) / ours;
    state.counters["floor_lines_per_s_cpu"] = double(kMoves) * double(state.iterations()) / floor;
    state.counters["ratio_to_floor"] = ours / floor;
}
BENCHMARK(BM_PostProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor alone.
void BM_StdioFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("floor.nc")).toStdString();
    const std::vector<std::string>& text = FloorLines();
    int64_t lines = 0;
    for (auto _ : state) {
        WriteFloor(out, text);
        lines += kMoves;
    }
    state.counters["lines_per_second"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StdioFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
