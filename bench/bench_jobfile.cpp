// The job file: saving and opening a job of 20,000 contour vectors and 50 toolpaths of 20,000 moves each (a
// million moves), against the floor of writing and reading the same eight streams' bytes with plain stdio files.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneJobFile.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "util/utMessageSink.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "bench/benchPaired.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVectors = 20000;
constexpr int kToolpaths = 50;
constexpr int kMovesPerToolpath = 20000;

vdContour* Square(double x, double y)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x, y);
    c->LineTo(x + 1, y);
    c->LineTo(x + 1, y + 1);
    c->LineTo(x, y + 1);
    c->LineTo(x, y);
    return c;
}

mcToolpath* MakeToolpath(int n)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto* toolpath = new mcToolpath(QStringLiteral("Percurso %1").arg(n), new mcEndMillTool(data, 25.0, false),
                                    mcToolpathPosData(), nullptr);
    std::vector<uint8_t> bytes;
    auto add = [&](int type, const mcMovePoint& a, const mcMovePoint& b) {
        const int size = WriteMoveRecord(type, a, b, nullptr, 0);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(size));
        WriteMoveRecord(type, a, b, bytes.data(), int(at));
    };
    const mcMovePoint home(0, 0, 20);
    add(MT_START, home, home);
    mcMovePoint p(0, 0, -1);
    add(MT_PLUNGE, home, p);
    for (int i = 0; i < kMovesPerToolpath - 3; ++i) {
        const mcMovePoint q(float(i % 400), float(i / 400), -1.0f);
        add(MT_FEED, p, q);
        p = q;
    }
    add(MT_END, p, p);
    auto* buffer = new uint8_t[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    toolpath->SetMoves(buffer, int32_t(bytes.size()));
    return toolpath;
}

