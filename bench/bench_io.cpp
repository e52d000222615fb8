// Drawing import and export at the size of a large job:
// - importing a DXF of 100,000 entities (lines, arcs, lightweight polylines with bulges, splines and nested
//   inserts) into a fresh layer manager, against dxflib's bare parse of the same text with empty callbacks (the
//   floor: no reader can be faster than the parser it stands on), each alone and then in pairs of the two;
// - exporting 100,000 contours to an R2000 DXF, against plain stdio writing the same group codes.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContour.h"
#include "io/odaExportDxf.h"
#include "io/odaOpenDwgReader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntities = 100000;
constexpr int kContours = 100000;

void Pair(std::string& out, int code, const std::string& value)
{
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

void Real(std::string& out, int code, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    Pair(out, code, std::string(buf, r.ptr));
}

// The entities of one kind chosen by index, on one of four layers.
void Entity(std::string& out, int i)
{
    const double x = (i % 300) * 12.0, y = (i / 300) * 12.0;
    const std::string layer = "L" + std::to_string(i % 4);
    switch (i % 5) {
    case 0: // two lines that chain
        Pair(out, 0, "LINE");
        Pair(out, 8, layer);
        Real(out, 10, x), Real(out, 20, y), Real(out, 11, x + 5), Real(out, 21, y);
        break;
    case 1:
        Pair(out, 0, "ARC");
        Pair(out, 8, layer);
        Real(out, 10, x), Real(out, 20, y), Real(out, 40, 4), Real(out, 50, 15), Real(out, 51, 200);
        break;
    case 2:
        Pair(out, 0, "LWPOLYLINE");
        Pair(out, 8, layer);
        Pair(out, 90, "6");
        Pair(out, 70, "1");
        for (int k = 0; k < 6; ++k) {
            Real(out, 10, x + (k % 3) * 3.0), Real(out, 20, y + (k / 3) * 3.0);
            if (k % 2)
                Real(out, 42, 0.3);
        }
        break;
    case 3:
        Pair(out, 0, "SPLINE");
        Pair(out, 8, layer);
        Pair(out, 70, "8");
        Pair(out, 71, "3");
        Pair(out, 72, "8");
        Pair(out, 73, "4");
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
            Real(out, 40, k);
        for (int k = 0; k < 4; ++k)
            Real(out, 10, x + k * 3.0), Real(out, 20, y + (k % 2) * 4.0), Real(out, 30, 0.0);
        break;
    default:
        Pair(out, 0, "INSERT");
        Pair(out, 8, layer);
        Pair(out, 2, "OUTER");
        Real(out, 10, x), Real(out, 20, y), Real(out, 41, 0.5), Real(out, 42, 0.5), Real(out, 50, 30);
        break;
    }
}

// A DXF of kEntities entities; every fifth an insert of a block that inserts another.
const std::string& Drawing()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(size_t(kEntities) * 160);
        Pair(out, 0, "SECTION"), Pair(out, 2, "TABLES"), Pair(out, 0, "TABLE"), Pair(out, 2, "LAYER");
        for (int l = 0; l < 4; ++l)
            Pair(out, 0, "LAYER"), Pair(out, 2, "L" + std::to_string(l)), Pair(out, 70, "0"),
                Pair(out, 62, std::to_string(l + 1)), Pair(out, 6, "CONTINUOUS");
        Pair(out, 0, "ENDTAB"), Pair(out, 0, "ENDSEC");
        Pair(out, 0, "SECTION"), Pair(out, 2, "BLOCKS");
        Pair(out, 0, "BLOCK"), Pair(out, 8, "0"), Pair(out, 2, "INNER"), Pair(out, 70, "0");
        Real(out, 10, 0), Real(out, 20, 0), Real(out, 30, 0);
        Pair(out, 0, "CIRCLE"), Pair(out, 8, "0"), Real(out, 10, 1), Real(out, 20, 1), Real(out, 40, 1);
        Pair(out, 0, "LINE"), Pair(out, 8, "0"), Real(out, 10, 0), Real(out, 20, 0), Real(out, 11, 2), Real(out, 21, 0);
        Pair(out, 0, "ENDBLK");
        Pair(out, 0, "BLOCK"), Pair(out, 8, "0"), Pair(out, 2, "OUTER"), Pair(out, 70, "0");
        Real(out, 10, 0), Real(out, 20, 0), Real(out, 30, 0);
        Pair(out, 0, "INSERT"), Pair(out, 8, "0"), Pair(out, 2, "INNER"), Real(out, 10, 3), Real(out, 20, 0);
        Pair(out, 0, "LINE"), Pair(out, 8, "0"), Real(out, 10, 0), Real(out, 20, 0), Real(out, 11, 0), Real(out, 21, 4);
        Pair(out, 0, "ENDBLK"), Pair(out, 0, "ENDSEC");
        Pair(out, 0, "SECTION"), Pair(out, 2, "ENTITIES");
        for (int i = 0; i < kEntities; ++i)
            Entity(out, i);
        Pair(out, 0, "ENDSEC"), Pair(out, 0, "EOF");
        return out;
    }();
    return text;
}

