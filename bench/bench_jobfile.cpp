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
#include <QString>

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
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

void BM_SaveJob(benchmark::State& state)
{
    Fixture& job = TheJob();
    for (auto _ : state)
        if (!job.file.WriteDocumentFile(JobPath()))
            state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveJob)->Unit(benchmark::kMillisecond);

// The eight streams' bytes of the saved job, in writing order.
std::vector<std::vector<uint8_t>> StreamBytes()
{
    std::vector<std::vector<uint8_t>> streams;
    TheJob().file.WriteDocumentFile(JobPath());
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

void BM_StdioFloorWrite(benchmark::State& state)
{
    const auto streams = StreamBytes();
    const std::string path = QDir(Folder()).filePath(QStringLiteral("floor.bin")).toStdString();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (const auto& s : streams)
            std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
}
BENCHMARK(BM_StdioFloorWrite)->Unit(benchmark::kMillisecond);

void BM_StdioFloorRead(benchmark::State& state)
{
    const auto streams = StreamBytes();
    const std::string path = QDir(Folder()).filePath(QStringLiteral("floor.bin")).toStdString();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (const auto& s : streams)
            std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<std::vector<uint8_t>> read;
        for (const auto& s : streams) {
            std::vector<uint8_t> bytes(s.size());
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
            read.push_back(std::move(bytes));
        }
        std::fclose(f);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_StdioFloorRead)->Unit(benchmark::kMillisecond);

// Registered last: a closed job takes the process's toolpaths with it, the fixture's among them.
void BM_OpenJob(benchmark::State& state)
{
    // Written once: the runs after the first find the process without the fixture's toolpaths.
    static const bool written = TheJob().file.WriteDocumentFile(JobPath());
    if (!written) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            KorvaneDocFrame frame;
            auto doc = std::make_unique<KorvaneCadDoc>(&frame);
            KorvaneJobFile file(*doc);
            mcGetToolpathManager().DeleteAllToolpaths();
            state.ResumeTiming();
            const bool read = file.ReadDocumentFile(JobPath());
            state.PauseTiming();
            if (!read || mcGetToolpathManager().GetCount() != kToolpaths) {
                state.SkipWithError("read failed");
                break;
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenJob)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchRunWithRatios(
        argc, argv,
        {{"job open", "BM_OpenJob", "BM_StdioFloorRead", 2.0}, {"job save", "BM_SaveJob", "BM_StdioFloorWrite", 1.5}});
}