QString Folder()
{
    static const QString folder = [] {
        const QString f = QDir::temp().filePath(QStringLiteral("kfx_bench_jobfile"));
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

struct Fixture
{
    Fixture() : sink(&messages), doc(&frame), file(doc)
    {
        doc.AddView(&view);
        mcGetMaterialBlock().SetBlock(true, 800.0, 200.0, 18.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc.OnNewDocument();
        auto* group = new vdContourGroup(true);
        for (int i = 0; i < kVectors; ++i)
            group->AddTail(Square(2.0 * (i % 400), 2.0 * (i / 400)));
        doc.AddContours(group, false, false, 0, false, nullptr, -1);
        for (int i = 0; i < kToolpaths; ++i)
            mcGetToolpathManager().AddToolpath(MakeToolpath(i));
    }
    ~Fixture() { doc.RemoveView(&view); }

    utRecordingMessageSink messages;
    utScopedMessageSink sink;
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    KorvaneCadDoc doc;
    KorvaneJobFile file;
};

Fixture& TheJob()
{
    static Fixture fixture;
    return fixture;
}

QString JobPath()
{
    return QDir(Folder()).filePath(QStringLiteral("bench.krf"));
}

// The sides of the benchmarks, each bracketing the work it times with the timer's Start and Stop: the plain
// benchmarks pass a timer over the benchmark's own clock, the paired ones a benchPairTimer.
struct StateTimer
{
    benchmark::State& state;
    void Start() { state.ResumeTiming(); }
    void Stop() { state.PauseTiming(); }
};

template <class Timer> bool SaveJob(Timer& timer)
{
    Fixture& job = TheJob();
    timer.Start();
    const bool written = job.file.WriteDocumentFile(JobPath());
    timer.Stop();
    // Every save gives the file of the first.
    static const qint64 size = QFileInfo(JobPath()).size();
    return written && size > 0 && QFileInfo(JobPath()).size() == size;
}

// The eight streams' bytes of the job saved at JobPath, in writing order.
std::vector<std::vector<uint8_t>> StreamBytes()
{
    std::vector<std::vector<uint8_t>> streams;
    utSSFile file;
    file.Open(JobPath(), STGM_READ);
    for (const char* storage : {"VersionData", "VectorData", "ModelObjects", "Toolpaths"}) {
        file.OpenStorage(QLatin1String(storage), STGM_READ);
        for (const utSSFile::Entry& e : file.GetEntries()) {
            utOleStreamFile stream;
            file.OpenStream(e.name, stream, STGM_READ);
            std::vector<uint8_t> bytes(size_t(stream.GetLength()));
            stream.Read(bytes.data(), bytes.size());
            streams.push_back(std::move(bytes));
        }
        file.CloseStorage();
    }
    return streams;
}

// The job saved once, with the fixture's toolpaths (the first open takes them), and its streams' bytes; empty
// when it could not be saved.
const std::vector<std::vector<uint8_t>>& TheStreams()
{
    static const std::vector<std::vector<uint8_t>> streams =
        TheJob().file.WriteDocumentFile(JobPath()) ? StreamBytes() : std::vector<std::vector<uint8_t>>();
    return streams;
}

std::string FloorPath()
{
    return QDir(Folder()).filePath(QStringLiteral("floor.bin")).toStdString();
}

template <class Timer> bool FloorWrite(Timer& timer)
{
    const auto& streams = TheStreams();
    const std::string path = FloorPath();
    if (streams.empty())
        return false;
    timer.Start();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const auto& s : streams)
        std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
    timer.Stop();
    return true;
}

template <class Timer> bool FloorRead(Timer& timer)
{
    const auto& streams = TheStreams();
    const std::string path = FloorPath();
    static const bool written = !streams.empty() && [&] {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (const auto& s : streams)
            std::fwrite(s.data(), 1, s.size(), f);
        return std::fclose(f) == 0;
    }();
    if (!written)
        return false;
    timer.Start();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::vector<uint8_t>> read;
    for (const auto& s : streams) {
        std::vector<uint8_t> bytes(s.size());
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        read.push_back(std::move(bytes));
    }
    std::fclose(f);
    benchmark::DoNotOptimize(read);
    timer.Stop();
    return read == streams;
}

// Opening closes the process's toolpaths, the fixture's among them: the job is written before the first open
// (TheStreams), and the benchmarks that open run after those that save.
template <class Timer> bool OpenJob(Timer& timer)
{
    if (TheStreams().empty())
        return false;
    KorvaneDocFrame frame;
    auto doc = std::make_unique<KorvaneCadDoc>(&frame);
    KorvaneJobFile file(*doc);
    mcGetToolpathManager().DeleteAllToolpaths();
    timer.Start();
    const bool read = file.ReadDocumentFile(JobPath());
    timer.Stop();
    return read && mcGetToolpathManager().GetCount() == kToolpaths;
}

template <bool (*Side)(StateTimer&)> void RunAlone(benchmark::State& state)
{
    StateTimer timer{state};
    for (auto _ : state) {
        state.PauseTiming();
        const bool ok = Side(timer);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the side failed");
            break;
        }
    }
}

void BM_SaveJob(benchmark::State& state)
{
    RunAlone<SaveJob<StateTimer>>(state);
}
BENCHMARK(BM_SaveJob)->Unit(benchmark::kMillisecond);

void BM_StdioFloorWrite(benchmark::State& state)
{
    RunAlone<FloorWrite<StateTimer>>(state);
}
BENCHMARK(BM_StdioFloorWrite)->Unit(benchmark::kMillisecond);

// Each iteration a save and a floor write, timed one after the other.
void BM_SavePaired(benchmark::State& state)
{
    benchRunPair(state, __func__, SaveJob<benchPairTimer>, FloorWrite<benchPairTimer>);
}
BENCHMARK(BM_SavePaired)->Unit(benchmark::kMillisecond);

void BM_StdioFloorRead(benchmark::State& state)
{
    RunAlone<FloorRead<StateTimer>>(state);
}
BENCHMARK(BM_StdioFloorRead)->Unit(benchmark::kMillisecond);

// Registered after every save.
void BM_OpenJob(benchmark::State& state)
{
    RunAlone<OpenJob<StateTimer>>(state);
}
BENCHMARK(BM_OpenJob)->Unit(benchmark::kMillisecond);

void BM_OpenPaired(benchmark::State& state)
{
    benchRunPair(state, __func__, OpenJob<benchPairTimer>, FloorRead<benchPairTimer>);
}
BENCHMARK(BM_OpenPaired)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchRunPaired(argc, argv, {{"job save", "BM_SavePaired", 1.5}, {"job open", "BM_OpenPaired", 2.0}});
}