void BM_DxfImport(benchmark::State& state)
{
    const QByteArray bytes = QByteArray::fromStdString(Drawing());
    int objects = 0;
    for (auto _ : state) {
        auto target = std::make_unique<vcCadLayerManager>();
        odaOpenDwgReader reader;
        if (!reader.ReadBytes(bytes, target.get(), false))
            state.SkipWithError("the drawing was not read");
        objects = target->GetObjectCount();
        // the import ends with the drawing made: its deletion, when the job closes, is not timed
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

void BM_DxflibBareParse(benchmark::State& state)
{
    const std::string& text = Drawing();
    for (auto _ : state) {
        std::istringstream stream(text);
        DL_CreationAdapter empty;
        DL_Dxf dxf;
        benchmark::DoNotOptimize(dxf.in(stream, &empty));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DxflibBareParse)->Unit(benchmark::kMillisecond);

// The processor time of this process (all its threads: the import tessellates splines on helper threads), and
// the time on the clock, in milliseconds. What other processes on the machine do is not counted in the first.
double Milliseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Stopwatch
{
    double cpu = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    double wall = Milliseconds(CLOCK_MONOTONIC);
    void Stop(std::vector<double>& cpuOut, std::vector<double>& wallOut) const
    {
        cpuOut.push_back(Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        wallOut.push_back(Milliseconds(CLOCK_MONOTONIC) - wall);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The two above in pairs on the same bytes, alternating which runs first: each iteration times one import and one
// bare parse by processor time (and on the clock) and takes their ratio; the counters are the medians over the
// iterations (and the spread of the ratio), so that a slow moment of the machine falls on both sides of a pair.
void BM_DxfImportAgainstParse(benchmark::State& state)
{
    const std::string& text = Drawing();
    const QByteArray bytes = QByteArray::fromStdString(text);
    std::vector<double> ours, floor, ratio, oursWall, floorWall, ratioWall;
    int objects = 0;
    bool ourFirst = false;
    for (auto _ : state) {
        auto import = [&] {
            auto target = std::make_unique<vcCadLayerManager>();
            const Stopwatch watch;
            odaOpenDwgReader reader;
            if (!reader.ReadBytes(bytes, target.get(), false))
                state.SkipWithError("the drawing was not read");
            watch.Stop(ours, oursWall);
            objects = target->GetObjectCount();
            target.reset(); // not timed, as above
        };
        auto parse = [&] {
            const Stopwatch watch;
            std::istringstream stream(text);
            DL_CreationAdapter empty;
            DL_Dxf dxf;
            if (!dxf.in(stream, &empty))
                state.SkipWithError("dxflib did not read the drawing");
            watch.Stop(floor, floorWall);
        };
        ourFirst = !ourFirst;
        if (ourFirst)
            import(), parse();
        else
            parse(), import();
        ratio.push_back(ours.back() / floor.back());
        ratioWall.push_back(oursWall.back() / floorWall.back());
    }
    state.counters["objects"] = objects;
    state.counters["import_ms"] = Median(ours);
    state.counters["parse_ms"] = Median(floor);
    state.counters["ratio"] = Median(ratio);
    state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
    state.counters["ratio_wall"] = Median(ratioWall);
    // the fastest of each side: the times least disturbed by the rest of the machine
    state.counters["import_min_ms"] = *std::min_element(ours.begin(), ours.end());
    state.counters["parse_min_ms"] = *std::min_element(floor.begin(), floor.end());
    state.counters["ratio_of_min"] = state.counters["import_min_ms"] / state.counters["parse_min_ms"];
}
BENCHMARK(BM_DxfImportAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(11);

// kContours closed contours of four lines and an arc, on eight layers.
vcCadLayerManager& Job()
{
    static vcCadLayerManager* job = [] {
        auto* layers = new vcCadLayerManager;
        vcCadLayer* layer[8];
        for (int l = 0; l < 8; ++l) {
            layer[l] = new vcCadLayer(QStringLiteral("Layer %1").arg(l));
            layers->AddLayer(layer[l], -1);
        }
        for (int i = 0; i < kContours; ++i) {
            const double x = (i % 300) * 12.0, y = (i / 300) * 12.0;
            auto* c = new vdContour(-1, 0.001);
            c->AppendPoint(x, y);
            c->LineTo(x + 8, y);
            c->ArcTo(gePoint2(x + 8, y + 6), 0.4);
            c->LineTo(x, y + 6);
            c->LineTo(x, y);
            layer[i % 8]->AddObject(new vcCadContour(c), false);
        }
        return layers;
    }();
    return *job;
}

void BM_DxfExport(benchmark::State& state)
{
    vcCadLayerManager& job = Job();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.dxf"));
    for (auto _ : state) {
        if (!odaExportDxf(path, 0.005, QStringLiteral("ACAD2000"), false, false, &job))
            state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond);

// The same polylines' group codes through fprintf, with the contours walked as the export walks them.
void BM_StdioWrite(benchmark::State& state)
{
    vcCadLayerManager& job = Job();
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("stdio.dxf")).toLocal8Bit();
    for (auto _ : state) {
        FILE* f = std::fopen(path.constData(), "w");
        int handle = 0x100;
        for (POSITION lp = job.GetHeadPosition(); lp;) {
            const vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
            const QByteArray name = layer->GetName().toLatin1();
            for (POSITION op = layer->GetObjects().GetHeadPosition(); op;) {
                auto* object = static_cast<vcCadContour*>(vcCadObjectList::GetNext(op));
                const vdContour* c = object->GetContourConst();
                std::fprintf(f, "0\nLWPOLYLINE\n5\n%X\n330\n1F\n100\nAcDbEntity\n8\n%s\n100\nAcDbPolyline\n90\n%d\n70\n1\n",
                             handle++, name.constData(), c->Count());
                for (POSITION sp = c->GetHeadPosition(); sp;) {
                    const vdSpan* s = vdContour::GetNext(sp);
                    std::fprintf(f, "10\n%.17g\n20\n%.17g\n", s->StartPoint3D().x, s->StartPoint3D().y);
                }
            }
        }
        std::fclose(f);
    }
}
BENCHMARK(BM_StdioWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
